#include "geometry/Miller.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace {

// The Miller conversions keep their own, slightly shorter, degree constants.
constexpr double kRadPerDeg = 0.01745329;
constexpr double kDegPerRad = 57.29577951;
constexpr double kPi = 3.14159265;

// A direction cosine within this of zero counts as no component at all.
constexpr double kZero = 0.00001;

// Truncation toward zero; saturates instead of overflowing for ratios far outside a unit vector.
int32_t ToInt32(double x) {
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  if (!(x > lo)) return std::numeric_limits<int32_t>::min();
  if (x >= hi) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(x);
}

// Nearest integer for y >= 0, an exact half going down.
int32_t RoundUpHalfDown(double y) {
  const double w = std::floor(y);
  return ToInt32(y - w > 0.5 ? w + 1 : w);
}

bool NearUnit(double x) {
  return x > 0.99999 && x < 1.00001;
}
bool NearMinusUnit(double x) {
  return x > -1.00001 && x < -0.99999;
}
bool NonZero(double x) {
  return x > kZero || x < -kZero;
}

// Rounding may push a cosine a hair beyond +-1; the arc cosine needs it back on the interval.
double Clamp1(double x) {
  return x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x);
}

// Angles from the arc cosine: near -1 the result is pinned to 180 degrees, near 0 to exactly 0.
double AcosPinned(double x) {
  const double a = x > -0.999 ? std::acos(Clamp1(x)) : kPi;
  return (a > -0.001 && a < 0.001) ? 0.0 : a;
}

// A triple whose three components are the same non-zero number is the <111> direction.
void UnitIfAllEqual(MillerTriple& t) {
  if (t.p != 0 && t.p == t.q && t.q == t.r) {
    const int32_t s = t.p > 0 ? 1 : -1;
    t = {s, s, s};
  }
}

bool HasZero(const MillerTriple& t) {
  return t.p == 0 || t.q == 0 || t.r == 0;
}

}  // namespace

int32_t Round_Int(double x) {
  if (x < 0) return -Round_Int(-x);
  const double t = std::trunc(x);
  return ToInt32(x - t > 0.5 ? t + 1 : t);
}

Fraction Find_Fraction(double x) {
  // The multiplier 1 is never tried, so the first candidate is the nearest half below 2x.
  const double twoX = 2 * x;
  Fraction best{ToInt32(std::floor(twoX)), 2};
  double e = twoX - std::floor(twoX);
  for (int32_t i = 2; i <= 999; ++i) {
    const double y = i * x;
    const double w = std::floor(y);
    const double f = y - w;
    if (f < 0.001) return {ToInt32(w), i};
    if (f > 0.999) return {ToInt32(w + 1), i};
    if (f >= 0.5) {
      if (1 - f < e) {
        best = {ToInt32(w + 1), i};
        e = 1 - f;
      }
    } else if (f < e) {
      best = {ToInt32(w), i};
      e = f;
    }
  }
  return best;
}

void Real_To_Miller(double a, double b, double c, MillerTriple& out) {
  // A vector along a crystal axis is that axis.
  if (NearUnit(a)) {
    out = {1, 0, 0};
    return;
  }
  if (NearMinusUnit(a)) {
    out = {-1, 0, 0};
    return;
  }
  if (NearUnit(b)) {
    out = {0, 1, 0};
    return;
  }
  if (NearMinusUnit(b)) {
    out = {0, -1, 0};
    return;
  }
  if (NearUnit(c)) {
    out = {0, 0, 1};
    return;
  }
  if (NearMinusUnit(c)) {
    out = {0, 0, -1};
    return;
  }

  // Two components fix a fraction; the third follows from it at the same denominator.
  int32_t p = 0, q = 0, r = 0;
  if (NonZero(b) && NonZero(c)) {
    const Fraction f = Find_Fraction(std::fabs(b / c));
    q = f.num;
    r = f.den;
    p = RoundUpHalfDown(q * std::fabs(a / b));
  } else if (NonZero(a) && NonZero(c)) {
    const Fraction f = Find_Fraction(std::fabs(a / c));
    p = f.num;
    r = f.den;
    q = RoundUpHalfDown(r * std::fabs(b / c));
  } else if (NonZero(a) && NonZero(b)) {
    const Fraction f = Find_Fraction(std::fabs(a / b));
    p = f.num;
    q = f.den;
    r = RoundUpHalfDown(q * std::fabs(c / b));
  } else {
    return;
  }
  out = {a < 0 ? -p : p, b < 0 ? -q : q, c < 0 ? -r : r};
}

void Reduce_GCD(MillerTriple& t) {
  if (!HasZero(t)) return;
  // 64-bit so that the magnitude of INT32_MIN is representable; a zero leaves the gcd unchanged.
  const int64_t g =
      std::gcd(std::gcd(std::llabs(t.p), std::llabs(t.q)), std::llabs(static_cast<int64_t>(t.r)));
  if (g < 2) return;
  t = {static_cast<int32_t>(t.p / g), static_cast<int32_t>(t.q / g), static_cast<int32_t>(t.r / g)};
}

void Euler_To_HKLUVW(double phi1, double Phi, double phi2, MillerTriple& hkl, MillerTriple& uvw) {
  const double f1 = phi1 * kRadPerDeg, F = Phi * kRadPerDeg, f2 = phi2 * kRadPerDeg;
  const double c1 = std::cos(f1), s1 = std::sin(f1);
  const double c = std::cos(F), s = std::sin(F);
  const double c2 = std::cos(f2), s2 = std::sin(f2);

  // First column of g: the rolling direction in crystal coordinates.
  uvw = {};
  Real_To_Miller(c1 * c2 - s1 * s2 * c, -c1 * s2 - s1 * c2 * c, s1 * s, uvw);
  if (HasZero(uvw)) Reduce_GCD(uvw);

  // Third column of g: the sample normal in crystal coordinates.
  hkl = {};
  Real_To_Miller(s2 * s, c2 * s, c, hkl);
  if (HasZero(hkl)) Reduce_GCD(hkl);

  UnitIfAllEqual(uvw);
  UnitIfAllEqual(hkl);
}

void Simplify_Miller(MillerTriple& t) {
  const double ap = std::fabs(static_cast<double>(t.p));
  const double aq = std::fabs(static_cast<double>(t.q));
  const double ar = std::fabs(static_cast<double>(t.r));
  if (ap <= 12 && aq <= 12 && ar <= 12) return;

  const double m = std::fmax(ap, std::fmax(aq, ar));
  auto miss = [](double x) {
    const double d = x - Round_Int(x);
    return d * d;
  };
  // The scale that brings the largest index to n and leaves the others nearest to integers.
  int bestN = 2;
  double bestErr = 10000;
  for (int n = 2; n <= 12; ++n) {
    const double s = m / n;
    const double err = miss(t.p / s) + miss(t.q / s) + miss(t.r / s);
    if (err < bestErr) {
      bestErr = err;
      bestN = n;
    }
  }
  const double s = m / bestN;
  t = {Round_Int(t.p / s), Round_Int(t.q / s), Round_Int(t.r / s)};
}

int HKLUVW_To_Euler(int32_t h, int32_t k, int32_t l, int32_t u, int32_t v, int32_t w,
                    EulerAngles& angles) {
  if (h == 0 && k == 0 && l == 0) return -1;
  if (u == 0 && v == 0 && w == 0) return -2;

  const double N = std::sqrt(double(h) * h + double(k) * k + double(l) * l);
  const double M = std::sqrt(double(u) * u + double(v) * v + double(w) * w);

  const double cosPhi = l / N;
  const double Phi = cosPhi > -0.999 ? std::acos(Clamp1(cosPhi)) : kPi;

  if (Phi > -0.001 && Phi < 0.001) {
    // The plane lies in the sample surface: only phi1 + phi2 is fixed. Put it all in phi1, chosen
    // so that [uvw] runs along the first sample axis, which with Phi = phi2 = 0 is
    // (cos phi1, -sin phi1, 0) in crystal coordinates.
    double f1 = std::atan2(-static_cast<double>(v), static_cast<double>(u)) * kDegPerRad;
    if (f1 < 0) f1 += 360;
    if (f1 >= 360) f1 -= 360;
    angles = {f1, 0.0, 0.0};
    return 0;
  }

  const double sinPhi = std::sin(Phi);
  const double phi2 = AcosPinned(k / (N * sinPhi));
  const double ku_hv = static_cast<double>(int64_t{k} * u) - static_cast<double>(int64_t{h} * v);
  const double phi1 = AcosPinned(ku_hv / (N * M * sinPhi));

  angles = {phi1 * kDegPerRad, Phi * kDegPerRad, phi2 * kDegPerRad};

  // Perpendicularity is decided exactly. Each product fits in 64 bits; a partial sum that
  // overflows is beyond 2^63 in magnitude, which the third product (at most 2^62) cannot cancel.
  int64_t dot = 0;
  if (__builtin_add_overflow(int64_t{h} * u, int64_t{k} * v, &dot)) return -3;
  if (__builtin_add_overflow(dot, int64_t{l} * w, &dot)) return -3;
  return dot != 0 ? -3 : 0;
}
