"""Loading: the library by default, argument or environment; refrigerant
libraries by search path; failures as LoadError, after which Python goes on."""

import os
import subprocess
import sys

import pytest

import refdll
from conftest import ENGINES, FLUID, FLUID_DIR, LIBRARY


def test_a_name_on_the_search_path_is_loaded_with_its_folder(fluid):
    assert fluid.name == FLUID
    assert fluid.file_name == os.path.join(os.path.abspath(FLUID_DIR), FLUID)
    assert refdll.load(FLUID, path=["/nonexistent", FLUID_DIR]) == fluid


def test_the_default_search_path_comes_from_refdll_path(monkeypatch, fluid):
    monkeypatch.setattr(refdll, "path", [FLUID_DIR])
    assert refdll.load(FLUID) == fluid


def test_a_bad_name_raises_load_error_with_the_reason_and_python_goes_on(fluid):
    with pytest.raises(refdll.LoadError) as raised:
        refdll.load("no_such_fluid", path=[FLUID_DIR])
    message = str(raised.value)
    assert message.startswith("Error loading refrigerant library no_such_fluid: ")
    assert "no_such_fluid.dll" in message
    assert message.endswith("; searched " + FLUID_DIR)
    assert raised.value.name == "no_such_fluid"
    assert fluid.T_px(3e5, 0.5) == fluid.T_px(3e5, 0.5)


@pytest.mark.parametrize("name, message", [
    ("nofactory", "Error getting address of createRefrigerant from refrigerant library "),
    ("deponly", "Error getting address of createRefrigerant from refrigerant library "),
    ("nullengine", "Error loading refrigerant library "),
    ("throwingfactory", "Error loading refrigerant library "),
])
def test_libraries_that_refdll_refuses_raise_load_error(name, message):
    with pytest.raises(refdll.LoadError, match="^" + message + ".*" + name):
        refdll.load(name, path=[ENGINES])


def test_a_factory_that_throws_is_a_load_error_with_its_text_and_python_goes_on(fluid):
    with pytest.raises(refdll.LoadError) as raised:
        refdll.load("throwingfactory", path=[ENGINES])
    assert "createRefrigerant throws on purpose" in str(raised.value)
    assert fluid.T_px(3e5, 0.5) == fluid.T_px(3e5, 0.5)


def test_a_library_by_argument_by_location_or_as_an_object(fluid):
    by_location = refdll.load(FLUID, path=[FLUID_DIR], library=LIBRARY)
    assert by_location == fluid
    assert refdll.load(FLUID, path=[FLUID_DIR], library=refdll.library(LIBRARY)) == fluid
    assert refdll.library(LIBRARY) is refdll.library(LIBRARY)


def _python(code, **environment):
    """Runs `code` in a new interpreter with the environment changed."""
    env = dict(os.environ, **environment)
    return subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True,
                          check=False)


def test_the_library_comes_from_the_environment_variable():
    run = _python("import refdll; print(refdll.library().path)", REFDLL_LIBRARY=LIBRARY)
    assert run.returncode == 0, run.stderr
    assert run.stdout.strip() == LIBRARY


def test_a_missing_library_does_not_stop_the_import_but_the_first_load():
    run = _python("import refdll\n"
                  "try:\n"
                  "    refdll.load('R134a')\n"
                  "except refdll.LibraryError as error:\n"
                  "    print(error)\n",
                  REFDLL_LIBRARY="/nonexistent/librefdll.so.0")
    assert run.returncode == 0, run.stderr
    assert run.stdout.startswith("cannot load the refdll library '/nonexistent/librefdll.so.0'")


def test_the_package_default_is_the_platforms_search_for_the_library(monkeypatch):
    monkeypatch.delenv("REFDLL_LIBRARY")
    expected = "refdll.dll" if sys.platform == "win32" else "librefdll.so.0"
    assert os.path.basename(refdll.default_location()) == expected


def test_library_version_is_the_packages(fluid):
    assert refdll.library(LIBRARY).version == refdll.__version__


def test_fluids_are_the_libraries_the_build_made_with_their_kind_and_aliases():
    listed = {info.name: info for info in refdll.fluids()}
    # Every listed library is a file of the build's folder of refrigerants,
    # and every file that is not an alias is listed.
    files = {name[:-4] for name in os.listdir(FLUID_DIR) if name.endswith(".dll")}
    aliases = {alias for info in listed.values() for alias in info.aliases}
    assert set(listed) | aliases == files
    assert not set(listed) & aliases
    assert listed["R134a"] == refdll.FluidInfo("R134a", "pure", ())
    assert listed["R290"].aliases == ("propane",)
    assert listed["R410A"].kind == "blend"
    assert refdll.load("R410A", path=[FLUID_DIR]).getRefComNum() > 1
