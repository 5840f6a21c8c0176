#!/usr/bin/env bash
# Side-by-side timing, as whole processes on the same file, of
#   pole-figures render --mode contours FILE -o OUT.FORMAT [OUR_ARGS...]
# and the matplotlib script a Python user would write for the same contour figures, saved in the
# same format (png, the window's picture; or pdf, a paper figure against matplotlib's PDF).
# The runs alternate (ours, the peer's, ours, ...) so that a machine shared with other work
# slows both alike. Prints the median and mean wall time of each and their ratio.
#
#   bench/compare_peer.sh PEER_SCRIPT [POLE_FIGURES] [FILE] [RUNS] [LEVELS] [FORMAT] [OUR_ARGS...]
#
# PEER_SCRIPT is called as "$PYTHON PEER_SCRIPT FILE OUT LEVELS"; PYTHON defaults to
# /usr/bin/python3, the interpreter Debian's python3-matplotlib belongs to. OUR_ARGS go to render
# only, such as "--families 110,100,103,112" for the four figures of popla.epf.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
peer=${1:?usage: compare_peer.sh PEER_SCRIPT [POLE_FIGURES] [FILE] [RUNS] [LEVELS]}
prog=${2:-$here/build/pole-figures}
file=${3:-$here/tests/data/popla.epf}
runs=${4:-20}
levels=${5:-5}
format=${6:-png}
ours_args=("${@:7}")
python=${PYTHON:-/usr/bin/python3}

"$python" -c 'import matplotlib, numpy' 2>/dev/null ||
  { echo "$python lacks matplotlib or numpy (Debian: apt-get install python3-matplotlib)" >&2; exit 1; }
[ -x "$prog" ] || { echo "no program at $prog" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ours=() theirs=()
# One untimed run of each first: both start from a warm file cache.
"$prog" render --mode contours --levels "$levels" "$file" -o "$work/ours.$format" \
  "${ours_args[@]}" 2>/dev/null
"$python" "$peer" "$file" "$work/peer.$format" "$levels" 2>/dev/null
for ((i = 0; i < runs; i++)); do
  # Bash's own clock in microseconds: no process is started to read it.
  t0=${EPOCHREALTIME/./}
  "$prog" render --mode contours --levels "$levels" "$file" -o "$work/ours.$format" \
    "${ours_args[@]}" 2>/dev/null
  t1=${EPOCHREALTIME/./}
  "$python" "$peer" "$file" "$work/peer.$format" "$levels" 2>/dev/null
  t2=${EPOCHREALTIME/./}
  ours+=($((t1 - t0)))
  theirs+=($((t2 - t1)))
done

# Median and mean of microsecond samples, printed in milliseconds.
stats() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1; s += $1 }
  END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
        printf "%.2f %.2f", m / 1000, s / NR / 1000 }'; }
read -r om oa <<<"$(stats "${ours[@]}")"
read -r pm pa <<<"$(stats "${theirs[@]}")"
echo "cores: $(nproc), runs: $runs each, file: $(basename "$file"), levels: $levels," \
  "format: $format ${ours_args[*]}"
printf 'pole-figures render --mode contours  median %8.2f ms  mean %8.2f ms\n' "$om" "$oa"
printf 'matplotlib peer                      median %8.2f ms  mean %8.2f ms\n' "$pm" "$pa"
awk -v a="$pm" -v b="$om" -v c="$pa" -v d="$oa" \
  'BEGIN { printf "ratio (peer / ours)                  median %8.1fx     mean %8.1fx\n", a / b, c / d }'
