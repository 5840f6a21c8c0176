#pragma once

// Test-only: pole figures of a texture with a known truth. Orientations are drawn one by one
// (Gaussian components plus a random part), their poles are counted into the cells of each
// figure's grid as a diffractometer counts them, and the share of the drawn orientations within
// 15 degrees of each component is counted directly. Rotations, the crystal's symmetry (the cube's
// unless another is given) and the angle between orientations are computed here on their own
// (unit quaternions), not by the program.

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "formats/RawFigure.h"

namespace odfsynth {

using Quat = std::array<double, 4>;  // w, x, y, z
constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

inline Quat Mul(const Quat& a, const Quat& b) {
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
          a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
          a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

inline Quat About(int axis, double degrees) {
  Quat q{std::cos(0.5 * degrees * kRad), 0, 0, 0};
  q[1 + axis] = std::sin(0.5 * degrees * kRad);
  return q;
}

// The turn that carries crystal directions into the sample for Bunge angles: about the sample's
// z by phi1, then its new x by Phi, then its new z by phi2.
inline Quat Bunge(double phi1, double Phi, double phi2) {
  return Mul(Mul(About(2, phi1), About(0, Phi)), About(2, phi2));
}

inline std::array<double, 3> Turn(const Quat& q, const std::array<double, 3>& v) {
  const Quat p = Mul(Mul(q, {0, v[0], v[1], v[2]}), {q[0], -q[1], -q[2], -q[3]});
  return {p[1], p[2], p[3]};
}

// The 24 turns of the cube: about the three axes by 90, 180, 270, about the four body diagonals by
// 120 and 240, about the six face diagonals by 180, and the identity.
inline const std::vector<Quat>& Cube() {
  static const std::vector<Quat> ops = [] {
    std::vector<Quat> o{{1, 0, 0, 0}};
    for (int a = 0; a < 3; ++a)
      for (int k = 1; k <= 3; ++k) o.push_back(About(a, 90.0 * k));
    const double s = std::sin(kPi / 3), c = std::cos(kPi / 3);
    for (int sx : {1, -1})
      for (int sy : {1, -1}) {
        const double n = 1 / std::sqrt(3.0);
        o.push_back({c, s * n, s * sx * n, s * sy * n});
        o.push_back({-c, s * n, s * sx * n, s * sy * n});  // 240 degrees
      }
    const double h = 1 / std::sqrt(2.0);
    const std::array<std::array<double, 3>, 6> d{
        {{h, h, 0}, {h, -h, 0}, {h, 0, h}, {h, 0, -h}, {0, h, h}, {0, h, -h}}};
    for (const auto& a : d) o.push_back({0, a[0], a[1], a[2]});
    return o;
  }();
  return ops;
}

// The turns of an axial crystal: the n-fold axis along z and, for a dihedral group, n two-fold
// axes in the plane square to it, the first at `firstTwoFold` degrees from x, the others every
// 180 / n degrees. n = 6 with two-folds at 0 is 622 (6/mmm), n = 3 with two-folds at 0 is 321 (-3m
// on hexagonal axes), n = 2 is 222 (mmm), n = 4 is 422 (4/mmm).
inline std::vector<Quat> Axial(int n, bool dihedral, double firstTwoFold = 0) {
  std::vector<Quat> o;
  for (int k = 0; k < n; ++k) o.push_back(About(2, 360.0 * k / n));
  if (dihedral)
    for (int k = 0; k < n; ++k) {
      const double a = (firstTwoFold + 180.0 * k / n) * kRad;
      o.push_back({0, std::cos(a), std::sin(a), 0});
    }
  return o;
}

// The two-fold turns of rolled sheet about RD, TD and ND, with the identity.
inline const std::vector<Quat>& Sheet() {
  static const std::vector<Quat> ops{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  return ops;
}

// Degrees between a and b up to the crystal's symmetry (b turned by it; the cube's by default).
inline double Angle(const Quat& a, const Quat& b, const std::vector<Quat>& symmetry = Cube()) {
  const Quat ai{a[0], -a[1], -a[2], -a[3]};
  double best = 0;
  for (const Quat& s : symmetry) {
    const Quat d = Mul(ai, Mul(b, s));
    best = std::max(best, std::fabs(d[0]));
  }
  return 2 * std::acos(std::min(1.0, best)) / kRad;
}

struct Component {
  double phi1, Phi, phi2;
  double share;   // of all orientations drawn
  double spread;  // degrees, standard deviation about each axis
};

struct Texture {
  std::vector<Component> components;  // the rest is random
  bool sheet = false;                 // each drawn orientation turned by a random sheet symmetry
  int count = 400000;
  uint32_t seed = 7;
  std::vector<Quat> symmetry = Cube();  // of the crystal, for the truth
  // The sample's turns when not the sheet's: each drawn orientation turned by one of them.
  std::vector<Quat> sampleTurns = {};
};

inline const std::vector<Quat>& Sample_Turns(const Texture& t) {
  static const std::vector<Quat> none{{1, 0, 0, 0}};
  return !t.sampleTurns.empty() ? t.sampleTurns : t.sheet ? Sheet() : none;
}

struct Drawn {
  std::vector<Quat> orientations;
  std::vector<double> truth;  // share within 15 degrees of each component (and its sheet variants)
};

inline Drawn Draw(const Texture& t) {
  std::mt19937_64 rng(t.seed);
  std::normal_distribution<double> gauss(0, 1);
  std::uniform_real_distribution<double> unit(0, 1);
  Drawn d;
  d.orientations.reserve(t.count);
  for (int n = 0; n < t.count; ++n) {
    const double u = unit(rng);
    double acc = 0;
    const Component* c = nullptr;
    for (const Component& k : t.components) {
      acc += k.share;
      if (u < acc) {
        c = &k;
        break;
      }
    }
    Quat q;
    if (c) {
      // A small turn with a Gaussian rotation vector, then the component's orientation.
      const double rx = gauss(rng) * c->spread * kRad, ry = gauss(rng) * c->spread * kRad,
                   rz = gauss(rng) * c->spread * kRad;
      const double angle = std::sqrt(rx * rx + ry * ry + rz * rz);
      const double s = angle > 0 ? std::sin(angle / 2) / angle : 0.5;
      q = Mul(Bunge(c->phi1, c->Phi, c->phi2), Quat{std::cos(angle / 2), rx * s, ry * s, rz * s});
    } else {
      Quat r{gauss(rng), gauss(rng), gauss(rng), gauss(rng)};
      const double l = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
      for (double& v : r) v /= l;
      q = r;
    }
    const std::vector<Quat>& turns = Sample_Turns(t);
    if (turns.size() > 1)
      q = Mul(turns[size_t(unit(rng) * double(turns.size())) % turns.size()], q);
    d.orientations.push_back(q);
  }
  for (const Component& c : t.components) {
    const Quat g = Bunge(c.phi1, c.Phi, c.phi2);
    std::vector<Quat> variants;
    for (const Quat& o : Sample_Turns(t)) variants.push_back(Mul(o, g));
    size_t in = 0;
    for (const Quat& q : d.orientations)
      for (const Quat& v : variants)
        if (Angle(v, q, t.symmetry) <= 15) {
          ++in;
          break;
        }
    d.truth.push_back(double(in) / d.orientations.size());
  }
  return d;
}

// The figure of the family (h k l) as counts: the poles of every drawn orientation in the patch of
// each grid point (tilt within half a step, azimuth within half a step; the centre a round cap),
// divided by the patch's solid angle and scaled by `scale`. With counting noise, each patch's
// count is a Poisson draw around `perMrd` counts per mrd.
// The normals of a family: every turn of `normal` by the symmetry, one of each antipodal pair.
inline std::vector<std::array<double, 3>> Family(std::array<double, 3> normal,
                                                 const std::vector<Quat>& symmetry) {
  const double len =
      std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  for (double& x : normal) x /= len;
  std::vector<std::array<double, 3>> normals;
  for (const Quat& s : symmetry) {
    const auto v = Turn(s, normal);
    bool seen = false;
    for (const auto& w : normals)
      seen |= std::fabs(std::fabs(v[0] * w[0] + v[1] * w[1] + v[2] * w[2]) - 1) < 1e-9;
    if (!seen) normals.push_back(v);
  }
  return normals;
}

// The figure of the poles `normals` (one of each antipodal pair) under the label.
inline RawFigure Figure(const Drawn& d, const std::string& label,
                        const std::vector<std::array<double, 3>>& normals, double maxTilt,
                        double step, double scale, double perMrd = 0, uint32_t seed = 3);

inline RawFigure Figure(const Drawn& d, std::array<int, 3> hkl, double maxTilt, double step,
                        double scale, double perMrd = 0, uint32_t seed = 3) {
  return Figure(
      d, "(" + std::to_string(hkl[0]) + std::to_string(hkl[1]) + std::to_string(hkl[2]) + ")",
      Family({double(hkl[0]), double(hkl[1]), double(hkl[2])}, Cube()), maxTilt, step, scale,
      perMrd, seed);
}

inline RawFigure Figure(const Drawn& d, const std::string& label,
                        const std::vector<std::array<double, 3>>& normals, double maxTilt,
                        double step, double scale, double perMrd, uint32_t seed) {
  const int rings = int(std::lround(maxTilt / step)) + 1, around = int(std::lround(360 / step));
  std::vector<std::vector<double>> counts(rings, std::vector<double>(around, 0));
  for (const Quat& q : d.orientations)
    for (const auto& n : normals) {
      auto y = Turn(q, n);
      if (y[2] < 0) y = {-y[0], -y[1], -y[2]};
      const double tilt = std::acos(std::min(1.0, y[2])) / kRad;
      double az = std::atan2(y[1], y[0]) / kRad;
      if (az < 0) az += 360;
      const int k = int(std::floor(tilt / step + 0.5));
      if (k >= rings) continue;
      const int j = int(std::floor(az / step + 0.5)) % around;
      counts[k][k == 0 ? 0 : j] += 1;
    }
  std::mt19937_64 rng(seed);
  RawFigure f;
  f.label = label;
  const double poles = double(d.orientations.size()) * normals.size();
  for (int k = 0; k < rings; ++k) {
    f.tilts.push_back(k * step);
    const double lo = std::max(0.0, (k - 0.5) * step) * kRad, hi = (k + 0.5) * step * kRad;
    // Solid angle of the patch over that of the hemisphere (2 pi).
    const double share = (std::cos(lo) - std::cos(std::min(hi, kPi / 2))) / (k == 0 ? 1 : around);
    std::vector<double> row(around);
    for (int j = 0; j < around; ++j) {
      double mrd = (k == 0 ? counts[0][0] : counts[k][j]) / (poles * share);
      if (perMrd > 0) {
        std::poisson_distribution<long> draw(std::max(1e-9, mrd * perMrd));
        mrd = double(draw(rng)) / perMrd;
      }
      row[j] = mrd * scale;
    }
    f.values.push_back(std::move(row));
  }
  for (int j = 0; j < around; ++j) f.azimuths.push_back(j * step);
  return f;
}

}  // namespace odfsynth
