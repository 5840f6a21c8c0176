#pragma once

#include <array>

#include "raster/Canvas.h"

// The empty figures: grey ground, three white discs with black rims, and their diameters.
void Paint_Clear(Canvas& canvas);

// What the frames need to know of one measured figure.
struct MeasuredRange {
  bool loaded = false;
  double alphaMax = 0;   // degrees
  double alphaStep = 0;  // degrees
};

// Rims and diameters over the rendered figures, and a dotted blue circle one ring beyond the
// measured range of each loaded figure not measured up to exactly 90 degrees.
void Paint_Clear2(Canvas& canvas, const std::array<MeasuredRange, 3>& ranges);
