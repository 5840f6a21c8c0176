// Paper figures of the three measured figures with poles over them, drawn in memory (the file
// write is left out): contour lines, cells and shading as PDF, SVG and print PNG.
#include <benchmark/benchmark.h>

#include "compose/Compose.h"
#include "formats/FigureFile.h"
#include "formats/PopLA.h"
#include "measured/PoleFigureStore.h"
#include "publish/PaperFigure.h"

namespace {

void Paper(benchmark::State& state, PaperFormat format, DisplayMode mode) {
  PoleFigureStore store;
  Load_PF_File(store, POLE_TEST_DATA "/popla.epf");
  ComposeSettings s;
  s.mode = mode;
  s.levels = 8;
  s.poles = PoleSettings{{1, 1, 1, 90, 90, 90, 35, 45, 0}, false, false};
  const std::vector<PlottedPole> poles = Paper_Poles(s);
  size_t bytes = 0;
  for (auto _ : state) {
    PaperOutput out;
    std::string error;
    if (!Draw_Paper_Figure(format, &store, s, poles, PaperSettings{}, out, error))
      state.SkipWithError(error.c_str());
    bytes = out.bytes.size() + out.rgb.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// What is drawn, before cairo: the fields, the window's levels and the contour lines.
void Scene(benchmark::State& state) {
  PoleFigureStore store;
  Load_PF_File(store, POLE_TEST_DATA "/popla.epf");
  ComposeSettings s;
  s.mode = DisplayMode::Contours;
  s.levels = 8;
  for (auto _ : state) benchmark::DoNotOptimize(Build_Paper_Scene(&store, s, {}, PaperSettings{}));
}
BENCHMARK(Scene)->Unit(benchmark::kMillisecond);

void Levels(benchmark::State& state) {
  PoleFigureStore store;
  Load_PF_File(store, POLE_TEST_DATA "/popla.epf");
  for (auto _ : state) benchmark::DoNotOptimize(Window_Contour_Levels(store, 0, 8));
}
BENCHMARK(Levels)->Unit(benchmark::kMillisecond);

// The four figures of popla.epf ((110), (200), (103), (112)) in one row, as `render --families
// 110,100,103,112 -o fig.pdf` draws them: two stores of three circles, the contour lines of all
// four at the shared mrd levels, the PDF. Goal: within 40 ms.
void FourFigures(benchmark::State& state) {
  const std::vector<PlaneHkl> families{{1, 1, 0}, {1, 0, 0}, {1, 0, 3}, {1, 1, 2}};
  PoleFigureStore stores[2];
  for (int g = 0; g < 2; ++g) {
    PFPlacing placing;
    placing.families = {families[2 * g], families[2 * g + 1], families[2 * g]};
    Load_Figure_File(stores[g], POLE_TEST_DATA "/popla.epf", placing);
  }
  std::vector<PaperCircle> circles;
  for (int k = 0; k < 4; ++k) circles.push_back({families[k], &stores[k / 2], k % 2});
  ComposeSettings s;
  s.mode = DisplayMode::Contours;
  s.poles = PoleSettings{{1, 1, 1, 90, 90, 90, 35, 45, 0}, false, false};
  size_t bytes = 0;
  for (auto _ : state) {
    const PaperScene scene =
        Build_Paper_Circles(circles, {}, s, Paper_Circle_Poles(s, families), PaperSettings{});
    PaperOutput out;
    std::string error;
    if (!Draw_Paper_Scene(PaperFormat::Pdf, nullptr, s, scene, PaperSettings{}, out, error))
      state.SkipWithError(error.c_str());
    bytes = out.bytes.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(FourFigures)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(Paper, pdf_contours, PaperFormat::Pdf, DisplayMode::Contours)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paper, svg_contours, PaperFormat::Svg, DisplayMode::Contours)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paper, pdf_cells, PaperFormat::Pdf, DisplayMode::Cells)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paper, pdf_shaded, PaperFormat::Pdf, DisplayMode::Shaded)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paper, png_shaded, PaperFormat::Png, DisplayMode::Shaded)
    ->Unit(benchmark::kMillisecond);

}  // namespace
