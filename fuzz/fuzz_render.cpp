// libFuzzer target for the reader and every renderer: any bytes are read, then every loaded
// figure is drawn in each display mode (cells, interpolated shading, contours of 5 to 8 levels
// with or without smoothing) into a picture whose rows are separate heap blocks, so a write past
// the end of a row, or before its start, is caught by AddressSanitizer.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "formats/PopLA.h"
#include "measured/Contour.h"
#include "measured/Gauge.h"
#include "measured/Render.h"
#include "poles/Frames.h"
#include "raster/Canvas.h"

namespace {

// Never grey, so every pixel a renderer writes (always grey) tells itself apart.
constexpr uint8_t kMarkB = 7, kMarkG = 99, kMarkR = 201;

void Fail(const char* what, int figure) {
  std::fprintf(stderr, "render invariant broken (figure %d): %s\n", figure, what);
  std::abort();
}

// A 680 x 220 picture whose rows live in blocks of their own, exactly one row long.
class RowPicture {
 public:
  RowPicture() {
    pic.SetSize(PictureWidth, PictureHeight);
    for (int y = 0; y < PictureHeight; ++y) {
      rows_[y] = std::make_unique<uint8_t[]>(3 * PictureWidth);
      pic.ScanLines[y] = rows_[y].get();
    }
  }
  void Mark() {
    for (int y = 0; y < PictureHeight; ++y)
      for (int x = 0; x < PictureWidth; ++x) {
        uint8_t* p = rows_[y].get() + 3 * x;
        p[0] = kMarkB;
        p[1] = kMarkG;
        p[2] = kMarkR;
      }
  }
  // Whether the pixels outside columns [left, right) all still carry the mark.
  bool MarkedOutside(int left, int right) const {
    for (int y = 0; y < PictureHeight; ++y)
      for (int x = 0; x < PictureWidth; ++x) {
        if (x >= left && x < right) continue;
        const uint8_t* p = rows_[y].get() + 3 * x;
        if (p[0] != kMarkB || p[1] != kMarkG || p[2] != kMarkR) return false;
      }
    return true;
  }

  Picture pic;

 private:
  std::array<std::unique_ptr<uint8_t[]>, PictureHeight> rows_;
};

RowPicture& Target() {
  static RowPicture target;  // allocated once: the fuzzer runs millions of inputs
  return target;
}

ContourWork& Work() {
  static ContourWork work;  // one per process, never cleared, as in the window
  return work;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PoleFigureStore store;
  Load_PF_Bytes(store, data, size);
  RowPicture& target = Target();
  Picture& pic = target.pic;

  // Cells and shading, each figure alone: nothing may land outside the figure's own square, and
  // the gauge set up for the loaded figures must fill.
  for (bool shading : {false, true}) {
    CountingGauge gauge;
    Setup_Progress_for_PF(store, false, gauge);
    for (int f = 0; f < 3; ++f) {
      if (store.PFLoaded[f] != 1) continue;
      target.Mark();
      const double cx = 120 + 220 * f;
      if (shading)
        Draw_Interpolated(pic, store, f, cx, 110, gauge);
      else
        Draw_NoInterpolated(pic, store, f, cx, 110, gauge);
      if (!target.MarkedOutside(220 * f, 220 * f + 220)) Fail("drawn outside its square", f);
    }
    if (gauge.Progress() != gauge.MaxValue()) Fail("the gauge did not fill", -1);
  }

  // Contours as the window composes them, over the empty frames. The number of levels and the
  // smoothing are picked from the bytes, so the corpus covers all eight combinations.
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  const int levels = 5 + static_cast<int>(hash % 4);
  const bool smooth = (hash >> 2) & 1;
  Canvas canvas(pic);
  Paint_Clear(canvas);
  CountingGauge gauge;
  Setup_Progress_for_PF(store, true, gauge);
  for (int f = 0; f < 3; ++f) {
    if (store.PFLoaded[f] != 1) continue;
    const double cx = 120 + 220 * f;
    Draw_Interpolated(pic, store, f, cx, 110, gauge);
    const int left = 20 + 220 * f;
    contour_plot(pic, canvas, Work(), left, 10, left + 200, 210, levels, smooth,
                 Color{240, 240, 240}, gauge);
  }
  if (gauge.Progress() != gauge.MaxValue()) Fail("the contour gauge did not fill", -1);
  return 0;
}
