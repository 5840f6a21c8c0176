#!/usr/bin/env bash
# How long a new user waits: a fresh clone of the committed tree built as `make run` builds it
# (the program and its window only) and, with "test", as `make test` builds it (everything),
# on JOBS cores with no compiler cache. Packages must be installed already; their installation is
# not timed. Prints the configure and build times in seconds, and the load of the machine, which
# a shared machine makes part of the figure.
#
#   bench/first_run.sh [run|test] [JOBS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-run}
jobs=${2:-2}
case "$what" in
  run) target=(--target pole-figures) ;;
  test) target=() ;;
  *)
    echo "usage: $0 [run|test] [JOBS]" >&2
    exit 2
    ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q --no-hardlinks "$here" "$work/src"
cd "$work/src"
export CCACHE_DISABLE=1
unset CMAKE_CXX_COMPILER_LAUNCHER

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

# The processor time of the compilers as well: on a machine others are building on, the wall
# clock says more about them than about this build, while the processor time divided by the jobs
# is about what an idle machine of that many cores would take.
TIMEFORMAT='%R %U %S'
start=$(now)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
configured=$(now)
{ time cmake --build build -j "$jobs" "${target[@]}" >"$work/build.log" 2>&1; } 2>"$work/time" ||
  { tail -n 30 "$work/build.log"; exit 1; }
built=$(now)
[ -x build/pole-figures ] || { echo "no program was built" >&2; exit 1; }
read -r _ user sys <"$work/time"

steps=$(grep -c '^\[[0-9]*/[0-9]*\]' "$work/build.log" || true)
echo "first make $what, $(git -C "$work/src" rev-parse --short HEAD), $jobs jobs, $(nproc) cores:"
echo "  configure      $(seconds "$start" "$configured") s"
echo "  build          $(seconds "$configured" "$built") s wall clock ($steps build steps)"
echo "  processor time $(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f", u + s }') s" \
  "(about $(awk -v u="$user" -v s="$sys" -v j="$jobs" 'BEGIN { printf "%.0f", (u + s) / j }') s" \
  "on $jobs idle cores)"
echo "  total          $(seconds "$start" "$built") s wall clock"
echo "  load average   $(cut -d' ' -f1-3 /proc/loadavg)"
