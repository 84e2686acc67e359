"""refdll's cell functions for LibreOffice Calc, a Python-UNO add-in:

    =REFDLL("R134a"; "T_px"; 300000; 0.5)                    a number
    =REFDLLFIELD("R134a"; "computeSatValues_px"; "hsl"; 300000; 0)
    =REFDLL("R134a"; "h_px"; A1:A10; 0.5)                   over a range: an array
    =REFDLLERROR("R134a"; "T_px"; -1; 0.5)                  why a cell is an error

Any export is reached by its name, through the host API's description of its
exports (the refdll package for Python, bundled in the extension). A state
without a value, a fluid that cannot be loaded or an export that is none make
the cell an error; REFDLLERROR with the same arguments gives the reason.

The refdll library is found as the Python package finds it (REFDLL_LIBRARY,
else the platform's search for librefdll.so.0), refrigerant libraries by the
folders in REFDLL_PATH, else the platform's library search.
"""

import array
import ctypes
import threading

import unohelper
from com.sun.star.lang import IllegalArgumentException, XServiceInfo, XServiceName

import refdll  # bundled in the extension's folder pythonpath, which the loader puts on sys.path

try:
    from refdllcalc import XCellFunctions
except ImportError:
    # unopkg registers the component before its own types are known; Calc,
    # which calls it, knows them.
    XCellFunctions = object

IMPLEMENTATION = "refdllcalc.CellFunctions"
SERVICE = "com.sun.star.sheet.AddIn"

_MESSAGE_SIZE = 1024
_NAN = float("nan")


class _Failure(Exception):
    """A cell that gets no value, with the reason REFDLLERROR gives."""


def _rows(value):
    """A cell argument as rows of values: a range is a tuple of rows."""
    if isinstance(value, tuple):
        return [list(row) if isinstance(row, tuple) else [row] for row in value]
    return [[value]]


def _number(value, name):
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise _Failure(f"{name} is no number: {value!r}")
    return float(value)


class CellFunctions(unohelper.Base, XServiceName, XServiceInfo, XCellFunctions):
    def __init__(self, context):
        self.context = context
        self._lock = threading.Lock()
        self._fluids = {}

    # XServiceName, XServiceInfo
    def getServiceName(self):
        return IMPLEMENTATION

    def getImplementationName(self):
        return IMPLEMENTATION

    def supportsService(self, name):
        return name in (SERVICE, IMPLEMENTATION)

    def getSupportedServiceNames(self):
        return (SERVICE,)

    # The cell functions.
    def refdll(self, fluid, export, in1, in2, in3, in4):
        return self._cell(lambda: self._evaluate(fluid, export, None, (in1, in2, in3, in4)))

    def refdllfield(self, fluid, export, field, in1, in2, in3, in4):
        return self._cell(lambda: self._evaluate(fluid, export, field, (in1, in2, in3, in4)))

    def refdllerror(self, fluid, export, in1, in2, in3, in4):
        try:
            self._evaluate(fluid, export, None, (in1, in2, in3, in4), reasons=True)
        except _Failure as failure:
            return str(failure)
        return ""

    def _cell(self, evaluate):
        try:
            return evaluate()
        except _Failure as failure:
            # Calc shows an exception from an add-in as an error in the cell.
            raise IllegalArgumentException(str(failure), self, 0)

    def _fluid(self, name):
        with self._lock:
            found = self._fluids.get(name)
            if found is None:
                try:
                    found = self._fluids[name] = refdll.load(name)
                except (refdll.LoadError, refdll.LibraryError) as problem:
                    raise _Failure(str(problem))
            return found

    def _evaluate(self, fluid_name, export_name, field, arguments, reasons=False):
        fluid = self._fluid(fluid_name)
        export = fluid._library.exports.get(export_name)
        if export is None:
            raise _Failure(f"no export {export_name!r}")
        given = [a for a in arguments if a is not None]
        if len(given) != len(export.inputs) or any(a is None for a in arguments[:len(given)]):
            raise _Failure(f"{export.name} takes {len(export.inputs)} inputs "
                           f"({', '.join(export.inputs) or 'none'}), not {len(given)}")
        if export.shape == refdll.SHAPE_TEXT:
            return ((getattr(fluid, export.name)(),),)
        column = None
        if field is not None:
            column = self._field(fluid, export, field)
        grids = [_rows(a) for a in given]
        shape = (1, 1)
        for grid in grids:
            if (len(grid), len(grid[0])) != (1, 1):
                if shape != (1, 1) and (len(grid), len(grid[0])) != shape:
                    raise _Failure(f"{export.name}: the ranges differ in size")
                shape = (len(grid), len(grid[0]))
        if export.shape == refdll.SHAPE_RECORD and column is None and shape[1] != 1:
            raise _Failure(f"{export.name}: a record takes its states in a column; "
                           "REFDLLFIELD gives one field over any range")
        count = shape[0] * shape[1]
        n_in, n_out = len(export.inputs), export.outputs
        # The inputs state after state, row by row: a single value stands for
        # every state.
        columns = []
        for grid, name in zip(grids, export.inputs):
            values = [value for row in grid for value in row]
            if not all(type(value) is float for value in values):
                values = [_number(value, name) for value in values]
            columns.append(values * count if len(values) == 1 else values)
        interleaved = array.array("d", bytes(8 * max(1, count * n_in)))
        for i, values in enumerate(columns):
            interleaved[i::n_in] = array.array("d", values)
        inputs = (ctypes.c_double * len(interleaved)).from_buffer(interleaved)
        outputs = (ctypes.c_double * max(1, count * n_out))()
        statuses = (ctypes.c_int * max(1, count))()
        message = ctypes.create_string_buffer(_MESSAGE_SIZE)
        native = fluid._library.native
        status = native.refdll_call_batch(fluid.handle, export.id, count, inputs, outputs,
                                          statuses, message, _MESSAGE_SIZE)
        reason = message.value.decode("utf-8", "replace")
        if status == refdll.STATUS_INVALID:
            raise _Failure(f"{export.name}: {reason}")
        values = outputs[:count * n_out]
        if export.shape == refdll.SHAPE_RECORD:
            failed = [code != 0 for code in statuses[:count]]
        else:
            failed = [code != 0 or value != value for code, value in zip(statuses[:count], values)]
        if any(failed) and (count == 1 or reasons):
            first = failed.index(True)
            where = f"state {first + 1} of {count}: " if count > 1 else ""
            raise _Failure(f"{where}{_without_state(reason) or 'no value'}")
        if any(failed):
            for state in (state for state, bad in enumerate(failed) if bad):
                values[state * n_out:(state + 1) * n_out] = [_NAN] * n_out
        if export.shape == refdll.SHAPE_RECORD and column is None:
            # A record per state, its doubles in a row.
            return tuple(tuple(values[state * n_out:(state + 1) * n_out]) for state in range(count))
        # One cell per state: the result, or a record's field.
        picked = values[column if column is not None else 0::n_out]
        width = shape[1]
        return tuple(tuple(picked[row * width:(row + 1) * width]) for row in range(shape[0]))

    def _field(self, fluid, export, field):
        """The index of a record's field, by the engine's name (with or
        without its unit) or by its number from 1."""
        if export.shape != refdll.SHAPE_RECORD:
            raise _Failure(f"{export.name} gives no record")
        if isinstance(field, float):
            number = int(field)
            if number != field or not 1 <= number <= export.outputs:
                raise _Failure(f"{export.name} has fields 1 to {export.outputs}, not {field:g}")
            return number - 1
        labels = fluid.fields(export.record)[:export.outputs]
        for index, label in enumerate(labels):
            if field in (label, label.split("[", 1)[0].strip()):
                return index
        raise _Failure(f"{export.record} has no field {field!r}: "
                       + ", ".join(label.split("[", 1)[0].strip() for label in labels))


def _without_state(reason):
    """The host API's reason for a state of a batch without its "state N: "."""
    head, colon, rest = reason.partition(": ")
    if colon and head.startswith("state ") and head[6:].isdigit():
        return rest
    return reason


g_ImplementationHelper = unohelper.ImplementationHelper()
g_ImplementationHelper.addImplementation(CellFunctions, IMPLEMENTATION, (SERVICE,))
