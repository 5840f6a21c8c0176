// One whole picture of the real file as the batch renderer composes it, per display mode: the
// frames, the three measured figures, their contours and the poles of one orientation. The
// smoothed contours are the slowest picture the renderer makes.
#include <benchmark/benchmark.h>

#include "compose/Compose.h"
#include "formats/PopLA.h"

static void BM_ComposePicture(benchmark::State& state) {
  PoleFigureStore store;
  Load_PF_File(store, POLE_TEST_DATA "/popla.epf");
  ComposeSettings s;
  s.mode = static_cast<DisplayMode>(state.range(0));
  s.smooth = true;
  s.levels = 8;
  s.poles = PoleSettings{};
  s.poles->cell.phi1 = 30;
  ContourWork work;
  Picture pic;
  for (auto _ : state) {
    CountingGauge gauge;
    Compose_Picture(pic, &store, s, work, gauge);
    benchmark::DoNotOptimize(pic.ScanLines[110][0]);
  }
}
BENCHMARK(BM_ComposePicture)
    ->Arg(static_cast<int>(DisplayMode::Cells))
    ->Arg(static_cast<int>(DisplayMode::Shaded))
    ->Arg(static_cast<int>(DisplayMode::Contours))
    ->Unit(benchmark::kMillisecond);
