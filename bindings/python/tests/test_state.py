"""States at two inputs: every property by name, in SI and engineering units,
for numbers and arrays, with reasons where a property has no value."""

import math
import pydoc

import numpy
import pytest

import refdll
from conftest import FLUID_DIR


@pytest.fixture(scope="module")
def r134a():
    return refdll.load("R134a", path=[FLUID_DIR])


def test_the_iir_reference_state_in_engineering_units(r134a):
    # h = 200 kJ/kg and s = 1 kJ/(kg K) for the saturated liquid at 0 °C, where
    # R134a boils at 2.928 bar (Tillner-Roth and Baehr's table).
    state = r134a.state(T=0, x=0, units="engineering")
    assert state.phase == "saturated liquid"
    assert state.T == 0 and state.x == 0
    assert state.h == pytest.approx(200.0, abs=1e-4)
    assert state.s == pytest.approx(1.0, abs=1e-6)
    assert state.p == pytest.approx(2.928, abs=1e-3)
    assert (state.unit_of("T"), state.unit_of("p"), state.unit_of("h"), state.unit_of("s"),
            state.unit_of("mu"), state.unit_of("lambda")) == (
                "°C", "bar", "kJ/kg", "kJ/(kg K)", "mPa s", "mW/(m K)")


def test_engineering_units_are_the_si_state_converted(r134a):
    si = r134a.state(p=2e5, T=293.15)
    engineering = r134a.state(p=2, T=20, units="engineering")
    assert engineering.p == 2 and si.p == 2e5
    for name, factor in [("h", 1e-3), ("s", 1e-3), ("cp", 1e-3), ("cv", 1e-3), ("mu", 1e3),
                         ("lambda_", 1e3), ("rho", 1.0), ("w", 1.0), ("Pr", 1.0)]:
        assert getattr(engineering, name) == pytest.approx(getattr(si, name) * factor,
                                                           rel=1e-12), name
    assert si.unit_of("T") == "K" and engineering.T == pytest.approx(si.T - 273.15, abs=1e-12)
    assert si.u == pytest.approx(si.h - si.p * si.v, rel=1e-15)
    assert si.cv == pytest.approx(si.cp / r134a.CpCv_ph(si.p, si.h), rel=1e-15)
    assert si.Pr == pytest.approx(si.cp * si.mu / si.lambda_, rel=1e-15)
    assert si["lambda"] == si.lambda_
    assert si.phase == "vapour" and math.isnan(si.hsl)


def test_every_pair_finds_the_same_state(r134a):
    given = r134a.state(p=3e5, T=300)
    for inputs in [dict(p=given.p, h=given.h), dict(p=given.p, s=given.s),
                   dict(h=given.h, s=given.s), dict(T=given.T, h=given.h),
                   dict(p=given.p, v=given.v), dict(T=given.T, s=given.s)]:
        found = r134a.state(**inputs)
        assert found.T == pytest.approx(300.0, abs=1e-6), inputs
        assert found.p == pytest.approx(3e5, rel=1e-9), inputs
    wet = r134a.state(T=273.15, x=0.25)
    assert wet.phase == "two-phase"
    assert wet.h == pytest.approx(0.75 * wet.hsl + 0.25 * wet.hsv, rel=1e-12)
    assert wet.sigma > 0 and wet.rhosl > wet.rhosv
    assert r134a.state(p=wet.p, x=0.25).h == pytest.approx(wet.h, rel=1e-12)


def test_arrays_give_arrays_with_a_phase_each(r134a):
    p = numpy.array([1e5, 3e5, 3e5])
    T = numpy.array([300.0, 300.0, 250.0])
    states = r134a.state(p=p, T=T)
    assert states.h.shape == (3,)
    assert states.h[1] == pytest.approx(r134a.state(p=3e5, T=300).h, rel=1e-15)
    assert list(states.phase) == ["vapour", "vapour", "liquid"]


def test_a_state_that_is_none_raises_and_a_property_without_a_value_says_why(r134a):
    with pytest.raises(refdll.StateError, match="T = 20 K is below Tlow = 169.85 K of R134a"):
        r134a.state(p=3e5, T=20)
    assert math.isnan(r134a.state(p=3e5, T=20, errors="nan").h)
    # R32's conductivity has no conformal state in its vapour below 234 K.
    cold = refdll.load("R32", path=[FLUID_DIR]).state(p=1e5, x=1)
    assert cold.phase == "saturated vapour" and cold.T < 234.0
    assert math.isnan(cold.lambda_) and math.isnan(cold.Pr) and cold.mu > 0
    assert cold.reasons["lambda"].startswith(
        "R32: the thermal conductivity correlation does not hold at p = 100 kPa")
    assert cold.reasons["Pr"] == cold.reasons["lambda"]
    blend = refdll.load("R410A", path=[FLUID_DIR]).state(p=10, x=0.5, units="engineering")
    assert blend.phase == "two-phase" and blend.Tsv > blend.Tsl
    assert blend.musl > blend.musv > 0 and math.isnan(blend.Pr)
    assert blend.reasons["Pr"] == "a two-phase state has none"
    with pytest.raises(TypeError):
        r134a.state(p=3e5, q=1)
    with pytest.raises(ValueError):
        r134a.state(p=3e5, T=300, units="imperial")


def test_help_gives_each_exports_meaning_and_unit(r134a):
    text = pydoc.render_doc(r134a.h_px, renderer=pydoc.plaintext)
    assert "h at (p, x): specific enthalpy [J/kg]" in text
    assert "(dh/dp) at constant x" in pydoc.render_doc(r134a.dhdp_px, renderer=pydoc.plaintext)
    assert refdll.library().exports["dhdp_px"].unit == "J/kg/Pa"


def test_a_mistyped_name_suggests_the_real_one():
    with pytest.raises(refdll.LoadError, match="did you mean R134a") as raised:
        refdll.load("r134a", path=[FLUID_DIR])
    assert raised.value.suggestions == ("R134a",)
    with pytest.raises(refdll.LoadError) as raised:
        refdll.load("R1234ze", path=[FLUID_DIR])
    assert raised.value.suggestions[0] == "R1234ze(E)"


@pytest.mark.parametrize("name", ["R134a", "R410A"])
def test_reference_states_shift_every_h_and_s_exactly(name):
    fluid = refdll.load(name, path=[FLUID_DIR])
    # The saturated (bubble-point) liquid at each reference's temperature.
    iir = fluid.state(T=0, x=0, units="engineering", reference="IIR")
    assert iir.h == pytest.approx(200.0, abs=1e-9) and iir.s == pytest.approx(1.0, abs=1e-12)
    ashrae = fluid.state(T=-40, x=0, units="engineering", reference="ASHRAE")
    assert ashrae.h == pytest.approx(0.0, abs=1e-9) and ashrae.s == pytest.approx(0.0, abs=1e-12)
    # The normal boiling point: the bubble point at 1 atm.
    nbp = fluid.state(p=101325, x=0, reference="NBP")
    assert nbp.h == pytest.approx(0.0, abs=1e-6) and nbp.s == pytest.approx(0.0, abs=1e-9)
    # One shift for every h and s of a state, and for h and s given.
    own = fluid.state(p=5e5, T=300)
    shifted = fluid.state(p=5e5, T=300, reference="ASHRAE")
    dh, ds = shifted.h - own.h, shifted.s - own.s
    assert shifted.u - own.u == pytest.approx(dh, rel=1e-9)
    assert shifted.T == own.T and shifted.rho == own.rho
    back = fluid.state(p=5e5, h=shifted.h, reference="ASHRAE")
    assert back.T == pytest.approx(300.0, abs=1e-7)
    wet = fluid.state(p=5e5, x=0.5, reference="ASHRAE")
    assert wet.hsl - fluid.state(p=5e5, x=0.5).hsl == pytest.approx(dh, rel=1e-9)
    assert wet.ssv - fluid.state(p=5e5, x=0.5).ssv == pytest.approx(ds, rel=1e-9)
    with pytest.raises(ValueError):
        fluid.state(p=5e5, T=300, reference="IUPAC")
