/*
 * Times the drawing of three figures of random intensities into one picture, as plain cells and
 * with interpolation. Both benchmarks go through Compose, which builds the store and the picture
 * once outside the timing and then, in each iteration, sets up the gauge and draws the figures
 * side by side. The picture is not cleared in between, so clearing is no part of the time.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "measured/Gauge.h"
#include "measured/PoleFigureStore.h"
#include "measured/Render.h"
#include "raster/Picture.h"

namespace {

// Three usual figures (5 to 90 degrees by 5, 0 to 360 by 5) of random intensities.
PoleFigureStore ThreeUsualFigures() {
  PoleFigureStore st;
  // The fixed seed gives every run the same intensities, so timings can be compared.
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> dist(0.0, 40.0);
  for (int f = 0; f < 3; ++f) {
    st.PFLoaded[f] = 1;
    st.AlphaStep[f] = 5.0;
    st.AlphaMax[f] = 90.0;
    st.BetaStep[f] = 5.0;
    st.BetaMax[f] = 360.0;
    st.PFDivisor[f] = 100;
    // Rings 0 to 18 and columns 0 to 71 are filled below; ring 19 and column 72 stay zero.
    st.PFData[f].assign(20, std::vector<double>(73, 0.0));
    double pfMax = 0.0;
    for (int i = 0; i <= 18; ++i)
      for (int j = 0; j < 72; ++j) {
        st.PFData[f][i][j] = dist(rng);
        pfMax = std::max(pfMax, st.PFData[f][i][j]);
      }
    st.PFMax[f] = pfMax;
  }
  return st;
}

constexpr double kCentres[3] = {120, 340, 560};

void Compose(benchmark::State& state, bool shading) {
  const PoleFigureStore st = ThreeUsualFigures();
  Picture pic;
  pic.SetSize(PictureWidth, PictureHeight);
  CountingGauge gauge;
  for (auto _ : state) {
    Setup_Progress_for_PF(st, false, gauge);
    for (int f = 0; f < 3; ++f) {
      if (shading)
        Draw_Interpolated(pic, st, f, kCentres[f], 110, gauge);
      else
        Draw_NoInterpolated(pic, st, f, kCentres[f], 110, gauge);
    }
    benchmark::DoNotOptimize(pic.Bits());
    benchmark::ClobberMemory();
  }
}

// Goal: at most 1 ms for the three figures.
void BM_CellsThreeFigures(benchmark::State& state) {
  Compose(state, false);
}
BENCHMARK(BM_CellsThreeFigures)->Unit(benchmark::kMicrosecond);

// Goal: at most 2 ms for the three figures.
void BM_InterpolatedThreeFigures(benchmark::State& state) {
  Compose(state, true);
}
BENCHMARK(BM_InterpolatedThreeFigures)->Unit(benchmark::kMicrosecond);

}  // namespace
