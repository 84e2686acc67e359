"""The generators' transport pieces: carbon dioxide's forms written as the
tables' kinds, and the blend components' transport parameters with the
defaults in place of what the data does not give."""

import copy
import pathlib
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "fluids"))
import generate_mixture_tables  # noqa: E402
import generate_tables  # noqa: E402


def test_the_dilute_conductivity_over_an_inverse_polynomial_is_a_ratio_of_polynomials():
    part = {"type": "sqrtTr_over_inverse_polynomial", "T_reducing_K": 304.1282,
            "L": [1.5, 2.8, 2.2, -0.7], "k": [0, 1, 2, 3], "scale_W_per_m_K": 0.001}
    ratio = generate_tables.as_ratio_of_polynomials(part)
    assert ratio["type"] == "ratio_of_polynomials"
    assert ratio["A"] == [0.001] and ratio["n"] == [0.5]
    assert ratio["B"] == part["L"] and ratio["m"] == [0.0, -1.0, -2.0, -3.0]
    # 1e-3 sqrt(Tr) / sum L_k Tr^-k, evaluated both ways at Tr = 0.8
    Tr = 0.8
    direct = 0.001 * Tr ** 0.5 / sum(L * Tr ** -k for L, k in zip(part["L"], part["k"]))
    as_ratio = (sum(a * Tr ** n for a, n in zip(ratio["A"], ratio["n"])) /
                sum(b * Tr ** m for b, m in zip(ratio["B"], ratio["m"])))
    assert as_ratio == pytest.approx(direct, rel=1e-15)
    other = {"type": "ratio_of_polynomials"}
    assert generate_tables.as_ratio_of_polynomials(other) is other


def test_the_dilute_viscosity_of_carbon_dioxide_needs_seven_coefficients():
    out = generate_tables.Emitter()
    part = {"type": "Laesecke_Muzny_2017", "C_Pa_s": 0.0010055, "a": [1.0] * 7}
    text = generate_tables.dilute_viscosity(out, "kV", part)
    assert text.startswith("{/*type=*/DiluteViscosityType::kLaeseckeMuzny2017, "
                           "/*source_label=*/nullptr, /*C=*/0.0010055, /*count=*/7,")
    with pytest.raises(generate_tables.SheetError):
        generate_tables.dilute_viscosity(out, "kV", dict(part, a=[1.0] * 6))


DATA = {
    "reference_fluid": "R134a",
    "defaults": {"psi_eta": {"a": [1.0], "t": [0]}, "psi_lambda": {"a": [1.0], "t": [0]},
                 "f_int": {"a": [0.00132], "t": [0]}, "sigma_epsilon": "Chung"},
    "citations": {"Klein-IJR-1997": "S. Klein (1997). Viscosity. Int. J. Refrig. 20, 208.",
                  "McLinden-IJR-2000": "M. McLinden (2000). Conductivity. Int. J. Refrig. 23, 43."},
    "components": [
        {"component": "R32", "rho_psi_reducing_mol_per_m3": 8150.0, "sigma_m": 4.098e-10,
         "epsilon_over_k_K": 289.65, "f_int": {"a": [0.0008198, 2.2352e-07], "t": [0, 1]},
         "psi_eta": {"a": [0.898, 0.0099], "t": [0, 1]},
         "psi_lambda": {"a": [1.2325, -0.088394], "t": [0, 1]}, "missing_use_defaults": []},
        {"component": "R290", "rho_psi_reducing_mol_per_m3": 5000.0, "sigma_m": 4.9e-10,
         "epsilon_over_k_K": 263.9, "missing_use_defaults": ["psi_eta", "psi_lambda", "f_int"]},
    ],
}
SHEETS = {"R134a": {}, "R32": {}, "R290": {}}


def test_the_components_parameters_with_the_defaults_in_place():
    text = generate_mixture_tables.transport_source(DATA, SHEETS, generate_tables.TextGuard())
    assert "/*reference=*/&::kR134a, /*count=*/2, /*components=*/kComponents" in text
    assert "{0.898, 0.0099}" in text.replace("\n", "")
    # R290 carries the defaults and names them.
    assert '"psi_eta, psi_lambda, f_int"' in text
    assert "k1_f_int_a[] = {0.00132};" in text
    assert ('/*component=*/"R32", /*sigma=*/4.098e-10, /*epsilon_over_k=*/289.65, '
            '/*dilute_factor=*/1.0,') in text


@pytest.mark.parametrize("change", [
    lambda d: d["components"][1]["missing_use_defaults"].remove("psi_eta"),  # neither given nor named
    lambda d: d["components"][0]["missing_use_defaults"].append("f_int"),   # both
    lambda d: d["components"][0].update(component="R9999"),                  # no sheet
    lambda d: d["components"][1]["missing_use_defaults"].append("shape"),    # no such default
    lambda d: d["components"][0].pop("sigma_m"),                            # σ without ε/k
])
def test_parameters_that_are_neither_given_nor_defaulted_are_refused(change):
    data = copy.deepcopy(DATA)
    change(data)
    with pytest.raises(generate_tables.SheetError):
        generate_mixture_tables.transport_source(data, SHEETS, generate_tables.TextGuard())


def test_a_remark_that_names_software_goes_from_a_citation():
    guard = generate_tables.TextGuard()
    guard.add_compilation({"provenance": {"coefficients_transcribed_from": "Acme/x"}})
    cited = ("A. Author (2003). A Model. J. Test 42, 3. [BibTeX key: A-2003] (model form); "
             "parameters as listed in Acme lib/x.py")
    assert guard.citation(cited) == (
        "A. Author (2003). A Model. J. Test 42, 3. [BibTeX key: A-2003] (model form)")


def test_transport_check_values_keep_the_numbers_and_drop_where_they_were_transcribed(tmp_path):
    guard = generate_tables.TextGuard()
    guard.add_compilation({"provenance": {"coefficients_transcribed_from": "Acme/x"}})
    check = tmp_path / "R9-transport-check.tsv"
    check.write_text("# transcribed from Acme tests\n"
                     "fluid\tT_K\trho_kg_per_m3\tquantity\tpublished\tunit_factor_to_SI\t"
                     "viscosity_model_for_lambda_c\tsource\tnote\n"
                     "R9\t300\t0\teta\t0.0125\t1e-3\tdefault\tAuthor-2001\t\n"
                     "R9\t310\t400\tlambda\t72.28\t1e-3\talt0\tAcme test\tAcme only\n",
                     encoding="utf-8")
    text = generate_tables.transport_check_file(check, guard)
    assert "Acme" not in text
    rows = [line.split("\t") for line in text.splitlines() if not line.startswith("#")]
    assert rows[0] == generate_tables.TRANSPORT_CHECK_COLUMNS
    assert rows[1] == ["R9", "300", "0", "eta", "0.0125", "1e-3", "default", "Author-2001", "yes"]
    assert rows[2][-2:] == ["", "no"]
