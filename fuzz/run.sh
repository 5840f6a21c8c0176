#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (libFuzzer, ASan, UBSan) into build-fuzz/ and runs them
# for SECONDS each on a fresh corpus seeded from the real files in tests/data.
#   reader: the pole-figure reader alone, with checks on the store it leaves;
#   render: the reader and every renderer, drawing into a picture whose rows are separate blocks;
#   xpert, uxd, asc: the readers of X'Pert text, Bruker UXD and Rigaku ASC, with checks on the
#   figures they give;
#   labotex, xrdml: the readers of those layouts and the resampling onto the store's grid.
# Usage: fuzz/run.sh [SECONDS] [reader|render|xpert|uxd|asc|labotex|xrdml|all]   (defaults 60, all).
# Exits non-zero on any crash, leak, hang or broken invariant.
set -euo pipefail

seconds="${1:-60}"
which="${2:-all}"
repo="$(cd "$(dirname "$0")/.." && pwd)"
out="$repo/build-fuzz"
cxx="${FUZZ_CXX:-$(command -v clang++ || command -v clang++-14)}"
mkdir -p "$out"

case "$which" in
  reader | render | xpert | uxd | asc | labotex | xrdml) targets=("$which") ;;
  all) targets=(reader render xpert uxd asc labotex xrdml) ;;
  *) echo "unknown target: $which (reader, render, xpert, uxd, asc, labotex, xrdml or all)" >&2; exit 2 ;;
esac

flags=(-std=c++20 -g -O2 -fno-omit-frame-pointer -fsanitize=address,undefined
  -fno-sanitize-recover=all -Wall -Wextra -I"$repo")

build() {
  local name="fuzz_$1" objs
  objs="$(mktemp -d "$out/$name.objs.XXXXXX")"
  # The reader is built with comparison tracing, which steers the fuzzer through the header
  # fields; the renderers only get coverage counters: tracing every comparison of their pixel
  # loops would cost most of the run time and tell the fuzzer nothing about the bytes.
  local traced=("$repo/formats/PopLA.cpp" "$repo/measured/FigureHeader.cpp"
    "$repo/geometry/PlaneFamily.cpp" "$repo/measured/LoadNote.cpp")
  local plain=() libs=()
  if [ "$1" = reader ]; then
    traced+=("$repo/fuzz/fuzz_reader.cpp")
    plain=("$repo/files/FileBytes.cpp")
  elif [ "$1" = labotex ] || [ "$1" = xrdml ]; then
    # The layout's reader is traced; the resampling behind it only counted.
    case "$1" in
      labotex) traced=("$repo/formats/LaboTex.cpp") ;;
      xrdml) traced=("$repo/formats/Xrdml.cpp"); libs=(-lpugixml) ;;
    esac
    traced+=("$repo/formats/TextFields.cpp" "$repo/fuzz/fuzz_$1.cpp")
    plain=("$repo/formats/Resample.cpp" "$repo/measured/FigureHeader.cpp")
  elif [ "$1" = xpert ] || [ "$1" = uxd ] || [ "$1" = asc ]; then
    # An instrument reader: its own source and the shared field reading, all traced.
    local reader
    case "$1" in
      xpert) reader=XpertText ;;
      uxd) reader=BrukerUxd ;;
      asc) reader=RigakuAsc ;;
    esac
    traced=("$repo/formats/$reader.cpp" "$repo/formats/TextFields.cpp" "$repo/fuzz/fuzz_$1.cpp")
  else
    plain=("$repo/fuzz/fuzz_render.cpp" "$repo/poles/Frames.cpp" "$repo"/raster/*.cpp
      "$repo/files/FileBytes.cpp")
    for f in "$repo"/measured/*.cpp; do
      case "$f" in */FigureHeader.cpp | */LoadNote.cpp) ;; *) plain+=("$f") ;; esac
    done
  fi
  # One compiler per core at a time.
  local pids=() i=0 src failed=0 pid
  local jobs="${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}"
  compile() {
    "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link "$@" &
    pids+=($!)
    i=$((i + 1))
    if [ "${#pids[@]}" -ge "$jobs" ]; then
      wait "${pids[0]}" || failed=1
      pids=("${pids[@]:1}")
    fi
  }
  for src in "${traced[@]}"; do compile -c "$src" -o "$objs/$i.o"; done
  for src in "${plain[@]}"; do
    compile -fno-sanitize-coverage=trace-cmp -c "$src" -o "$objs/$i.o"
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  # Link into a private name first so concurrent runs never execute a half-written binary, and
  # never run a binary left from an earlier build when this one fails.
  if [ "$failed" = 0 ] && "$cxx" "${flags[@]}" -fsanitize=fuzzer "$objs"/*.o "${libs[@]}" -o "$objs/$name"; then
    mv -f "$objs/$name" "$out/$name"
  else
    failed=1
  fi
  rm -rf "$objs"
  return "$failed"
}

seed_corpus() {
  local corpus="$1" target="$2"
  find "$repo/tests/data" -maxdepth 1 -type f ! -name '*.md' -exec cp {} "$corpus/" \;
  # The other layouts' samples seed every target: each reader must refuse the others' files.
  find "$repo/tests/data/formats" -maxdepth 1 -type f -exec cp {} "$corpus/" \;
  case "$target" in
    # The instrument samples, each cut to the fuzzer's largest input so its end is kept too.
    xpert | uxd | asc)
      local f
      for f in "$repo"/tests/data/formats/*; do
        head -c 65536 "$f" > "$corpus/$(basename "$f").head"
        tail -c 65536 "$f" > "$corpus/$(basename "$f").tail"
      done
      ;;
  esac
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
  seed_corpus "$corpus" "$t"
  dict="$repo/fuzz/reader.dict"
  case "$t" in xpert | uxd | asc) dict="$repo/fuzz/instruments.dict" ;; esac
  # The XRDML sample is 72 kB: room for whole instrument files.
  maxlen=65536
  case "$t" in labotex | xrdml) maxlen=131072 ;; esac
  echo "== fuzz_$t for ${seconds}s"
  "$out/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$maxlen" \
    -dict="$dict" -artifact_prefix="$artifacts/$t-" -print_final_stats=1 \
    "$corpus"
done
