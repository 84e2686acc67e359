"""Arrays through the batch call: value for value what calls on one state give,
broadcast, and failures per state."""

import math

import pytest

import refdll
from conftest import LIBRARY

numpy = pytest.importorskip("numpy")

# Values for each input symbol, in SI units, around the liquid-vapour region of
# a refrigerant; states outside what an engine models compare as NaN.
_VALUES = {
    "p": [1.0e5, 3.0e5, 1.0e6, 2.5e6],
    "x": [-0.1, 0.0, 0.5, 1.0, 1.2],
    "T": [240.0, 273.15, 320.0],
    "Ts": [250.0, 300.0],
    "h": [1.5e5, 2.5e5, 4.2e5],
    "s": [900.0, 1200.0, 1800.0],
    "v": [1.0e-3, 0.03],
    "dTsh": [0.0, 5.0],
    "in1": [3.0e5, 1.0e6], "in2": [0.5], "in3": [1.0e3], "in4": [0.1, -0.1],
}


def _grid(export):
    columns = numpy.meshgrid(*(_VALUES[name] for name in export.inputs), indexing="ij")
    return [column.reshape(-1) for column in columns]


def _exports_with_inputs():
    return [e for e in refdll.library(LIBRARY).exports.values()
            if e.inputs and e.shape in (refdll.SHAPE_NUMBER, refdll.SHAPE_RECORD)]


@pytest.mark.parametrize("export", _exports_with_inputs(), ids=lambda e: e.name)
def test_a_batch_gives_value_for_value_what_single_calls_give(fluid, export):
    method = getattr(fluid, export.name)
    columns = _grid(export)
    batch = method(*columns, errors="nan")
    for state in range(columns[0].size):
        single = method(*(float(c[state]) for c in columns), errors="nan")
        if export.shape == refdll.SHAPE_RECORD:
            got = [field[state] for field in batch]
            numpy.testing.assert_array_equal(got, list(single), err_msg=f"state {state}")
        else:
            numpy.testing.assert_array_equal(batch[state], single, err_msg=f"state {state}")


def test_inputs_broadcast_and_results_keep_their_shape(fluid):
    p = numpy.array([[2e5], [4e5], [8e5]])
    x = numpy.array([0.0, 0.25, 0.5, 1.0])
    T = fluid.T_px(p, x)
    assert T.shape == (3, 4)
    assert T[2, 1] == fluid.T_px(8e5, 0.25)
    sat = fluid.computeSatValues_px(p, 0.0)
    assert all(field.shape == (3, 1) for field in sat)
    assert fluid.T_px([3e5, 4e5], 0.5).tolist() == [fluid.T_px(3e5, 0.5), fluid.T_px(4e5, 0.5)]


def test_a_failed_state_raises_with_its_index_or_gives_nan_there(fluid):
    p = numpy.array([3e5, 2 * fluid.pc(), 5e5])
    with pytest.raises(refdll.StateError) as raised:
        fluid.computeSatValues_px(p, 0)
    assert raised.value.index == 1
    assert raised.value.statuses[0] == 0 and raised.value.statuses[1] != 0
    sat = fluid.computeSatValues_px(p, 0, errors="nan")
    assert all(math.isnan(field[1]) for field in sat)
    assert [field[2] for field in sat] == list(fluid.computeSatValues_px(5e5, 0))
    hsl = fluid.hsl_px(p, 0, errors="nan")
    assert math.isnan(hsl[1]) and hsl[0] == fluid.hsl_px(3e5, 0)


def test_states_whose_engine_throws_fail_alone(hostcheck):
    p = numpy.array([1.0, -1.0, 3.0, -4.0])
    with pytest.raises(refdll.StateError, match="2 of 4 states failed, the first at index 1: "
                       "T_px threw: negative pressure; then index 3: T_px threw: negative "
                       "pressure") as raised:
        hostcheck.T_px(p, 0.5)
    assert raised.value.statuses.tolist() == [0, refdll.STATUS_EXCEPTION, 0,
                                              refdll.STATUS_EXCEPTION]
    assert [index for index, _, _ in raised.value.failures] == [1, 3]
    T = hostcheck.T_px(p, 0.5, errors="nan")
    assert T[0] == 6.0 and T[2] == 8.0 and math.isnan(T[1]) and math.isnan(T[3])


def test_states_that_are_nan_have_a_status_and_a_reason(fluid):
    # T is typed in °C for K in two states of four; the engine answers NaN with
    # status 0 there, and the error says which states and why.
    T = numpy.array([300.0, 20.0, 310.0, -10.0])
    with pytest.raises(refdll.StateError) as raised:
        fluid.h_pT(3e5, T)
    error = raised.value
    assert error.statuses.tolist() == [0, refdll.STATUS_NAN, 0, refdll.STATUS_NAN]
    assert error.index == 1
    assert [(index, status) for index, status, _ in error.failures] == [
        (1, refdll.STATUS_NAN), (3, refdll.STATUS_NAN)]
    assert error.failures[0][2] == "T = 20 K is below Tlow = 169.85 K of R134a"
    assert "index 3: T = -10 K is below Tlow = 169.85 K of R134a" in str(error)


def test_an_empty_array_gives_an_empty_result(fluid):
    assert fluid.T_px(numpy.array([]), 0.5).shape == (0,)
