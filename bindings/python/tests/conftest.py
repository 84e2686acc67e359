"""What the tests load, as CTest hands it over (bindings/python/CMakeLists.txt):

    REFDLL_LIBRARY          the refdll library built
    REFDLL_TEST_FLUID       the refrigerant library the tests load by name ...
    REFDLL_TEST_FLUID_DIR   ... from this folder
    REFDLL_TEST_ENGINES     the folder of the test engines (hostcheck, nofactory, ...)

Run them with ctest -R Python, or set these by hand and run pytest here."""

import os

import pytest

import refdll


def _setting(variable):
    value = os.environ.get(variable)
    if not value:
        raise pytest.UsageError(f"{variable} is not set: run these tests through ctest -R Python")
    return value


FLUID = _setting("REFDLL_TEST_FLUID")
FLUID_DIR = _setting("REFDLL_TEST_FLUID_DIR")
ENGINES = _setting("REFDLL_TEST_ENGINES")
LIBRARY = _setting("REFDLL_LIBRARY")


@pytest.fixture(scope="session")
def fluid():
    """The refrigerant under test."""
    return refdll.load(FLUID, path=[FLUID_DIR])


@pytest.fixture(scope="session")
def hostcheck():
    """The test engine that throws, reports statuses and names some fields
    (tests/probe/host_engine.cpp)."""
    return refdll.load("hostcheck", path=[ENGINES])
