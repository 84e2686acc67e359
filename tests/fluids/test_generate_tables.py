"""The table generator on small sheets of its own: numbers exact, corrections
applied, names of software kept out, references resolved, and a table that
compiles against fluids/fluid_table.h."""

import copy
import json
import pathlib
import re
import shutil
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "fluids"))
import generate_tables  # noqa: E402

ANCILLARY = {"form": "exponential", "type": "pV", "T_reducing_K": 300.0,
             "multiply_sum_by_Tr_over_T": True, "n": [-7.0, 1.5], "t": [1.0, 1.5],
             "T_min_K": 150.0, "T_max_K": 300.0}

SHEET = {
    "name": "R9999(Z)",
    "aliases": ["Testane", "TESTANE"],
    "cas": "0-00-0",
    "provenance": {"coefficients_transcribed_from": "Acme/Acme dev/fluids/Testane.json"},
    "eos": {
        "citation": "A. Author (2001). A Paper. J. Test. 1, 1-2. [BibTeX key: Author-2001]",
        "bibtex_key": "Author-2001",
        "gas_constant_J_per_mol_K": 8.314472,
        "molar_mass_kg_per_mol": 0.1,
        "reducing": {"T_K": 300.0, "rho_mol_per_m3": 5000.0},
        "critical": {"T_K": 300.0, "p_Pa": 4e6, "rho_mol_per_m3": 5000.0},
        "triple": {"T_K": 150.0, "p_Pa": 10.0},
        "limits": {"T_min_K": 150.0, "T_max_K": 400.0, "p_max_Pa": 1e8},
        "acentric": 0.25,
        "pseudo_pure": False,
        "alpha0": [
            {"type": "IdealGasHelmholtzLead", "a1": -1.0, "a2": 2.0},
            {"type": "IdealGasHelmholtzLogTau", "a": 3},
            {"type": "IdealGasHelmholtzPlanckEinstein", "n": [1.5], "theta": [1.310000],
             "theta_from_K": [393]},
        ],
        "alphar": [{"type": "ResidualHelmholtzPower", "n": [0.1, 1.0000000000000002],
                    "d": [1, 2], "t": [0.25, 1], "l": [0, 1]}],
    },
    "reference_state_note": "IIR (values from Acme 10.0).",
    "ancillaries": {"p_sat": dict(ANCILLARY, reducing_value_Pa=4e6),
                    "rho_liquid": dict(ANCILLARY, form="linear", type="rhoLnoexp",
                                       reducing_value_mol_per_m3=5000.0),
                    "rho_vapour": dict(ANCILLARY, type="rhoV", reducing_value_mol_per_m3=5000.0)},
    "surface_tension": {"citation": "B. Cachadiña (2012). Tension of Acme Fluids. J. Surf. 2, 3.",
                        "bibtex_key": "B-2012", "T_c_K": 300.0, "a_N_per_m": [0.05],
                        "n": [1.25]},
    "transport": {"conductivity": {
        "citation": "C. Other (2003). ECS. J. 3. [BibTeX key: C-2003]", "bibtex_key": "C-2003",
        "model": "ECS", "reference_fluid": "Propane",
        "psi": {"a": [1.0], "t": [0], "rho_reducing_mol_per_m3": 5000.0},
        "f_int": {"a": [0.001], "t": [0], "T_reducing_K": 1.0}}},
    "quirks": ["CORRECTED: gas constant set to 8.3144621 J/(mol K). The compilation lists more."],
}

PROPANE = copy.deepcopy(SHEET)
PROPANE.update(name="R290", aliases=["Propane"], transport=None, quirks=[])

# A pseudo-pure fluid with the new term types: a constant c_p0 of another Tc, a
# generalized Planck-Einstein term, exponential residual terms; bubble and dew
# lines instead of p_sat; and a molar mass that a quirk corrects.
AIR = copy.deepcopy(SHEET)
AIR.update(name="R729", aliases=["Air", "air"], transport=None, surface_tension=None,
           quirks=["CORRECTED: molar mass set to 0.0289586 kg/mol, the value of the paper."])
AIR["eos"].update(pseudo_pure=True, molar_mass_kg_per_mol=0.0289586)
AIR["eos"]["alpha0"] = [
    {"type": "IdealGasHelmholtzLead", "a1": 0, "a2": 0},
    {"type": "IdealGasHelmholtzLogTau", "a": -1},
    {"type": "IdealGasHelmholtzCP0Constant", "cp_over_R": 3.5, "T0_K": 298.15, "Tc_K": 300.1},
    {"type": "IdealGasHelmholtzPlanckEinsteinGeneralized", "n": [-0.19], "theta": [87.3],
     "c": [0.6666666666666666], "d": [1]},
]
AIR["eos"]["alphar"] = [{"type": "ResidualHelmholtzExponential", "n": [0.5], "d": [2],
                         "t": [1.5], "g": [1.21104], "l": [2]}]
AIR["ancillaries"] = {"p_bubble": dict(ANCILLARY, type="pL", reducing_value_Pa=4e6),
                      "p_dew": dict(ANCILLARY, reducing_value_Pa=3.9e6),
                      "rho_liquid": SHEET["ancillaries"]["rho_liquid"],
                      "rho_vapour": SHEET["ancillaries"]["rho_vapour"]}

README = ("# Libraries\n\n" + generate_tables.README_BEGIN + "\nold\n" +
          generate_tables.README_END + "\n\nmore text\n")


@pytest.fixture(scope="module")
def generated(tmp_path_factory):
    folder = tmp_path_factory.mktemp("sheets")
    for sheet in (SHEET, PROPANE, AIR):
        (folder / (sheet["name"] + ".json")).write_text(json.dumps(sheet), encoding="utf-8")
    out = tmp_path_factory.mktemp("out")
    (out / "README.md").write_text(README, encoding="utf-8")
    subprocess.run([sys.executable, str(ROOT / "fluids" / "generate_tables.py"), str(folder),
                    "--output", str(out / "tables"), "--states", str(out / "states.tsv"),
                    "--readme", str(out / "README.md")],
                   check=True, capture_output=True)
    return out


def table_text(generated):
    return (generated / "tables" / "R9999Z.cpp").read_text(encoding="utf-8")


def test_numbers_are_exact(generated):
    text = table_text(generated)
    assert "1.0000000000000002" in text
    literals = re.findall(r"-?\d+\.\d+(?:e-?\d+)?", text)
    assert all(repr(float(x)) == x for x in literals)


def test_corrections_are_applied(generated):
    text = table_text(generated)
    assert "8.3144621," in text and "8.314472" not in text  # the quirk's gas constant
    assert repr(393 / 300.0) in text and "1.31," not in text  # θ = Θ/T_r from theta_from_K


def test_no_name_of_software_and_no_provenance(generated):
    text = table_text(generated)
    assert "Acme" not in text
    assert "Tension of" not in text  # the title that named it went, the authors stayed
    assert "B. Cachadi\\303\\261a (2012). J. Surf. 2, 3." in text
    assert "IIR." in text  # the note keeps all but the remark that named it


def test_identifiers_and_references(generated):
    header = (generated / "fluid_tables.h").read_text()
    assert re.search(r"extern const refeng::FluidTable kR9999Z;\s*// R9999\(Z\)", header)
    assert "&::kR290" in table_text(generated)
    cmake = (generated / "tables" / "tables.cmake").read_text()
    assert "set(REFDLL_FLUID_TABLE_R9999Z_REFERS R290)" in cmake


def test_new_term_types_and_pseudo_pure_lines(generated):
    text = (generated / "tables" / "R729.cpp").read_text(encoding="utf-8")
    assert "IdealTermType::kCp0Constant" in text and "300.1" in text  # its own Tc, kept
    assert "IdealTermType::kPlanckEinsteinGeneralized" in text
    assert "ResidualTermType::kExponential" in text and "1.21104" in text
    assert "0.0289586," in text
    assert "/*bubble_line=*/&kBubbleLine, /*dew_line=*/&kDewLine" in re.sub(r"\s+", " ", text)
    pure = re.sub(r"\s+", " ", table_text(generated))
    assert "/*bubble_line=*/nullptr, /*dew_line=*/nullptr};" in pure


def test_libraries_and_their_aliases(generated):
    cmake = (generated / "tables" / "tables.cmake").read_text()
    assert 'set(REFDLL_FLUID_TABLE_R9999Z_LIBRARY "R9999(Z)")' in cmake
    assert "set(REFDLL_FLUID_TABLE_R729_ALIASES air)" in cmake
    assert "set(REFDLL_FLUID_TABLE_R290_ALIASES propane)" in cmake


def test_alias_must_be_the_sheets():
    sheet = copy.deepcopy(PROPANE)
    sheet["aliases"] = ["Propylene"]
    with pytest.raises(generate_tables.SheetError):
        generate_tables.library_aliases(sheet)


def test_readme_lists_every_library(generated):
    text = (generated / "README.md").read_text(encoding="utf-8")
    assert text.startswith("# Libraries\n") and text.endswith("more text\n")
    assert "\nold\n" not in text
    assert "| `R290.dll` | `propane.dll` | A. Author (2001); Author-2001 | IIR (" in text
    assert "| `R729.dll` | `air.dll` |" in text
    assert "viscosity, thermal conductivity, surface tension, the mixture's glide" in text
    assert "| `R9999(Z).dll` |  | A. Author (2001); Author-2001 | IIR (h = 200 kJ/kg, s = 1 " \
           "kJ/(kg K) for the saturated liquid at 0 °C) | viscosity, thermal conductivity |" in text


# Notes on the reference state as the sheets word them, and the line each library states.
REFERENCE_NOTES = [
    ("IIR convention; no offset term; evaluating this sheet gives, for saturated liquid at"
     " 273.15 K, h = 200.000000 kJ/kg and s = 1.000000 kJ/(kg K).",
     "IIR (h = 200 kJ/kg, s = 1 kJ/(kg K) for the saturated liquid at 0 °C)"),
    ("Offset term tagged 'IIR' (source label) added to the lead term (a1 = a2 = 0). evaluating"
     " this sheet gives, for saturated liquid at 273.15 K, h = 200.002942 kJ/kg and s ="
     " 1.000024 kJ/(kg K) (IIR within 0.003 kJ/kg).",
     "IIR (h = 200 kJ/kg, s = 1 kJ/(kg K) for the saturated liquid at 0 °C; this equation's"
     " offset gives h = 200.002942 kJ/kg there)"),
    ("NBP convention; offset term tagged 'NBP' (source label) added to the lead term;"
     " evaluating this sheet gives, for saturated liquid at 101325 Pa (T = 111.6672 K),"
     " h = 0.000000 kJ/kg and s = 0.000000 kJ/(kg K).",
     "NBP (h = 0, s = 0 for the saturated liquid at the normal boiling point, 101.325 kPa)"),
    ("triple-point (u = 0, s = 0) convention; no offset term.",
     "triple point (u = 0, s = 0 for the saturated liquid at the triple point)"),
    ("NOT one of the IIR, ASHRAE, NBP or triple-point (u = s = 0) conventions (all checked);"
     " no offset term; evaluating this sheet gives, for saturated liquid at 101325 Pa"
     " (T = 77.3550 K), h = -122.018331 kJ/kg and s = 2.834175 kJ/(kg K). Alternative EOS: IIR"
     " convention; evaluating this sheet gives, for saturated liquid at 273.15 K, h ="
     " 200.000000 kJ/kg and s = 1.000000 kJ/(kg K).",
     "the equation's own, none of IIR, ASHRAE, NBP (the saturated liquid at 101.325 kPa,"
     " T = 77.3550 K, has h = -122.018331 kJ/kg, s = 2.834175 kJ/(kg K))"),
]


@pytest.mark.parametrize("note, stated", REFERENCE_NOTES)
def test_reference_state_is_stated_from_the_note(note, stated):
    assert generate_tables.reference_state({"name": "R9999", "reference_state_note": note}) == stated


def test_an_unknown_reference_state_is_refused():
    with pytest.raises(generate_tables.SheetError):
        generate_tables.reference_state({"name": "R9999", "reference_state_note": "ASHRAE?"})


def test_blocked_words_are_refused():
    guard = generate_tables.TextGuard()
    guard.add_compilation(SHEET)
    with pytest.raises(generate_tables.SheetError):
        guard.citation("Acme (2001) without the usual form")


@pytest.mark.skipif(shutil.which("c++") is None, reason="no C++ compiler")
def test_table_compiles(generated):
    shutil.copy(ROOT / "fluids" / "fluid_table.h", generated / "fluid_table.h")
    (generated / "fluids").mkdir(exist_ok=True)
    for name in ("fluid_table.h", "fluid_tables.h"):
        shutil.copy(generated / name, generated / "fluids" / name)
    subprocess.run(["c++", "-std=c++17", "-fsyntax-only", "-Wall", "-Wextra", "-Werror",
                    "-I", str(generated), str(generated / "tables" / "R9999Z.cpp")], check=True)


def test_every_value_is_written_beside_its_field():
    # The fields come from fluids/fluid_table.h itself: a value more or less
    # than the struct has is refused, not shifted into the next field.
    fields = generate_tables.STRUCT_FIELDS
    assert fields["IdealTermBlock"][:5] == ["type", "a1", "a2", "a", "count"]
    assert fields["AncillaryTable"][-3:] == ["T_min", "T_max", "max_abs_error_percent"]
    assert generate_tables.named("CriticalPointTable", ["1.0", "2.0", "3.0"]) == \
        "{/*T=*/1.0, /*p=*/2.0, /*rho=*/3.0}"
    with pytest.raises(generate_tables.SheetError):
        generate_tables.named("CriticalPointTable", ["1.0", "2.0"])
