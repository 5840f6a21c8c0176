// One recomputation of the simulated poles on the core path, as a dragged scroll bar causes it:
// read the edge lengths, rebuild and orient the cell, copy the clean picture to the window's
// surface and plot the 40 poles over it.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "geometry/CrystalState.h"
#include "poles/Frames.h"
#include "poles/Poles.h"
#include "raster/Canvas.h"

static void BM_Recompute(benchmark::State& state) {
  Picture figures, surface;
  figures.SetSize(PictureWidth, PictureHeight);
  surface.SetSize(PictureWidth, PictureHeight);
  Canvas figureCanvas(figures), surfaceCanvas(surface);
  Paint_Clear(figureCanvas);
  CrystalState crystal;
  const char* texts[3] = {"1", "1.25", "0.8"};
  int phi1 = 0;
  const bool symmetric = state.range(0) != 0;
  for (auto _ : state) {
    double len[3];
    for (int i = 0; i < 3; ++i) len[i] = std::strtod(texts[i], nullptr);
    crystal.ProjectionRadius = 99.5;
    BuildCell(crystal, len[0], len[1], len[2], 90, 80, 70);
    OrientCell(crystal, phi1, 40, 50);
    phi1 = (phi1 + 1) % 360;
    surfaceCanvas.Draw(0, 0, figures);
    PlotPoles(surfaceCanvas, crystal, true, symmetric);
    benchmark::DoNotOptimize(surface.ScanLines[110][0]);
  }
}
BENCHMARK(BM_Recompute)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
