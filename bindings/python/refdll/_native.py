"""The refdll shared library through ctypes: where it is found, and the host
API's functions declared with their C types (api/refdll_host.h)."""

import ctypes
import os
import sys

# The host API's codes (api/refdll_host.h).
STATUS_OK = 0
STATUS_EXCEPTION = -1000
STATUS_INVALID = -1001
# Not the host API's: what refdll for Python gives a state of an array whose
# result is NaN although the engine reported no status.
STATUS_NAN = -1002
SHAPE_NUMBER, SHAPE_COUNT, SHAPE_TEXT, SHAPE_RECORD = 0, 1, 2, 3
FIELD_NAMED = 1
FLUID_PURE, FLUID_BLEND = 0, 1

LIBRARY_VARIABLE = "REFDLL_LIBRARY"

if sys.platform == "win32":
    _FILE_NAMES = ("refdll.dll",)
elif sys.platform == "darwin":
    _FILE_NAMES = ("librefdll.0.dylib", "librefdll.dylib")
else:
    _FILE_NAMES = ("librefdll.so.0", "librefdll.so")


class LibraryError(OSError):
    """The refdll library cannot be found or is not one."""


def default_location():
    """Where refdll is found when no path is given: the file named by the
    environment variable REFDLL_LIBRARY; else a library placed inside this
    package; else the platform's own library search for its file name."""
    named = os.environ.get(LIBRARY_VARIABLE)
    if named:
        return named
    here = os.path.dirname(os.path.abspath(__file__))
    for file_name in _FILE_NAMES:
        beside = os.path.join(here, file_name)
        if os.path.isfile(beside):
            return beside
    return _FILE_NAMES[0]


_c_double_p = ctypes.POINTER(ctypes.c_double)
_c_int_p = ctypes.POINTER(ctypes.c_int)
_HANDLE = ctypes.c_void_p

_DECLARATIONS = {
    "refdll_version": (ctypes.c_char_p, []),
    "refdll_try_load": (_HANDLE, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_size_t]),
    "refdll_fluid_count": (ctypes.c_int, []),
    "refdll_fluid_name": (ctypes.c_char_p, [ctypes.c_int]),
    "refdll_fluid_kind": (ctypes.c_int, [ctypes.c_int]),
    "refdll_fluid_aliases": (ctypes.c_char_p, [ctypes.c_int]),
    "refdll_export_count": (ctypes.c_int, []),
    "refdll_export_name": (ctypes.c_char_p, [ctypes.c_int]),
    "refdll_export_slot": (ctypes.c_int, [ctypes.c_int]),
    "refdll_export_shape": (ctypes.c_int, [ctypes.c_int]),
    "refdll_export_input_count": (ctypes.c_int, [ctypes.c_int]),
    "refdll_export_input_name": (ctypes.c_char_p, [ctypes.c_int, ctypes.c_int]),
    "refdll_export_record": (ctypes.c_char_p, [ctypes.c_int]),
    "refdll_export_outputs": (ctypes.c_int, [ctypes.c_int]),
    "refdll_export_has_status": (ctypes.c_int, [ctypes.c_int]),
    "refdll_record_doubles": (ctypes.c_int, [ctypes.c_char_p]),
    "refdll_field_name": (
        ctypes.c_int,
        [_HANDLE, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t],
    ),
    "refdll_call": (
        ctypes.c_int,
        [_HANDLE, ctypes.c_int, _c_double_p, _c_double_p, ctypes.c_char_p, ctypes.c_size_t],
    ),
    "refdll_call_batch": (
        ctypes.c_int,
        [_HANDLE, ctypes.c_int, ctypes.c_size_t, _c_double_p, _c_double_p, _c_int_p,
         ctypes.c_char_p, ctypes.c_size_t],
    ),
    "refdll_text": (
        ctypes.c_int,
        [_HANDLE, ctypes.c_int, ctypes.POINTER(ctypes.c_char_p), ctypes.c_char_p,
         ctypes.c_size_t],
    ),
}


def open_library(location):
    """The refdll library at `location` (a path, or a file name for the
    platform's search), with the host API declared."""
    try:
        library = ctypes.CDLL(location)
    except OSError as error:
        raise LibraryError(
            f"cannot load the refdll library {location!r}: {error}; give its path with "
            f"{LIBRARY_VARIABLE} or refdll.Library(path)") from None
    for name, (result, arguments) in _DECLARATIONS.items():
        try:
            function = getattr(library, name)
        except AttributeError:
            raise LibraryError(
                f"{location!r} is no refdll library with the host API: it lacks {name}") from None
        function.restype = result
        function.argtypes = arguments
    return library
