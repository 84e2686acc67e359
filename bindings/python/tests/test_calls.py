"""Calls on one state: every export a method with its real parameters, values
as refdll's own exports give them, named bundles, and failures as StateError
or NaN."""

import ctypes
import inspect
import math
import pydoc
import threading

import pytest

import refdll
from conftest import FLUID_DIR, LIBRARY


def test_every_export_is_a_method_with_its_parameter_names(fluid):
    exports = refdll.library(LIBRARY).exports
    assert len(exports) == 264
    for export in exports.values():
        parameters = list(inspect.signature(getattr(fluid, export.name)).parameters)
        assert parameters == list(export.inputs) + ["errors"], export.name
    assert list(exports["T_px"].inputs) == ["p", "x"]
    assert list(exports["px_Tsh"].inputs) == ["Ts", "h"]
    assert list(exports["dT_px"].inputs) == ["in1", "in2", "in3", "in4"]
    assert list(exports["pc"].inputs) == []


def test_help_shows_the_signature_and_what_comes_back(fluid):
    text = pydoc.render_doc(fluid.computeSatValues_px, renderer=pydoc.plaintext)
    assert "computeSatValues_px(p, x, *, errors=None)" in text
    assert "SatRefProperties" in text


# Exports with plain names, called through ctypes as the specified interface
# has them, beside the same export through the package.
_PLAIN_SCALARS = ["T_px", "h_px", "s_px", "rho_px", "hsl_px", "hsv_px", "x_ph", "T_ph", "p_Tx"]
_STATES = [(3.0e5, 0.5), (1.0e6, 0.0), (2.0e6, 1.0), (3.0e5, 2.5e5), (273.15, 0.0)]


@pytest.fixture(scope="module")
def interface():
    return ctypes.CDLL(LIBRARY)


def _same(a, b):
    return a == b or (math.isnan(a) and math.isnan(b))


@pytest.mark.parametrize("name", _PLAIN_SCALARS)
def test_scalars_are_what_the_specified_export_gives(fluid, interface, name):
    export = getattr(interface, name)
    export.restype = ctypes.c_double
    export.argtypes = [ctypes.c_void_p, ctypes.c_double, ctypes.c_double]
    for a, b in _STATES:
        assert _same(getattr(fluid, name)(a, b, errors="nan"), export(fluid.handle, a, b))


def test_a_plain_bundle_is_what_the_specified_export_copies(fluid, interface):
    export = interface.computeGenValues_px
    record = (ctypes.c_double * 12)()
    export.argtypes = [ctypes.c_void_p, ctypes.c_double, ctypes.c_double, ctypes.c_void_p]
    export(fluid.handle, 3e5, 0.5, record)
    assert tuple(fluid.computeGenValues_px(3e5, 0.5)) == tuple(record)


def test_vapour_pressure_at_0C_is_within_2_percent_of_the_published_value(fluid):
    # R134a at 273.15 K: 292.80 kPa (Tillner-Roth and Baehr, J. Phys. Chem. Ref.
    # Data 23 (1994) 657).
    assert fluid.p_Tx(273.15, 0) == pytest.approx(292.80e3, rel=0.02)


def test_constants_counts_and_text(fluid, hostcheck):
    assert isinstance(fluid.pc(), float) and fluid.pc() > 0
    assert hostcheck.getRefComNum() == 3
    assert hostcheck.getName() == "host check"
    assert isinstance(fluid.getName(), str)


def test_bundles_are_named_by_the_engines_fields(hostcheck):
    sat = hostcheck.computeSatValues_px(1.0, 0.5)
    assert type(sat)._fields[:5] == ("T", "p", "field_3", "hv", "field_5")
    assert (sat.T, sat.p, sat.field_3, sat.hv, sat.field_15) == (1.0, 2.0, 3.0, 4.0, 15.0)
    assert type(sat)._units[:4] == ("K", "Pa", "", "J/kg")
    assert hostcheck.fields("SatRefProperties")[:5] == (
        "T [K]", "p [Pa]", "field 3", "hv [J/kg]", "field 5")
    # Only the 8 doubles that the export copies.
    assert len(hostcheck.computeGenValues_ph(1.0, 2.0)) == 8


def test_a_state_above_the_critical_point_raises_state_error(fluid):
    p = 2 * fluid.pc()
    with pytest.raises(refdll.StateError) as raised:
        fluid.computeSatValues_px(p, 0)
    assert raised.value.status != 0
    assert raised.value.export == "computeSatValues_px"
    assert all(math.isnan(value) for value in fluid.computeSatValues_px(p, 0, errors="nan"))
    with pytest.raises(refdll.StateError, match="hsl_px"):
        fluid.hsl_px(p, 0)
    assert math.isnan(fluid.hsl_px(p, 0, errors="nan"))


def test_errors_nan_can_be_the_default_of_a_fluid(fluid):
    lenient = refdll.load(fluid.name, path=[FLUID_DIR], errors="nan")
    assert math.isnan(lenient.hsl_px(2 * fluid.pc(), 0))
    with pytest.raises(refdll.StateError):
        lenient.hsl_px(2 * fluid.pc(), 0, errors="raise")
    with pytest.raises(ValueError, match="errors must be one of"):
        fluid.T_px(3e5, 0.5, errors="ignore")


def test_a_status_of_a_scalar_export_raises(hostcheck):
    assert hostcheck.x_pv(2.0, 1.0) == 2.0
    with pytest.raises(refdll.StateError, match="status 5") as raised:
        hostcheck.x_pv(2.0, -1.0)
    assert raised.value.status == 5


@pytest.mark.parametrize("call, text", [
    (lambda f: f.T_px(-1.0, 0.5), "T_px threw: negative pressure"),
    (lambda f: f.T_px(float("nan"), 0.5), "T_px threw: an exception that is no std::exception"),
    (lambda f: f.computeSatValues_px(-1.0, 0.5),
     "computeSatValues_px threw: no saturation below zero pressure"),
    (lambda f: f.getVersionInfo(), "getVersionInfo threw: no version to give"),
])
def test_an_engine_that_throws_gives_state_error_and_python_goes_on(hostcheck, call, text):
    with pytest.raises(refdll.StateError) as raised:
        call(hostcheck)
    assert text in str(raised.value)
    assert raised.value.status == refdll.STATUS_EXCEPTION
    assert hostcheck.T_px(3.0, 0.5) == 8.0


def test_calls_on_many_threads_keep_their_own_states(hostcheck):
    wrong = []

    def caller(number):
        for i in range(2000):
            p = number * 1000.0 + i
            if hostcheck.T_px(p, 0.5) != p + 5.0 or hostcheck.computeSatValues_px(p, 0).hv != p + 3:
                wrong.append((number, i))

    threads = [threading.Thread(target=caller, args=(n,)) for n in range(6)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert wrong == []


def test_inputs_that_are_no_numbers_are_refused(fluid):
    with pytest.raises((TypeError, ValueError)):
        fluid.T_px("3e5", 0.5)
