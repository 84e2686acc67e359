"""A state at any two inputs, with every property by name, in SI or
engineering units."""

import math

try:
    import numpy
except ImportError:  # numpy is optional: without it, states take numbers only
    numpy = None

UNIT_SYSTEMS = ("SI", "engineering")

# The properties of a State: name, SI unit, meaning.
PROPERTIES = (
    ("T", "K", "temperature"),
    ("p", "Pa", "pressure"),
    ("rho", "kg/m3", "density"),
    ("v", "m3/kg", "specific volume"),
    ("h", "J/kg", "specific enthalpy"),
    ("s", "J/(kg K)", "specific entropy"),
    ("u", "J/kg", "specific internal energy, h - p v"),
    ("cp", "J/(kg K)", "isobaric specific heat capacity"),
    ("cv", "J/(kg K)", "isochoric specific heat capacity"),
    ("w", "m/s", "speed of sound"),
    ("x", "", "quality (h - h')/(h'' - h') at p: below 0 in the liquid, above 1 in the vapour"),
    ("mu", "Pa s", "dynamic viscosity"),
    ("lambda_", "W/(m K)", "thermal conductivity (state[\"lambda\"] too)"),
    ("Pr", "", "Prandtl number cp mu/lambda, of a single phase"),
    ("Tsl", "K", "temperature of the saturated liquid at p (the bubble point of a blend)"),
    ("Tsv", "K", "temperature of the saturated vapour at p (the dew point of a blend)"),
    ("hsl", "J/kg", "specific enthalpy of the saturated liquid at p"),
    ("hsv", "J/kg", "specific enthalpy of the saturated vapour at p"),
    ("ssl", "J/(kg K)", "specific entropy of the saturated liquid at p"),
    ("ssv", "J/(kg K)", "specific entropy of the saturated vapour at p"),
    ("rhosl", "kg/m3", "density of the saturated liquid at p"),
    ("rhosv", "kg/m3", "density of the saturated vapour at p"),
    ("musl", "Pa s", "viscosity of the saturated liquid at p"),
    ("musv", "Pa s", "viscosity of the saturated vapour at p"),
    ("lambdasl", "W/(m K)", "thermal conductivity of the saturated liquid at p"),
    ("lambdasv", "W/(m K)", "thermal conductivity of the saturated vapour at p"),
    ("sigma", "N/m", "surface tension"),
)

# The inputs a state takes, with their SI units.
INPUTS = {"p": "Pa", "T": "K", "Ts": "K", "dTsh": "K", "h": "J/kg", "s": "J/(kg K)",
          "v": "m3/kg", "x": ""}

# Engineering units: shown = si * multiply / divide (+ offset for °C).
_ENGINEERING = {
    "Pa": ("bar", 1.0, 1e5), "J/kg": ("kJ/kg", 1.0, 1e3), "J/(kg K)": ("kJ/(kg K)", 1.0, 1e3),
    "Pa s": ("mPa s", 1e3, 1.0), "W/(m K)": ("mW/(m K)", 1e3, 1.0), "N/m": ("mN/m", 1e3, 1.0),
}
_CELSIUS_ZERO = 273.15

# The reference states a State may be shifted to: the temperature of the
# saturated liquid (the bubble point of a blend) and its h [J/kg], s [J/(kg K)]
# there. NBP's temperature is the normal boiling point, at 101325 Pa.
REFERENCES = {
    "IIR": (273.15, 200e3, 1e3),
    "ASHRAE": (233.15, 0.0, 0.0),
    "NBP": (None, 0.0, 0.0),
}
_NORMAL_PRESSURE = 101325.0

# The properties that an enthalpy's or an entropy's shift moves.
_ENTHALPIES = ("h", "u", "hsl", "hsv")
_ENTROPIES = ("s", "ssl", "ssv")


def reference_shift(fluid, reference):
    """(dh, ds) that put the library's h and s on `reference` ("IIR",
    "ASHRAE", "NBP"; None for the library's own): the saturated liquid's (a
    blend's bubble-point liquid's) h and s at the reference temperature become
    the reference's values."""
    if reference is None:
        return 0.0, 0.0
    if reference not in REFERENCES:
        raise ValueError(f"reference must be one of {tuple(REFERENCES)} or None, "
                         f"not {reference!r}")
    cached = fluid._references.get(reference)
    if cached is None:
        T, h_reference, s_reference = REFERENCES[reference]
        if T is None:
            T = fluid.Ts_px(_NORMAL_PRESSURE, 0)
        p = fluid.p_Tx(T, 0)
        h = fluid.h_px(p, 0)
        cached = fluid._references[reference] = (h_reference - h,
                                                 s_reference - fluid.s_ph(p, h))
    return cached


# The properties that are only the two phases' where the state is two-phase.
_TWO_PHASE = ("Tsl", "Tsv", "hsl", "hsv", "ssl", "ssv", "rhosl", "rhosv", "musl", "musv",
              "lambdasl", "lambdasv", "sigma")


def conversion(name, si_unit, units):
    """(unit, to_shown, to_si) for a quantity named `name` in SI unit
    `si_unit`: an absolute temperature (T, Ts, Tsl, Tsv) becomes °C, a
    temperature difference (dTsh) stays in K."""
    if units == "SI":
        return si_unit, (lambda value: value), (lambda value: value)
    if si_unit == "K" and name.startswith("T"):
        return "°C", (lambda value: value - _CELSIUS_ZERO), (lambda value: value + _CELSIUS_ZERO)
    if si_unit in _ENGINEERING:
        unit, multiply, divide = _ENGINEERING[si_unit]
        return (unit, lambda value: value * multiply / divide,
                lambda value: value * divide / multiply)
    return si_unit, (lambda value: value), (lambda value: value)


class State:
    """A state of a fluid with every property by name, in the units it was
    made in (`units`, "SI" or "engineering"; state.unit_of("h") gives each):

        T, p, rho, v, h, s, u, cp, cv, w (speed of sound), x (quality), phase,
        mu, lambda_ (or state["lambda"]), Pr, and where the state is two-phase
        the saturated phases' Tsl, Tsv, hsl, hsv, ssl, ssv, rhosl, rhosv,
        musl, musv, lambdasl, lambdasv and sigma (NaN elsewhere).

    `reference` is the reference state of its h and s: None for the
    library's own, or "IIR" (h = 200 kJ/kg, s = 1 kJ/(kg K)), "ASHRAE" (h = s
    = 0 at -40 °C) or "NBP" (h = s = 0 at the normal boiling point) for the
    saturated liquid, a blend's bubble-point liquid.

    For array inputs every property is an array. A property the library
    cannot give is NaN; for a state of numbers, `reasons` maps its name to
    why. `phase` is "liquid", "saturated liquid", "two-phase", "saturated
    vapour", "vapour", "supercritical" or "compressed liquid" (above pc,
    below Tc), an array of them for arrays."""

    def __init__(self, fluid, units, values, phase, reasons):
        self.fluid = fluid
        self.units = units
        self.phase = phase
        self.reasons = reasons
        self._units = {}
        for name, si_unit, _ in PROPERTIES:
            unit, shown, _ = conversion(name, si_unit, units)
            setattr(self, name, shown(values[name]))
            self._units[name] = unit

    def unit_of(self, name):
        """The unit of property `name` in this state's units ("" for none)."""
        return self._units["lambda_" if name == "lambda" else name]

    def __getitem__(self, name):
        return getattr(self, "lambda_" if name == "lambda" else name)

    def __repr__(self):
        shown = ", ".join(
            f"{name}={getattr(self, name)!r}" for name in ("T", "p", "h", "s", "rho", "x"))
        return f"<refdll.State of {self.fluid.name}: {self.phase}, {shown} ({self.units})>"


def _phase(x, p, T, p_critical, T_critical):
    saturated = 1e-9
    if p >= p_critical:
        return "supercritical" if T >= T_critical else "compressed liquid"
    if abs(x) <= saturated:
        return "saturated liquid"
    if abs(x - 1.0) <= saturated:
        return "saturated vapour"
    if x < 0.0:
        return "liquid"
    return "two-phase" if x < 1.0 else "vapour"


def make_state(fluid, inputs, units, errors, reference=None):
    if numpy is None:
        return _make_state(fluid, inputs, units, errors, reference)
    # Two-phase states of a pure fluid have an infinite cp: cv and Pr are NaN
    # there, which is no cause for a warning.
    with numpy.errstate(invalid="ignore", divide="ignore"):
        return _make_state(fluid, inputs, units, errors, reference)


def _make_state(fluid, inputs, units, errors, reference):
    if units not in UNIT_SYSTEMS:
        raise ValueError(f"units must be one of {UNIT_SYSTEMS}, not {units!r}")
    names = list(inputs)
    if len(names) != 2 or not all(name in INPUTS for name in names):
        raise TypeError(f"state takes two of {', '.join(INPUTS)} by name, not {names}")
    exports = fluid._library.exports
    pair = None
    for first, second in (names, names[::-1]):
        if f"computeGenValues_{first}{second}" in exports:
            pair = (first, second)
    if pair is None:
        raise TypeError(f"no state is found from {names[0]} and {names[1]}")
    dh, ds = reference_shift(fluid, reference)
    si = [conversion(name, INPUTS[name], units)[2](inputs[name]) for name in pair]
    # An h or s given on the reference, on the library's own.
    shift = {"h": dh, "s": ds}
    si = [value - shift[name] if name in shift else value for name, value in zip(pair, si)]
    arrays = not all(isinstance(value, (int, float)) for value in si)
    if arrays and numpy is None:
        raise TypeError("arrays need numpy, which is not installed")
    found = fluid._call(exports[f"computeGenValues_{pair[0]}{pair[1]}"], tuple(si), errors)
    p, h = found[1], found[3]
    reasons = {}

    def at(export_name, *arguments):
        export = exports[export_name]
        value = fluid._call(export, arguments, "nan")
        if not arrays and value != value and not (p != p):
            reasons[export_name] = fluid._reason(export, arguments)
        return value

    values = {"p": p, "h": h}
    values["T"] = at("T_ph", p, h)
    values["rho"] = at("rho_ph", p, h)
    values["v"] = 1.0 / values["rho"] if not arrays else 1.0 / numpy.asarray(values["rho"])
    values["s"] = at("s_ph", p, h)
    values["u"] = h - p * values["v"]
    values["cp"] = at("Cp_ph", p, h)
    values["cv"] = values["cp"] / at("CpCv_ph", p, h)
    values["w"] = at("c_ph", p, h)
    values["x"] = at("x_ph", p, h)
    values["mu"] = at("mu_ph", p, h)
    values["lambda_"] = at("lambda_ph", p, h)
    x = values["x"]
    two_phase = (x > 1e-9) & (x < 1.0 - 1e-9) if arrays else 1e-9 < x < 1.0 - 1e-9
    # A boiling mixture has no single cp to make a Prandtl number of.
    prandtl = values["cp"] * values["mu"] / values["lambda_"]
    values["Pr"] = numpy.where(two_phase, math.nan, prandtl) if arrays else (
        math.nan if two_phase else prandtl)
    phases = {
        "Tsl": ("T_px", 0.0), "Tsv": ("T_px", 1.0), "hsl": ("hsl_px", x), "hsv": ("hsv_px", x),
        "ssl": ("ssl_px", x), "ssv": ("ssv_px", x), "rhosl": ("rhosl_px", x),
        "rhosv": ("rhosv_px", x), "musl": ("musl_px", x), "musv": ("musv_px", x),
        "lambdasl": ("lambdasl_px", x), "lambdasv": ("lambdasv_px", x), "sigma": ("sigma_px", x),
    }
    for name, (export_name, quality) in phases.items():
        if arrays:
            value = numpy.asarray(fluid._call(exports[export_name], (p, quality), "nan"))
            values[name] = numpy.where(two_phase, value, math.nan)
        else:
            values[name] = at(export_name, p, quality) if two_phase else math.nan
    # The inputs themselves, as given, rather than the same found again.
    for name, value in zip(pair, si):
        if name in ("T", "p", "h", "s", "v", "x"):
            values[name] = numpy.broadcast_to(value, numpy.shape(p)) if arrays else value
    if "v" in pair:
        values["rho"] = 1.0 / values["v"]
    # Reasons by property name, as the state names them.
    by_export = {"T_ph": "T", "rho_ph": "rho", "s_ph": "s", "Cp_ph": "cp", "c_ph": "w",
                 "x_ph": "x", "mu_ph": "mu", "lambda_ph": "lambda", "CpCv_ph": "cv"}
    by_export.update({export_name: name for name, (export_name, _) in phases.items()})
    named = {by_export.get(export_name, export_name): why for export_name, why in reasons.items()}
    if "mu" in named or "lambda" in named:
        named["Pr"] = named.get("mu") or named.get("lambda")
    if not arrays and two_phase:
        named["Pr"] = "a two-phase state has none"
    for name in _ENTHALPIES:
        values[name] = values[name] + dh
    for name in _ENTROPIES:
        values[name] = values[name] + ds
    p_critical, T_critical = fluid.pc(errors="nan"), fluid.Tc(errors="nan")
    if arrays:
        phase = numpy.vectorize(_phase, otypes=[object])(
            values["x"], p, values["T"], p_critical, T_critical)
    else:
        phase = _phase(values["x"], p, values["T"], p_critical, T_critical)
    state = State(fluid, units, values, phase, named)
    state.reference = reference
    return state
