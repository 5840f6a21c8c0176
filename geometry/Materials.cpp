#include "geometry/Materials.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>

namespace {

// Lattice parameters at room temperature, Angstrom, as tabulated in the CRC Handbook of Chemistry
// and Physics ("Crystal structures and lattice parameters of allotropes of the elements", after
// J. Donohue, The Structures of the Elements, Wiley 1974); Kittel, Introduction to Solid State
// Physics, table 1.3/1.4, gives the same to three figures. gamma-Fe is not stable at room
// temperature: its value is that of austenite retained in austenitic steels (about 3.59 A), the
// gamma-Fe a texture laboratory measures; pure gamma-Fe has 3.647 A at 916 C.
constexpr std::array<Material, 16> kMaterials{{
    {"Al", Structure::Fcc, 4.0495, 0},
    {"Cu", Structure::Fcc, 3.6149, 0},
    {"Ni", Structure::Fcc, 3.5240, 0},
    {"Ag", Structure::Fcc, 4.0857, 0},
    {"Au", Structure::Fcc, 4.0782, 0},
    {"alpha-Fe", Structure::Bcc, 2.8665, 0},
    {"gamma-Fe", Structure::Fcc, 3.5900, 0},
    {"Cr", Structure::Bcc, 2.8847, 0},
    {"Mo", Structure::Bcc, 3.1470, 0},
    {"W", Structure::Bcc, 3.1652, 0},
    {"Nb", Structure::Bcc, 3.3004, 0},
    {"Ta", Structure::Bcc, 3.3030, 0},
    {"Mg", Structure::Hcp, 3.2094, 5.2108},
    {"Ti", Structure::Hcp, 2.9508, 4.6855},
    {"Zn", Structure::Hcp, 2.6649, 4.9468},
    {"Zr", Structure::Hcp, 3.2316, 5.1475},
}};

std::string Folded(std::string_view name) {
  std::string s;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // Greek small alpha and gamma in UTF-8 (CE B1, CE B3) read as the Latin words.
    if (c == 0xCE && i + 1 < name.size()) {
      const unsigned char d = static_cast<unsigned char>(name[i + 1]);
      if (d == 0xB1 || d == 0x91) {
        s += "alpha";
        ++i;
        continue;
      }
      if (d == 0xB3 || d == 0x93) {
        s += "gamma";
        ++i;
        continue;
      }
    }
    if (c == ' ' || c == '_') {
      s += '-';
      continue;
    }
    s += static_cast<char>(std::tolower(c));
  }
  return s;
}

bool Allowed(Structure structure, PlaneHkl p) {
  switch (structure) {
    case Structure::Fcc: {
      const int odd = (p.h & 1) + (p.k & 1) + (p.l & 1);
      return odd == 0 || odd == 3;
    }
    case Structure::Bcc:
      return ((p.h + p.k + p.l) & 1) == 0;
    case Structure::Hcp:
      // The second atom at (1/3, 2/3, 1/2) cancels the first when h + 2k = 3n and l is odd.
      return !(((p.h + 2 * p.k) % 3 + 3) % 3 == 0 && (p.l & 1));
    case Structure::SimpleCubic:
    case Structure::AnyHexagonal:
      return true;
  }
  return true;
}

// Of two planes of one family, the one written with the fewest minus signs among h, k, l, then the
// larger indices first: (111), (110), (10-11), (11-20), (311).
bool Better_Name(PlaneHkl p, PlaneHkl q) {
  const int np = (p.h < 0) + (p.k < 0) + (p.l < 0), nq = (q.h < 0) + (q.k < 0) + (q.l < 0);
  if (np != nq) return np < nq;
  return std::tie(p.h, p.k, p.l) > std::tie(q.h, q.k, q.l);
}

PlaneHkl Family_Name(PlaneHkl p, CrystalSystem system) {
  PlaneHkl best = p;
  for (const PlaneHkl& q : Equivalent_Planes(p, system))
    if (Better_Name(q, best)) best = q;
  return best;
}

int Max_Index(PlaneHkl p) {
  return std::max({std::abs(p.h), std::abs(p.k), std::abs(p.l)});
}
int Index_Sum(PlaneHkl p) {
  return std::abs(p.h) + std::abs(p.k) + std::abs(p.l);
}

// Lower indices first: the largest index, then their sum.
bool Lower_Indices(PlaneHkl p, PlaneHkl q) {
  if (Max_Index(p) != Max_Index(q)) return Max_Index(p) < Max_Index(q);
  if (Index_Sum(p) != Index_Sum(q)) return Index_Sum(p) < Index_Sum(q);
  return Better_Name(p, q);
}

constexpr int kLargestSearchIndex = 8;

// Calls visit(plane, its d-spacing) for every reflection the structure allows with indices up to
// kLargestSearchIndex.
template <typename Visit>
void For_Each_Reflection(Structure structure, const UnitCell& cell, Visit visit) {
  constexpr int n = kLargestSearchIndex;
  for (int h = -n; h <= n; ++h)
    for (int k = -n; k <= n; ++k)
      for (int l = -n; l <= n; ++l) {
        const PlaneHkl p{h, k, l};
        if (p == PlaneHkl{} || !Allowed(structure, p)) continue;
        if (!visit(p, D_Spacing(cell, p))) return;
      }
}

// The allowed cubic reflections h >= k >= l >= 0 of h^2 + k^2 + l^2 = n, the lowest first; (000)
// when there is none.
PlaneHkl Cubic_Reflection(int n, Structure structure) {
  PlaneHkl best{};
  for (int h = 0; h * h <= n; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l) {
        const PlaneHkl p{h, k, l};
        if (h * h + k * k + l * l != n || p == PlaneHkl{} || !Allowed(structure, p)) continue;
        if (best == PlaneHkl{} || Lower_Indices(p, best)) best = p;
      }
  return best;
}

}  // namespace

std::span<const Material> Materials() {
  return kMaterials;
}

const Material* Find_Material(std::string_view name) {
  std::string key = Folded(name);
  const size_t first = key.find_first_not_of('-');
  if (first == std::string::npos) return nullptr;
  key = key.substr(first, key.find_last_not_of('-') - first + 1);
  if (key == "fe" || key == "a-fe" || key == "alphafe") key = "alpha-fe";
  if (key == "g-fe" || key == "gammafe") key = "gamma-fe";
  for (const Material& m : kMaterials)
    if (Folded(m.name) == key) return &m;
  return nullptr;
}

UnitCell Material_Cell(const Material& material) {
  if (material.structure == Structure::Hcp || material.structure == Structure::AnyHexagonal)
    return {material.a, material.a, material.c, 90, 90, 120};
  return {material.a, material.a, material.a, 90, 90, 90};
}

double D_From_Two_Theta(double twoTheta, double wavelength) {
  if (!(twoTheta > 0 && twoTheta < 180) || !(wavelength > 0)) return 0;
  constexpr double kRad = 3.14159265358979323846 / 180;
  return wavelength / (2 * std::sin(twoTheta / 2 * kRad));
}

std::optional<PlaneHkl> Index_By_D(double d, Structure structure, const UnitCell& cell,
                                   double tolerance) {
  if (!(d > 0)) return std::nullopt;
  const CrystalSystem system = Crystal_System_Of(cell);
  std::optional<PlaneHkl> best;
  double bestD = 0;
  bool twoAnswers = false;
  For_Each_Reflection(structure, cell, [&](const PlaneHkl& p, double dp) {
    if (!(std::abs(dp - d) <= tolerance * d)) return true;
    if (best && std::abs(dp - bestD) > 1e-9 * d) {
      twoAnswers = true;
      return false;
    }
    const PlaneHkl name = Family_Name(p, system);
    if (!best || Lower_Indices(name, *best)) {
      best = name;
      bestD = dp;
    }
    return true;
  });
  if (twoAnswers) return std::nullopt;
  return best;
}

std::optional<NearestReflection> Nearest_Reflection(double d, Structure structure,
                                                    const UnitCell& cell) {
  if (!(d > 0)) return std::nullopt;
  const CrystalSystem system = Crystal_System_Of(cell);
  std::optional<NearestReflection> best;
  For_Each_Reflection(structure, cell, [&](const PlaneHkl& p, double dp) {
    const PlaneHkl name = Family_Name(p, system);
    const double miss = std::abs(dp - d), bestMiss = best ? std::abs(best->d - d) : 0;
    if (!best || miss < bestMiss - 1e-9 * d ||
        (miss <= bestMiss + 1e-9 * d && Lower_Indices(name, best->family)))
      best = NearestReflection{name, dp};
    return true;
  });
  return best;
}

std::optional<CubicSuggestion> Suggest_Cubic(std::span<const double> dSpacings) {
  if (dSpacings.empty()) return std::nullopt;
  for (double d : dSpacings)
    if (!(d > 0)) return std::nullopt;
  const double dMax = *std::max_element(dSpacings.begin(), dSpacings.end());
  constexpr double kTolerance = 0.005;
  constexpr int kFirstLargest = 12, kLargest = 3 * kLargestSearchIndex * kLargestSearchIndex;
  std::optional<CubicSuggestion> best;
  int bestSum = 0;
  for (Structure structure : {Structure::Fcc, Structure::Bcc}) {
    // The figure of the largest spacing is taken for each of the low reflections in turn; the
    // lattice parameter that gives follows, and every other figure must find its reflection.
    for (int first = 1; first <= kFirstLargest; ++first) {
      if (Cubic_Reflection(first, structure) == PlaneHkl{}) continue;
      const double a = dMax * std::sqrt(static_cast<double>(first));
      CubicSuggestion s{structure, 0, {}};
      int sum = 0;
      double aSum = 0;
      for (double d : dSpacings) {
        const int nearest = static_cast<int>(std::lround(a * a / (d * d)));
        PlaneHkl p{};
        for (int m : {nearest, nearest - 1, nearest + 1}) {
          if (m < 1 || m > kLargest) continue;
          const PlaneHkl q = Cubic_Reflection(m, structure);
          if (q == PlaneHkl{} ||
              std::abs(a / std::sqrt(static_cast<double>(m)) - d) > kTolerance * d)
            continue;
          p = q;
          break;
        }
        if (p == PlaneHkl{}) break;
        const int m = p.h * p.h + p.k * p.k + p.l * p.l;
        sum += m;
        aSum += d * std::sqrt(static_cast<double>(m));
        s.families.push_back(p);
      }
      if (s.families.size() != dSpacings.size()) continue;
      s.a = aSum / static_cast<double>(dSpacings.size());
      // Of the structures that index every figure, the one of the lowest reflections: fcc's
      // (111), (200), (220) also fit bcc as (211), (220), (400) with a cell sqrt(2) larger.
      if (!best || sum < bestSum) {
        best = s;
        bestSum = sum;
      }
      break;  // a larger first reflection only gives higher indices for this structure
    }
  }
  return best;
}
