#pragma once

// Contour map of a measured pole figure: the interpolated grey shading of a figure's square is
// read back as a scalar field and redrawn as black iso-intensity lines on a white disc, optionally
// thinned, joined and straightened by pixel-pattern passes.

#include <array>
#include <cstdint>
#include <vector>

#include "measured/Gauge.h"
#include "raster/Canvas.h"
#include "raster/Picture.h"

// The contour work arrays, one per process (the window owns one): ContourGrid is 680 x 220 signed
// 32-bit values stored column by column, zero at start and never cleared; ContourLevels 20 floats.
struct ContourWork {
  std::vector<int32_t> ContourGrid = std::vector<int32_t>(680 * 220, 0);
  std::array<float, 20> ContourLevels{};
  int32_t& Grid(int x, int y) { return ContourGrid[x * 220 + y]; }
};

// Turns the grey shading of the square [left, right) x [top, bottom) of `pic` into n contour
// levels drawn through `canvas` (which draws on `pic`); `exact` runs the smoothing. Advances the
// gauge by right - left steps. Does nothing for n outside 2..20 or for a square that does not leave
// three spare columns and rows inside the grid and the picture (right <= 677, bottom <= 217).
void contour_plot(Picture& pic, Canvas& canvas, ContourWork& work, int left, int top, int right,
                  int bottom, int n, bool exact, Color menuColor, Gauge& gauge);

// Contours the grid cell whose top-left corner is (x, y) for the first n levels.
void Contour_Cell(Canvas& canvas, ContourWork& work, int x, int y, int n);

// Where `level` crosses an edge of a cell (0 top, 1 left, 2 right, 3 bottom), as fractions of the
// cell: u along x, v along y.
struct CrossingPoint {
  float u, v;
};
CrossingPoint Edge_Crossing(int edge, float level, float z00, float dX, float dY, float dXY);

// The seven smoothing steps over the square, same bounds and refusals as contour_plot.
void Smooth_Contours(Picture& pic, ContourWork& work, int left, int top, int right, int bottom);

// True when the square can be contoured and smoothed without touching anything outside the grid
// or the picture.
bool Contour_Square_Fits(const Picture& pic, int left, int top, int right, int bottom);

// ---- Smoothing passes, one by one (for tests and benchmarks); each refuses like
// Smooth_Contours. Grid value 0 is black, 255 white; nothing else takes part.

// One 4 x 4 straightening rule as the block's rows top to bottom separated by '/', '#' black and
// '.' white, with the changed cells listed as "(dx,dy) white; (dx,dy) black".
struct SmoothRule {
  const char* before;
  const char* after;
  const char* changes;
};
inline constexpr int SmoothRuleCount = 65;
const std::array<SmoothRule, SmoothRuleCount>& Smooth_Rules();

// A 4 x 4 pattern as 16 bits, bit dx * 4 + dy set for a black cell; -1 if malformed.
int Block_Bits(const char* pattern);

// The cells a rule's change list names (bit dx * 4 + dy) and which of them it makes black;
// ok is false when the list does not parse.
struct ListedChanges {
  uint16_t cells = 0, black = 0;
  bool ok = false;
};
ListedChanges Parse_Changes(const char* changes);

void Smooth_Copy(const Picture& pic, ContourWork& work, int left, int top, int right, int bottom);
void Smooth_Corners(Picture& pic, ContourWork& work, int left, int top, int right, int bottom);
// The pattern pass through a lookup on the block's 16 bits.
void Smooth_Patterns(Picture& pic, ContourWork& work, int left, int top, int right, int bottom);
// The same pass as a plain loop over the 65 rules at every position: the reference the lookup
// must reproduce pixel for pixel.
void Smooth_Patterns_By_Rules(Picture& pic, ContourWork& work, int left, int top, int right,
                              int bottom);
void Smooth_Diagonals(Picture& pic, ContourWork& work, int left, int top, int right, int bottom);
