"""Packs refdll's Calc add-in as an extension, installable with `unopkg add`:

    python3 package.py OUT.oxt TYPES.rdb VERSION

with the add-in's sources beside this file and the refdll package for Python
(bindings/python/refdll) inside, as pythonpath/refdll, which the Python loader puts on sys.path.
"""

import os
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON_PACKAGE = os.path.join(HERE, "..", "..", "bindings", "python", "refdll")


def main(out, types, version):
    with open(os.path.join(HERE, "description.xml"), encoding="utf-8") as source:
        description = source.read().replace("@PROJECT_VERSION@", version)
    with zipfile.ZipFile(out + ".part", "w", zipfile.ZIP_DEFLATED) as oxt:
        oxt.write(os.path.join(HERE, "META-INF", "manifest.xml"), "META-INF/manifest.xml")
        oxt.writestr("description.xml", description)
        oxt.write(types, "XCellFunctions.rdb")
        for name in ("cell_functions.py", "CalcAddIns.xcu"):
            oxt.write(os.path.join(HERE, name), name)
        for name in sorted(os.listdir(PYTHON_PACKAGE)):
            if name.endswith(".py"):
                oxt.write(os.path.join(PYTHON_PACKAGE, name), "pythonpath/refdll/" + name)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
