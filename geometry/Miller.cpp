#include "geometry/Miller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <numeric>
#include <vector>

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

namespace {

struct Lattice_Direction {
  MillerTriple t;
  double x, y, z;  // unit vector
  int size;        // |p| + |q| + |r|, to prefer the simpler of two equally close pairs
};

// Every direction of coprime indices of magnitude at most limit, once per sign.
const std::vector<Lattice_Direction>& Directions(int limit) {
  static std::mutex lock;
  static std::map<int, std::vector<Lattice_Direction>> tables;
  const std::lock_guard<std::mutex> guard(lock);
  auto& table = tables[limit];
  if (table.empty())
    for (int p = -limit; p <= limit; ++p)
      for (int q = -limit; q <= limit; ++q)
        for (int r = -limit; r <= limit; ++r) {
          if (std::gcd(std::gcd(std::abs(p), std::abs(q)), std::abs(r)) != 1) continue;
          const double len = std::sqrt(double(p) * p + double(q) * q + double(r) * r);
          table.push_back(
              {{p, q, r}, p / len, q / len, r / len, std::abs(p) + std::abs(q) + std::abs(r)});
        }
  return table;
}

struct Near {
  const Lattice_Direction* d;
  double cos;
};

// The directions within the angle whose cosine is `floor` of the unit vector v, closest first.
std::vector<Near> Closest(const std::vector<Lattice_Direction>& table, const double v[3],
                          double floor) {
  std::vector<Near> out;
  for (const Lattice_Direction& d : table) {
    const double c = d.x * v[0] + d.y * v[1] + d.z * v[2];
    if (c >= floor) out.push_back({&d, c});
  }
  std::sort(out.begin(), out.end(), [](const Near& a, const Near& b) {
    return a.cos != b.cos ? a.cos > b.cos : a.d->size < b.d->size;
  });
  return out;
}

}  // namespace

MillerPair Nearest_Miller_Pair(double phi1, double Phi, double phi2, int limit) {
  limit = std::clamp(limit, 1, 30);
  constexpr double rad = 3.14159265358979323846 / 180.0;
  const double c1 = std::cos(phi1 * rad), s1 = std::sin(phi1 * rad);
  const double c = std::cos(Phi * rad), s = std::sin(Phi * rad);
  const double c2 = std::cos(phi2 * rad), s2 = std::sin(phi2 * rad);
  // The sample axes in crystal coordinates: the columns of Bunge's g.
  const double rd[3] = {c1 * c2 - s1 * s2 * c, -c1 * s2 - s1 * c2 * c, s1 * s};
  const double td[3] = {s1 * c2 + c1 * s2 * c, -s1 * s2 + c1 * c2 * c, -c1 * s};
  const double nd[3] = {s2 * s, c2 * s, c};
  const auto& table = Directions(limit);
  MillerPair best;
  // A turn by theta moves no direction further than theta: only planes and directions that close
  // to their exact counterparts can make a pair within theta. Most orientations have a pair
  // within a few degrees; the wider searches are for the few that do not.
  for (double bound : {10.0, 30.0, 181.0}) {
    const double floor = std::cos(std::min(bound, 180.0) * rad) - 1e-12;
    const std::vector<Near> planes = Closest(table, nd, floor);
    const std::vector<Near> directions = Closest(table, rd, floor);
    // The trace of the turn from the exact orientation to the pair's: 1 + 2 cos(theta).
    double bestTrace = -2;
    int bestSize = 0;
    for (const Near& n : planes) {
      if (1 + 2 * n.cos < bestTrace - 1e-12) break;
      const MillerTriple& h = n.d->t;
      for (const Near& d : directions) {
        if (1 + 2 * d.cos < bestTrace - 1e-12) break;
        const MillerTriple& u = d.d->t;
        if (h.p * u.p + h.q * u.q + h.r * u.r != 0) continue;
        // The pair's third axis, normal x direction, against the exact one.
        const double tx = n.d->y * d.d->z - n.d->z * d.d->y;
        const double ty = n.d->z * d.d->x - n.d->x * d.d->z;
        const double tz = n.d->x * d.d->y - n.d->y * d.d->x;
        const double trace = n.cos + d.cos + tx * td[0] + ty * td[1] + tz * td[2];
        const int size = n.d->size + d.d->size;
        if (trace > bestTrace + 1e-12 || (trace > bestTrace - 1e-12 && size < bestSize)) {
          bestTrace = trace;
          bestSize = size;
          best.hkl = h;
          best.uvw = u;
        }
      }
    }
    best.miss = std::acos(std::clamp((bestTrace - 1) / 2, -1.0, 1.0)) / rad;
    if (best.miss < bound) break;
  }
  return best;
}
