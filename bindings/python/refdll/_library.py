"""One refdll library: its exports, read through the host API's introspection,
become the methods of a Fluid class made for it."""

import collections
import ctypes
import keyword
import numbers
import os
import re
import threading

from . import _native

try:
    import numpy
except ImportError:  # numpy is optional: without it, calls take numbers only
    numpy = None

_MESSAGE_SIZE = 1024
_FAILURES_TOLD = 3  # the failed states of an array whose reasons a StateError gives
_NAN = float("nan")


class LoadError(Exception):
    """A refrigerant library cannot be loaded. The message is refdll's, with
    the platform's reason and the file name tried."""

    def __init__(self, message, name, searched=()):
        super().__init__(message)
        self.name = name
        self.searched = tuple(searched)


class StateError(ValueError):
    """The engine gave no value: a nonzero status, a NaN, or an exception it
    threw (status STATUS_EXCEPTION, with its text in the message). The message
    says why, as the host API works it out ("T = 20 K is below Tlow = 169.85 K
    of R134a").

    For arrays, `index` is the flat index of the first failed state,
    `statuses` holds the status of every state (STATUS_NAN where the engine
    answered NaN with no status of its own, 0 where the state has its value),
    and `failures` the first few failed states as (index, status, reason)."""

    def __init__(self, message, export, status, index=None, statuses=None, failures=()):
        super().__init__(message)
        self.export = export
        self.status = status
        self.index = index
        self.statuses = statuses
        self.failures = tuple(failures)


Export = collections.namedtuple(
    "Export", "name id slot shape inputs record outputs has_status")
Export.__doc__ = """An export as the library describes it: `shape` is one of
SHAPE_NUMBER, SHAPE_COUNT, SHAPE_TEXT and SHAPE_RECORD, `inputs` the names of
its inputs, `record` the record type of a bundle, `outputs` the doubles a call
gives, and `has_status` whether the engine reports a status."""

FluidInfo = collections.namedtuple("FluidInfo", "name kind aliases")
FluidInfo.__doc__ = """A refrigerant library that the refdll library was built with: `name`
to load, `kind` "pure" or "blend", and `aliases`, the other names it is
installed under."""

_ERROR_MODES = ("raise", "nan")


def _text(raw):
    return raw.decode("utf-8", "replace") if raw is not None else None


def _describe(library, export_id):
    inputs = tuple(
        _text(library.refdll_export_input_name(export_id, i))
        for i in range(library.refdll_export_input_count(export_id)))
    return Export(
        name=_text(library.refdll_export_name(export_id)),
        id=export_id,
        slot=library.refdll_export_slot(export_id),
        shape=library.refdll_export_shape(export_id),
        inputs=inputs,
        record=_text(library.refdll_export_record(export_id)),
        outputs=library.refdll_export_outputs(export_id),
        has_status=bool(library.refdll_export_has_status(export_id)),
    )


def _docstring(export):
    inputs = ", ".join(export.inputs)
    if export.shape == _native.SHAPE_RECORD:
        gives = (f"a named result of the {export.outputs} doubles of its {export.record} "
                 f"record, by the engine's field names (fields(\"{export.record}\"))")
    elif export.shape == _native.SHAPE_TEXT:
        gives = "the engine's text"
    elif export.shape == _native.SHAPE_COUNT:
        gives = "the engine's count, an int"
    else:
        gives = "a float"
    lines = [f"{export.name}({inputs}): the engine's {export.name}, slot {export.slot}; "
             f"gives {gives}."]
    if export.inputs:
        lines.append("Inputs may be numpy arrays (or anything numpy.asarray takes), broadcast "
                     "against each other: the result is then an array per value, from one "
                     "batch call.")
    lines.append("A nonzero status, a NaN or an engine exception raises refdll.StateError; "
                 "errors=\"nan\" gives NaN instead.")
    return "\n\n".join(lines)


# Numbers that a call on one state takes as they are; anything else goes the
# general way (numbers.Real, or arrays through the batch call).
_NUMBERS = frozenset([float, int] + ([numpy.float64, numpy.float32, numpy.int64, numpy.int32]
                                    if numpy is not None else []))

# A method on one state of plain numbers with the fluid's own errors mode,
# without the general path's checks: the inputs go into the thread's buffer,
# one refdll_call, and a result that needs no second look goes back at once.
_FAST_TEMPLATE = """\
def {name}(self, {parameters}*, errors=None):
    if errors is None and {numbers}:
        scratch = _scratch()
        inputs = scratch.inputs
{stores}        outputs = scratch.outputs
        status = _refdll_call(self._handle, {id}, inputs, outputs, scratch.message, _SIZE)
        if status == 0:
            {finish}
        return self._finish_once(_export, ({arguments}), status, scratch, errors)
    return self._call(_export, ({arguments}), errors)
"""

_FINISH = {
    _native.SHAPE_NUMBER: "value = outputs[0]\n            if value == value: return value",
    _native.SHAPE_RECORD: "return self._result_type(_export)._make(outputs[:{outputs}])",
}


def _method(library, export):
    """A method with the export's own parameter names, so that its signature
    and help() show them."""
    names = export.inputs
    for name in names:
        if not name.isidentifier() or keyword.iskeyword(name):
            raise _native.LibraryError(f"{export.name}: input {name!r} is no Python name")
    parameters = "".join(f"{name}, " for name in names)
    if export.shape in _FINISH and names:
        source = _FAST_TEMPLATE.format(
            name=export.name, parameters=parameters, arguments=parameters, id=export.id,
            numbers=" and ".join(f"type({name}) in _NUMBERS" for name in names),
            stores="".join(f"        inputs[{i}] = {name}\n" for i, name in enumerate(names)),
            finish=_FINISH[export.shape].format(outputs=export.outputs))
    else:
        source = (f"def {export.name}(self, {parameters}*, errors=None):\n"
                  f"    return self._call(_export, ({parameters}), errors)\n")
    # refdll_call without declared argument types, whose conversions would cost
    # more than the call: the fast path hands it ctypes objects only.
    namespace = {"_export": export, "_NUMBERS": _NUMBERS, "_scratch": library.scratch_of_thread,
                 "_refdll_call": library.native["refdll_call"],
                 "_SIZE": ctypes.c_size_t(_MESSAGE_SIZE)}
    exec(source, namespace)  # the names come from the library's own table
    method = namespace[export.name]
    method.__doc__ = _docstring(export)
    return method


def _attribute_name(label, number, taken):
    """A Python name for a field: the engine's name without its unit, or
    field_N where that is no usable name."""
    name = re.sub(r"\W+", "_", label.split("[", 1)[0].strip()).strip("_")
    if (not name or name[0].isdigit() or keyword.iskeyword(name) or name in taken
            or re.fullmatch(r"field_\d+", name)):
        name = f"field_{number}"
    taken.add(name)
    return name


def _unit(label):
    found = re.search(r"\[(.*)\]", label)
    return found.group(1) if found else ""


class _Scratch:
    """Buffers of one thread for calls on single states."""

    def __init__(self):
        self.inputs = (ctypes.c_double * 4)()
        self.outputs = (ctypes.c_double * 64)()
        self.message = ctypes.create_string_buffer(_MESSAGE_SIZE)
        self.text = ctypes.c_char_p()


class Fluid:
    """One refrigerant, loaded through refdll: every export of the library is a
    method (fluid.T_px(p, x), fluid.computeSatValues_px(p, x), ...).

    `name` is the name as given, `file_name` what refdll was handed (the name
    with its directory where it was found on a search path), `errors` the
    default of the methods' errors argument ("raise" or "nan")."""

    _library = None  # the Library whose class this is

    def __init__(self, handle, name, file_name, errors):
        self.handle = handle
        self._handle = ctypes.c_void_p(handle)
        self.name = name
        self.file_name = file_name
        self.errors = errors
        self._results = {}

    def __repr__(self):
        return f"<refdll.Fluid {self.name!r} from {self.file_name!r}>"

    def __eq__(self, other):
        return isinstance(other, Fluid) and other.handle == self.handle

    def __hash__(self):
        return hash(self.handle)

    def fields(self, record):
        """The engine's names of the doubles of a record type, with their units
        where it gives them ("T [K]"), or "field N" where it names none."""
        native = self._library.native
        count = native.refdll_record_doubles(record.encode())
        if count < 0:
            raise ValueError(f"no record type {record!r}")
        buffer = ctypes.create_string_buffer(256)
        labels = []
        for field in range(count):
            native.refdll_field_name(self.handle, record.encode(), field, buffer, len(buffer))
            labels.append(_text(buffer.value))
        return tuple(labels)

    def _result_type(self, export):
        """The named tuple of a bundle's outputs, named by the engine."""
        found = self._results.get(export.name)
        if found is None:
            labels = self.fields(export.record)[:export.outputs]
            taken = set()
            names = [_attribute_name(label, i + 1, taken) for i, label in enumerate(labels)]
            found = collections.namedtuple(export.record, names)
            found._labels = labels
            found._units = tuple(_unit(label) for label in labels)
            self._results[export.name] = found
        return found

    def _mode(self, errors):
        errors = self.errors if errors is None else errors
        if errors not in _ERROR_MODES:
            raise ValueError(f"errors must be one of {_ERROR_MODES}, not {errors!r}")
        return errors

    def _call(self, export, arguments, errors):
        errors = self._mode(errors)
        if all(isinstance(a, numbers.Real) for a in arguments):
            return self._call_once(export, arguments, errors)
        return self._call_batch(export, arguments, errors)

    def _fail(self, export, arguments, status, message, errors, result):
        if errors == "nan" and status != _native.STATUS_INVALID:
            return result
        shown = ", ".join(f"{n}={a!r}" for n, a in zip(export.inputs, arguments))
        why = message or (f"status {status}" if status != 0 else "the engine answered NaN")
        raise StateError(f"{export.name}({shown}) of {self.name}: {why}", export.name, status)

    def _call_once(self, export, arguments, errors):
        native = self._library.native
        scratch = self._library.scratch_of_thread()
        if export.shape == _native.SHAPE_TEXT:
            status = native.refdll_text(self.handle, export.id, ctypes.byref(scratch.text),
                                        scratch.message, _MESSAGE_SIZE)
            if status != 0:
                return self._fail(export, arguments, status, _text(scratch.message.value),
                                  errors, None)
            return _text(scratch.text.value)
        inputs = scratch.inputs
        for i, argument in enumerate(arguments):
            inputs[i] = argument
        status = native.refdll_call(self.handle, export.id, inputs, scratch.outputs,
                                    scratch.message, _MESSAGE_SIZE)
        return self._finish_once(export, arguments, status, scratch, errors)

    def _finish_once(self, export, arguments, status, scratch, errors):
        """The result of a call on one state, from the status and the outputs
        in the thread's buffers."""
        errors = self._mode(errors)
        outputs = scratch.outputs
        # The host API's reason, written for a nonzero status or a NaN.
        message = _text(scratch.message.value)
        if export.shape == _native.SHAPE_RECORD:
            result = self._result_type(export)
            if status == 0:
                return result._make(outputs[:export.outputs])
            return self._fail(export, arguments, status, message, errors,
                              result._make([_NAN] * export.outputs))
        value = outputs[0]
        if status != 0 or value != value:
            return self._fail(export, arguments, status, message, errors, _NAN)
        return int(value) if export.shape == _native.SHAPE_COUNT else value

    def _reason(self, export, inputs):
        """Why export gives no state at `inputs`: the host API's message for
        that one state."""
        native = self._library.native
        scratch = self._library.scratch_of_thread()
        for i, value in enumerate(inputs):
            scratch.inputs[i] = value
        status = native.refdll_call(self.handle, export.id, scratch.inputs, scratch.outputs,
                                    scratch.message, _MESSAGE_SIZE)
        return _text(scratch.message.value) or f"status {status}"

    def _call_batch(self, export, arguments, errors):
        if numpy is None:
            raise TypeError(f"{export.name}: arrays need numpy, which is not installed")
        arrays = [numpy.asarray(a) for a in arguments]
        for name, array in zip(export.inputs, arrays):
            if array.dtype.kind not in "biuf":
                raise TypeError(f"{export.name}: {name} must be numbers, not {array.dtype}")
        columns = numpy.broadcast_arrays(*(a.astype(numpy.float64, copy=False) for a in arrays))
        shape = columns[0].shape
        count = columns[0].size
        inputs = numpy.empty((count, len(columns)), dtype=numpy.float64)
        for i, column in enumerate(columns):
            inputs[:, i] = column.reshape(-1)
        outputs = numpy.empty((count, export.outputs), dtype=numpy.float64)
        statuses = numpy.empty(count, dtype=numpy.intc)
        message = ctypes.create_string_buffer(_MESSAGE_SIZE)
        status = self._library.native.refdll_call_batch(
            self.handle, export.id, count,
            inputs.ctypes.data_as(_native._c_double_p),
            outputs.ctypes.data_as(_native._c_double_p),
            statuses.ctypes.data_as(_native._c_int_p), message, _MESSAGE_SIZE)
        if status == _native.STATUS_INVALID:
            raise StateError(f"{export.name} of {self.name}: {_text(message.value)}",
                             export.name, status)
        if export.shape != _native.SHAPE_RECORD:
            # A NaN with no status of the engine's is a failed state too.
            statuses[(statuses == 0) & numpy.isnan(outputs[:, 0])] = _native.STATUS_NAN
        failed = statuses != 0
        if failed.any():
            if errors == "raise":
                indices = numpy.flatnonzero(failed)
                failures = tuple(
                    (int(i), int(statuses[i]), self._reason(export, inputs[i]))
                    for i in indices[:_FAILURES_TOLD])
                told = "; then ".join(f"index {i}: {why}" for i, _, why in failures)
                raise StateError(
                    f"{export.name} of {self.name}: {indices.size} of {count} states failed, "
                    f"the first at {told}", export.name, failures[0][1], failures[0][0],
                    statuses.reshape(shape), failures)
            outputs[failed] = _NAN
        if export.shape == _native.SHAPE_RECORD:
            return self._result_type(export)._make(
                outputs[:, j].reshape(shape) for j in range(export.outputs))
        return outputs[:, 0].reshape(shape)


class Library:
    """A refdll library, at `path` (default: refdll.default_location()), with a
    Fluid class whose methods are its exports, made from its introspection."""

    def __init__(self, path=None):
        self.path = path if path is not None else _native.default_location()
        self.native = _native.open_library(self.path)
        self.version = _text(self.native.refdll_version())
        self.exports = collections.OrderedDict()
        for export_id in range(self.native.refdll_export_count()):
            export = _describe(self.native, export_id)
            self.exports[export.name] = export
        self._threads = threading.local()
        methods = {name: _method(self, export) for name, export in self.exports.items()}
        methods["_library"] = self
        methods["__doc__"] = Fluid.__doc__
        methods["__module__"] = "refdll"
        self.Fluid = type("Fluid", (Fluid,), methods)
        self._loading = threading.Lock()  # refdll_try_load must not run on two threads

    def __repr__(self):
        return f"<refdll.Library {self.path!r} {self.version}>"

    def fluids(self):
        """The refrigerant libraries that this refdll was built with, as
        FluidInfo: pure fluids, then blends, each in natural order. No library
        is loaded to list them."""
        native = self.native
        listed = []
        for index in range(native.refdll_fluid_count()):
            aliases = _text(native.refdll_fluid_aliases(index))
            listed.append(FluidInfo(
                name=_text(native.refdll_fluid_name(index)),
                kind="blend" if native.refdll_fluid_kind(index) == _native.FLUID_BLEND else "pure",
                aliases=tuple(aliases.split(",")) if aliases else ()))
        return listed

    def scratch_of_thread(self):
        """The buffers of the calling thread for calls on one state."""
        try:
            return self._threads.scratch
        except AttributeError:
            self._threads.scratch = _Scratch()
            return self._threads.scratch

    def load(self, name, path=(), errors="raise"):
        """The Fluid of refrigerant `name`: refdll loads "<name>.dll" from the
        first folder of `path` that has it, passing the name with that folder,
        else the name as given (the platform's library search decides). Raises
        LoadError with refdll's message."""
        if errors not in _ERROR_MODES:
            raise ValueError(f"errors must be one of {_ERROR_MODES}, not {errors!r}")
        file_name = name
        for folder in path:
            if os.path.isfile(os.path.join(folder, name + ".dll")):
                file_name = os.path.join(os.path.abspath(folder), name)
                break
        message = ctypes.create_string_buffer(_MESSAGE_SIZE)
        with self._loading:
            handle = self.native.refdll_try_load(file_name.encode(), message, _MESSAGE_SIZE)
        if not handle:
            text = _text(message.value)
            if path:
                text += "; searched " + os.pathsep.join(path)
            raise LoadError(text, name, path)
        return self.Fluid(handle, name, file_name, errors)
