#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (libFuzzer, ASan, UBSan) into build-fuzz/ and runs them
# for SECONDS each on a fresh corpus seeded from the real files in tests/data.
#   reader: the pole-figure reader alone, with checks on the store it leaves;
#   render: the reader and every renderer, drawing into a picture whose rows are separate blocks.
# Usage: fuzz/run.sh [SECONDS] [reader|render|all]   (defaults 60, all).
# Exits non-zero on any crash, leak, hang or broken invariant.
set -euo pipefail

seconds="${1:-60}"
which="${2:-all}"
repo="$(cd "$(dirname "$0")/.." && pwd)"
out="$repo/build-fuzz"
cxx="${FUZZ_CXX:-$(command -v clang++ || command -v clang++-14)}"
mkdir -p "$out"

case "$which" in
  reader) targets=(reader) ;;
  render) targets=(render) ;;
  all) targets=(reader render) ;;
  *) echo "unknown target: $which (reader, render or all)" >&2; exit 2 ;;
esac

sources_for() {
  case "$1" in
    reader) echo "$repo/fuzz/fuzz_reader.cpp $repo/measured/PoleFigureReader.cpp $repo/measured/FigureHeader.cpp" ;;
    render) echo "$repo/fuzz/fuzz_render.cpp $(ls "$repo"/measured/*.cpp "$repo"/raster/*.cpp | tr '\n' ' ') $repo/poles/Frames.cpp" ;;
  esac
}

build() {
  local name="fuzz_$1"
  # Build into a private name first so concurrent runs never execute a half-written binary.
  local tmpbin
  tmpbin="$(mktemp "$out/$name.XXXXXX")"
  # shellcheck disable=SC2046
  "$cxx" -std=c++20 -g -O2 -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -Wall -Wextra -I"$repo" $(sources_for "$1") -o "$tmpbin"
  mv -f "$tmpbin" "$out/$name"
}

seed_corpus() {
  local corpus="$1"
  find "$repo/tests/data" -maxdepth 1 -type f ! -name '*.md' -exec cp {} "$corpus/" \;
  # A generated seed in the usual layout, so the run never starts from nothing.
  {
    printf 'seed figure\r\n(111)  5.0 10.0 20.0360.0 1 1 2 1 3    1    0\r\n'
    for ring in 0 1 2; do
      printf ' '
      for value in $(seq 0 17); do printf '%4d' $((ring * 100 + value)); done
      printf '\r\n'
    done
    printf '\r\n'
  } > "$corpus/generated.pf"
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
artifacts="$out/artifacts"
mkdir -p "$artifacts"
corpora=()
trap 'rm -rf "${corpora[@]}"' EXIT

for t in "${targets[@]}"; do
  build "$t"
  corpus="$(mktemp -d "${TMPDIR:-/tmp}/pf_fuzz_${t}.XXXXXX")"
  corpora+=("$corpus")
  seed_corpus "$corpus"
  echo "== fuzz_$t for ${seconds}s"
  "$out/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -dict="$repo/fuzz/reader.dict" -artifact_prefix="$artifacts/$t-" -print_final_stats=1 \
    "$corpus"
done
