#pragma once

#include <cmath>

// Radius in pixels of tilt alpha (degrees) in the measured figures' stereographic projection,
// whose 90 degree circle lies at 91 pixels: 91 * tan(alpha / 2), written with the cosine alone.
inline double StereoRadius(double alphaDegrees) {
  const double c = std::cos(alphaDegrees * 0.017453292);
  return 91.0 * std::sqrt((1.0 - c * c) / (c * c + 2.0 * c + 1.0));
}
