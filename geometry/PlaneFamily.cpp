#include "geometry/PlaneFamily.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

int Family_Circle(PlaneHkl plane, const CircleFamilies& families, const UnitCell& cell) {
  const CrystalSymmetry symmetry = CrystalSymmetry::Of(cell);
  for (int circle = 0; circle < 3; ++circle)
    if (Same_Family(plane, families[circle], symmetry)) return circle;
  return -1;
}

bool Four_Index_Label(std::string_view label) {
  return Plane_Label_Indices(label) == 4;
}

std::string Plane_Text(PlaneHkl plane, const UnitCell& cell) {
  return "(" + Family_Text(plane, cell, false) + ")";
}

std::vector<std::string> Coinciding_Reflections(std::string_view label) {
  std::vector<std::string> out;
  const std::optional<PlaneHkl> plane = Read_Plane_Label(label);
  if (!plane || Four_Index_Label(label)) return out;
  long long v[3] = {std::llabs(plane->h), std::llabs(plane->k), std::llabs(plane->l)};
  std::sort(v, v + 3, std::greater<>());
  const long long n = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (n == 0) return out;
  // In a cubic crystal d = a / sqrt(h^2 + k^2 + l^2): every other (h k l), h >= k >= l >= 0,
  // of the same sum diffracts at the same angle.
  for (long long h = 0; h * h <= n; ++h)
    for (long long k = 0; k <= h && h * h + k * k <= n; ++k) {
      const long long rest = n - h * h - k * k;
      const long long l = std::llround(std::sqrt(static_cast<double>(rest)));
      if (l > k || l * l != rest || (h == v[0] && k == v[1] && l == v[2])) continue;
      const std::string gap = h > 9 ? " " : "";
      out.push_back("(" + std::to_string(h) + gap + std::to_string(k) + gap + std::to_string(l) +
                    ")");
    }
  return out;
}
