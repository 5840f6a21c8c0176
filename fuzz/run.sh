#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (libFuzzer, ASan, UBSan) into build-fuzz/ and runs them
# for SECONDS each on a fresh corpus seeded from the real files in tests/data.
#   reader: the pole-figure reader alone, with checks on the store it leaves;
#   render: the reader and every renderer, drawing into a picture whose rows are separate blocks;
#   xpert, uxd, asc: the readers of X'Pert text, Bruker UXD and Rigaku ASC, with checks on the
#   figures they give;
#   labotex, xrdml: the readers of those layouts and the resampling onto the store's grid;
#   nja, gpol, ppf, rw1, ras: the readers of Seifert, Bruker GADDS, LaboTex PPF, X'Pert binary and
#   Rigaku SmartLab RAS, with both checks;
#   odf: the figures of popLA bytes through the ODF on 10 degree cells, with checks on the ODF.
# Usage: fuzz/run.sh [SECONDS] [reader|render|xpert|uxd|asc|labotex|xrdml|nja|gpol|ppf|rw1|ras|odf|all]
#   (defaults 60, all). FUZZ_RUNS=N stops each target after N inputs instead; FUZZ_MAX_LEN=N
#   keeps inputs to N bytes (default 64 KiB, 128 KiB for labotex and xrdml).
# Exits non-zero on any crash, leak, hang or broken invariant.
set -euo pipefail

seconds="${1:-60}"
which="${2:-all}"
repo="$(cd "$(dirname "$0")/.." && pwd)"
out="$repo/build-fuzz"
cxx="${FUZZ_CXX:-$(command -v clang++ || command -v clang++-14)}"
mkdir -p "$out"

case "$which" in
  reader | render | xpert | uxd | asc | labotex | xrdml | nja | gpol | ppf | rw1 | ras | odf) targets=("$which") ;;
  all) targets=(reader render xpert uxd asc labotex xrdml nja gpol ppf rw1 ras odf) ;;
  *) echo "unknown target: $which (reader, render, xpert, uxd, asc, labotex, xrdml, nja, gpol, ppf, rw1, ras, odf or all)" >&2; exit 2 ;;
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
    "$repo/geometry/PlaneFamily.cpp" "$repo/geometry/Crystal.cpp"
    "$repo/geometry/CrystalSymmetry.cpp" "$repo/geometry/Lattice.cpp" "$repo/measured/LoadNote.cpp")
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
  elif [ "$1" = nja ] || [ "$1" = gpol ] || [ "$1" = ppf ] || [ "$1" = rw1 ] || [ "$1" = ras ]; then
    # The reader and the shared field reading traced, the resampling behind it only counted.
    local reader
    case "$1" in
      nja) reader=SeifertNja ;;
      gpol) reader=GaddsPole ;;
      ppf) reader=LaboTexPpf ;;
      rw1) reader=XpertBinary ;;
      ras) reader=RigakuRas ;;
    esac
    traced=("$repo/formats/$reader.cpp" "$repo/formats/TextFields.cpp" "$repo/fuzz/fuzz_$1.cpp")
    plain=("$repo/formats/Resample.cpp" "$repo/measured/FigureHeader.cpp")
  elif [ "$1" = odf ]; then
    # The reconstruction and what it stands on, only counted: the reader is fuzzed on its own.
    traced=("$repo/fuzz/fuzz_odf.cpp")
    local dir f
    for dir in odf texture geometry formats measured files poles raster; do
      for f in "$repo/$dir"/*.cpp; do plain+=("$f"); done
    done
    libs=(-lpugixml -lpng -lpthread)
  else
    # The renderers draw into the picture; encoding it as PNG is not what is fuzzed here.
    plain=("$repo/fuzz/fuzz_render.cpp" "$repo/poles/Frames.cpp" "$repo/raster/Canvas.cpp"
      "$repo/raster/Picture.cpp" "$repo/files/FileBytes.cpp")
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
    xpert | uxd | asc | nja | gpol | ppf | rw1 | ras)
      local f
      for f in "$repo"/tests/data/formats/*; do
        head -c 65536 "$f" > "$corpus/$(basename "$f").head"
        tail -c 65536 "$f" > "$corpus/$(basename "$f").tail"
      done
      ;;
  esac
  # The ODF's first byte chooses the symmetries: the popLA samples under each choice.
  if [ "$target" = odf ]; then
    local f b
    for f in "$repo"/tests/data/*.epf "$repo"/tests/data/*.GPF; do
      for b in 0 1 2 4; do
        { printf "\\$(printf '%03o' "$b")"; cat "$f"; } > "$corpus/$(basename "$f").$b"
      done
    done
  fi
  # The GADDS sample's picture is far beyond the fuzzer's inputs: a small frame of the same kind,
  # 32 x 32 pixels of one byte around a centre, with one overflow entry.
  if [ "$target" = gpol ]; then
    {
      local field
      for field in "FORMAT :        86" "VERSION:         8" "HDRBLKS:         2" \
        "TYPE   :POLE FIGURE, STEREO" "TITLE  :Pole Figure  at 2theta:  44.650" \
        "NOVERFL:         1" "NPIXELB:         1" "NROWS  :        32" "NCOLS  :        32" \
        "CENTER :    15.5000000    15.5000000" "INCREME:    30.0000000"; do
        printf '%-80s' "$field"
      done
      printf '%-144s' ''
      local p
      for p in $(seq 0 1023); do printf "\\$(printf '%03o' $((p % 7 + 1)))"; done
      printf '%9d%7d' 300 528
    } > "$corpus/small.gpol"
  fi
  # Small files of the other new layouts, whole within a short input, so long runs can keep
  # inputs small (FUZZ_MAX_LEN) and still reach past the header.
  case "$target" in
    nja)
      {
        printf '#MeasParameter\n#TextureParameter\n&H=1\t&K=1\t&L=1\n'
        printf '&AlphaStart=0\t&AlphaEnd=10\t&AlphaStep=5\n&BetaStart=0\t&BetaEnd=360\t&BetaStep=90\n'
        printf '&2Theta=44.5\n&Time=2\t&BGTime=1\n\n#Values\n&NoValues=15\n'
        local a b
        for a in 0 5 10; do for b in 0 90 180 270 360; do printf '%s\t%s\t%s.5\t3\n' "$a" "$b" "$((a + b))"; done; done
      } > "$corpus/small.nja"
      ;;
    ppf)
      {
        printf 'Cu\n\nStructure Code a b c alfa beta gamma\n 7 1 1 1 90 90 90\n'
        printf ' 2 number of Pole Figures\n 2theta alf-s alf-e d-alf bet-s bet-e d-bet indx H K L P/B\n'
        printf ' 44.5 0 10 5 0 270 90 0 1 1 1 1 1\n 52.0 0 5 5 0 180 180 0 2 0 0 1 1\n'
        printf ' 0.1E+03 0.2E+03 0.3E+03 0.4E+03 0.5E+03 0.6E+03\n 0.7E+03 0.8E+03 0.9E+03 0.1E+04 0.11E+04 0.12E+04\n'
        printf ' 0.5E+01 0.6E+01 0.7E+01 0.8E+01\n'
      } > "$corpus/small.ppf"
      ;;
    ras)
      {
        printf '*RAS_DATA_START\r\n'
        local chi
        for chi in 90 80 70; do
          printf '*RAS_HEADER_START\r\n*FILE_DATA_TYPE "RAS_3DE_POLEFIG"\r\n*MEAS_SCAN_AXIS_X "Phi"\r\n'
          printf '*MEAS_COND_AXIS_NAME-1 "2-Theta"\r\n*MEAS_COND_AXIS_POSITION-1 "32.2"\r\n'
          printf '*MEAS_COND_AXIS_NAME-4 "Chi"\r\n*MEAS_COND_AXIS_POSITION-4 "%s"\r\n' "$chi"
          printf '*MEAS_SCAN_SPEED "200"\r\n*MEAS_SCAN_STEP "90"\r\n*RAS_HEADER_END\r\n*RAS_INT_START\r\n'
          printf '0 %s 1\r\n90 12 1\r\n180 13 2\r\n270 14 1\r\n360 15 1\r\n*RAS_INT_END\r\n' "$chi"
        done
        printf '*RAS_DATA_END\r\n'
      } > "$corpus/small.ras"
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
  case "$t" in xpert | uxd | asc | nja | gpol | ppf | rw1 | ras) dict="$repo/fuzz/instruments.dict" ;; esac
  # The XRDML sample is 72 kB: room for whole instrument files.
  maxlen=65536
  case "$t" in labotex | xrdml) maxlen=131072 ;; esac
  maxlen="${FUZZ_MAX_LEN:-$maxlen}"
  echo "== fuzz_$t for ${seconds}s"
  runs=()
  if [ -n "${FUZZ_RUNS:-}" ]; then runs=(-runs="$FUZZ_RUNS"); fi
  "$out/fuzz_$t" "${runs[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$maxlen" \
    -dict="$dict" -artifact_prefix="$artifacts/$t-" -print_final_stats=1 \
    "$corpus"
done
