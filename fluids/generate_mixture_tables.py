#!/usr/bin/env python3
"""Writes the mixture tables from the mixture data files.

    python3 fluids/generate_mixture_tables.py MIXTURE_FOLDER SHEET_FOLDER...
        [--output fluids/mixtures] [--check-file tests/data/mixtures/check_published.tsv]

reads binary_pairs.json, departure_functions.json and blends.json from
MIXTURE_FOLDER and the components' data sheets (<name>.json) from the
SHEET_FOLDERs, and writes (layout: fluids/mixture_table.h)

  fluids/mixtures/pairs.cpp       every binary pair and departure function;
  fluids/mixtures/<blend>.cpp     one table per blend whose every pair has
                                  parameters, its components in the order of
                                  its ASHRAE 34 designation;
  fluids/mixtures/blends.cpp      the list of every blend table;
  fluids/mixture_tables.h         the declarations;
  fluids/mixtures/blends.cmake    the blends with their components' tables,
                                  and the blends left out with the reason;
  engines/README.md               between its markers: the blends built and left
                                  out, and the pairs of built blends that are not
                                  fully fitted;

and, with --check-file, a copy of the published check values that the tests
read (the columns they use).

Numbers are written by program as the shortest text that reads back as the
same double. Derived numbers are derived here and checked against the data:
the Kunz-Wagner gammas of the Lemmon-Jacobsen pairs from their xi and zeta with
the components' reducing values, and each blend's mole fractions from its
nominal mass fractions with the components' molar masses.
"""

import argparse
import json
import math
import pathlib
import shutil
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import generate_tables as fluids  # noqa: E402  (shares the emitters and the text guard)
from generate_tables import SheetError, c_string, identifier, named, number  # noqa: E402

FIT = {
    "fitted": "PairFit::kFitted",
    "partly fitted": "PairFit::kPartlyFitted",
    "partly fitted (one parameter)": "PairFit::kGammaTOnly",
    "estimated": "PairFit::kEstimated",
}

# The one pair whose data-file gamma_T is a probable transcription error:
# 0.993309 reproduces the published alpha^r of Bell (2022), Table XI; the data
# file's 0.999309 misses it by 0.9 %.
GAMMA_T_CORRECTION = {("R1234yf", "R1234ze(E)"): (0.999309, 0.993309)}

# Blends whose every pair and component is there but whose library the blend
# engine cannot yet make (createRefrigerant would return no engine), and why.
NO_ENGINE = {}

# Blends whose lowest temperature lies above their components' lowest one,
# with the reason, found from the model's phase envelope and its two-phase
# states: below about the temperature named the model splits the liquid into
# two (its two-phase states at a temperature then lie outside the bubble and
# dew pressures there, and cool as they boil), which the blend engine does not
# model. Each lowest temperature lies a few kelvin above the last such state.
LOWEST_TEMPERATURE = {
    "R430A": (205.0, "below about 197 K, near 203 K in the compressed liquid"),
    "R431A": (200.0, "below about 194 K, where its dew curve has the kink of a three-phase line"
              " (vapour and two liquids) and the traced dew curve folds back up to 196.5 K"),
    "R500": (180.0, "below about 177 K"),
    "R503": (150.0, "below about 144 K"),
    "R504": (210.0, "below about 206 K"),
    "R509A": (200.0, "below about 196 K"),
}

# Derived numbers must agree with the data file to this relative amount.
DERIVED_TOLERANCE = 1e-14


def close(a, b, tolerance=DERIVED_TOLERANCE):
    return abs(a - b) <= tolerance * max(abs(a), abs(b))


# ---- Departure functions -------------------------------------------------------


def departure_blocks(function):
    """The residual-term blocks of a departure function, as (kind, arrays) in
    the order of its terms k = 0, 1, ...:

      Exponential:           every term n δ^d τ^t exp(−δ^l), l = 0: no
                             exponential (an Npower field has no meaning here);
      GERG-2008:             k < Npower n δ^d τ^t, k ≥ Npower
                             n δ^d τ^t exp(−η(δ−ε)² − β(δ−γ));
      Gaussian+Exponential:  k < Npower n δ^d τ^t exp(−δ^l), k ≥ Npower
                             n δ^d τ^t exp(−η(δ−ε)² − β(τ−γ)²)."""
    name = function["name"]
    kind = function["type"]
    count = fluids.same_length(function, ["n", "t", "d"], name)
    pick = lambda field, lo, hi: function[field][lo:hi]  # noqa: E731
    if kind == "Exponential":
        return [("kPower", {f: pick(f, 0, count) for f in ("n", "d", "t", "l")})]
    if kind not in ("GERG-2008", "Gaussian+Exponential"):
        raise SheetError("%s: unknown departure-function type %s" % (name, kind))
    split = function["Npower"]
    if not 0 <= split <= count:
        raise SheetError("%s: Npower %r outside its %d terms" % (name, split, count))
    special = ["eta", "epsilon", "beta", "gamma"]
    fluids.same_length(function, special, name)
    if kind == "GERG-2008":
        if any(function[f][k] != 0 for f in special for k in range(split)):
            raise SheetError(name + ": a plain power term with exponential parameters")
        power = {f: pick(f, 0, split) for f in ("n", "d", "t")}
        power["l"] = [0] * split
        later = ("kGerg2008", {f: pick(f, split, count) for f in ["n", "d", "t"] + special})
    else:
        power = {f: pick(f, 0, split) for f in ("n", "d", "t", "l")}
        later = ("kGaussian", {f: pick(f, split, count) for f in ["n", "d", "t"] + special})
    return [b for b in (("kPower", power), later) if b[1]["n"]]


def departure_source(out, function, guard):
    ident = identifier(function["name"])
    blocks = []
    for index, (kind, arrays) in enumerate(departure_blocks(function)):
        prefix = "kDeparture%s_%d" % (ident, index)
        names = [out.array("%s_%s" % (prefix, f), arrays[f]) if f in arrays else "nullptr"
                 for f in fluids.RESIDUAL_FIELDS]
        blocks.append(named("ResidualTermBlock",
                            ["ResidualTermType::" + kind, str(len(arrays["n"]))] + names))
    out.raw("const ResidualTermBlock kDeparture%s_blocks[] = {%s};"
            % (ident, ", ".join(blocks)))
    out.raw("const DepartureFunctionTable kDeparture%s = %s;" % (ident, named(
        "DepartureFunctionTable", [
            c_string(function["name"]), c_string(guard.citation(function["citation"])),
            c_string(function["bibtex_key"]), str(len(blocks)), "kDeparture%s_blocks" % ident])))
    return "&kDeparture" + ident


# ---- Pairs ---------------------------------------------------------------------


def reducing_values(sheet):
    reducing = sheet["eos"]["reducing"]
    return float(reducing["T_K"]), 1.0 / float(reducing["rho_mol_per_m3"])


def kunz_wagner_from_lemmon(pair, sheets):
    """beta_T = beta_v = 1 and the gammas of the form T_r = sum x_i T_c,i + x_i x_j xi,
    v_r = sum x_i v_c,i + x_i x_j zeta."""
    T1, v1 = reducing_values(sheets[pair["component_1"]])
    T2, v2 = reducing_values(sheets[pair["component_2"]])
    gamma_T = (T1 + T2 + pair["xi_K"]) / (2.0 * math.sqrt(T1 * T2))
    gamma_v = (v1 + v2 + pair["zeta_m3_per_mol"]) / (
        0.25 * (v1 ** (1.0 / 3.0) + v2 ** (1.0 / 3.0)) ** 3)
    for name, derived in (("gammaT", gamma_T), ("gammaV", gamma_v)):
        if not close(derived, pair[name]):
            raise SheetError("%s: %s from xi, zeta is %r, the data file has %r"
                             % (pair["pair"], name, derived, pair[name]))
    if pair["betaT"] != 1.0 or pair["betaV"] != 1.0:
        raise SheetError(pair["pair"] + ": a Lemmon-Jacobsen pair has beta = 1")
    return 1.0, gamma_T, 1.0, gamma_v


def pair_parameters(pair, sheets):
    if pair["reducing_function_form_in_source"] == "Lemmon-xi-zeta":
        beta_T, gamma_T, beta_v, gamma_v = kunz_wagner_from_lemmon(pair, sheets)
        note = " Kunz-Wagner form: beta = 1, gammas from xi = %r K, zeta = %r m^3/mol." % (
            pair["xi_K"], pair["zeta_m3_per_mol"])
    else:
        beta_T, gamma_T = pair["betaT"], pair["gammaT"]
        beta_v, gamma_v = pair["betaV"], pair["gammaV"]
        note = ""
    key = (pair["component_1"], pair["component_2"])
    if key in GAMMA_T_CORRECTION:
        recorded, corrected = GAMMA_T_CORRECTION[key]
        if gamma_T != recorded or pair.get("gammaT_probable_published_value") != corrected:
            raise SheetError(pair["pair"] + ": the gamma_T correction no longer applies")
        gamma_T = corrected
        note += (" gamma_T = %r, not the data file's %r: it reproduces the published alpha^r"
                 " of Bell (2022), Table XI, which %r misses by 0.9 %%." % (
                     corrected, recorded, recorded))
    elif "gammaT_probable_published_value" in pair:
        raise SheetError(pair["pair"] + ": a gamma_T correction that is not known here")
    return beta_T, gamma_T, beta_v, gamma_v, note


def pair_source(pair, sheets, departures, guard):
    for component in (pair["component_1"], pair["component_2"]):
        if component not in sheets:
            raise SheetError("%s: no data sheet for %s" % (pair["pair"], component))
    beta_T, gamma_T, beta_v, gamma_v, derived_note = pair_parameters(pair, sheets)
    function = pair["departure_function"]
    if (function is None) != (float(pair["F"]) == 0.0):
        raise SheetError(pair["pair"] + ": a departure function goes with F != 0")
    if function is not None and function not in departures:
        raise SheetError("%s: unknown departure function %s" % (pair["pair"], function))
    note = pair["parameter_note"]
    if pair.get("pure_eos_caveat"):
        note += " Caveat: " + pair["pure_eos_caveat"] + "."
    note = guard.note(note + derived_note)
    fields = [
        c_string(pair["component_1"]), c_string(pair["component_2"]),
        number(beta_T), number(gamma_T), number(beta_v), number(gamma_v), number(pair["F"]),
        departures[function] if function else "nullptr",
        c_string(guard.citation(pair["citation"])), c_string(pair["bibtex_key"]),
        FIT[pair["parameter_status"]], c_string(note),
    ]
    comment = ""
    if (pair["component_1"], pair["component_2"]) in GAMMA_T_CORRECTION:
        comment = ("    // gamma_T = %r as published (Bell 2022, Table XI is reproduced with it),\n"
                   "    // not the data file's %r, which is a probable transcription error.\n"
                   % (gamma_T, GAMMA_T_CORRECTION[(pair["component_1"], pair["component_2"])][0]))
    return comment + "    " + named("BinaryPairTable", fields)


def pairs_source(pair_data, function_data, sheets, guard):
    out = fluids.Emitter()
    departures = {f["name"]: departure_source(out, f, guard) for f in function_data["functions"]}
    rows = [pair_source(p, sheets, departures, guard) for p in pair_data["pairs"]]
    seen = set()
    for p in pair_data["pairs"]:
        key = frozenset((p["component_1"], p["component_2"]))
        if key in seen or len(key) != 2:
            raise SheetError("pair %s given twice or with itself" % p["pair"])
        seen.add(key)
    out.raw("const BinaryPairTable kPairs[] = {\n%s};" % ",\n".join(rows))
    text = ("// The binary pairs of the mixture model: generated by\n"
            "// fluids/generate_mixture_tables.py from the mixture data; do not edit.\n"
            "#include \"fluids/mixture_tables.h\"\n\n"
            "namespace {\n\nusing namespace refeng;\n\n%s\n\n}  // namespace\n\n"
            "extern const refeng::BinaryPairList kBinaryPairs = %s;\n"
            % ("\n\n".join(out.lines), named("BinaryPairList", [str(len(rows)), "kPairs"])))
    if guard.contains_blocked(text):
        raise SheetError("a name of software is left in the pair table")
    return text, seen


# ---- Blends --------------------------------------------------------------------


def blend_composition(blend, sheets):
    """Components in the order of the designation, mole and mass fractions, and
    where they come from. Nominal mass fractions, where the data states them,
    define the blend; else its mole fractions do."""
    components = blend["components"]
    masses = [float(sheets[c]["eos"]["molar_mass_kg_per_mol"]) for c in components]
    nominal = blend.get("nominal_mass_fractions_in_component_order")
    if nominal is not None:
        order = [components.index(c) for c in blend["nominal_components_as_stated"]]
        moles = [w / m for w, m in zip(nominal, masses)]
        total = sum(moles)
        mole_fractions = [x / total for x in moles]
        # R400, in the ASHRAE table only, has mole fractions computed from it
        given = blend.get("mole_fractions_as_given") or blend["mole_fractions_computed"]
        # The data converted them with slightly other molar masses (up to 1.1e-5
        # apart in mass fraction): agreement to 2e-5 tells the same blend.
        if max(abs(a - b) for a, b in zip(mole_fractions, given)) > 2e-5:
            raise SheetError(blend["name"] + ": nominal and given compositions disagree")
        source = "ASHRAE 34 nominal mass composition, " + blend["nominal_source_line"].split(
            "\t", 1)[1]
    else:
        order = list(range(len(components)))
        mole_fractions = list(blend["mole_fractions_as_given"])
        source = "mole fractions of the blend data (no nominal mass composition is stated there)"
    mass = [x * m for x, m in zip(mole_fractions, masses)]
    total = sum(mass)
    mass_fractions = [w / total for w in mass]
    computed = blend["mass_fractions_computed"]
    if max(abs(a - b) for a, b in zip(mass_fractions, computed)) > 2e-5:
        raise SheetError(blend["name"] + ": mass fractions disagree with the data")
    pick = lambda values: [values[i] for i in order]  # noqa: E731
    return pick(components), pick(mole_fractions), pick(mass_fractions), source


def missing_pairs(components, present):
    return ["%s/%s" % (a, b) for i, a in enumerate(components) for b in components[i + 1:]
            if frozenset((a, b)) not in present]


def blend_source(name, components, mole_fractions, mass_fractions, source):
    lowest, reason = LOWEST_TEMPERATURE.get(name, (0.0, None))
    out = fluids.Emitter()
    out.raw("const FluidTable* const kComponents[] = {%s};"
            % ", ".join("&::k" + identifier(c) for c in components))
    out.array("kMoleFractions", mole_fractions)
    out.array("kMassFractions", mass_fractions)
    return ("// %s: generated by fluids/generate_mixture_tables.py from the blend data; do not"
            " edit.\n#include \"fluids/fluid_tables.h\"\n#include \"fluids/mixture_tables.h\"\n\n"
            "namespace {\n\nusing namespace refeng;\n\n%s\n\n}  // namespace\n\n"
            "extern const refeng::BlendTable kBlend%s = %s;\n" % (
                name, "\n\n".join(out.lines), identifier(name), named("BlendTable", [
                    c_string(name), str(len(components)), "kComponents", "kMoleFractions",
                    "kMassFractions", c_string(source), number(lowest), c_string(reason)])))


def list_source(blends):
    entries = ", ".join("&kBlend%s" % identifier(b) for b in blends)
    return ("// Every blend table: generated by fluids/generate_mixture_tables.py; do not edit.\n"
            "#include \"fluids/mixture_tables.h\"\n\n"
            "namespace {\nconst refeng::BlendTable* const kTables[] = {%s};\n}  // namespace\n\n"
            "extern const refeng::BlendList kBlends = %s;\n"
            % (entries, named("BlendList", [str(len(blends)), "kTables"])))


def header_source(blends):
    declarations = "\n".join("extern const refeng::BlendTable kBlend%s;" % identifier(b)
                             for b in blends)
    return ("// The mixture tables: generated by fluids/generate_mixture_tables.py; do not edit.\n"
            "// kBinaryPairs is defined in fluids/mixtures/pairs.cpp, each blend in\n"
            "// fluids/mixtures/<blend>.cpp (see fluids/mixtures/blends.cmake).\n"
            "#ifndef REFDLL_FLUIDS_MIXTURE_TABLES_H\n#define REFDLL_FLUIDS_MIXTURE_TABLES_H\n\n"
            "#include \"fluids/mixture_table.h\"\n\n"
            "extern const refeng::BinaryPairList kBinaryPairs;\n\n%s\n\n"
            "// Every blend above, in the order of the blend data (fluids/mixtures/blends.cpp,\n"
            "// which links them all).\nextern const refeng::BlendList kBlends;\n\n"
            "#endif  // REFDLL_FLUIDS_MIXTURE_TABLES_H\n" % declarations)


def cmake_source(built, left_out):
    lines = ["# Generated by fluids/generate_mixture_tables.py; do not edit.",
             "# The blends with a table, and per blend the fluid tables of its components.",
             "set(REFDLL_BLENDS %s)" % " ".join(identifier(b) for b in built)]
    for name, components in built.items():
        lines.append("set(REFDLL_BLEND_%s_NAME \"%s\")" % (identifier(name), name))
        lines.append("set(REFDLL_BLEND_%s_COMPONENTS %s)"
                     % (identifier(name), " ".join(identifier(c) for c in components)))
    lines.append("# Blends of the data without a table:")
    lines += ["#   %s: %s" % (name, reason) for name, reason in left_out.items()]
    return "\n".join(lines) + "\n"


# ---- The engines' README -------------------------------------------------------

README_BEGIN = "<!-- blends: written by fluids/generate_mixture_tables.py; do not edit -->"
README_END = "<!-- end of the generated blends -->"

FIT_TEXT = {
    "partly fitted": "partly fitted",
    "partly fitted (one parameter)": "γ_T only",
    "estimated": "estimated",
}


def wrap(text, width=80):
    lines, line = [], ""
    for word in text.split(" "):
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = word if not line else line + " " + word
    return "\n".join(lines + [line])


def readme_section(built, left_out, pair_data, blend_count):
    """The built and left-out blends, and the pairs of built blends that are
    not fully fitted, each with the blends it enters."""
    text = ["**Built** (%d of the data's %d blends, every one whose pairs all have"
            " parameters and whose components have fluid tables): %s." % (
                len(built), blend_count, ", ".join(sorted(built)))]
    reasons = {}
    for name, reason in left_out.items():
        reasons.setdefault(reason, []).append(name)
    raised = sorted(b for b in built if b in LOWEST_TEMPERATURE)
    if raised:
        text.append("**Lowest temperature above the components'** (the model splits the"
                    " liquid into two, which the library does not model): %s." % "; ".join(
                        "%s %s K (%s)" % (b, number(LOWEST_TEMPERATURE[b][0]),
                                          LOWEST_TEMPERATURE[b][1]) for b in raised))
    text.append("**Left out** (%d): %s." % (len(left_out), "; ".join(
        "%s (%s)" % (", ".join(sorted(names)), reason) for reason, names in sorted(
            reasons.items(), key=lambda item: sorted(item[1])[0]))))
    rows = []
    for pair in pair_data["pairs"]:
        status = pair["parameter_status"]
        if status == "fitted":
            continue
        members = sorted(b for b, c in built.items()
                         if pair["component_1"] in c and pair["component_2"] in c)
        if members:
            rows.append((status, pair["pair"], members, pair.get("pure_eos_caveat")))
    estimated = [r for r in rows if r[0] == "estimated"]
    paragraphs = ["\n\n".join(wrap(t) for t in text)]
    paragraphs.append(wrap(
        "**Pairs not fully fitted** in the built blends, which inherit that: *partly fitted*"
        " (β_T, γ_T or the γ fitted to mixture data, the other parameters and F = 0 set),"
        " *γ_T only* (only γ_T adjusted, β_T = β_v = γ_v = 1 and F = 0 set), *estimated*"
        " (nothing fitted: combining rules only; a blend with such a pair says so in"
        " `getVersionInfo`). Estimated pairs in built blends: %s." % (
            ", ".join("%s (%s)" % (r[1], ", ".join(r[2])) for r in estimated) or "none")))
    table = ["| pair | parameters | blends | caveat of the data |", "|---|---|---|---|"]
    table += ["| %s | %s | %s | %s |" % (name, FIT_TEXT[status], ", ".join(members),
                                         caveat or "")
              for status, name, members, caveat in sorted(rows, key=lambda r: (r[0], r[1]))]
    return "\n\n".join(paragraphs + ["\n".join(table)])


def update_readme(path, section):
    text = path.read_text(encoding="utf-8")
    begin, end = text.find(README_BEGIN), text.find(README_END)
    if begin < 0 or end < begin:
        raise SheetError("%s lacks the markers of the generated blends" % path)
    path.write_text(text[:begin + len(README_BEGIN)] + "\n" + section + "\n" + text[end:],
                    encoding="utf-8")


# ---- Published check values ----------------------------------------------------

CHECK_COLUMNS = ["id", "mixture", "components", "mole_fractions", "quantity", "T_K",
                 "rho_mol_per_m3", "published_value", "unit", "source", "value_from_these_files",
                 "rel_dev"]


def check_file(path, guard):
    """The columns of check_published.tsv that tests use, the source keys and
    numbers only (the free-text columns name where the values were transcribed)."""
    rows = [line.split("\t") for line in path.read_text(encoding="utf-8").splitlines() if line]
    header = rows[0]
    index = [header.index(c) for c in CHECK_COLUMNS]
    lines = ["\t".join(row[i] for i in index) for row in rows]
    text = ("# Published check values of the mixture model (alpha^r: Bell 2022, 2023; bubble-\n"
            "# and dew-point pressures: the ancillary equations of Lemmon 2003) with the value\n"
            "# an independent 30-40 digit evaluation of the model gives\n"
            "# (value_from_these_files). Written by fluids/generate_mixture_tables.py.\n"
            + "\n".join(lines) + "\n")
    if guard.contains_blocked(text):
        raise SheetError("a name of software is left in the check values")
    return text


# ---- Transport parameters of the blend components -------------------------------

TRANSPORT_DEFAULTS = {"psi_eta", "psi_lambda", "f_int", "sigma_epsilon"}


def transport_source(data, sheets, guard):
    """fluids/mixtures/transport.cpp: every component's parameters of the blends'
    extended-corresponding-states transport model (fluids/mixture_transport_table.h),
    the defaults written in place of what the data does not give."""
    reference = data["reference_fluid"]
    if reference not in sheets:
        raise SheetError("the transport reference fluid %s has no sheet" % reference)
    defaults = data["defaults"]
    out = fluids.Emitter()

    def power_series(struct, prefix, series, reducing):
        count = fluids.same_length(series, ["a", "t"], prefix)
        return named(struct, [str(count), out.array(prefix + "_a", series["a"]),
                              out.array(prefix + "_t", series["t"]), number(reducing)])

    entries = []
    for k, c in enumerate(data["components"]):
        name = c["component"]
        if name not in sheets:
            raise SheetError("transport parameters of %s, which has no sheet" % name)
        missing = c.get("missing_use_defaults", [])
        unknown = set(missing) - TRANSPORT_DEFAULTS
        if unknown:
            raise SheetError("%s: no default for %s" % (name, ", ".join(sorted(unknown))))
        for field, default in (("psi_eta", "psi_eta"), ("psi_lambda", "psi_lambda"),
                               ("f_int", "f_int")):
            if (field in c) == (field in missing):
                raise SheetError("%s: %s must be given or named missing" % (name, field))
        sigma_given = "sigma_m" in c and "epsilon_over_k_K" in c
        if sigma_given == ("sigma_epsilon" in missing):
            raise SheetError("%s: sigma, epsilon/k must be given or named missing" % name)
        rho_psi = c["rho_psi_reducing_mol_per_m3"]
        prefix = "k%d" % k
        entries.append(named("EcsComponentTable", [
            c_string(name),
            number(c["sigma_m"]) if sigma_given else "kNotGiven",
            number(c["epsilon_over_k_K"]) if sigma_given else "kNotGiven",
            number(c.get("dilute_factor", 1.0)),
            power_series("EcsDensityFactor", prefix + "_psi_eta",
                         c.get("psi_eta", defaults["psi_eta"]), rho_psi),
            power_series("EcsDensityFactor", prefix + "_psi_lambda",
                         c.get("psi_lambda", defaults["psi_lambda"]), rho_psi),
            power_series("EcsInternalFactor", prefix + "_f_int",
                         c.get("f_int", defaults["f_int"]), 1.0),
            c_string(", ".join(missing)),
        ]))
    default_psi = power_series("EcsDensityFactor", "kDefault_psi", defaults["psi_eta"], 1.0)
    default_f_int = power_series("EcsInternalFactor", "kDefault_f_int", defaults["f_int"], 1.0)
    citation = "; ".join(guard.citation(data["citations"][key])
                         for key in ("Klein-IJR-1997", "McLinden-IJR-2000"))
    text = ("// The blend components' transport parameters: generated by\n"
            "// fluids/generate_mixture_tables.py from the mixture data; do not edit.\n"
            "#include \"fluids/fluid_tables.h\"\n"
            "#include \"fluids/mixture_transport_table.h\"\n\n"
            "namespace {\n\nusing namespace refeng;\n\n%s\n\n"
            "const EcsComponentTable kComponents[] = {\n    %s};\n\n}  // namespace\n\n"
            "extern const refeng::MixtureTransportTable kMixtureTransport = %s;\n" % (
                "\n\n".join(out.lines), ",\n    ".join(entries), named("MixtureTransportTable", [
                    c_string(citation), "&::k" + identifier(reference), str(len(entries)),
                    "kComponents", default_psi, default_f_int])))
    if guard.contains_blocked(text):
        raise SheetError("a name of software is left in the transport parameters")
    return text


def fluid_tables(path):
    """The identifiers of the fluid tables fluids/generate_tables.py wrote."""
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("set(REFDLL_FLUID_TABLES "):
            return set(line[len("set(REFDLL_FLUID_TABLES "):-1].split())
    raise SheetError("%s lists no fluid tables" % path)


# ---- Main ----------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mixtures", help="folder of the mixture data files")
    parser.add_argument("sheets", nargs="+", help="folders of the components' data sheets")
    root = pathlib.Path(__file__).resolve().parent
    parser.add_argument("--output", default=str(root / "mixtures"))
    parser.add_argument("--check-file", help="where to write the published check values")
    args = parser.parse_args()

    folder = pathlib.Path(args.mixtures)
    load = lambda name: json.loads((folder / name).read_text(encoding="utf-8"))  # noqa: E731
    pair_data = load("binary_pairs.json")
    function_data = load("departure_functions.json")
    blend_data = load("blends.json")
    sheets = {s["name"]: s for s in fluids.read_sheets(args.sheets + [args.mixtures])}

    guard = fluids.TextGuard()
    for sheet in sheets.values():
        guard.add_compilation(sheet)
    for data in (pair_data, function_data, blend_data):
        guard.add_compilation({"provenance": {
            "coefficients_transcribed_from": data["provenance"]["source"]}})

    output = pathlib.Path(args.output)
    output.mkdir(parents=True, exist_ok=True)
    pairs_text, present = pairs_source(pair_data, function_data, sheets, guard)
    written = [output / "pairs.cpp"]
    written[0].write_text(pairs_text, encoding="utf-8")

    tables = fluid_tables(root / "tables" / "tables.cmake")
    built, left_out = {}, {}
    for blend in blend_data["blends"]:
        name = blend["name"]
        missing = missing_pairs(blend["components"], present)
        if missing:
            left_out[name] = "pairs without parameters: " + ", ".join(missing)
            continue
        outside = [c for c in blend["components"] if identifier(c) not in tables]
        if outside:
            left_out[name] = "components without a fluid table: " + ", ".join(outside)
            continue
        if name in NO_ENGINE:
            left_out[name] = NO_ENGINE[name]
            continue
        components, moles, masses, source = blend_composition(blend, sheets)
        path = output / ("%s.cpp" % identifier(name))
        path.write_text(blend_source(name, components, moles, masses, source), encoding="utf-8")
        written.append(path)
        built[name] = components
    transport = output / "transport.cpp"
    transport.write_text(transport_source(load("mixture-transport.json"), sheets, guard),
                         encoding="utf-8")
    written.append(transport)
    written.append(output / "blends.cpp")
    written[-1].write_text(list_source(built), encoding="utf-8")
    header = root / "mixture_tables.h"
    header.write_text(header_source(built), encoding="utf-8")
    written.append(header)
    (output / "blends.cmake").write_text(cmake_source(built, left_out), encoding="utf-8")
    update_readme(root.parent / "engines" / "README.md",
                  readme_section(built, left_out, pair_data, len(blend_data["blends"])))
    if args.check_file:
        target = pathlib.Path(args.check_file)
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(check_file(folder / "check_published.tsv", guard), encoding="utf-8")

    formatter = shutil.which("clang-format")
    if formatter:
        subprocess.run([formatter, "-i", "--style=file"] + [str(p) for p in written], check=True)
    else:
        print("clang-format not found: the tables are left unformatted", file=sys.stderr)
    print("wrote %d pairs and %d blend tables to %s; left out: %s"
          % (len(present), len(built), output, ", ".join(left_out) or "none"))


if __name__ == "__main__":
    try:
        main()
    except SheetError as error:
        sys.exit("generate_mixture_tables: " + str(error))
