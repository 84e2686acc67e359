#!/usr/bin/env python3
"""Check values of the mixture model computed independently of the library.

    python3 tests/mixtures/independent_values.py MIXTURE_FOLDER FLUID_FOLDER \\
        --refrigerants build/refrigerants [--jobs 4] [--blends R410A,R407C]

evaluates the multi-fluid model (Kunz & Wagner 2012) in 30-digit arithmetic
(mpmath) straight from the data files: the components' residual terms and the
pairs' reducing parameters and departure functions as the data's README defines
them, derivatives by complex steps (no difference is taken). It writes

  tests/data/mixtures/departure_values.tsv  every departure function's alpha^r_ij
                                            and its tau, delta derivatives at
                                            three states;
  tests/data/mixtures/blend_saturation.tsv  every built blend's bubble and dew
                                            point at two temperatures: pressure,
                                            both densities, the incipient
                                            phase's mole fractions.

Before that it checks itself: each component's pressures of its data sheet's
check file, and the published mixture values whose independent evaluation the
data gives (alpha^r, the He/Ar pressure), to 1e-12.

A bubble or dew point is Newton's method on the equilibrium equations of this
evaluation (equal pressure and fugacities, the incipient phase's fractions
summing to 1), started from the library's answer (through the Python binding):
the point it converges to is a solution of these equations alone, to 24 digits.
The gas constant is the library's choice, R = sum z_i R_i at the blend's
overall composition. Compositions are the blend's mole fractions from its
nominal mass fractions, as the tables have them.
"""

import argparse
import concurrent.futures
import json
import pathlib
import sys

import mpmath as mp

mp.mp.dps = 30
STEP = mp.mpf("1e-40")  # complex step
ROOT = pathlib.Path(__file__).resolve().parents[2]


def M(x):
    return mp.mpf(repr(x)) if isinstance(x, float) else mp.mpf(x)


# ---- Residual terms --------------------------------------------------------------


def power(x, e):
    e = M(e)
    if e == int(e):
        return x ** int(e)
    return mp.exp(e * mp.log(x))


def term_sum(entry, tau, delta):
    kind = entry["type"]
    a = {k: [M(v) for v in vs] for k, vs in entry.items() if isinstance(vs, list)}
    total = 0
    for i in range(len(a["n"])):
        n = a["n"][i]
        if kind == "NonAnalytic" or kind == "ResidualHelmholtzNonAnalytic":
            q = (delta - 1) ** 2
            theta = (1 - tau) + a["A"][i] * mp.exp(mp.log(q) / (2 * a["beta"][i]))
            Delta = theta ** 2 + a["B"][i] * mp.exp(a["a"][i] * mp.log(q))
            psi = mp.exp(-a["C"][i] * q - a["D"][i] * (tau - 1) ** 2)
            total += n * mp.exp(a["b"][i] * mp.log(Delta)) * delta * psi
            continue
        base = n * power(delta, a["d"][i]) * power(tau, a["t"][i])
        if kind in ("ResidualHelmholtzPower", "power"):
            l = a["l"][i]
            total += base * (mp.exp(-power(delta, l)) if l != 0 else 1)
        elif kind == "ResidualHelmholtzExponential":
            total += base * mp.exp(-a["g"][i] * power(delta, a["l"][i]))
        elif kind == "ResidualHelmholtzLemmon2005":
            l, m = a["l"][i], a["m"][i]
            e = (power(delta, l) if l > 0 else 0) + (power(tau, m) if m != 0 else 0)
            total += base * mp.exp(-e)
        elif kind in ("ResidualHelmholtzGaussian", "gaussian"):
            total += base * mp.exp(-a["eta"][i] * (delta - a["epsilon"][i]) ** 2
                                   - a["beta"][i] * (tau - a["gamma"][i]) ** 2)
        elif kind == "ResidualHelmholtzGaoB":
            total += base * mp.exp(a["eta"][i] * (delta - a["epsilon"][i]) ** 2
                                   + 1 / (a["beta"][i] * (tau - a["gamma"][i]) ** 2 + a["b"][i]))
        elif kind == "gerg":
            total += base * mp.exp(-a["eta"][i] * (delta - a["epsilon"][i]) ** 2
                                   - a["beta"][i] * (delta - a["gamma"][i]))
        else:
            raise ValueError("unknown term type " + kind)
    return total


def departure_entries(function):
    """The departure function as residual entries, k counted from 0: Exponential
    records have every term n d^d t^t exp(-d^l) whatever their Npower says;
    GERG-2008 and Gaussian+Exponential split at Npower."""
    fields = ["n", "d", "t", "l", "eta", "epsilon", "beta", "gamma"]
    count = len(function["n"])
    if function["type"] == "Exponential":
        return [dict(type="power", **{f: function[f] for f in ("n", "d", "t", "l")})]
    split = function["Npower"]
    head = {f: function[f][:split] for f in ("n", "d", "t")}
    head["l"] = function["l"][:split] if "l" in function else [0] * split
    tail = {f: function[f][split:count] for f in fields if f in function and f != "l"}
    kind = "gerg" if function["type"] == "GERG-2008" else "gaussian"
    return [dict(type="power", **head), dict(type=kind, **tail)]


def entries_sum(entries, tau, delta):
    return sum((term_sum(e, tau, delta) for e in entries), mp.mpf(0))


def with_slopes(entries, tau, delta):
    """Value and the derivatives along delta and tau by complex steps."""
    along_d = entries_sum(entries, mp.mpc(tau, 0), mp.mpc(delta, STEP))
    along_t = entries_sum(entries, mp.mpc(tau, STEP), mp.mpc(delta, 0))
    return mp.re(along_d), mp.im(along_d) / STEP, mp.im(along_t) / STEP


# ---- The data ----------------------------------------------------------------------


class Data:
    def __init__(self, mixtures, fluids):
        self.sheets = {}
        for folder in (fluids, mixtures):
            for path in sorted(pathlib.Path(folder).glob("*.json")):
                sheet = json.loads(path.read_text(encoding="utf-8"))
                if isinstance(sheet, dict) and "eos" in sheet:
                    self.sheets[sheet["name"]] = sheet
        load = lambda name: json.loads((pathlib.Path(mixtures) / name).read_text())  # noqa: E731
        self.pairs = {frozenset((p["component_1"], p["component_2"])): p
                      for p in load("binary_pairs.json")["pairs"]}
        self.functions = {f["name"]: f for f in load("departure_functions.json")["functions"]}
        self.blends = {b["name"]: b for b in load("blends.json")["blends"]}


class Model:
    def __init__(self, data, components, R):
        self.names = components
        self.R = M(R)
        self.n = len(components)
        eos = [data.sheets[c]["eos"] for c in components]
        self.residual = [e["alphar"] for e in eos]
        self.T_c = [M(e["reducing"]["T_K"]) for e in eos]
        self.v_c = [1 / M(e["reducing"]["rho_mol_per_m3"]) for e in eos]
        self.pairs = []
        for i in range(self.n):
            for j in range(i + 1, self.n):
                p = data.pairs[frozenset((components[i], components[j]))]
                if p["reducing_function_form_in_source"] == "Lemmon-xi-zeta":
                    # the linear mixing with one quadratic term, as stored
                    kind = ("xi", M(p["xi_K"]), M(p["zeta_m3_per_mol"]))
                else:
                    bT, bV = M(p["betaT"]), M(p["betaV"])
                    gT = M(p.get("gammaT_probable_published_value", p["gammaT"]))
                    if p["component_1"] != components[i]:
                        bT, bV = 1 / bT, 1 / bV
                    kind = ("kw", bT, gT, bV, M(p["gammaV"]))
                function = p["departure_function"]
                entries = departure_entries(data.functions[function]) if function else []
                self.pairs.append((i, j, kind, M(p["F"]), entries))

    def reducing(self, x):
        T = sum(x[i] ** 2 * self.T_c[i] for i in range(self.n))
        v = sum(x[i] ** 2 * self.v_c[i] for i in range(self.n))
        for i, j, kind, _, _ in self.pairs:
            if kind[0] == "xi":
                # sum x T_c + x_i x_j xi = sum x^2 T_c + x_i x_j (T_c,i + T_c,j + xi)
                T += x[i] * x[j] * (self.T_c[i] + self.T_c[j] + kind[1])
                v += x[i] * x[j] * (self.v_c[i] + self.v_c[j] + kind[2])
                continue
            _, bT, gT, bV, gV = kind
            if x[i] == 0 and x[j] == 0:
                continue
            T += (2 * x[i] * x[j] * bT * gT * (x[i] + x[j]) / (bT ** 2 * x[i] + x[j])
                  * mp.sqrt(self.T_c[i] * self.T_c[j]))
            v += (2 * x[i] * x[j] * bV * gV * (x[i] + x[j]) / (bV ** 2 * x[i] + x[j])
                  * (mp.cbrt(self.v_c[i]) + mp.cbrt(self.v_c[j])) ** 3 / 8)
        return T, v

    def parts(self, tau, delta):
        """Each component's alpha^r and each pair's F alpha^r_ij, complex-stepped."""
        comp = [with_slopes(r, tau, delta) for r in self.residual]
        pair = [tuple(F * v for v in with_slopes(e, tau, delta)) if e else (0, 0, 0)
                for _, _, _, F, e in self.pairs]
        return comp, pair

    def alphar(self, tau, delta, x):
        comp, pair = self.parts(tau, delta)
        total = [sum(x[i] * comp[i][k] for i in range(self.n)) for k in range(3)]
        for (i, j, _, _, _), v in zip(self.pairs, pair):
            for k in range(3):
                total[k] += x[i] * x[j] * v[k]
        return total, comp, pair

    def phase(self, T, rho, x):
        """p and ln f_i = ln(x_i rho R T) + d(n alpha^r)/dn_i."""
        T_r, v_r = self.reducing(x)
        tau, delta = T_r / T, rho * v_r
        (ar, ar_d, ar_t), comp, pair = self.alphar(tau, delta, x)
        p = rho * self.R * T * (1 + delta * ar_d)
        # d/dx_i of T_r, v_r with all x independent, by complex steps
        T_x, v_x = [], []
        for i in range(self.n):
            xs = [mp.mpc(v, STEP if k == i else 0) for k, v in enumerate(x)]
            Ti, vi = self.reducing(xs)
            T_x.append(mp.im(Ti) / STEP)
            v_x.append(mp.im(vi) / STEP)
        ar_x = [comp[i][0] for i in range(self.n)]
        for (i, j, _, _, _), v in zip(self.pairs, pair):
            ar_x[i] += x[j] * v[0]
            ar_x[j] += x[i] * v[0]
        sum_T = sum(x[k] * T_x[k] for k in range(self.n))
        sum_v = sum(x[k] * v_x[k] for k in range(self.n))
        sum_a = sum(x[k] * ar_x[k] for k in range(self.n))
        ln_f = []
        for i in range(self.n):
            n_T = T_x[i] - sum_T
            n_v = v_x[i] - sum_v
            # (1/rho_r) n d rho_r/dn_i = -(1/v_r) n d v_r/dn_i
            mu = (ar + delta * ar_d * (1 + n_v / v_r) + tau * ar_t * n_T / T_r
                  + ar_x[i] - sum_a)
            ln_f.append(mp.log(x[i] * rho * self.R * T) + mu if x[i] != 0 else None)
        return p, ln_f


# ---- Self-checks -------------------------------------------------------------------


def check_components(data, fluids, names):
    worst = 0
    for name in names:
        sheet = data.sheets[name]
        folder = pathlib.Path(fluids)
        path = folder / (name + "-check.tsv")
        if not path.exists():
            path = folder.parent / "mixtures" / (name + "-check.tsv")
        eos = sheet["eos"]
        model = Model(data, [name], eos["gas_constant_J_per_mol_K"])
        rows = [line.split("\t") for line in path.read_text().splitlines()[1:]]
        for row in rows:
            if row[0] != "single":
                continue
            T, rho, p = M(row[1]), M(row[2]) / M(eos["molar_mass_kg_per_mol"]), M(row[3])
            value, _ = model.phase(T, rho, [mp.mpf(1)])
            worst = max(worst, abs(value / p - 1))
    if worst > 1e-12:
        raise SystemExit("the components' check pressures are missed by %s" % mp.nstr(worst, 3))
    return worst


def check_published(data, path):
    worst = 0
    rows = [line.split("\t") for line in pathlib.Path(path).read_text().splitlines()]
    head = rows[0]
    for row in rows[1:]:
        r = dict(zip(head, row))
        if r["id"][0] not in "AC":
            continue
        names = r["components"].split(";")
        if any(n not in data.sheets for n in names):
            continue
        x = [M(v) for v in r["mole_fractions"].split(";")]
        sheets = [data.sheets[n]["eos"] for n in names]
        if r["id"] == "C1":
            R = sum(xi * M(s["gas_constant_J_per_mol_K"]) for xi, s in zip(x, sheets))
        else:
            R = sheets[0]["gas_constant_J_per_mol_K"]
        model = Model(data, names, R)
        if r["id"] == "A1":  # computed with the data file's gamma_T
            model.pairs = [(i, j, (k[0], k[1], M(data.pairs[frozenset(names)]["gammaT"]), k[3],
                                   k[4]), F, e) for i, j, k, F, e in model.pairs]
        T, rho = M(r["T_K"]), M(r["rho_mol_per_m3"])
        if r["id"] == "C1":
            value, _ = model.phase(T, rho, x)
        else:
            T_r, v_r = model.reducing(x)
            value = model.alphar(T_r / T, rho * v_r, x)[0][0]
        worst = max(worst, abs(value / M(r["value_from_these_files"]) - 1))
    if worst > 1e-12:
        raise SystemExit("the published mixture values are missed by %s" % mp.nstr(worst, 3))
    return worst


# ---- Departure functions -------------------------------------------------------------

DEPARTURE_STATES = [("0.8", "0.5"), ("1.1", "1.3"), ("1.6", "2.2")]


def departure_rows(data):
    rows = []
    for name, function in data.functions.items():
        entries = departure_entries(function)
        for tau, delta in DEPARTURE_STATES:
            v, v_d, v_t = with_slopes(entries, M(tau), M(delta))
            rows.append("\t".join([name, tau, delta] + [mp.nstr(q, 20) for q in (v, v_d, v_t)]))
    return rows


# ---- Bubble and dew points -------------------------------------------------------------


def solve(model, T, z, p, rho_z, rho_w, w, at_pressure=False):
    """Newton on (ln p, ln rho_z, ln rho_w, w) for the phase of composition z
    beside its incipient phase w at T; at_pressure: on ln T at p."""
    n = model.n

    def residual(u):
        first, rz, rw, ws = mp.exp(u[0]), mp.exp(u[1]), mp.exp(u[2]), u[3:]
        t, q = (first, p) if at_pressure else (T, first)
        pz, fz = model.phase(t, rz, z)
        pw, fw = model.phase(t, rw, ws)
        return [pz / q - 1, pw / q - 1] + [fz[i] - fw[i] for i in range(n)] + [sum(ws) - 1]

    u = [mp.log(T if at_pressure else p), mp.log(rho_z), mp.log(rho_w)] + list(w)
    for _ in range(8):
        r = residual(u)
        size = max(abs(v) for v in r)
        if size < mp.mpf("1e-24"):
            return mp.exp(u[0]), mp.exp(u[1]), mp.exp(u[2]), u[3:]
        J = mp.matrix(n + 3, n + 3)
        h = mp.mpf("1e-14")
        for k in range(n + 3):
            shifted = list(u)
            shifted[k] += h
            rk = residual(shifted)
            for m in range(n + 3):
                J[m, k] = (rk[m] - r[m]) / h
        step = mp.lu_solve(J, mp.matrix([-v for v in r]))
        u = [u[k] + step[k] for k in range(n + 3)]
    raise RuntimeError("no convergence")


def blend_points(args):
    try:
        return blend_points_of(*args)
    except Exception as error:  # noqa: BLE001  (reported by the parent, which stops)
        return "%s: %s: %s" % (args[-1], type(error).__name__, error)


def blend_points_of(mixtures, fluids, refrigerants, name):
    sys.path.insert(0, str(ROOT / "bindings" / "python"))
    import refdll
    data = Data(mixtures, fluids)
    build = pathlib.Path(refrigerants).parent
    fluid = refdll.load(name, path=[refrigerants], library=refdll.library(
        str(build / "librefdll.so")))
    names = [part.split("=")[0] for part in fluid.getRefComposition().split(" (")[0].split(", ")]
    masses = [M(data.sheets[c]["eos"]["molar_mass_kg_per_mol"]) for c in names]
    blend = data.blends[name]
    nominal = blend.get("nominal_mass_fractions_in_component_order")
    if nominal is not None:
        order = [blend["components"].index(c) for c in blend["nominal_components_as_stated"]]
        moles = [M(nominal[k]) / masses[i] for i, k in enumerate(order)]
        z = [m / sum(moles) for m in moles]
    else:
        given = dict(zip(blend["components"], blend["mole_fractions_as_given"]))
        z = [M(given[c]) for c in names]
    R = sum(zi * M(data.sheets[c]["eos"]["gas_constant_J_per_mol_K"]) for zi, c in zip(z, names))
    model = Model(data, names, R)
    M_z = sum(zi * m for zi, m in zip(z, masses))
    rows = []
    T_c, T_low = fluid.Tc(), fluid.Tlow()
    for fraction in (0.75, 0.92):
        T = round(max(fraction * T_c, T_low + 5.0), 2)
        for curve, x in (("bubble", 0.0), ("dew", 1.0)):
            p = fluid.p_Tx(T, x)
            c = fluid.computeConcentration_px(p, x)
            other = [c[(20 if x == 0.0 else 0) + i] for i in range(len(names))]
            moles = [M(w) / m for w, m in zip(other, masses)]
            w = [m / sum(moles) for m in moles]
            M_w = sum(wi * m for wi, m in zip(w, masses))
            rho_z = M(fluid.rhosl_px(p, 0.0) if x == 0.0 else fluid.rhosv_px(p, 1.0)) / M_z
            # the incipient phase: a vapour from the ideal gas, a liquid from the
            # blend's bubble-point liquid
            start = M(p) / (R * T) if x == 0.0 else M(fluid.rhosl_px(p, 0.0)) / M_w
            rho_w = density(model, M(T), M(p), w, start)
            P, rz, rw, ws = solve(model, M(T), z, M(p), rho_z, rho_w, w)
            liquid, vapour = (rz, rw) if x == 0.0 else (rw, rz)
            glide = ""
            if x == 0.0:
                # the dew point at this bubble point's pressure, from the library's
                T_dew = fluid.Ts_px(float(P), 1.0)
                p_dew = fluid.p_Tx(T_dew, 1.0)
                c = fluid.computeConcentration_px(p_dew, 1.0)
                moles = [M(c[i]) / m for i, m in enumerate(masses)]
                w_dew = [m / sum(moles) for m in moles]
                M_dew = sum(wi * m for wi, m in zip(w_dew, masses))
                rho_v = M(fluid.rhosv_px(p_dew, 1.0)) / M_z
                rho_l = density(model, M(T_dew), P, w_dew, M(fluid.rhosl_px(p_dew, 0.0)) / M_dew)
                T_d = solve(model, M(T_dew), z, P, rho_v, rho_l, w_dew, at_pressure=True)[0]
                glide = mp.nstr(T_d - M(T), 20)
            rows.append("\t".join([name, curve, "%.2f" % T, mp.nstr(P, 20), mp.nstr(liquid, 20),
                                   mp.nstr(vapour, 20), ";".join(mp.nstr(v, 20) for v in ws),
                                   glide]))
    return rows


def density(model, T, p, x, rho):
    """The density at (T, p) on the branch of the start, by Newton's method in ln rho."""
    for _ in range(60):
        value, _ = model.phase(T, rho, x)
        shifted, _ = model.phase(T, rho * (1 + mp.mpf("1e-12")), x)
        slope = (shifted - value) / mp.mpf("1e-12")  # d p / d ln rho
        step = (p - value) / slope if slope > 0 else mp.mpf("0.1")
        step = max(min(step, mp.mpf("0.5")), mp.mpf("-0.5"))
        rho *= mp.exp(step)
        if abs(step) < mp.mpf("1e-20"):
            return rho
    raise RuntimeError("no density")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mixtures")
    parser.add_argument("fluids")
    parser.add_argument("--refrigerants", required=True)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--blends", help="comma-separated; default: every built blend")
    parser.add_argument("--output", default=str(ROOT / "tests" / "data" / "mixtures"))
    args = parser.parse_args()
    data = Data(args.mixtures, args.fluids)
    output = pathlib.Path(args.output)

    components = sorted({c for b in data.blends.values() if b["modellable_with_these_files"]
                         for c in b["components"]})
    print("components' check pressures: worst %s" % mp.nstr(
        check_components(data, args.fluids, components), 3))
    print("published mixture values: worst %s" % mp.nstr(
        check_published(data, pathlib.Path(args.mixtures) / "check_published.tsv"), 3))
    (output / "departure_values.tsv").write_text(
        "# function\ttau\tdelta\talphar_ij\td/ddelta\td/dtau (30-digit evaluation, complex steps)\n"
        + "\n".join(departure_rows(data)) + "\n")

    # the blends with a table (a blend's name is its table's file name)
    built = sorted(p.stem for p in (ROOT / "fluids" / "mixtures").glob("R*.cpp"))
    names = args.blends.split(",") if args.blends else [b for b in built if b in data.blends]
    work = [(args.mixtures, args.fluids, args.refrigerants, n) for n in names]
    rows = []
    with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
        for name, result in zip(names, pool.map(blend_points, work)):
            print(name, flush=True)
            if isinstance(result, str):
                raise SystemExit(result)
            rows += result
    (output / "blend_saturation.tsv").write_text(
        "# blend\tcurve\tT_K\tp_Pa\trho_liquid_mol_per_m3\trho_vapour_mol_per_m3\t"
        "incipient_mole_fractions\tglide_K (bubble rows: the dew point at the bubble point's\n"
        "# pressure less T; 30-digit evaluation of the model from the data files)\n"
        + "\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
