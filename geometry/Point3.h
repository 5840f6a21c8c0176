#pragma once

// Degrees to radians everywhere but the Miller-index conversions.
inline constexpr double DEG = 0.017453292;

struct Point3 {
  double x = 0, y = 0, z = 0;
};
