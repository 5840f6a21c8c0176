#pragma once

// Test-only: popLA files of synthetic textures. Each figure is what a diffractometer would record
// for a texture of Gaussian components: the pole density of the figure's plane family at every
// (alpha, beta) of the grid. The pole directions are computed here on their own, from Bunge's
// orientation matrix and the plane normals of an orthogonal cell, and not by the program's code,
// so that a fault in the program's geometry shows as a wrong fit.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace synth {

struct Component {
  double phi1 = 0, Phi = 0, phi2 = 0;  // Bunge angles, degrees
  double weight = 1;
  double spread = 7;  // standard deviation of the pole density around each pole, degrees
};

struct Texture {
  std::vector<Component> components;
  double background = 0.05;  // a uniform share, against a component of weight 1 at its peak
  double noise = 0;          // relative amplitude of the counting noise, uniform in +-noise
  double alphaStep = 5, alphaMax = 80, betaStep = 5;
  // Labels of the figures, in file order: (111), (200) or (100), (220) or (110).
  std::vector<std::string> labels{"(111)", "(200)", "(220)"};
  double a = 1, b = 1, c = 1;  // an orthogonal cell, or with `hexagonal` a = b, gamma 120
  uint32_t seed = 12345;
  // When given, figure k holds the poles of family families[k] ("(112)", "(10-11)") while its
  // header still says labels[k]; the family's planes are found by their metric (below).
  std::vector<std::string> families;
  bool hexagonal = false;
};

using Vec = std::array<double, 3>;

inline constexpr double kPi = 3.14159265358979323846;

// The plane normals (hkl) of a family, both signs, as unit vectors in the crystal's Cartesian
// axes (h / a, k / b, l / c for an orthogonal cell).
inline std::vector<Vec> Family_Normals(const std::string& label, const Texture& t) {
  std::vector<std::array<int, 3>> planes;
  for (int h = -1; h <= 1; ++h)
    for (int k = -1; k <= 1; ++k)
      for (int l = -1; l <= 1; ++l) {
        const int nonzero = (h != 0) + (k != 0) + (l != 0);
        const bool take = (label == "(111)" && nonzero == 3) ||
                          ((label == "(220)" || label == "(110)") && nonzero == 2) ||
                          ((label == "(200)" || label == "(100)") && nonzero == 1);
        if (take) planes.push_back({h, k, l});
      }
  std::vector<Vec> normals;
  for (const auto& p : planes) {
    Vec n{p[0] / t.a, p[1] / t.b, p[2] / t.c};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    normals.push_back({n[0] / len, n[1] / len, n[2] / len});
  }
  return normals;
}

// The indices of a label written compactly, "(112)" or "(10-11)"; of four indices the third is
// dropped.
inline std::array<int, 3> Label_Indices(const std::string& label) {
  std::vector<int> v;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == '-' && i + 1 < label.size()) {
      v.push_back(-(label[++i] - '0'));
    } else if (label[i] >= '0' && label[i] <= '9') {
      v.push_back(label[i] - '0');
    }
  }
  if (v.size() == 4) v.erase(v.begin() + 2);
  v.resize(3);
  return {v[0], v[1], v[2]};
}

// The normals of every plane of a family, both signs, found by the metric: the reciprocal vector
// of (h k l) through the cell's edges (hexagonal: a1 along x, c along z), and as planes of the
// family all (h k l) of small indices with its length and the same magnitudes of its components
// in any order (cubic), or of its component along c (hexagonal).
inline std::vector<Vec> Metric_Family_Normals(const std::string& label, const Texture& t) {
  const double s3 = std::sqrt(3.0);
  const Vec e[3] = {
      {t.a, 0, 0}, t.hexagonal ? Vec{-t.b / 2, t.b * s3 / 2, 0} : Vec{0, t.b, 0}, {0, 0, t.c}};
  auto cross = [](const Vec& p, const Vec& q) {
    return Vec{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
  };
  const Vec r[3] = {cross(e[1], e[2]), cross(e[2], e[0]), cross(e[0], e[1])};
  auto g = [&](std::array<int, 3> p) {
    Vec v{};
    for (int i = 0; i < 3; ++i) v[i] = p[0] * r[0][i] + p[1] * r[1][i] + p[2] * r[2][i];
    return v;
  };
  auto key = [&](const Vec& v) {
    Vec k{std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])};
    if (t.hexagonal) return Vec{std::sqrt(v[0] * v[0] + v[1] * v[1]), 0, k[2]};
    std::sort(k.begin(), k.end());
    return k;
  };
  const Vec want = key(g(Label_Indices(label)));
  std::vector<Vec> normals;
  for (int h = -4; h <= 4; ++h)
    for (int k = -4; k <= 4; ++k)
      for (int l = -4; l <= 4; ++l) {
        const Vec v = g({h, k, l}), kv = key(v);
        if (std::fabs(kv[0] - want[0]) + std::fabs(kv[1] - want[1]) + std::fabs(kv[2] - want[2]) >
            1e-9)
          continue;
        const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        normals.push_back({v[0] / len, v[1] / len, v[2] / len});
      }
  return normals;
}

// The sample direction of crystal direction n for the orientation: g^T n, where Bunge's g takes
// sample coordinates into crystal coordinates.
inline Vec Sample_Direction(const Component& o, const Vec& n) {
  const double d = kPi / 180;
  const double c1 = std::cos(o.phi1 * d), s1 = std::sin(o.phi1 * d);
  const double c = std::cos(o.Phi * d), s = std::sin(o.Phi * d);
  const double c2 = std::cos(o.phi2 * d), s2 = std::sin(o.phi2 * d);
  const double g[3][3] = {{c1 * c2 - s1 * s2 * c, s1 * c2 + c1 * s2 * c, s2 * s},
                          {-c1 * s2 - s1 * c2 * c, -s1 * s2 + c1 * c2 * c, c2 * s},
                          {s1 * s, -c1 * s, c}};
  Vec v{};
  for (int i = 0; i < 3; ++i) v[i] = g[0][i] * n[0] + g[1][i] * n[1] + g[2][i] * n[2];
  return v;
}

// The popLA text of the texture: one figure per label, CR LF line ends, values 0 .. 9999 over a
// divisor of 100.
inline std::string PopLA(const Texture& t) {
  const int rings = static_cast<int>(std::lround(t.alphaMax / t.alphaStep)) + 1;
  const int values = static_cast<int>(std::lround(360.0 / t.betaStep));
  uint32_t state = t.seed;
  const auto uniform = [&state] {  // -1 .. 1, the same on every platform
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / double(1u << 24) * 2.0 - 1.0;
  };
  std::string out;
  for (size_t f = 0; f < t.labels.size(); ++f) {
    const std::string& label = t.labels[f];
    const std::vector<Vec> normals =
        f < t.families.size() ? Metric_Family_Normals(t.families[f], t) : Family_Normals(label, t);
    std::vector<std::vector<Vec>> poles;
    for (const Component& comp : t.components) {
      poles.emplace_back();
      for (const Vec& n : normals) poles.back().push_back(Sample_Direction(comp, n));
    }
    std::vector<double> density(static_cast<size_t>(rings) * values);
    double top = 0;
    for (int i = 0; i < rings; ++i)
      for (int j = 0; j < values; ++j) {
        const double alpha = i * t.alphaStep * kPi / 180, beta = j * t.betaStep * kPi / 180;
        const Vec d{std::sin(alpha) * std::cos(beta), std::sin(alpha) * std::sin(beta),
                    std::cos(alpha)};
        double v = t.background;
        for (size_t k = 0; k < t.components.size(); ++k) {
          const double sigma = t.components[k].spread * kPi / 180;
          for (const Vec& p : poles[k]) {
            const double cosine = std::clamp(d[0] * p[0] + d[1] * p[1] + d[2] * p[2], -1.0, 1.0);
            const double angle = std::acos(cosine);
            v += t.components[k].weight * std::exp(-angle * angle / (2 * sigma * sigma));
          }
        }
        v *= 1 + t.noise * uniform();
        density[static_cast<size_t>(i) * values + j] = v;
        top = std::max(top, v);
      }
    char line[128];
    out += "synthetic texture " + label + "\r\n";
    std::snprintf(line, sizeof line, "%-5.5s%5.1f%5.1f%5.1f%5.1f%2d%2d%2d%2d%2d%5d%5d\r\n",
                  label.c_str(), t.alphaStep, (rings - 1) * t.alphaStep, t.betaStep, 360.0, 1, 1, 2,
                  -1, 3, 100, 0);
    out += line;
    for (int i = 0; i < rings; ++i)
      for (int j = 0; j < values; j += 18) {
        out += ' ';
        for (int k = j; k < j + 18; ++k) {
          const double v = top > 0 ? density[static_cast<size_t>(i) * values + k] / top : 0;
          std::snprintf(line, sizeof line, "%4d", static_cast<int>(std::lround(v * 5000)));
          out += line;
        }
        out += "\r\n";
      }
    out += "\r\n";
  }
  return out;
}

// Writes the texture's file under the system's temporary folder (the name made this process's
// own) and gives its path.
inline std::string Write_PopLA(const Texture& t, const std::string& name) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
  std::ofstream(path, std::ios::binary) << PopLA(t);
  return path.string();
}

}  // namespace synth
