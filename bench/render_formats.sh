#!/usr/bin/env bash
# Whole-process timing of `pole-figures render` on each sample of the other layouts against the
# popLA sample, with hyperfine; prints each mean and its ratio to popLA's. Goal: within 1.5x.
#
#   bench/render_formats.sh [POLE_FIGURES] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:-$here/build/pole-figures}
runs=${2:-30}
data=$here/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=("$data/popla.epf")
for f in "$data"/formats/*; do
  # Only the layouts this build reads: a file it refuses is left out of the table.
  "$prog" render "$f" -o "$work/probe.png" 2>/dev/null && files+=("$f")
done
args=()
for f in "${files[@]}"; do args+=(-n "$(basename "$f")" "$prog render $f -o $work/out.png"); done
hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/times.json" "${args[@]}" >/dev/null
python3 - "$work/times.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = results[0]["mean"]
for r in results:
    print(f'{r["command"]:24s} {1000 * r["mean"]:7.2f} ms  x{r["mean"] / base:.2f}')
PY
