#pragma once

#include <cmath>

// Radius in picture pixels of the equator (tilt 90 degrees) in the one stereographic projection
// that measured values and simulated poles share: a pole sits on its own peak.
inline constexpr double kStereoEquator = 99.5;

// Radius in pixels of tilt alpha (degrees): 99.5 * tan(alpha / 2), written with the cosine alone.
inline double StereoRadius(double alphaDegrees) {
  const double c = std::cos(alphaDegrees * 0.017453292);
  return kStereoEquator * std::sqrt((1.0 - c * c) / (c * c + 2.0 * c + 1.0));
}

// Tilt alpha (degrees) of the point r pixels from a figure's centre in the same projection:
// 2 * atan(r / 99.5). The inverse of StereoRadius for r >= 0.
inline double StereoTilt(double r) {
  return 2.0 * std::atan(r / kStereoEquator) / 0.017453292;
}

// A point of a figure as offsets in picture pixels from its centre (right and down), and the
// same point as tilt and azimuth. Azimuth 0 lies straight below the centre and 90 degrees to its
// right, as the measured figures are drawn.
struct StereoOffset {
  double dx = 0, dy = 0;
};
struct StereoAngles {
  double alpha = 0;  // tilt, degrees
  double beta = 0;   // azimuth, degrees in [0, 360)
};

inline StereoOffset StereoPoint(double alphaDegrees, double betaDegrees) {
  const double r = StereoRadius(alphaDegrees);
  const double theta = (90.0 - betaDegrees) * 0.017453292;
  return {r * std::cos(theta), r * std::sin(theta)};
}

// The inverse of StereoPoint. The centre itself has azimuth 0.
inline StereoAngles StereoAnglesAt(double dx, double dy) {
  StereoAngles a;
  const double r = std::hypot(dx, dy);
  a.alpha = StereoTilt(r);
  if (r > 0) {
    // The drawn angle theta = (90 - beta) degrees runs from 90 down through -270 as beta goes
    // round; taken in that range, every beta of [0, 360) comes back exactly. The factor
    // 0.017453292 is a little less than pi / 180, which leaves slivers a few millionths of a
    // degree wide at the ends, folded into [0, 360).
    double theta = std::atan2(dy, dx);
    if (theta > 0.5 * 3.14159265358979323846) theta -= 2.0 * 3.14159265358979323846;
    double beta = 90.0 - theta / 0.017453292;
    if (beta < 0) beta = 0;
    if (beta >= 360.0) beta -= 360.0;
    a.beta = beta;
  }
  return a;
}

// The two projections a figure can be drawn in, with the equator at the same radius: the
// stereographic one (angles kept, 99.5 tan(alpha / 2)) and Schmidt's equal-area one (areas kept,
// 99.5 * sqrt(2) * sin(alpha / 2)), which most texture papers print.
enum class Projection { Stereographic, EqualArea };

inline double EqualAreaRadius(double alphaDegrees) {
  return kStereoEquator * 1.4142135623730951 * std::sin(0.5 * alphaDegrees * 0.017453292);
}

// Radius in pixels of tilt alpha (degrees) in either projection.
inline double ProjectedRadius(double alphaDegrees, Projection projection) {
  return projection == Projection::EqualArea ? EqualAreaRadius(alphaDegrees)
                                             : StereoRadius(alphaDegrees);
}

// The tilt (degrees) at radius r, the inverse of ProjectedRadius for 0 <= r (up to the radius of
// 180 degrees for the equal-area projection, beyond which the tilt is 180).
inline double ProjectedTilt(double r, Projection projection) {
  if (projection == Projection::Stereographic) return StereoTilt(r);
  const double s = r / (kStereoEquator * 1.4142135623730951);
  return 2.0 * std::asin(s < 1.0 ? s : 1.0) / 0.017453292;
}

// A stereographic offset from a figure's centre moved to the same direction's place in the
// projection: the poles are projected stereographically and redrawn from there.
inline StereoOffset Reprojected(StereoOffset stereo, Projection projection) {
  if (projection == Projection::Stereographic) return stereo;
  const double r = std::hypot(stereo.dx, stereo.dy);
  if (!(r > 0)) return stereo;
  const double k = ProjectedRadius(StereoTilt(r), projection) / r;
  return {stereo.dx * k, stereo.dy * k};
}

// Tilt and azimuth of an offset in either projection, as StereoAnglesAt gives them.
inline StereoAngles ProjectedAnglesAt(double dx, double dy, Projection projection) {
  StereoAngles a = StereoAnglesAt(dx, dy);
  if (projection != Projection::Stereographic)
    a.alpha = ProjectedTilt(std::hypot(dx, dy), projection);
  return a;
}
