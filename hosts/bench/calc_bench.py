"""The Calc add-in's side of the hosts' benchmark: nanoseconds per formula
cell of REFDLL on one state, and per state of one array formula over a range
(one batch call), as Calc's recalculation of the sheet takes them.

    python3 calc_bench.py --oxt refdll.oxt --soffice soffice --unopkg unopkg FLUID STATES CELLS
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from calc_test import API, connect  # noqa: E402

from com.sun.star.beans import PropertyValue  # noqa: E402


def best_of(runs, document):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        document.calculateAll()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    parser = argparse.ArgumentParser()
    for option in ("--oxt", "--soffice", "--unopkg"):
        parser.add_argument(option, required=True)
    parser.add_argument("fluid")
    parser.add_argument("states", type=int)
    parser.add_argument("cells", type=int)
    args = parser.parse_args()
    office, desktop = connect(args, os.path.abspath("bench-profile"))
    try:
        hidden = PropertyValue()
        hidden.Name, hidden.Value = "Hidden", True
        for export in ("T_px", "computeSatValues_px"):
            document = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                                    (hidden,))
            sheet = document.Sheets.getByIndex(0)
            inputs = sheet.getCellRangeByPosition(0, 0, 1, args.states - 1)
            inputs.setDataArray(tuple((1e5 + (k % 1000) * 1e3, (k % 11) / 10)
                                      for k in range(args.states)))
            # A record's cell shows one field; the engine computes them all.
            call = (f'={API}refdll("{args.fluid}"; "T_px"; ' if export == "T_px" else
                    f'={API}refdllfield("{args.fluid}"; "{export}"; 1; ')
            singles = sheet.getCellRangeByPosition(2, 0, 2, args.cells - 1)
            singles.setFormulaArray(tuple((f"{call}A{k + 1}; B{k + 1})",)
                                          for k in range(args.cells)))
            best_single = best_of(3, document) / args.cells
            singles.clearContents(1 | 2 | 4 | 16)  # values, dates, texts, formulas
            column = sheet.getCellRangeByPosition(3, 0, 3, args.states - 1)
            column.setArrayFormula(f"{call}A1:A{args.states}; B1:B{args.states})")
            best_batch = best_of(3, document) / args.states
            print(f"{'Calc':<11} {export:<20} {best_single * 1e9:12.0f} {best_batch * 1e9:12.1f}")
            document.close(True)
    finally:
        try:
            desktop.terminate()
        except Exception:
            pass
        office.wait(timeout=60)


if __name__ == "__main__":
    main()
