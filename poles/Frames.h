#pragma once

#include <array>

#include "geometry/Stereo.h"
#include "raster/Canvas.h"

// The grey ground of the picture round the figures.
inline constexpr Color PictureGround{191, 191, 191};

// The empty figures: grey ground, three white discs with black rims, and their diameters.
void Paint_Clear(Canvas& canvas);

// What the frames need to know of one measured figure.
struct MeasuredRange {
  bool loaded = false;
  double edge = 90;  // tilt of the outer edge of the last measured ring, degrees
  Projection projection = Projection::Stereographic;
};

// Rims and diameters over the rendered figures, and a dotted blue circle at the outer edge of the
// last measured ring of each loaded figure whose measured range ends before the equator.
void Paint_Clear2(Canvas& canvas, const std::array<MeasuredRange, 3>& ranges);
