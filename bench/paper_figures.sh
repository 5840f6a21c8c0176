#!/usr/bin/env bash
# Whole-process timing of paper figures, with hyperfine: the PDF and the SVG of the LaboTex
# sample's three contour figures with the poles of an orientation over them, beside the window's
# PNG of the same. Prints each median. Goal: PDF and SVG within 30 ms (a Release build).
#
#   bench/paper_figures.sh [POLE_FIGURES] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:-$here/build/pole-figures}
runs=${2:-60}
file=$here/tests/data/formats/LaboTEX.epf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

args=()
for out in fig.pdf fig.svg fig.png; do
  args+=(-n "$out" "$prog render --mode contours --euler 35,45,0 $file -o $work/$out")
done
hyperfine -N --warmup 5 --runs "$runs" --export-json "$work/times.json" "${args[@]}" >/dev/null
python3 - "$work/times.json" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print(f'{r["command"]:8s} median {1000 * r["median"]:6.2f} ms  mean {1000 * r["mean"]:6.2f} ms')
PY
