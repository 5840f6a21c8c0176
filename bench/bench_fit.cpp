// Finding the orientation of a texture from its pole figures: the whole search (coarse grid,
// climbing, centring, naming) on synthetic files of one S component over a weak background.
// Goals, Release, one core: at most 50 ms for three figures at 5 degree steps (19 x 72 values),
// at most 300 ms for three figures at 1 degree steps (81 x 360 values).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "formats/PopLA.h"
#include "measured/PoleFigureStore.h"
#include "tests/core/PoleSynth.h"
#include "texture/Fit.h"

namespace {

PoleFigureStore Synthetic(double step, double alphaMax, double b, double c) {
  synth::Texture t;
  t.components = {{59, 37, 63, 1, 7}, {0, 45, 0, 0.4, 7}};
  t.noise = 0.05;
  t.alphaStep = step;
  t.betaStep = step;
  t.alphaMax = alphaMax;
  t.b = b;
  t.c = c;
  const std::string path = synth::Write_PopLA(t, "bench_fit.epf");
  PoleFigureStore store;
  Load_PF_File(store, path);
  std::filesystem::remove(path);
  return store;
}

void Fit(benchmark::State& state, const PoleFigureStore& store, const UnitCell& cell) {
  for (auto _ : state) {
    FitResult fit = Fit_Orientations(store, cell);
    benchmark::DoNotOptimize(fit);
  }
}

void BM_Fit_Three5DegreeFigures(benchmark::State& state) {
  static const PoleFigureStore store = Synthetic(5, 90, 1, 1);
  Fit(state, store, UnitCell{});
}
BENCHMARK(BM_Fit_Three5DegreeFigures)->Unit(benchmark::kMillisecond);

void BM_Fit_Three1DegreeFigures(benchmark::State& state) {
  static const PoleFigureStore store = Synthetic(1, 80, 1, 1);
  Fit(state, store, UnitCell{});
}
BENCHMARK(BM_Fit_Three1DegreeFigures)->Unit(benchmark::kMillisecond);

// A cell without the cube's symmetry: the whole of orientation space, eight times the grid.
void BM_Fit_Orthorhombic5DegreeFigures(benchmark::State& state) {
  static const PoleFigureStore store = Synthetic(5, 90, 1.2, 1.5);
  Fit(state, store, UnitCell{1, 1.2, 1.5, 90, 90, 90});
}
BENCHMARK(BM_Fit_Orthorhombic5DegreeFigures)->Unit(benchmark::kMillisecond);

}  // namespace
