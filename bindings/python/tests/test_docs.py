"""The Python examples of the README and of the package's README, run as
written, from the repository's root, with nothing set but PYTHONPATH: the
package finds the library of the tree's default build itself."""

import os
import re
import subprocess
import sys

import pytest

from conftest import LIBRARY

PACKAGE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.dirname(os.path.dirname(PACKAGE))


def example(readme):
    with open(os.path.join(ROOT, readme), encoding="utf-8") as text:
        found = re.search(r"<!-- example: python -->\s*```python\n(.*?)```", text.read(), re.S)
    assert found, f"{readme} has no Python example"
    return found.group(1)


@pytest.mark.parametrize("readme", ["README.md", os.path.join("bindings", "python", "README.md")])
def test_the_readmes_example_runs_as_written(readme):
    build = os.path.join(ROOT, "build")
    if os.path.dirname(os.path.realpath(LIBRARY)) != os.path.realpath(build):
        pytest.skip("the library under test is not the one of the tree's build/")
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("REFDLL_LIBRARY", "REFDLL_PATH", "LD_LIBRARY_PATH")}
    environment["PYTHONPATH"] = PACKAGE
    run = subprocess.run([sys.executable, "-c", example(readme)], cwd=ROOT, env=environment,
                         capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stderr
