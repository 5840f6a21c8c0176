// Loading a measured pole-figure file: three figures of the usual header (alpha 5 to 90, beta 5
// to 360, 19 rings of 72 values each). Goal: at most 0.1 ms per load.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "formats/PopLA.h"
#include "measured/PoleFigureStore.h"

namespace {

// Builds one figure block of fixed-width text: a title, a header line and 19 x 4 = 76 lines of 18
// values, so four lines make a ring of 72. Header fields touch where a number fills its columns,
// as 5.0 and 360.0 do in 5.0360.0, so the spacing there must not be tidied.
std::string UsualFigure(const char* label, int seed) {
  std::string text = "benchmark figure\r\n";
  text += label;
  text += "  5.0 90.0  5.0360.0 1 1 2 1 3  100    0\r\n";
  char field[8];
  for (int ring = 0; ring < 19; ++ring) {
    for (int line = 0; line < 4; ++line) {
      text += ' ';
      for (int n = 0; n < 18; ++n) {
        std::snprintf(field, sizeof field, "%4d",
                      (seed + ring * 131 + (line * 18 + n) * 17) % 1000);
        text += field;
      }
      text += "\r\n";
    }
  }
  return text + "\r\n";
}

// Written once per process; the benchmarks read it again and again.
const std::string& ThreeFigureFile() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() /
                           ("bench_reader_" + std::to_string(::getpid()) + ".pf"))
                              .string();
    // The temporary stream closes at the end of this statement, so the text is flushed before the
    // path is handed to a benchmark.
    std::ofstream(p, std::ios::binary)
        << UsualFigure("(111)", 1) + UsualFigure("(110)", 2) + UsualFigure("(100)", 3);
    std::atexit([] { std::filesystem::remove(ThreeFigureFile()); });
    return p;
  }();
  return path;
}

void BM_Load_PF_File(benchmark::State& state) {
  const std::string& path = ThreeFigureFile();
  PoleFigureStore store;
  for (auto _ : state) {
    const PFLoadResult result = Load_PF_File(store, path);
    benchmark::DoNotOptimize(result.opened);
    benchmark::DoNotOptimize(store.PFMax.data());
  }
  // Checked after the loop, outside the timing; a load that gave up early would otherwise pass for
  // a fast one.
  if (store.PFLoaded[0] + store.PFLoaded[1] + store.PFLoaded[2] != 3)
    state.SkipWithError("the three figures did not load");
}
BENCHMARK(BM_Load_PF_File)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The parse alone, without opening and reading the file.
void BM_Load_PF_Bytes(benchmark::State& state) {
  std::ifstream in(ThreeFigureFile(), std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  PoleFigureStore store;
  for (auto _ : state) {
    // One store serves all iterations, so after the first a load meets a store already used.
    Load_PF_Bytes(store, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    benchmark::DoNotOptimize(store.PFMax.data());
  }
}
BENCHMARK(BM_Load_PF_Bytes)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_Load_PF_File_Popla(benchmark::State& state) {
  const std::string path = std::string(POLE_TEST_DATA) + "/popla.epf";
  PoleFigureStore store;
  for (auto _ : state) {
    Load_PF_File(store, path);
    benchmark::DoNotOptimize(store.PFMax.data());
  }
}
BENCHMARK(BM_Load_PF_File_Popla)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
