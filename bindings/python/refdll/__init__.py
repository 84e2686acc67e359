"""Refrigerant properties through refdll, from Python.

    import refdll
    refdll.fluids()                           # [FluidInfo(name='R32', kind='pure', ...), ...]
    r134a = refdll.load("R134a")              # or refdll.LoadError, with the reason
    r134a.T_px(3e5, 0.5)                      # a float
    sat = r134a.computeSatValues_px(3e5, 0)   # named by the engine: sat.T, sat.p, ...
    r134a.h_px(numpy.linspace(1e5, 1e6, 1000), 0.5)   # an array, from one call

Every export of the library is a method of the Fluid that load returns, made
at import from the library's own description of its exports, with its real
parameter names. A nonzero status, a NaN or an engine's exception raises
StateError; errors="nan" (per call, or for a Fluid at load) gives NaN instead.

The refdll library: the argument `library` (a path or a Library), else the
file named by REFDLL_LIBRARY, else one placed inside this package, else the
platform's search for librefdll.so.0 (refdll.dll on Windows). Refrigerant
libraries: "<name>.dll" in the first folder of `path` (default refdll.path,
from REFDLL_PATH) that has it, else the name as given, which the platform's
library search resolves.
"""

import os

from ._library import Export, Fluid, FluidInfo, Library, LoadError, StateError
from ._native import (LIBRARY_VARIABLE, SHAPE_COUNT, SHAPE_NUMBER, SHAPE_RECORD, SHAPE_TEXT,
                      STATUS_EXCEPTION, STATUS_INVALID, STATUS_NAN, STATUS_OK, LibraryError,
                      default_location)

__version__ = "0.1.0"

__all__ = [
    "Export", "Fluid", "FluidInfo", "Library", "LibraryError", "LoadError", "StateError", "default_location",
    "fluids", "library", "load", "path", "LIBRARY_VARIABLE", "PATH_VARIABLE", "SHAPE_COUNT",
    "SHAPE_NUMBER", "SHAPE_RECORD", "SHAPE_TEXT", "STATUS_EXCEPTION", "STATUS_INVALID", "STATUS_NAN",
    "STATUS_OK",
]

PATH_VARIABLE = "REFDLL_PATH"

#: Folders searched for refrigerant libraries, first to last.
path = [folder for folder in os.environ.get(PATH_VARIABLE, "").split(os.pathsep) if folder]

_libraries = {}


def library(location=None):
    """The Library at `location`, default_location() by default, opened once."""
    location = location if location is not None else default_location()
    found = _libraries.get(location)
    if found is None:
        found = _libraries[location] = Library(location)
    return found


def fluids(*, library=None):
    """The refrigerant libraries that the refdll library was built with, as
    FluidInfo(name, kind, aliases); `library` is a Library or its location."""
    chosen = library if isinstance(library, Library) else globals()["library"](library)
    return chosen.fluids()


def load(name, *, path=None, library=None, errors="raise"):
    """The Fluid of refrigerant `name`, or LoadError. `path` replaces
    refdll.path for this load; `library` is a Library or its location."""
    chosen = library if isinstance(library, Library) else globals()["library"](library)
    return chosen.load(name, path=globals()["path"] if path is None else path, errors=errors)


# The default library's methods are made now where it can be found, so that
# help(refdll.load(...)) needs no further work; otherwise at the first load.
try:
    library()
except LibraryError:
    pass
