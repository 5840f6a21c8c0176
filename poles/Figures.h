#pragma once

#include <array>

// Centres of the pole plots of the {111}, {110} and {100} figures in picture pixels; each figure
// occupies the 200 x 200 square around its centre.
struct FigurePoint {
  double x, y;
};
inline constexpr std::array<FigurePoint, 3> FigureCentre{{{120, 110}, {340, 110}, {560, 110}}};

// Left edge of each figure's square; the squares span rows 10 .. 210.
inline constexpr std::array<int, 3> FigureLeft{20, 240, 460};
