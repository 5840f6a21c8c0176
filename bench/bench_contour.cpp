#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "measured/Contour.h"

namespace {

constexpr Color Menu{240, 240, 240};
constexpr int Lefts[3] = {20, 240, 460};

// Three figures shaded the way the interpolated rendering leaves them: a grey background, and in
// each square a smooth field of a few Gaussian intensity blobs (grey 255 at zero intensity).
Picture Shaded_Figures() {
  Picture pic;
  pic.SetSize(PictureWidth, PictureHeight);
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x) pic.SetGrey(x, y, 191);
  struct Blob {
    double x, y, sigma, height;
  };
  const Blob blobs[3][3] = {
      {{60, 70, 25, 1.0}, {140, 120, 35, 0.7}, {90, 160, 20, 0.5}},
      {{100, 100, 30, 1.0}, {40, 50, 18, 0.6}, {160, 150, 25, 0.8}},
      {{70, 140, 40, 0.9}, {150, 60, 22, 1.0}, {110, 100, 15, 0.4}},
  };
  for (int f = 0; f < 3; ++f) {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 200; ++x) {
        double v = 0;
        for (const Blob& b : blobs[f]) {
          const double dx = x - b.x, dy = y - b.y;
          v += b.height * std::exp(-(dx * dx + dy * dy) / (2 * b.sigma * b.sigma));
        }
        pic.SetGrey(Lefts[f] + x, 10 + y, static_cast<uint8_t>(255.0 - 255.0 * std::min(v, 1.0)));
      }
    }
  }
  return pic;
}

void Restore(Picture& pic, const Picture& from) {
  std::memcpy(pic.ScanLines[0], from.ScanLines[0], static_cast<size_t>(pic.BytesPerLine()) * 220);
}

// Three figure squares contoured with 8 levels, with (arg 1) and without (arg 0) smoothing.
void BM_ContourThreeFigures(benchmark::State& state) {
  const bool exact = state.range(0) != 0;
  const Picture shaded = Shaded_Figures();
  Picture pic;
  pic.SetSize(PictureWidth, PictureHeight);
  Canvas canvas(pic);
  ContourWork work;
  CountingGauge gauge;
  for (auto _ : state) {
    state.PauseTiming();
    Restore(pic, shaded);
    state.ResumeTiming();
    for (int left : Lefts)
      contour_plot(pic, canvas, work, left, 10, left + 200, 210, 8, exact, Menu, gauge);
    benchmark::DoNotOptimize(pic.ScanLines[100][300]);
  }
}
BENCHMARK(BM_ContourThreeFigures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The canvas work inside those three calls alone (blanking rectangle, white disc, thick rim ring):
// the share of the figures above that the contouring itself does not control.
void BM_CanvasShare(benchmark::State& state) {
  Picture pic = Shaded_Figures();
  Canvas canvas(pic);
  for (auto _ : state) {
    for (int left : Lefts) {
      canvas.pen.color = Menu;
      canvas.brush.color = Menu;
      canvas.brush.style = BrushStyle::Solid;
      canvas.Rectangle(left - 10, 0, left + 210, 220);
      canvas.pen.color = Color{255, 255, 255};
      canvas.brush.color = Color{255, 255, 255};
      canvas.Ellipse(left, 10, left + 200, 210);
      canvas.pen.color = Menu;
      canvas.pen.width = 8;
      canvas.brush.style = BrushStyle::Clear;
      canvas.Ellipse(left - 3, 7, left + 203, 213);
      canvas.pen.width = 1;
    }
    benchmark::DoNotOptimize(pic.ScanLines[100][300]);
  }
}
BENCHMARK(BM_CanvasShare)->Unit(benchmark::kMillisecond);

// One pattern pass over the three contoured squares: the lookup (arg 0) against the plain rule
// loop (arg 1).
void BM_PatternPass(benchmark::State& state) {
  const bool byRules = state.range(0) != 0;
  Picture contoured = Shaded_Figures();
  {
    Canvas canvas(contoured);
    ContourWork work;
    CountingGauge gauge;
    for (int left : Lefts)
      contour_plot(contoured, canvas, work, left, 10, left + 200, 210, 8, false, Menu, gauge);
  }
  Picture pic;
  pic.SetSize(PictureWidth, PictureHeight);
  ContourWork work;
  for (auto _ : state) {
    state.PauseTiming();
    Restore(pic, contoured);
    for (int left : Lefts) {
      Smooth_Copy(pic, work, left, 10, left + 200, 210);
      Smooth_Corners(pic, work, left, 10, left + 200, 210);
    }
    state.ResumeTiming();
    for (int left : Lefts) {
      if (byRules) {
        Smooth_Patterns_By_Rules(pic, work, left, 10, left + 200, 210);
      } else {
        Smooth_Patterns(pic, work, left, 10, left + 200, 210);
      }
    }
    benchmark::DoNotOptimize(pic.ScanLines[100][300]);
  }
}
BENCHMARK(BM_PatternPass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
