#!/usr/bin/env bash
# Instructions that refdll adds per call, counted by callgrind (repeatable on a
# busy machine): the self cost of each export divided by the calls made.
#   bench/count_instructions.sh [build folder, default build-bench]
set -euo pipefail
build=${1:-build-bench}
calls=100000
out=$(mktemp)
trap 'rm -f "$out"' EXIT

LD_LIBRARY_PATH="$build/bench/engines" valgrind --tool=callgrind --callgrind-out-file="$out" \
  "$build/bench/refdll_call_counts" >/dev/null 2>&1

shapes="T_px dTglide_p dT_px pc x_pv px_Th computeSatValues_px computeGenValues_ph computeConcentration_px"
annotated=$(callgrind_annotate --threshold=100 "$out")
printf '%-26s %s\n' "export" "instructions per call"
for shape in $shapes; do
  # Lines read "  300,000 (0.5%)  file:function(arguments) [object]"; take the export in librefdll.
  self=$(grep -E "[: ]${shape}(\(|  *\[)" <<<"$annotated" | grep librefdll | head -n 1 |
         awk '{gsub(",", "", $1); print $1}')
  awk -v name="$shape" -v self="${self:-0}" -v calls="$calls" \
    'BEGIN { printf "%-26s %.1f\n", name, self / calls }'
done
