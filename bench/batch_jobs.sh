#!/usr/bin/env bash
# Files per second of one batch of COUNT copies of a file rendered with --jobs 1 and with
# --jobs 2, as whole processes, alternating for ROUNDS rounds so that other work on the machine
# slows both alike.
#
#   bench/batch_jobs.sh [POLE_FIGURES] [FILE] [COUNT] [ROUNDS] [MODE]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:-$here/build/pole-figures}
file=${2:-$here/tests/data/popla.epf}
count=${3:-1000}
rounds=${4:-3}
mode=${5:-contours}
[ -x "$prog" ] || { echo "no program at $prog" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
ext=${file##*.}
for ((i = 0; i < count; i++)); do cp "$file" "$work/in/f$i.$ext"; done

echo "cores: $(nproc), files: $count, mode: $mode"
for ((r = 1; r <= rounds; r++)); do
  line="round $r:"
  for jobs in 1 2; do
    rm -rf "$work/out"
    t0=${EPOCHREALTIME/./}
    "$prog" render --mode "$mode" -j "$jobs" -d "$work/out" "$work"/in/*
    t1=${EPOCHREALTIME/./}
    rate=$(awk -v n="$count" -v us="$((t1 - t0))" 'BEGIN { printf "%.1f", n / (us / 1e6) }')
    line+=" -j $jobs ${rate} files/s"
    eval "rate$jobs=$rate"
  done
  echo "$line  speed-up $(awk -v a="$rate2" -v b="$rate1" 'BEGIN { printf "%.2fx", a / b }')"
done
