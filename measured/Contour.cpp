#include "measured/Contour.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr int GridWidth = 680;
constexpr int GridHeight = 220;
// The smoothing blocks reach three cells right of and below the square.
constexpr int BlockReach = 3;

constexpr Color Black{0, 0, 0};
constexpr Color White{255, 255, 255};

int Side(float t) {
  return t >= 0.0f ? 1 : -1;
}

// ceil(t) == t without a library call per cell and level: every float from 2^23 up is whole.
bool Is_Whole(float t) {
  if (!(std::fabs(t) < 8388608.0f)) return t == t;  // infinities count as whole, NaN does not
  return static_cast<float>(static_cast<int32_t>(t)) == t;
}

}  // namespace

bool Contour_Square_Fits(const Picture& pic, int left, int top, int right, int bottom) {
  return left >= 0 && top >= 0 && left < right && top < bottom &&
         right + BlockReach <= std::min(GridWidth, pic.Width()) &&
         bottom + BlockReach <= std::min(GridHeight, pic.Height());
}

CrossingPoint Edge_Crossing(int edge, float level, float z00, float dX, float dY, float dXY) {
  switch (edge) {
    case 0:
      return {(level - z00) / dX, 0.0f};
    case 1:
      return {0.0f, (level - z00) / dY};
    case 2:
      return {1.0f, (level - z00 - dX) / (dY + dXY)};
    case 3:
      return {(level - z00 - dY) / (dX + dXY), 1.0f};
    default:
      return {0.0f, 0.0f};
  }
}

namespace {

// Levels are whole grey values; lifting them off the grid values keeps every crossing strictly
// inside an edge. The stored levels stay as they are.
float Lifted(float level) {
  return Is_Whole(level) ? static_cast<float>(static_cast<double>(level) + 0.01) : level;
}

// One cell against levels already lifted.
void Contour_Cell_Lifted(Canvas& canvas, ContourWork& work, int x, int y, const float* levels,
                         int n) {
  const float z00 = static_cast<float>(work.Grid(x, y));
  const float z10 = static_cast<float>(work.Grid(x + 1, y));
  const float z01 = static_cast<float>(work.Grid(x, y + 1));
  const float z11 = static_cast<float>(work.Grid(x + 1, y + 1));
  const float cmin = std::min(std::min(z00, z10), std::min(z01, z11));
  const float cmax = std::max(std::max(z00, z10), std::max(z01, z11));
  // Bilinear surface f(u, v) = z00 + dX u + dY v + dXY u v over the cell.
  const float dX = z10 - z00;
  const float dY = z01 - z00;
  const float dXY = z11 - (dX + dY + z00);

  canvas.pen.color = Black;
  canvas.brush.color = White;
  if (!(cmin < cmax)) return;  // a flat cell lies strictly between no level

  for (int k = 0; k < n; ++k) {
    const float level = levels[k];
    if (!(cmin < level && level < cmax)) continue;

    const int s00 = Side(z00 - level), s10 = Side(z10 - level);
    const int s01 = Side(z01 - level), s11 = Side(z11 - level);
    int edges[4];
    int count = 0;
    if (s00 != s10) edges[count++] = 0;
    if (s00 != s01) edges[count++] = 1;
    if (s10 != s11) edges[count++] = 2;
    if (count == 1 || count == 3) edges[count++] = 3;

    CrossingPoint p[4];
    for (int i = 0; i < count; ++i) p[i] = Edge_Crossing(edges[i], level, z00, dX, dY, dXY);
    // Saddle: the top crossing joins whichever side crossing lies higher in the cell.
    if (count == 4 && p[1].v > p[2].v) std::swap(p[1], p[2]);

    for (int i = 0; i + 1 < count; i += 2) {
      canvas.MoveTo(static_cast<int>(x + static_cast<double>(p[i].u)),
                    static_cast<int>(y + static_cast<double>(p[i].v)));
      canvas.LineTo(static_cast<int>(x + static_cast<double>(p[i + 1].u)),
                    static_cast<int>(y + static_cast<double>(p[i + 1].v)));
    }
  }
}

}  // namespace

void Contour_Cell(Canvas& canvas, ContourWork& work, int x, int y, int n) {
  if (x < 0 || y < 0 || x + 1 >= GridWidth || y + 1 >= GridHeight || n < 1 ||
      n > static_cast<int>(work.ContourLevels.size()))
    return;
  float levels[20];
  for (int k = 0; k < n; ++k) levels[k] = Lifted(work.ContourLevels[k]);
  Contour_Cell_Lifted(canvas, work, x, y, levels, n);
}

void contour_plot(Picture& pic, Canvas& canvas, ContourWork& work, int left, int top, int right,
                  int bottom, int n, bool exact, Color menuColor, Gauge& gauge) {
  if (!Contour_Square_Fits(pic, left, top, right, bottom) || n < 2 ||
      n > static_cast<int>(work.ContourLevels.size()))
    return;

  // 1. The field: the grey level (first byte) of every pixel of the square.
  int lo = 1000000, hi = -1000000;
  for (int x = left; x < right; ++x) {
    int32_t* column = &work.Grid(x, 0);
    for (int y = top; y < bottom; ++y) {
      const int g = pic.ScanLines[y][3 * x];
      column[y] = g;
      lo = std::min(lo, g);
      hi = std::max(hi, g);
    }
  }

  // 2. Blank the square and its margin.
  canvas.pen.color = menuColor;
  canvas.brush.color = menuColor;
  canvas.brush.style = BrushStyle::Solid;
  canvas.Rectangle(left - 10, top - 10, right + 10, bottom + 10);

  // 3. Equally spaced whole-number levels from the minimum to the maximum grey.
  for (int k = 0; k < n; ++k)
    work.ContourLevels[k] = static_cast<float>(lo + ((hi - lo) * k) / (n - 1));

  // 4. The white disc of the projection.
  canvas.pen.color = White;
  canvas.brush.color = White;
  canvas.Ellipse(left, top, right, bottom);

  // 5. The cells, column by column.
  float levels[20];
  for (int k = 0; k < n; ++k) levels[k] = Lifted(work.ContourLevels[k]);
  // The field holds whole greys 0..255, so a cell can draw only if the lowest level above its
  // smallest corner lies below its largest corner; most cells of a smooth shading cannot and are
  // passed over (they would only set the pen, which is set here instead).
  float nextAbove[256];
  // band[g]: how many levels lie below g. A level strictly between a cell's smallest and largest
  // corner lies below the largest and not below the smallest, so a cell whose four corners share
  // one band has none; comparing bands, a column at a time without branches, finds the few cells
  // worth the exact test.
  uint8_t band[256];
  for (int g = 0; g < 256; ++g) {
    nextAbove[g] = std::numeric_limits<float>::infinity();
    band[g] = 0;
    for (int k = 0; k < n; ++k) {
      if (levels[k] > static_cast<float>(g)) nextAbove[g] = std::min(nextAbove[g], levels[k]);
      if (levels[k] < static_cast<float>(g)) ++band[g];
    }
  }
  canvas.pen.color = Black;
  canvas.brush.color = White;
  uint8_t bands[2][GridHeight];
  uint8_t* b0 = bands[0];
  uint8_t* b1 = bands[1];
  const int32_t* first = &work.Grid(left, 0);
  for (int y = top; y < bottom; ++y) b0[y] = band[first[y]];
  for (int x = left; x < right - 1; ++x) {
    const int32_t* c0 = &work.Grid(x, 0);
    const int32_t* c1 = &work.Grid(x + 1, 0);
    for (int y = top; y < bottom; ++y) b1[y] = band[c1[y]];
    // One byte a cell, non-zero where its corners' bands differ, scanned eight cells at a time.
    uint8_t mixed[GridHeight + 8] = {};
    for (int y = top; y < bottom - 1; ++y)
      mixed[y] = static_cast<uint8_t>((b0[y] ^ b0[y + 1]) | (b0[y] ^ b1[y]) | (b0[y] ^ b1[y + 1]));
    for (int y0 = top; y0 < bottom - 1; y0 += 8) {
      uint64_t word;
      std::memcpy(&word, mixed + y0, sizeof word);
      if (word == 0) continue;
      for (int y = y0; y < std::min(y0 + 8, bottom - 1); ++y) {
        if (!mixed[y]) continue;
        const int32_t cmin = std::min(std::min(c0[y], c1[y]), std::min(c0[y + 1], c1[y + 1]));
        const int32_t cmax = std::max(std::max(c0[y], c1[y]), std::max(c0[y + 1], c1[y + 1]));
        if (nextAbove[cmin] < static_cast<float>(cmax))
          Contour_Cell_Lifted(canvas, work, x, y, levels, n);
      }
    }
    std::swap(b0, b1);
    gauge.AddProgress(1);
  }

  // 6., 7.
  if (exact) Smooth_Contours(pic, work, left, top, right, bottom);
  gauge.AddProgress(1);

  // 8. Mask the ragged rim of the disc with a thick ring, for the three figure squares only.
  canvas.pen.color = menuColor;
  canvas.pen.width = 8;
  canvas.brush.color = menuColor;
  canvas.brush.style = BrushStyle::Clear;
  if (left == 20 || left == 240 || left == 460) canvas.Ellipse(left - 3, 7, left + 203, 213);
  canvas.pen.width = 1;
}
