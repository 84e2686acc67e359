"""`pip install bindings/python` gives a package that works from anywhere.

Installs a copy of the package (pip builds in the folder it is given) into a
fresh virtual environment that sees the system's packages, with the build
tools already there (--no-build-isolation), so that it needs no package
index."""

import os
import shutil
import subprocess
import sys
import venv

import pytest

from conftest import FLUID, FLUID_DIR, LIBRARY

PACKAGE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def test_pip_install_gives_a_working_package(tmp_path):
    environment = tmp_path / "venv"
    try:
        venv.EnvBuilder(system_site_packages=True, with_pip=True).create(environment)
    except (OSError, subprocess.CalledProcessError) as error:
        pytest.skip(f"no virtual environment with pip here ({error})")
    python = environment / ("Scripts/python.exe" if sys.platform == "win32" else "bin/python")
    source = tmp_path / "package"
    shutil.copytree(PACKAGE, source,
                    ignore=shutil.ignore_patterns("tests", "build", "*.egg-info", "__pycache__"))
    install = subprocess.run(
        [str(python), "-m", "pip", "install", "--no-build-isolation", "--no-index", "--no-deps",
         "--quiet", str(source)],
        capture_output=True, text=True, check=False)
    assert install.returncode == 0, install.stdout + install.stderr
    code = ("import refdll, sys\n"
            f"fluid = refdll.load({FLUID!r}, path=[{FLUID_DIR!r}])\n"
            "print(refdll.__file__)\n"
            "print(fluid.T_px(3e5, 0.5) > 0)\n")
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["REFDLL_LIBRARY"] = LIBRARY
    run = subprocess.run([str(python), "-c", code], cwd=tmp_path, env=env, capture_output=True,
                         text=True, check=False)
    assert run.returncode == 0, run.stderr
    installed, works = run.stdout.split()
    assert installed.startswith(str(environment))
    assert works == "True"
