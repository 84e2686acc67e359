#!/usr/bin/env python3
"""Writes the fluid tables from the fluids' data sheets.

    python3 fluids/generate_tables.py SHEET_FOLDER... [--output fluids/tables]

reads every <name>.json in the folders that holds an equation of state and
writes, per fluid, fluids/tables/<identifier>.cpp with one refeng::FluidTable
(fluids/fluid_table.h), plus fluids/fluid_tables.h, which declares them,
fluids/tables/tables.cmake, which lists them with the tables each one refers to
(the reference fluid of an extended-corresponding-states model),
tests/data/fluids/sheet-states.tsv, the states the sheets store for self-tests,
and beside it the papers' transport check values found with the sheets.

Numbers are written by program as the shortest text that reads back as the same
double (repr). Corrections that a sheet's `quirks` announce ("CORRECTED: ...")
are applied here, or checked where the sheet already holds the corrected value.
"""

import argparse
import hashlib
import json
import pathlib
import re
import shutil
import subprocess
import sys

# Words that no text of the project may carry: names of software that compiles
# such data, stored as SHA-256 of the lower-case word so that this file does not
# name them either. The name of the compilation a sheet was taken from is added
# from the sheet itself.
BLOCKED_WORD_HASHES = {
    "402724c840de66d0ca56bb9c890bc90a817bd42d9dbc7718bf81c58990777c83",
    "9f9cda4549891d1b8780fd91537eb165c506cdf11056b1b4c6fcbf04dc77726b",
}


class SheetError(Exception):
    pass


# The names, beside its ASHRAE number, under which a fluid's library is also
# installed: the common name or formula a host is likely to type, each one of
# the sheet's aliases (in any case).
LIBRARY_ALIASES = {
    "R290": ["propane"], "R600a": ["isobutane"], "R744": ["CO2"], "R717": ["NH3"],
    "R600": ["butane"], "R601": ["pentane"], "R601a": ["isopentane"], "R1270": ["propylene"],
    "R170": ["ethane"], "R50": ["methane"], "R1150": ["ethylene"], "R718": ["water", "H2O"],
    "R728": ["nitrogen", "N2"], "R729": ["air"], "R740": ["argon"], "R704": ["helium"],
    "R744A": ["N2O"], "R764": ["SO2"], "RE170": ["DME"],
}


def library_aliases(sheet):
    aliases = LIBRARY_ALIASES.get(sheet["name"], [])
    known = {a.lower() for a in sheet.get("aliases", [])}
    for alias in aliases:
        if alias.lower() not in known:
            raise SheetError("%s: %s is not among its aliases" % (sheet["name"], alias))
    return aliases


def identifier(name):
    """The C++ identifier of a fluid: its name without the characters that
    cannot stand in one ("R1234ze(E)" -> "R1234zeE")."""
    return re.sub(r"[^A-Za-z0-9]", "", name)


# ---- Text handling -------------------------------------------------------------


class TextGuard:
    """Keeps names of software out of the emitted texts."""

    def __init__(self):
        self.blocked_plain = set()

    def add_compilation(self, sheet):
        source = sheet.get("provenance", {}).get("coefficients_transcribed_from", "")
        name = source.split("/")[0].strip()
        if name:
            self.blocked_plain.add(name.lower())

    def blocked(self, word):
        word = word.lower()
        return word in self.blocked_plain or (
            hashlib.sha256(word.encode()).hexdigest() in BLOCKED_WORD_HASHES)

    def contains_blocked(self, text):
        return any(self.blocked(w) for w in re.findall(r"[A-Za-z][A-Za-z0-9]*", text))

    def citation(self, text):
        """A citation whose title names software keeps its authors, year, journal
        and identifiers: the title sentence goes. A remark after it ("; fluid
        parameters as listed in ...") that names software goes as a whole."""
        if text is None or not self.contains_blocked(text):
            return text
        clauses = text.split("; ")
        kept = [clauses[0]] + [c for c in clauses[1:] if not self.contains_blocked(c)]
        if len(kept) < len(clauses):
            return self.citation("; ".join(kept))
        match = re.match(r"^(.*?\(\d{4}\)\.) (.*?\.) (.*)$", text)
        if not match or self.contains_blocked(match.group(1) + match.group(3)):
            raise SheetError("cannot drop a name of software from: " + text)
        return match.group(1) + " " + match.group(3)

    def note(self, text):
        """A note drops each parenthetical remark that names software."""
        def drop(match):
            return "" if self.contains_blocked(match.group(0)) else match.group(0)
        cleaned = re.sub(r" ?\([^()]*\)", drop, text)
        if self.contains_blocked(cleaned):
            raise SheetError("cannot drop a name of software from: " + text)
        return cleaned


def c_string(text):
    """A C++ string literal; bytes beyond ASCII as octal escapes (no escape can
    swallow a following digit or letter, as \\x would)."""
    if text is None:
        return "nullptr"
    out = []
    for byte in text.encode("utf-8"):
        char = chr(byte)
        if char in '"\\':
            out.append("\\" + char)
        elif 32 <= byte < 127:
            out.append(char)
        else:
            out.append("\\%03o" % byte)
    return '"' + "".join(out) + '"'


# ---- Numbers -------------------------------------------------------------------


def number(value):
    """A double literal that reads back as exactly the sheet's double."""
    if value is None:
        return "kNotGiven"
    if isinstance(value, bool):
        raise SheetError("a boolean where a number belongs")
    text = repr(float(value))
    if text in ("nan", "inf", "-inf"):
        raise SheetError("not a finite number: %r" % value)
    assert float(text) == float(value)
    return text


def boolean(value):
    return "true" if value else "false"


# ---- Initialisers with their fields named ----------------------------------------

TABLE_HEADERS = ("fluid_table.h", "mixture_table.h", "mixture_transport_table.h")


def struct_fields(paths):
    """The members of every struct the headers declare, in declaration order."""
    fields = {}
    for path in paths:
        text = re.sub(r"//[^\n]*", "", path.read_text(encoding="utf-8"))
        for struct, body in re.findall(r"\bstruct (\w+) \{(.*?)\n\};", text, re.S):
            names = []
            for declaration in body.split(";"):
                declaration = declaration.split("=")[0].strip()
                if not declaration:
                    continue
                first, *others = declaration.split(",")  # "double T0, Tc", "double c_liq[4]"
                names.append(re.search(r"(\w+)\s*(\[[^\]]*\])?$", first.strip()).group(1))
                names += [re.match(r"[\s*]*(\w+)", other).group(1) for other in others]
            fields[struct] = names
    return fields


STRUCT_FIELDS = struct_fields(pathlib.Path(__file__).resolve().with_name(name)
                              for name in TABLE_HEADERS)


def named(struct, values):
    """The aggregate initialiser of `struct` with every value's field named
    ({/*T0=*/273.15, ...}), checked against the header's members."""
    fields = STRUCT_FIELDS[struct]
    if len(values) != len(fields):
        raise SheetError("%s has %d fields, not %d" % (struct, len(fields), len(values)))
    return "{" + ", ".join("/*%s=*/%s" % pair for pair in zip(fields, values)) + "}"


class Emitter:
    """Collects the arrays of one table file as named constants."""

    def __init__(self):
        self.lines = []
        self.names = set()

    def array(self, name, values):
        if values is None:
            return "nullptr"
        if name in self.names:
            raise SheetError("array named twice: " + name)
        self.names.add(name)
        if not values:
            raise SheetError("empty array " + name)
        body = ", ".join(number(v) for v in values)
        self.lines.append("const double %s[] = {%s};" % (name, body))
        return name

    def raw(self, line):
        self.lines.append(line)


def same_length(entry, fields, what):
    lengths = {f: len(entry[f]) for f in fields if f in entry}
    if len(set(lengths.values())) > 1:
        raise SheetError("%s: arrays of unequal length %s" % (what, lengths))
    return next(iter(lengths.values())) if lengths else 0


# ---- Corrections ---------------------------------------------------------------


def corrected_gas_constant(sheet):
    """The gas constant a quirk sets ("CORRECTED: gas constant set to X"), or None."""
    for quirk in sheet.get("quirks", []):
        match = re.match(r"CORRECTED: gas constant set to ([0-9.eE+-]+)", quirk)
        if match:
            return float(match.group(1))
    return None


def corrected_molar_mass(sheet):
    """The molar mass a quirk sets ("CORRECTED: molar mass set to X kg/mol"), or None."""
    for quirk in sheet.get("quirks", []):
        match = re.match(r"CORRECTED: molar mass set to ([0-9.eE+-]+) kg/mol", quirk)
        if match:
            return float(match.group(1))
    return None


def planck_einstein_theta(entry, T_reducing, what):
    """θ of a Planck-Einstein term: from the published characteristic
    temperatures where the sheet keeps them (θ = Θ/T_r, in double), else as given."""
    theta = [float(v) for v in entry["theta"]]
    if "theta_from_K" in entry:
        exact = [float(u) / T_reducing for u in entry["theta_from_K"]]
        changed = [i for i, (a, b) in enumerate(zip(theta, exact)) if a != b]
        if changed:
            print("%s: theta %s recomputed from theta_from_K" % (what, changed), file=sys.stderr)
        theta = exact
    return theta


# ---- Equation of state ---------------------------------------------------------

IDEAL_TYPES = {
    "IdealGasHelmholtzLead": "kLead",
    "IdealGasHelmholtzLogTau": "kLogTau",
    "IdealGasHelmholtzPower": "kPower",
    "IdealGasHelmholtzPlanckEinstein": "kPlanckEinstein",
    "IdealGasHelmholtzEnthalpyEntropyOffset": "kEnthalpyEntropyOffset",
    "IdealGasHelmholtzCP0PolyT": "kCp0PolyT",
    "IdealGasHelmholtzCP0Constant": "kCp0Constant",
    "IdealGasHelmholtzPlanckEinsteinGeneralized": "kPlanckEinsteinGeneralized",
}

RESIDUAL_TYPES = {
    "ResidualHelmholtzPower": ("kPower", ["n", "d", "t", "l"]),
    "ResidualHelmholtzGaussian": ("kGaussian", ["n", "d", "t", "eta", "epsilon", "beta", "gamma"]),
    "ResidualHelmholtzLemmon2005": ("kLemmon2005", ["n", "d", "t", "l", "m"]),
    "ResidualHelmholtzGaoB": ("kGaoB", ["n", "t", "d", "eta", "beta", "gamma", "epsilon", "b"]),
    "ResidualHelmholtzNonAnalytic": ("kNonAnalytic", ["n", "a", "b", "beta", "A", "B", "C", "D"]),
    "ResidualHelmholtzExponential": ("kExponential", ["n", "d", "t", "g", "l"]),
}
RESIDUAL_FIELDS = ["n", "d", "t", "l", "m", "eta", "epsilon", "beta", "gamma", "b", "a",
                   "A", "B", "C", "D", "g"]


def ideal_block(out, prefix, entry, T_reducing):
    kind = entry["type"]
    if kind not in IDEAL_TYPES:
        raise SheetError("unknown ideal-gas term " + kind)
    arrays = {}
    count = 0
    if kind in ("IdealGasHelmholtzPower",):
        count = same_length(entry, ["n", "t"], prefix)
        arrays = {"n": entry["n"], "t": entry["t"]}
    elif kind == "IdealGasHelmholtzPlanckEinstein":
        count = same_length(entry, ["n", "theta"], prefix)
        arrays = {"n": entry["n"], "theta": planck_einstein_theta(entry, T_reducing, prefix)}
    elif kind == "IdealGasHelmholtzCP0PolyT":
        count = same_length(entry, ["c", "t"], prefix)
        arrays = {"c": entry["c"], "t": entry["t"]}
    elif kind == "IdealGasHelmholtzCP0Constant":
        count = 1
        arrays = {"c": [entry["cp_over_R"]]}
    elif kind == "IdealGasHelmholtzPlanckEinsteinGeneralized":
        count = same_length(entry, ["n", "theta", "c", "d"], prefix)
        arrays = {f: entry[f] for f in ("n", "theta", "c", "d")}
    # A c_p⁰ term's Tc_K may differ from the reducing temperature (the term then
    # sees T·Tc_K/T_r); it is kept as given, which is what the stored states hold.
    names = {f: out.array("%s_%s" % (prefix, f), arrays.get(f))
             for f in ("n", "t", "theta", "c", "d")}
    has_a12 = kind in ("IdealGasHelmholtzLead", "IdealGasHelmholtzEnthalpyEntropyOffset")
    fields = [
        "IdealTermType::" + IDEAL_TYPES[kind],
        number(entry["a1"]) if has_a12 else "0.0",
        number(entry["a2"]) if has_a12 else "0.0",
        number(entry["a"]) if kind == "IdealGasHelmholtzLogTau" else "0.0",
        str(count), names["n"], names["t"], names["theta"], names["c"],
        number(entry["T0_K"]) if "T0_K" in entry else "0.0",
        number(entry["Tc_K"]) if "Tc_K" in entry else "0.0",
        c_string(entry.get("reference")),
        names["d"],
    ]
    return named("IdealTermBlock", fields)


def residual_block(out, prefix, entry):
    kind = entry["type"]
    if kind not in RESIDUAL_TYPES:
        raise SheetError("unknown residual term " + kind)
    enum, fields = RESIDUAL_TYPES[kind]
    missing = [f for f in fields if f not in entry]
    if missing:
        raise SheetError("%s: %s lacks %s" % (prefix, kind, missing))
    count = same_length(entry, fields, prefix)
    names = [out.array("%s_%s" % (prefix, f), entry[f] if f in fields else None)
             for f in RESIDUAL_FIELDS]
    return named("ResidualTermBlock", ["ResidualTermType::" + enum, str(count)] + names)


def eos_table(out, prefix, eos, gas_constant, guard, molar_mass=None):
    T_r = float(eos["reducing"]["T_K"])
    ideal = [ideal_block(out, "%s_ideal%d" % (prefix, i), e, T_r)
             for i, e in enumerate(eos["alpha0"])]
    residual = [residual_block(out, "%s_residual%d" % (prefix, i), e)
                for i, e in enumerate(eos["alphar"])]
    leads = sum(1 for e in eos["alpha0"] if e["type"] == "IdealGasHelmholtzLead")
    if leads != 1:
        raise SheetError(prefix + ": the ideal-gas part needs exactly one lead term")
    out.raw("const IdealTermBlock %s_ideal[] = {\n    %s};" % (prefix, ",\n    ".join(ideal)))
    out.raw("const ResidualTermBlock %s_residual[] = {\n    %s};"
            % (prefix, ",\n    ".join(residual)))
    ideal_citation = eos.get("ideal_gas_part_citation")
    ideal_key = eos.get("ideal_gas_part_bibtex_key", eos.get("bibtex_key_ideal_gas_part"))
    limits = eos["limits"]
    fields = [
        c_string(guard.citation(eos["citation"])),
        c_string(eos["bibtex_key"]),
        c_string(guard.citation(ideal_citation)),
        c_string(ideal_key),
        number(gas_constant),
        number(molar_mass if molar_mass is not None else eos["molar_mass_kg_per_mol"]),
        number(T_r), number(eos["reducing"]["rho_mol_per_m3"]),
        number(limits["T_min_K"]), number(limits["T_max_K"]), number(limits["p_max_Pa"]),
        number(eos["triple"]["T_K"]), number(eos["triple"]["p_Pa"]),
        number(eos["acentric"]), boolean(eos["pseudo_pure"]),
        str(len(ideal)), prefix + "_ideal",
        str(len(residual)), prefix + "_residual",
    ]
    return named("EquationOfStateTable", fields)


# ---- Ancillaries, melting line, surface tension --------------------------------


def ancillary(out, prefix, entry, unit_field):
    forms = {"exponential": "kExponential", "linear": "kLinear"}
    count = same_length(entry, ["n", "t"], prefix)
    fields = [
        "AncillaryForm::" + forms[entry["form"]], c_string(entry["type"]),
        number(entry["T_reducing_K"]), number(entry[unit_field]),
        boolean(entry["multiply_sum_by_Tr_over_T"]),
        str(count), out.array(prefix + "_n", entry["n"]), out.array(prefix + "_t", entry["t"]),
        number(entry["T_min_K"]), number(entry["T_max_K"]),
        number(entry.get("max_abs_error_percent_reported")),
    ]
    return named("AncillaryTable", fields)


# A pure fluid's p_sat where the sheet has none (a pseudo-pure fluid): no terms,
# NaN everywhere.
NO_ANCILLARY = named("AncillaryTable", [
    "AncillaryForm::kExponential", "nullptr", "kNotGiven", "kNotGiven", "false", "0", "nullptr",
    "nullptr", "kNotGiven", "kNotGiven", "kNotGiven"])


def pseudo_pure_line(out, prefix, entry):
    """The bubble or dew line of a pseudo-pure fluid (null for a pure fluid)."""
    if entry is None:
        return "nullptr"
    out.raw("const AncillaryTable %s = %s;" % (prefix, ancillary(out, prefix, entry,
                                                                 "reducing_value_Pa")))
    return "&" + prefix


def melting_line(out, entry, guard):
    if entry is None:
        return "nullptr"
    types = {"Simon": "kSimon", "polynomial_in_Tr": "kPolynomialInTr",
             "polynomial_in_Theta": "kPolynomialInTheta"}
    parts = []
    for i, part in enumerate(entry["parts"]):
        prefix = "kMelting%d" % i
        simon = entry["type"] == "Simon"
        count = 0 if simon else same_length(part, ["a", "t"], prefix)
        parts.append(named("MeltingLinePart", [
            number(part["T_0_K"]), number(part["p_0_Pa"]),
            number(part["T_min_K"]), number(part["T_max_K"]),
            number(part["a_Pa"]) if simon else "0.0", number(part["c"]) if simon else "0.0",
            str(count),
            out.array(prefix + "_a", None if simon else part["a"]),
            out.array(prefix + "_t", None if simon else part["t"]),
        ]))
    out.raw("const MeltingLinePart kMeltingParts[] = {%s};" % ", ".join(parts))
    out.raw("const MeltingLineTable kMeltingLine = %s;" % named("MeltingLineTable", [
        c_string(guard.citation(entry["citation"])), c_string(entry["bibtex_key"]),
        "MeltingLineType::" + types[entry["type"]], number(entry["T_m_K_as_given"]),
        str(len(parts)), "kMeltingParts"]))
    return "&kMeltingLine"


def surface_tension(out, entry, guard):
    if entry is None:
        return "nullptr"
    count = same_length(entry, ["a_N_per_m", "n"], "surface tension")
    out.raw("const SurfaceTensionTable kSurfaceTension = %s;" % named("SurfaceTensionTable", [
        c_string(guard.citation(entry["citation"])), c_string(entry["bibtex_key"]),
        number(entry["T_c_K"]), str(count), out.array("kSurfaceTension_a", entry["a_N_per_m"]),
        out.array("kSurfaceTension_n", entry["n"])]))
    return "&kSurfaceTension"


# ---- Transport -----------------------------------------------------------------

NOT_REPRODUCED = "hardcoded_in_source"


def reproduced(part):
    return part["type"] != NOT_REPRODUCED


def part_kind(part, types, enum):
    """The enum value of a transport part (None: the part is not in the model)."""
    if part is None:
        return "%s::kNone" % enum
    if not reproduced(part):
        return "%s::kNotReproduced" % enum
    if part["type"] not in types:
        raise SheetError("unknown %s %s" % (enum, part["type"]))
    return "%s::%s" % (enum, types[part["type"]])


def label(part):
    return c_string(part.get("source_label")) if part else "nullptr"


def given(part, field):
    return part is not None and reproduced(part) and field in part


def arrays(out, prefix, part, fields):
    """Count and named arrays of a part's arrays that belong together."""
    if not part or not reproduced(part) or fields[0] not in part:
        return ["0"] + ["nullptr"] * len(fields)
    count = same_length(part, fields, prefix)
    return [str(count)] + [out.array("%s_%s" % (prefix, f), part[f]) for f in fields]


def dilute_viscosity(out, prefix, part):
    if part is None:
        return "{}"
    if part["type"] == "Laesecke_Muzny_2017":
        return carbon_dioxide_dilute_viscosity(out, prefix, part)
    kind = part_kind(part, {"collision_integral": "kCollisionIntegral",
                            "kinetic_theory": "kKineticTheory",
                            "powers_of_T": "kPowersOfT"}, "DiluteViscosityType")
    return named("DiluteViscosity", [
        kind, label(part), number(part["C"]) if given(part, "C") else "0.0",
        *arrays(out, prefix, part, ["a", "t"]),
        number(part["molar_mass_kg_per_mol"]) if given(part, "molar_mass_kg_per_mol") else "0.0",
    ])


def initial_density_viscosity(out, prefix, part):
    if part is None:
        return "{}"
    kind = part_kind(part, {"Rainwater-Friend": "kRainwaterFriend"},
                     "InitialDensityViscosityType")
    return named("InitialDensityViscosity",
                 [kind, label(part), *arrays(out, prefix, part, ["b", "t"])])


def higher_order_viscosity(out, prefix, part):
    if part is None:
        return "{}"
    if part["type"] == "Laesecke_Muzny_2017_residual":
        return carbon_dioxide_residual_viscosity(part)
    kind = part_kind(part, {"modified_Batschinski_Hildebrand": "kModifiedBatschinskiHildebrand"},
                     "HigherOrderViscosityType")
    fields = [kind, label(part),
              number(part["T_reducing_K"]) if given(part, "T_reducing_K") else "0.0",
              number(part["rho_reducing_mol_per_m3"])
              if given(part, "rho_reducing_mol_per_m3") else "0.0"]
    for group in (["a", "t1", "d1", "gamma", "l"], ["f", "t2", "d2"], ["g", "h"], ["p", "q"]):
        fields += arrays(out, prefix, part, group)
    return named("HigherOrderViscosity", fields + ["{}"])


# The carbon dioxide forms of Laesecke & Muzny (2017) and Huber et al. (2016).

def carbon_dioxide_dilute_viscosity(out, prefix, part):
    """eta0 = C sqrt(T) / D(T) with the seven coefficients of D in `a`."""
    if len(part["a"]) != 7:
        raise SheetError("%s: Laesecke_Muzny_2017 needs seven coefficients" % prefix)
    return named("DiluteViscosity", [
        "DiluteViscosityType::kLaeseckeMuzny2017", "nullptr", number(part["C_Pa_s"]), "7",
        out.array(prefix + "_a", part["a"]), "nullptr", "0.0"])


def carbon_dioxide_residual_viscosity(part):
    """The residual viscosity scaled by the triple-point liquid, with its own constants."""
    constants = named("TripleLiquidScaledViscosity", [number(part[f]) for f in (
        "T_t_K", "rho_tL_kg_per_m3", "c1", "c2", "gamma", "R_J_per_mol_K", "M_kg_per_mol",
        "N_A_per_mol")])
    no_terms = lambda arrays: ["0"] + ["nullptr"] * arrays  # noqa: E731
    return named("HigherOrderViscosity", [
        "HigherOrderViscosityType::kLaeseckeMuzny2017", "nullptr", "0.0", "0.0",
        *no_terms(5), *no_terms(3), *no_terms(2), *no_terms(2), constants])


def as_ratio_of_polynomials(part):
    """Huber et al. (2016), Eq. (3), scale sqrt(Tr) / sum L_j Tr^(-k_j), is the ratio of
    the polynomials scale Tr^(1/2) and sum L_j Tr^(-k_j)."""
    if part is None or part["type"] != "sqrtTr_over_inverse_polynomial":
        return part
    same_length(part, ["L", "k"], "sqrtTr_over_inverse_polynomial")
    return {"type": "ratio_of_polynomials", "T_reducing_K": part["T_reducing_K"],
            "A": [part["scale_W_per_m_K"]], "n": [0.5],
            "B": part["L"], "m": [0.0 - float(k) for k in part["k"]]}


def entropy_scaling(model):
    if model["model"] != "rhosr-CS":
        return "{}"
    for field in ("c_liq", "c_vap"):
        if len(model[field]) != 4:
            raise SheetError("rhosr-CS needs four %s" % field)
    return named("EntropyScalingViscosity", [
        number(model["C"]), "{%s}" % ", ".join(number(v) for v in model["c_liq"]),
        "{%s}" % ", ".join(number(v) for v in model["c_vap"]), number(model["rhosr_critical"]),
        number(model["x_crossover"])])


def ecs_factor(out, prefix, factor, reducing_field):
    if factor is None:
        return "{}"
    count = same_length(factor, ["a", "t"], prefix)
    struct = "EcsInternalFactor" if reducing_field == "T_reducing_K" else "EcsDensityFactor"
    return named(struct, [str(count), out.array(prefix + "_a", factor["a"]),
                          out.array(prefix + "_t", factor["t"]), number(factor[reducing_field])])


class References:
    """Finds the table of a reference fluid by the name a model gives it."""

    def __init__(self, sheets):
        self.by_name = {}
        for sheet in sheets:
            for name in [sheet["name"]] + sheet.get("aliases", []):
                self.by_name[name] = sheet["name"]
        self.used = {}

    def table(self, fluid, reference):
        if reference is None:
            return "nullptr", "nullptr"
        if reference not in self.by_name:
            raise SheetError("%s refers to the unknown fluid %s" % (fluid, reference))
        target = self.by_name[reference]
        self.used.setdefault(fluid, set()).add(target)
        return c_string(reference), "&::k" + identifier(target)


def viscosity_model(out, prefix, model, fluid, references, guard):
    models = {"sum_of_contributions": "kSumOfContributions",
              "ECS": "kExtendedCorrespondingStates", "rhosr-CS": "kEntropyScaling"}
    reference_name, reference = references.table(fluid, model.get("reference_fluid"))
    return named("ViscosityModel", [
        c_string(guard.citation(model["citation"])), c_string(model["bibtex_key"]),
        "ViscosityModelType::" + models[model["model"]],
        number(model.get("sigma_m")), number(model.get("epsilon_over_k_K")),
        dilute_viscosity(out, prefix + "_dilute", model.get("dilute")),
        initial_density_viscosity(out, prefix + "_initial", model.get("initial_density")),
        higher_order_viscosity(out, prefix + "_higher", model.get("higher_order")),
        entropy_scaling(model), reference_name, reference,
        ecs_factor(out, prefix + "_psi", model.get("psi"), "rho_reducing_mol_per_m3"),
        number(model.get("dilute_factor", 1.0)),
    ])


def conductivity_model(out, model, fluid, references, guard):
    if model is None:
        return "nullptr"
    prefix = "kConductivity"
    models = {"sum_of_contributions": "kSumOfContributions", "ECS": "kExtendedCorrespondingStates"}
    dilute = as_ratio_of_polynomials(model.get("dilute"))
    residual = model.get("residual")
    critical = model.get("critical")
    dilute_kind = part_kind(dilute, {"ratio_of_polynomials": "kRatioOfPolynomials",
                                     "eta0_and_poly": "kDiluteViscosityAndPolynomial"},
                            "DiluteConductivityType")
    residual_kind = part_kind(residual, {"polynomial": "kPolynomial",
                                         "polynomial_and_exponential":
                                         "kPolynomialAndExponential"},
                              "ResidualConductivityType")
    eta0_and_poly = dilute is not None and dilute["type"] == "eta0_and_poly"
    with_exponential = residual is not None and residual["type"] == "polynomial_and_exponential"
    critical_kind = part_kind(critical, {"simplified_Olchowy_Sengers": "kSimplifiedOlchowySengers"},
                              "CriticalConductivityType")

    def field(part, name):
        return number(part[name]) if given(part, name) else "kNotGiven"

    dilute_text = "{}" if dilute is None else named("DiluteConductivity", [
        dilute_kind, label(dilute), field(dilute, "T_reducing_K"),
        *arrays(out, prefix + "_dilute", dilute, ["A", "t"] if eta0_and_poly else ["A", "n"]),
        *arrays(out, prefix + "_dilute", dilute, ["B", "m"])])
    residual_fields = ["A", "t", "d", "gamma", "l"] if with_exponential else ["B", "t", "d"]
    residual_arrays = arrays(out, prefix + "_residual", residual, residual_fields)
    residual_text = "{}" if residual is None else named("ResidualConductivity", [
        residual_kind, label(residual), field(residual, "T_reducing_K"),
        field(residual, "rho_reducing_kg_per_m3"), *residual_arrays[:4],
        *(residual_arrays[4:] if with_exponential else ["nullptr", "nullptr"])])
    critical_text = "{}" if critical is None else named("CriticalConductivity", [
        critical_kind, label(critical)] + [field(critical, f) for f in (
            "qD_per_m", "zeta0_m", "GAMMA", "gamma", "R0", "nu", "T_ref_K")])
    reference_name, reference = references.table(fluid, model.get("reference_fluid"))
    f_int = model.get("f_int")
    out.raw("const ConductivityModel kConductivity = %s;" % named("ConductivityModel", [
        c_string(guard.citation(model["citation"])), c_string(model["bibtex_key"]),
        "ConductivityModelType::" + models[model["model"]],
        dilute_text, residual_text, critical_text, reference_name, reference,
        ecs_factor(out, prefix + "_psi", model.get("psi"), "rho_reducing_mol_per_m3"),
        ecs_factor(out, prefix + "_fint", f_int, "T_reducing_K"),
        number(model.get("q_D_as_given")),
    ]))
    return "&kConductivity"


def transport(out, sheet, references, guard):
    models = sheet.get("transport") or {}
    fluid = sheet["name"]
    viscosity = "nullptr"
    if models.get("viscosity"):
        out.raw("const ViscosityModel kViscosity = %s;" % viscosity_model(
            out, "kViscosity", models["viscosity"], fluid, references, guard))
        viscosity = "&kViscosity"
    alternatives = models.get("viscosity_alternatives") or []
    if alternatives:
        out.raw("const ViscosityModel kViscosityAlternatives[] = {\n    %s};" % ",\n    ".join(
            viscosity_model(out, "kViscosityAlternative%d" % i, m, fluid, references, guard)
            for i, m in enumerate(alternatives)))
    conductivity = conductivity_model(out, models.get("conductivity"), fluid, references, guard)
    return named("TransportTable", [viscosity, str(len(alternatives)),
                                    "kViscosityAlternatives" if alternatives else "nullptr",
                                    conductivity])


# ---- The fluid -----------------------------------------------------------------


def fluid_source(sheet, references, guard):
    name = sheet["name"]
    out = Emitter()
    aliases = sheet.get("aliases", [])
    out.raw("const char* const kAliases[] = {%s};"
            % ", ".join([c_string(a) for a in aliases] + ["nullptr"]))

    correction = corrected_gas_constant(sheet)
    eos = sheet["eos"]
    if correction is not None and float(eos["gas_constant_J_per_mol_K"]) != correction:
        print("%s: gas constant %r corrected to %r" % (name, eos["gas_constant_J_per_mol_K"],
                                                      correction), file=sys.stderr)
    gas_constant = correction if correction is not None else eos["gas_constant_J_per_mol_K"]
    molar_mass = corrected_molar_mass(sheet)
    if molar_mass is not None and float(eos["molar_mass_kg_per_mol"]) != molar_mass:
        print("%s: molar mass %r corrected to %r" % (name, eos["molar_mass_kg_per_mol"],
                                                    molar_mass), file=sys.stderr)
    eos_text = eos_table(out, "kEos", eos, gas_constant, guard, molar_mass)

    alternatives = sheet.get("eos_alternatives", [])
    alternative_texts = [eos_table(out, "kEosAlternative%d" % i, alt,
                                   alt["gas_constant_J_per_mol_K"], guard)
                         for i, alt in enumerate(alternatives)]
    if alternatives:
        out.raw("const EquationOfStateTable kEosAlternatives[] = {%s};"
                % ", ".join(alternative_texts))

    anc = sheet["ancillaries"]
    critical = eos["critical"]
    fields = [
        c_string(name), "kAliases", c_string(sheet["cas"]),
        eos_text,
        str(len(alternatives)), "kEosAlternatives" if alternatives else "nullptr",
        named("CriticalPointTable", [number(critical["T_K"]), number(critical["p_Pa"]),
                                     number(critical["rho_mol_per_m3"])]),
        ancillary(out, "kPsat", anc["p_sat"], "reducing_value_Pa") if "p_sat" in anc
        else NO_ANCILLARY,
        ancillary(out, "kRhoLiquid", anc["rho_liquid"], "reducing_value_mol_per_m3"),
        ancillary(out, "kRhoVapour", anc["rho_vapour"], "reducing_value_mol_per_m3"),
        melting_line(out, anc.get("melting_line"), guard),
        surface_tension(out, sheet.get("surface_tension"), guard),
        transport(out, sheet, references, guard),
        c_string(guard.note(sheet["reference_state_note"])),
        c_string(reference_state(sheet)),
        pseudo_pure_line(out, "kBubbleLine", anc.get("p_bubble")),
        pseudo_pure_line(out, "kDewLine", anc.get("p_dew")),
    ]
    if eos["pseudo_pure"] != ("p_bubble" in anc and "p_dew" in anc and "p_sat" not in anc):
        raise SheetError(name + ": a pseudo-pure fluid has bubble and dew lines, no p_sat")
    body = "\n\n".join(out.lines)
    table = "extern const refeng::FluidTable k%s = %s;\n" % (identifier(name),
                                                             named("FluidTable", fields))
    text = ("// %s: generated by fluids/generate_tables.py from its data sheet; do not edit.\n"
            "#include \"fluids/fluid_tables.h\"\n\n"
            "namespace {\n\nusing namespace refeng;\n\n%s\n\n}  // namespace\n\n%s"
            % (name, body, table))
    if guard.contains_blocked(text):
        raise SheetError(name + ": a name of software is left in the table")
    return text


def header_source(names):
    declarations = "\n".join("extern const refeng::FluidTable k%s;  // %s" % (identifier(n), n)
                             for n in names)
    each = " ".join("X(%s)" % identifier(n) for n in names)
    return ("// The fluid tables: generated by fluids/generate_tables.py; do not edit.\n"
            "// Each is defined in fluids/tables/<identifier>.cpp; a program links the\n"
            "// ones it uses (see fluids/tables/tables.cmake).\n"
            "#ifndef REFDLL_FLUIDS_FLUID_TABLES_H\n#define REFDLL_FLUIDS_FLUID_TABLES_H\n\n"
            "#include \"fluids/fluid_table.h\"\n\n%s\n\n"
            "// X(identifier) for every table, for code that links them all.\n"
            "#define REFDLL_FOR_EACH_FLUID_TABLE(X) %s\n\n"
            "#endif  // REFDLL_FLUIDS_FLUID_TABLES_H\n" % (declarations, each))


def cmake_source(sheets, references):
    names = [s["name"] for s in sheets]
    lines = ["# Generated by fluids/generate_tables.py; do not edit.",
             "# The fluid tables; per table the tables it refers to, the name of its",
             "# refrigerant library and the other names the library is installed under.",
             "set(REFDLL_FLUID_TABLES %s)" % " ".join(identifier(n) for n in names)]
    every_name = {}
    for sheet in sheets:
        name, table = sheet["name"], identifier(sheet["name"])
        used = sorted(identifier(u) for u in references.used.get(name, ()))
        aliases = library_aliases(sheet)
        for library in [name] + aliases:  # one folder on Windows: names differ in any case
            if library.lower() in every_name:
                raise SheetError("%s and %s share the library name %s"
                                 % (name, every_name[library.lower()], library))
            every_name[library.lower()] = name
        lines.append("set(REFDLL_FLUID_TABLE_%s_REFERS %s)" % (table, " ".join(used)))
        lines.append('set(REFDLL_FLUID_TABLE_%s_LIBRARY "%s")' % (table, name))
        lines.append("set(REFDLL_FLUID_TABLE_%s_ALIASES %s)" % (table, " ".join(aliases)))
    return "\n".join(lines) + "\n"


def states_source(sheets):
    """The states each sheet's `check` blocks store (the source's own evaluations),
    one a row, for the tests."""
    rows = ["fluid\teos\tstate\tT_K\trho_mol_per_m3\tp_Pa\th_J_per_mol\ts_J_per_mol_K"]
    for sheet in sheets:
        blocks = [(sheet["eos"]["bibtex_key"], sheet.get("check", {}))]
        blocks += [(alt["bibtex_key"], alt.get("check", {}))
                   for alt in sheet.get("eos_alternatives", [])]
        for key, check in blocks:
            for state, values in check.items():
                if not isinstance(values, dict):
                    continue
                fields = [values.get(f) for f in ("T_K", "rho_mol_per_m3", "p_Pa", "h_J_per_mol",
                                                  "s_J_per_mol_K")]
                rows.append("\t".join([sheet["name"], key, state] +
                                       ["" if v is None else repr(float(v)) for v in fields]))
    return "\n".join(rows) + "\n"


# ---- The engines' README: the list of libraries ---------------------------------

README_BEGIN = "<!-- The libraries: written by fluids/generate_tables.py from the sheets. -->"
README_END = "<!-- End of the libraries. -->"


def short_citation(eos):
    """Authors (year) of the equation's citation "Authors (year). Title. ...", and its
    BibTeX key."""
    match = re.match(r"^(.*?) \((\d{4})[^)]*\)\. ", eos["citation"] or "")
    who = "%s (%s)" % (match.group(1), match.group(2)) if match else eos["citation"]
    return "%s; %s" % (who, eos["bibtex_key"])


def reference_state(sheet):
    """The reference state of h and s the complete ideal-gas part produces, from the
    sheet's note on it, as getVersionInfo and the engines' README state it."""
    note = sheet["reference_state_note"]
    iir = "IIR (h = 200 kJ/kg, s = 1 kJ/(kg K) for the saturated liquid at 0 °C)"
    # The first statement of the note is the default equation's; an alternative's follows.
    evaluated = re.search(r"for saturated liquid at (273\.15 K|101325 Pa \(T = [\d.]+ K\)), "
                          r"h = (-?[\d.]+) kJ/kg and s = (-?[\d.]+) kJ/\(kg K\)", note)
    if note.startswith("NOT one of"):
        if not evaluated:
            raise SheetError("%s: no evaluated reference values in: %s" % (sheet["name"],
                                                                          note[:60]))
        at = "0 °C" if evaluated.group(1) == "273.15 K" else (
            "101.325 kPa, " + evaluated.group(1)[len("101325 Pa ("):-1] + ",")
        return ("the equation's own, none of IIR, ASHRAE, NBP (the saturated liquid at %s has"
                " h = %s kJ/kg, s = %s kJ/(kg K))" % (at, evaluated.group(2),
                                                     evaluated.group(3)))
    if note.startswith("IIR") or "IIR convention" in note or "h = 200.000000" in note:
        return iir
    close_to_iir = re.search(r"h = (200\.\d+) kJ/kg", note)
    if close_to_iir:  # an offset fitted with other constants
        return iir[:-1] + "; this equation's offset gives h = %s kJ/kg there)" % (
            close_to_iir.group(1))
    if "NBP convention" in note:
        return ("NBP (h = 0, s = 0 for the saturated liquid at the normal boiling point,"
                " 101.325 kPa)")
    if note.startswith("triple-point") or "u = 0 and s = 0 for saturated liquid at the triple" in note:
        return "triple point (u = 0, s = 0 for the saturated liquid at the triple point)"
    raise SheetError("%s: reference state not recognised: %s" % (sheet["name"], note[:60]))


def not_modelled(sheet):
    """What the library answers NaN for: the transport models and the surface tension
    the sheet lacks, or whose parts only the source's program has; a conductivity's
    critical term needs the viscosity."""
    models = sheet.get("transport") or {}

    def complete(model):  # the ammonia critical term is in the engine (shared README §5.6)
        parts = [model.get(p) for p in ("dilute", "higher_order", "residual", "critical")]
        return not any(p is not None and p["type"] == NOT_REPRODUCED and
                       p.get("source_label") != "Ammonia" for p in parts)

    viscosities = [m for m in [models.get("viscosity")] + (models.get("viscosity_alternatives")
                                                           or []) if m]
    has_viscosity = any(complete(m) for m in viscosities)
    conductivity = models.get("conductivity")
    lacking = []
    if not has_viscosity:
        lacking.append("viscosity")
    if not (conductivity and complete(conductivity) and has_viscosity):
        lacking.append("thermal conductivity")
    if sheet.get("surface_tension") is None:
        lacking.append("surface tension")
    if sheet["eos"]["pseudo_pure"]:
        lacking.append("the mixture's glide (one saturation curve)")
    return ", ".join(lacking) if lacking else "-"


def readme_table(sheets):
    rows = ["| library | aliases | equation of state | reference state of h, s | not modelled |",
            "|---|---|---|---|---|"]
    for sheet in sheets:
        eos = sheet["eos"]
        aliases = ", ".join("`%s.dll`" % a for a in library_aliases(sheet))
        rows.append("| `%s.dll` | %s | %s | %s | %s |" % (
            sheet["name"], aliases, short_citation(eos), reference_state(sheet),
            not_modelled(sheet)))
    return "\n".join(rows)


def write_readme_table(path, sheets, guard):
    text = path.read_text(encoding="utf-8")
    begin, end = text.find(README_BEGIN), text.find(README_END)
    if begin < 0 or end < begin:
        raise SheetError("%s lacks the markers of the libraries' table" % path)
    table = readme_table(sheets)
    if guard.contains_blocked(table):
        raise SheetError("a name of software is left in the libraries' table")
    path.write_text(text[:begin + len(README_BEGIN)] + "\n" + table + "\n" + text[end:],
                    encoding="utf-8")


# The published transport check values (<name>-transport-check.tsv beside the
# sheets), for the tests: the columns they read, without the lines and columns
# that name where the values were transcribed.
TRANSPORT_CHECK_COLUMNS = ["fluid", "T_K", "rho_kg_per_m3", "quantity", "published",
                           "unit_factor_to_SI", "viscosity_model_for_lambda_c", "source",
                           "confirmed"]


def transport_check_file(path, guard):
    """A row is confirmed as the paper's printed value where the file says so,
    and where it has no such column, unless its source is not a paper (names
    software)."""
    lines = [line for line in path.read_text(encoding="utf-8").splitlines()
             if line and not line.startswith("#")]
    header = lines[0].split("\t")
    out = ["# Published transport check values of %s, as their papers print them (published x"
           % path.name.replace("-transport-check.tsv", ""),
           "# unit_factor_to_SI in Pa s or W/(m K)); confirmed = no: not established as the",
           "# paper's printed value. Written by fluids/generate_tables.py.",
           "\t".join(TRANSPORT_CHECK_COLUMNS)]
    for line in lines[1:]:
        row = dict(zip(header, line.split("\t")))
        source = row.get("source", "")
        from_software = guard.contains_blocked(source)
        row["source"] = "" if from_software else source
        if "confirmed" not in header:
            row["confirmed"] = "no" if from_software else "yes"
        out.append("\t".join(row.get(c, "") for c in TRANSPORT_CHECK_COLUMNS))
    text = "\n".join(out) + "\n"
    if guard.contains_blocked(text):
        raise SheetError("a name of software is left in " + path.name)
    return text


def read_sheets(folders):
    sheets = []
    for folder in folders:
        for path in sorted(pathlib.Path(folder).glob("*.json")):
            sheet = json.loads(path.read_text(encoding="utf-8"))
            if isinstance(sheet, dict) and "eos" in sheet and "name" in sheet:
                sheets.append(sheet)
    names = [s["name"] for s in sheets]
    if len(set(map(identifier, names))) != len(names):
        raise SheetError("two sheets share an identifier: %s" % names)
    return sorted(sheets, key=lambda s: s["name"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folders", nargs="+", help="folders of <name>.json sheets")
    root = pathlib.Path(__file__).resolve().parent
    parser.add_argument("--output", default=str(root / "tables"))
    parser.add_argument("--states", default=str(root.parent / "tests" / "data" / "fluids" /
                                                "sheet-states.tsv"),
                        help="where to write the sheets' stored check states")
    parser.add_argument("--readme", default=str(root.parent / "engines" / "README.md"),
                        help="the README whose table of libraries to write")
    args = parser.parse_args()

    sheets = read_sheets(args.folders)
    guard = TextGuard()
    for sheet in sheets:
        guard.add_compilation(sheet)
    references = References(sheets)
    output = pathlib.Path(args.output)
    output.mkdir(parents=True, exist_ok=True)
    for sheet in sheets:
        (output / ("%s.cpp" % identifier(sheet["name"]))).write_text(
            fluid_source(sheet, references, guard), encoding="utf-8")
    names = [s["name"] for s in sheets]
    (output.parent / "fluid_tables.h").write_text(header_source(names), encoding="utf-8")
    (output / "tables.cmake").write_text(cmake_source(sheets, references), encoding="utf-8")
    sources = [output / ("%s.cpp" % identifier(n)) for n in names] + [output.parent / "fluid_tables.h"]
    formatter = shutil.which("clang-format")
    if formatter:  # the project's style (.clang-format above the output)
        subprocess.run([formatter, "-i", "--style=file"] + [str(p) for p in sources], check=True)
    else:
        print("clang-format not found: the tables are left unformatted", file=sys.stderr)
    pathlib.Path(args.states).parent.mkdir(parents=True, exist_ok=True)
    pathlib.Path(args.states).write_text(states_source(sheets), encoding="utf-8")
    write_readme_table(pathlib.Path(args.readme), sheets, guard)
    for folder in args.folders:
        for check in sorted(pathlib.Path(folder).glob("*-transport-check.tsv")):
            (pathlib.Path(args.states).parent / check.name).write_text(
                transport_check_file(check, guard), encoding="utf-8")
    print("wrote %d tables to %s and their check states to %s" % (len(sheets), output,
                                                                  args.states))


if __name__ == "__main__":
    try:
        main()
    except SheetError as error:
        sys.exit("generate_tables: " + str(error))
