// Reading each sample file of the other layouts (and popLA's, for comparison) as a front end
// reads it: the file, the recognition of its layout, its reader and the resampling onto the
// store's grid. Goals: at most 1 ms per file, 2 ms for XRDML.

#include <benchmark/benchmark.h>

#include <string>

#include "formats/FigureFile.h"
#include "measured/PoleFigureStore.h"

namespace {

void BM_Load_Figure_File(benchmark::State& state, const char* name) {
  const std::string path = std::string(POLE_TEST_DATA) + "/" + name;
  PoleFigureStore store;
  for (auto _ : state) {
    const FigureLoad load = Load_Figure_File(store, path);
    benchmark::DoNotOptimize(load.opened);
    benchmark::DoNotOptimize(store.PFMax.data());
  }
  if (!Any_PF_Loaded(store)) state.SkipWithError("nothing was loaded");
}

BENCHMARK_CAPTURE(BM_Load_Figure_File, popla, "popla.epf")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load_Figure_File, labotex, "formats/LaboTEX.epf")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load_Figure_File, xrdml, "formats/xrdml.xrdml")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load_Figure_File, xpert, "formats/philips-111.txt")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load_Figure_File, uxd, "formats/bruker.UXD")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load_Figure_File, rigaku, "formats/Rigaku_xrd_111.asc")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
