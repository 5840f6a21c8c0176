#!/usr/bin/env bash
# Builds the pole-figure reader fuzzer with clang (libFuzzer, ASan, UBSan) into build-fuzz/ and
# runs it for SECONDS on a fresh corpus seeded from the real files in tests/data.
# Usage: fuzz/run.sh [SECONDS]   (default 60). Exits non-zero on any crash, leak or hang.
set -euo pipefail

seconds="${1:-60}"
repo="$(cd "$(dirname "$0")/.." && pwd)"
out="$repo/build-fuzz"
cxx="${FUZZ_CXX:-$(command -v clang++ || command -v clang++-14)}"
mkdir -p "$out"

# Build into a private name first so concurrent runs never execute a half-written binary.
tmpbin="$(mktemp "$out/fuzz_reader.XXXXXX")"
"$cxx" -std=c++20 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -Wall -Wextra -I"$repo" \
  "$repo/fuzz/fuzz_reader.cpp" "$repo/measured/PoleFigureReader.cpp" -o "$tmpbin"
mv -f "$tmpbin" "$out/fuzz_reader"

corpus="$(mktemp -d "${TMPDIR:-/tmp}/pf_fuzz_corpus.XXXXXX")"
artifacts="$out/artifacts"
mkdir -p "$artifacts"
trap 'rm -rf "$corpus"' EXIT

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

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
"$out/fuzz_reader" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -dict="$repo/fuzz/reader.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus"
