"""The Calc add-in, headless: installs refdll.oxt with unopkg into a profile of
its own, starts soffice, fills a sheet with the add-in's formulas, has Calc
recalculate it, and reads the cells back. Numbers, records and arrays on a
pure fluid and a blend go to RESULTS, which check_results computes again
through the C host API; failures must be cell errors whose reasons
REFDLLERROR gives. The README's example formulas run as written.

    python3 calc_test.py --oxt refdll.oxt --soffice soffice --unopkg unopkg \
        --results results.txt --example example.txt

Run it with a Python that has the UNO bridge (python3-uno), REFDLL_LIBRARY
naming the refdll library and the refrigerant libraries on the library path.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue

# The programmatic name of the add-in's functions, as the API's formulas call them.
API = "refdllcalc.CellFunctions."
NO_VALUE = 503  # Calc's error for a NaN among an array's results (#NUM!)
FAILED = 502  # Calc's error for an add-in that raised (Err:502)

# What a formula gives (com.sun.star.sheet.FormulaResult).
RESULT_KINDS = {1: "number", 2: "text", 4: "error"}

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def bits(values):
    return " ".join(struct.pack(">d", v).hex() for v in values)


def connect(args, profile):
    """soffice, headless, with the add-in installed in `profile`; and its desktop."""
    shutil.rmtree(profile, ignore_errors=True)
    environment = [f"-env:UserInstallation={uno.systemPathToFileUrl(profile + '/user')}",
                   f"-env:UNO_SHARED_PACKAGES_CACHE={uno.systemPathToFileUrl(profile + '/shared')}"]
    # --shared, into this profile's own folder for shared extensions: unopkg
    # installs for a user only when it is not run as root.
    subprocess.run([args.unopkg, "add", "--shared", *environment, args.oxt], check=True)
    pipe = f"refdll_calc_test_{os.getpid()}"
    # The formulas are written with "." for the decimal point and ";" between
    # arguments: a locale that reads them so.
    office = subprocess.Popen([args.soffice, "--headless", "--invisible", "--norestore",
                               "--nologo", "--nolockcheck", *environment,
                               f"--accept=pipe,name={pipe};urp;"],
                              env=dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8"))
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + 120
    while True:
        try:
            context = resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
            break
        except Exception:
            if time.monotonic() > deadline or office.poll() is not None:
                office.kill()
                sys.exit("soffice did not start")
            time.sleep(0.1)
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop",
                                                               context)
    return office, desktop


class Sheet:
    """A sheet in which each formula gets a cell of its own, row after row."""

    def __init__(self, document):
        self.document = document
        self.sheet = document.Sheets.getByIndex(0)
        self.row = 0

    def cells(self, rows, columns):
        top = self.row
        self.row += rows
        return self.sheet.getCellRangeByPosition(0, top, columns - 1, top + rows - 1)

    def formula(self, text):
        """A cell with a formula as a user types it (the functions' display names)."""
        cell = self.cells(1, 1).getCellByPosition(0, 0)
        cell.setPropertyValue("FormulaLocal", text)
        return cell

    def values(self, values):
        """A column of numbers; its range's name, for formulas."""
        block = self.cells(len(values), 1)
        for i, value in enumerate(values):
            block.getCellByPosition(0, i).setValue(value)
        return block.AbsoluteName.split(".", 1)[1].replace("$", "")

    def array(self, text, rows, columns):
        """An array formula over rows x columns cells, in the API's grammar."""
        block = self.cells(rows, columns)
        block.setArrayFormula(text)
        return block


def number(cell):
    expect(cell.getError() == 0, f"{cell.getPropertyValue('FormulaLocal')}: a value")
    return cell.getValue()


def states(sheet, fluid, p, pending):
    """Formulas for the states of one fluid; `pending` gets what to read back
    after the recalculation."""
    pressures = [p * (0.5 + 0.25 * i) for i in range(5)]
    qualities = [0.25 * i for i in range(5)]
    p_range = sheet.values(pressures)
    x_range = sheet.values(qualities)
    # A number and a text.
    cell = sheet.formula(f'=REFDLL("{fluid}"; "T_px"; {p!r}; 0.5)')
    pending.append(("state", fluid, "T_px", [(p, 0.5)], lambda: [[number(cell)]]))
    # One input, four inputs, and none.
    glide = sheet.formula(f'=REFDLL("{fluid}"; "dTglide_p"; {p!r})')
    pending.append(("state", fluid, "dTglide_p", [(p,)], lambda: [[number(glide)]]))
    four = sheet.formula(f'=REFDLL("{fluid}"; "dT_px"; {p!r}; 0.5; 1000; 0)')
    pending.append(("state", fluid, "dT_px", [(p, 0.5, 1e3, 0.0)], lambda: [[number(four)]]))
    constant = sheet.formula(f'=REFDLL("{fluid}"; "pc")')
    pending.append(("state", fluid, "pc", [()], lambda: [[number(constant)]]))
    name = sheet.formula(f'=REFDLL("{fluid}"; "getName")')
    pending.append(("check", lambda: expect(name.getString() == fluid, f"{fluid} getName")))
    # A record: its doubles in a row, and a field by name.
    row = sheet.array(f'={API}refdll("{fluid}"; "computeSatValues_px"; {p!r}; 0)', 1, 15)
    hsl = sheet.formula(f'=REFDLLFIELD("{fluid}"; "computeSatValues_px"; "hsl"; {p!r}; 0)')
    pending.append(("state", fluid, "computeSatValues_px", [(p, 0.0)],
                    lambda: [[row.getCellByPosition(j, 0).getValue() for j in range(15)]]))
    pending.append(("check", lambda: expect(
        hsl.getValue() == row.getCellByPosition(2, 0).getValue() and hsl.getError() == 0,
        f"{fluid} REFDLLFIELD by name is field 3 of the record")))
    # Arrays over ranges: a column of results per range.
    for inputs, text in (([(q, 0.5) for q in pressures], f"{p_range}; 0.5"),
                         ([(p, x) for x in qualities], f"{p!r}; {x_range}"),
                         (list(zip(pressures, qualities)), f"{p_range}; {x_range}")):
        column = sheet.array(f'={API}refdll("{fluid}"; "h_px"; {text})', 5, 1)
        pending.append(("state", fluid, "h_px", inputs, lambda column=column: [
            [column.getCellByPosition(0, i).getValue()] for i in range(5)]))
    # A record per state, one array formula per field.
    fields = [sheet.array(f'={API}refdllfield("{fluid}"; "computeSatValues_px"; {j + 1}; '
                          f'{p_range}; {x_range})', 5, 1) for j in range(15)]
    pending.append(("state", fluid, "computeSatValues_px", list(zip(pressures, qualities)), lambda: [
        [fields[j].getCellByPosition(0, i).getValue() for j in range(15)] for i in range(5)]))
    # A record per state in a row of its own, for states in a column.
    table = sheet.array(f'={API}refdll("{fluid}"; "computeSatValues_px"; {p_range}; {x_range})',
                        5, 15)
    pending.append(("state", fluid, "computeSatValues_px", list(zip(pressures, qualities)), lambda: [
        [table.getCellByPosition(j, i).getValue() for j in range(15)] for i in range(5)]))


def failures_in(sheet, pending):
    load = sheet.formula('=REFDLL("no_such_refrigerant"; "T_px"; 300000; 0.5)')
    load_reason = sheet.formula('=REFDLLERROR("no_such_refrigerant"; "T_px"; 300000; 0.5)')
    case_reason = sheet.formula('=REFDLLERROR("r134a"; "T_px"; 300000; 0.5)')
    above = sheet.formula('=REFDLL("R134a"; "computeSatValues_px"; 2 * REFDLL("R134a"; "pc"); 0)')
    above_reason = sheet.formula(
        '=REFDLLERROR("R134a"; "computeSatValues_px"; 2 * REFDLL("R134a"; "pc"); 0)')
    nan = sheet.formula('=REFDLL("R134a"; "T_px"; -1; 0.5)')
    nan_reason = sheet.formula('=REFDLLERROR("R134a"; "T_px"; -1; 0.5)')
    fine_reason = sheet.formula('=REFDLLERROR("R134a"; "T_px"; 300000; 0.5)')
    no_export = sheet.formula('=REFDLLERROR("R134a"; "T_pq"; 300000; 0.5)')
    too_few = sheet.formula('=REFDLLERROR("R134a"; "T_px"; 300000)')
    p_range = sheet.values([3e5, -1.0, 4e5])
    column = sheet.array(f'={API}refdll("R134a"; "T_px"; {p_range}; 0.5)', 3, 1)
    records = sheet.array(f'={API}refdll("R134a"; "computeSatValues_px"; {p_range}; 0)', 3, 15)
    row = sheet.cells(1, 2)
    row.setDataArray(((3e5, 4e5),))
    row_name = row.AbsoluteName.split(".", 1)[1].replace("$", "")
    row_reason = sheet.formula(f'=REFDLLERROR("R134a"; "computeSatValues_px"; {row_name}; 0)')

    def check():
        expect(load.getError() == FAILED, "a failed load is a cell error")
        expect(load_reason.getString().startswith(
            "Error loading refrigerant library no_such_refrigerant: "),
            f"and REFDLLERROR says why: {load_reason.getString()!r}")
        expect("no_such_refrigerant.dll" in load_reason.getString(), "naming the file")
        expect(case_reason.getString().endswith("; did you mean R134a?"),
               f"a name in the wrong letter case: {case_reason.getString()!r}")
        expect(above.getError() == FAILED, "no saturation above pc: a cell error")
        expect("at or above the critical pressure" in above_reason.getString(),
               f"and its reason: {above_reason.getString()!r}")
        expect(nan.getError() == FAILED, "a NaN is a cell error")
        expect(nan_reason.getString() == "p = -1 Pa is not above zero",
               f"and its reason: {nan_reason.getString()!r}")
        expect(fine_reason.getString() == "" and fine_reason.getError() == 0,
               "REFDLLERROR is empty where there is a value")
        expect(no_export.getString() == "no export 'T_pq'", repr(no_export.getString()))
        expect(too_few.getString().startswith("T_px takes 2 inputs (p, x), not 1"),
               repr(too_few.getString()))
        errors = [column.getCellByPosition(0, i).getError() for i in range(3)]
        expect(errors == [0, NO_VALUE, 0], f"one failed state of an array: {errors}")
        errors = [records.getCellByPosition(j, 1).getError() for j in range(15)]
        expect(errors == [NO_VALUE] * 15 and records.getCellByPosition(0, 2).getError() == 0,
               f"a record without a state is a row of errors: {errors}")
        expect(row_reason.getString().startswith("computeSatValues_px: a record takes its "
                                                 "states in a column"),
               repr(row_reason.getString()))
    pending.append(("check", check))


def example(sheet, path, pending):
    """The README's formulas, one a line, as a user types them: two numbers,
    an error, and its reason."""
    with open(path, encoding="utf-8") as source:
        lines = [line.strip() for line in source if line.strip()]
    cells = [sheet.formula(line) for line in lines]

    def check():
        kinds = ["number", "number", "error", "text"]
        expect(len(cells) == len(kinds), f"the README's example has {len(kinds)} formulas")
        for cell, kind, line in zip(cells, kinds, lines):
            got = RESULT_KINDS.get(cell.getPropertyValue("FormulaResultType2"), "other")
            expect(got == kind, f"{line}: a {kind}, not a {got} ({cell.getString()!r})")
            print(line, "->", cell.getString())
    pending.append(("check", check))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--oxt", required=True)
    parser.add_argument("--soffice", required=True)
    parser.add_argument("--unopkg", required=True)
    parser.add_argument("--results", required=True)
    parser.add_argument("--example", required=True)
    args = parser.parse_args()
    office, desktop = connect(args, os.path.abspath("profile"))
    try:
        hidden = PropertyValue()
        hidden.Name, hidden.Value = "Hidden", True
        document = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (hidden,))
        sheet = Sheet(document)
        pending = []
        states(sheet, "R134a", 3e5, pending)
        states(sheet, "R410A", 1e6, pending)
        failures_in(sheet, pending)
        example(sheet, args.example, pending)
        document.calculateAll()
        with open(args.results, "w", encoding="utf-8") as results:
            for entry in pending:
                if entry[0] == "check":
                    entry[1]()
                    continue
                _, fluid, export, inputs, read = entry
                for state, outputs in zip(inputs, read()):
                    results.write(f"{fluid} {export} {bits(state)} = {bits(outputs)}\n")
        document.close(True)
    finally:
        try:
            desktop.terminate()
        except Exception:
            pass  # the bridge goes down with soffice
        try:
            office.wait(timeout=60)
        except subprocess.TimeoutExpired:
            office.kill()
    if failures:
        sys.exit(f"{len(failures)} checks failed")


if __name__ == "__main__":
    main()
