#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "geometry/Crystal.h"
#include "geometry/Miller.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180;

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;

double Dot(const Vec& p, const Vec& q) {
  return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
}
Vec Cross(const Vec& p, const Vec& q) {
  return {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
}
Vec Unit(const Vec& v) {
  const double len = std::sqrt(Dot(v, v));
  return len > 0 ? Vec{v[0] / len, v[1] / len, v[2] / len} : Vec{};
}

// The hexagonal cell's edges a1, a2, c in the frame its poles are drawn in (x along a1, z along c).
using Edges = std::array<Point3, 3>;
Edges Hex_Edges(double a, double c) {
  return Cell_Edges(UnitCell{a, a, c, 90, 90, 120});
}

// The unit normal of plane (h k l) (three-index, i dropped), through the reciprocal lattice.
Vec Plane_Vector(const Edges& e, int h, int k, int l) {
  const Point3 n = Plane_Normal(e, PlaneHkl{h, k, l});
  return {n.x, n.y, n.z};
}

// The direction U a1 + V a2 + W c of three-index [U V W].
Vec Direction_Vector(const Edges& e, int U, int V, int W) {
  return {U * e[0].x + V * e[1].x + W * e[2].x, U * e[0].y + V * e[1].y + W * e[2].y,
          U * e[0].z + V * e[1].z + W * e[2].z};
}

int Gcd4(int a, int b, int c, int d) {
  return std::gcd(std::gcd(std::abs(a), std::abs(b)), std::gcd(std::abs(c), std::abs(d)));
}

// Bunge's g (sample to crystal) from the sample normal n and first sample axis d in crystal
// coordinates: its columns are the sample axes d, n x d, n.
Mat Orientation_Of(const Vec& n, const Vec& d) {
  const Vec t = Cross(n, d);
  return {{{d[0], t[0], n[0]}, {d[1], t[1], n[1]}, {d[2], t[2], n[2]}}};
}

EulerAngles Angles_Of(const Mat& g) {
  EulerAngles e;
  const double c = std::clamp(g[2][2], -1.0, 1.0);
  e.Phi = std::acos(c) / kRad;
  if (std::sqrt(std::max(0.0, 1 - c * c)) > 1e-9) {
    e.phi1 = std::atan2(g[2][0], -g[2][1]) / kRad;
    e.phi2 = std::atan2(g[0][2], g[1][2]) / kRad;
  } else {
    // The sample normal along c: only phi1 + phi2 (or phi1 - phi2) counts; phi2 is taken as 0.
    e.phi1 = std::atan2(g[0][1], g[0][0]) / kRad;
    e.phi2 = 0;
  }
  if (e.phi1 < 0) e.phi1 += 360;
  if (e.phi2 < 0) e.phi2 += 360;
  if (e.phi1 >= 360) e.phi1 -= 360;
  if (e.phi2 >= 360) e.phi2 -= 360;
  return e;
}

Mat Bunge_G(double phi1, double Phi, double phi2) {
  const double c1 = std::cos(phi1 * kRad), s1 = std::sin(phi1 * kRad);
  const double c = std::cos(Phi * kRad), s = std::sin(Phi * kRad);
  const double c2 = std::cos(phi2 * kRad), s2 = std::sin(phi2 * kRad);
  return {{{c1 * c2 - s1 * s2 * c, s1 * c2 + c1 * s2 * c, s2 * s},
           {-c1 * s2 - s1 * c2 * c, -s1 * s2 + c1 * c2 * c, c2 * s},
           {s1 * s, -c1 * s, c}}};
}

// Of two index sets equally near, the one of smaller indices: the largest magnitude, then the sum.
bool Smaller(const std::array<int, 4>& p, const std::array<int, 4>& q) {
  auto key = [](const std::array<int, 4>& v) {
    int m = 0, s = 0;
    for (int x : v) {
      m = std::max(m, std::abs(x));
      s += std::abs(x);
    }
    return std::pair{m, s};
  };
  return key(p) < key(q);
}

}  // namespace

HexMillerPair Euler_To_Hex_Miller(double phi1, double Phi, double phi2, double a, double c,
                                  int limit) {
  HexMillerPair out;
  if (!(a > 0) || !(c > 0) || limit < 1) return out;
  const Mat g = Bunge_G(phi1, Phi, phi2);
  const Edges edges = Hex_Edges(a, c);
  const Vec nd{g[0][2], g[1][2], g[2][2]};
  // The planes within the limit whose normals lie near the sample normal: the nearest, and those
  // up to 10 degrees farther, for a plane a little off may hold a direction much nearer the
  // first sample axis.
  struct Plane {
    std::array<int, 4> p;
    Vec n;
    double cosine;
  };
  std::vector<Plane> planes;
  double nearest = -2;
  for (int h = -limit; h <= limit; ++h)
    for (int k = -limit; k <= limit; ++k) {
      if (std::abs(h + k) > limit) continue;
      for (int l = -limit; l <= limit; ++l) {
        if (Gcd4(h, k, h + k, l) != 1) continue;
        const Vec n = Plane_Vector(edges, h, k, l);
        const double cosine = Dot(n, nd);
        nearest = std::max(nearest, cosine);
        planes.push_back({{h, k, -(h + k), l}, n, cosine});
      }
    }
  const double cone =
      std::cos(std::min(kPi, std::acos(std::clamp(nearest, -1.0, 1.0)) + 10 * kRad));
  // Of every plane in the cone and every direction in it (the zone law h U + k V + l W = 0 with
  // U = u - t, V = v - t) within the limit, the pair whose orientation misses least.
  constexpr double kSame = 1e-9;
  bool found = false;
  std::array<int, 8> bestKey{};
  for (const Plane& pl : planes) {
    if (pl.cosine < cone - 1e-12) continue;
    const int h = pl.p[0], k = pl.p[1], l = pl.p[3];
    for (int u = -limit; u <= limit; ++u)
      for (int v = -limit; v <= limit; ++v) {
        if (std::abs(u + v) > limit) continue;
        const int t = -(u + v), U = u - t, V = v - t;
        const int rest = h * U + k * V;
        int wFrom = -limit, wTo = limit;
        if (l != 0) {
          if (rest % l != 0) continue;
          wFrom = wTo = -rest / l;
          if (std::abs(wFrom) > limit) continue;
        } else if (rest != 0) {
          continue;
        }
        for (int w = wFrom; w <= wTo; ++w) {
          if (Gcd4(u, v, t, w) != 1) continue;
          const Vec d = Unit(Direction_Vector(edges, U, V, w));
          const Mat o = Orientation_Of(pl.n, d);
          double trace = 0;
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) trace += o[i][j] * g[i][j];
          const double miss = std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) / kRad;
          const std::array<int, 4> dir{u, v, t, w};
          const bool better =
              !found || miss < out.miss - kSame ||
              (miss < out.miss + kSame &&
               (Smaller(pl.p, {bestKey[0], bestKey[1], bestKey[2], bestKey[3]}) ||
                (pl.p == std::array<int, 4>{bestKey[0], bestKey[1], bestKey[2], bestKey[3]} &&
                 Smaller(dir, {bestKey[4], bestKey[5], bestKey[6], bestKey[7]}))));
          if (!better) continue;
          found = true;
          out.miss = miss;
          bestKey = {pl.p[0], pl.p[1], pl.p[2], pl.p[3], u, v, t, w};
        }
      }
  }
  for (int k = 0; k < 4; ++k) {
    out.hkil[k] = bestKey[k];
    out.uvtw[k] = bestKey[4 + k];
  }
  return out;
}

int Hex_Miller_To_Euler(const std::array<int32_t, 4>& hkil, const std::array<int32_t, 4>& uvtw,
                        double a, double c, EulerAngles& angles) {
  if (hkil[0] == 0 && hkil[1] == 0 && hkil[2] == 0 && hkil[3] == 0) return -1;
  if (uvtw[0] == 0 && uvtw[1] == 0 && uvtw[2] == 0 && uvtw[3] == 0) return -2;
  if (hkil[2] != -(hkil[0] + hkil[1]) || uvtw[2] != -(uvtw[0] + uvtw[1]) || !(a > 0) || !(c > 0))
    return -4;
  const Edges edges = Hex_Edges(a, c);
  const Vec n = Plane_Vector(edges, hkil[0], hkil[1], hkil[3]);
  Vec d = Unit(Direction_Vector(edges, uvtw[0] - uvtw[2], uvtw[1] - uvtw[2], uvtw[3]));
  const double along = Dot(n, d);
  int status = 0;
  if (std::fabs(along) > 1e-9) {
    status = -3;
    d = Unit(Vec{d[0] - along * n[0], d[1] - along * n[1], d[2] - along * n[2]});
    // A direction along the normal leaves no square direction: any one across it is taken.
    if (Dot(d, d) == 0) d = Unit(Cross(n, std::fabs(n[2]) < 0.9 ? Vec{0, 0, 1} : Vec{1, 0, 0}));
  }
  angles = Angles_Of(Orientation_Of(n, d));
  return status;
}
