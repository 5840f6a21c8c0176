#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "geometry/Crystal.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A symmetry operation on plane indices (h k l), row by row: the new indices are M (h k l).
using IndexOp = std::array<std::array<int, 3>, 3>;

PlaneHkl Apply(const IndexOp& m, PlaneHkl p) {
  return {m[0][0] * p.h + m[0][1] * p.k + m[0][2] * p.l,
          m[1][0] * p.h + m[1][1] * p.k + m[1][2] * p.l,
          m[2][0] * p.h + m[2][1] * p.k + m[2][2] * p.l};
}

IndexOp Multiply(const IndexOp& a, const IndexOp& b) {
  IndexOp m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
  return m;
}

// The closure of a set of generators with the inversion: the Laue group acting on (h k l).
std::vector<IndexOp> Close_Group(std::vector<IndexOp> generators) {
  const IndexOp identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const IndexOp inversion{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  generators.push_back(inversion);
  std::vector<IndexOp> group{identity};
  for (size_t i = 0; i < group.size(); ++i)
    for (const IndexOp& g : generators) {
      const IndexOp m = Multiply(g, group[i]);
      if (std::find(group.begin(), group.end(), m) == group.end()) group.push_back(m);
    }
  return group;
}

constexpr int kClasses = 11;
int Index_Of(LaueClass laue) {
  return static_cast<int>(laue);
}

// The Laue group of each class on plane indices. Hexagonal indices are (h k l) of the four-index
// (h k i l): the six-fold turn takes (h k i l) to (-k -i -h l), i.e. (h, k) -> (h + k, -h), and
// the two-fold turn about a3 swaps a1 and a2 and turns c over. On rhombohedral axes the three-fold
// turn permutes h, k, l cyclically and the two-fold axes along [1-10] take (h k l) to (-k -h -l).
// Monoclinic cells have b unique.
const std::vector<IndexOp>& Index_Group(LaueClass laue, bool rhombohedral) {
  static const auto groups = [] {
    const IndexOp fourZ{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    const IndexOp twoX{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    const IndexOp twoY{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    const IndexOp threeXyz{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
    const IndexOp sixHex{{{1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    const IndexOp threeHex = Multiply(sixHex, sixHex);
    const IndexOp twoHex{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
    const IndexOp twoRh{{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}};
    std::array<std::vector<IndexOp>, kClasses + 2> g;
    g[Index_Of(LaueClass::Ci)] = Close_Group({});
    g[Index_Of(LaueClass::C2h)] = Close_Group({twoY});
    g[Index_Of(LaueClass::D2h)] = Close_Group({twoX, twoY});
    g[Index_Of(LaueClass::C4h)] = Close_Group({fourZ});
    g[Index_Of(LaueClass::D4h)] = Close_Group({fourZ, twoX});
    g[Index_Of(LaueClass::S6)] = Close_Group({threeHex});
    g[Index_Of(LaueClass::D3d)] = Close_Group({threeHex, twoHex});
    g[Index_Of(LaueClass::C6h)] = Close_Group({sixHex});
    g[Index_Of(LaueClass::D6h)] = Close_Group({sixHex, twoHex});
    g[Index_Of(LaueClass::Th)] = Close_Group({twoX, twoY, threeXyz});
    g[Index_Of(LaueClass::Oh)] = Close_Group({fourZ, twoX, threeXyz});
    g[kClasses] = Close_Group({threeXyz});             // -3 on rhombohedral axes
    g[kClasses + 1] = Close_Group({threeXyz, twoRh});  // -3m on rhombohedral axes
    return g;
  }();
  if (rhombohedral && (laue == LaueClass::S6 || laue == LaueClass::D3d))
    return groups[laue == LaueClass::S6 ? kClasses : kClasses + 1];
  return groups[Index_Of(laue)];
}

Matrix3 Turn_Z(double deg) {
  const double t = deg * kPi / 180, c = std::cos(t), s = std::sin(t);
  return Matrix3{{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

// The two-fold turn about the horizontal axis at `deg` from x.
Matrix3 Two_In_Plane(double deg) {
  const double t = 2 * deg * kPi / 180, c = std::cos(t), s = std::sin(t);
  return Matrix3{{{c, s, 0}, {s, -c, 0}, {0, 0, -1}}};
}

// The proper signed permutation matrices, the identity first; the even permutations alone for m-3.
std::vector<Matrix3> Cubic_Turns(bool evenOnly) {
  std::vector<Matrix3> out;
  const std::array<std::array<int, 3>, 6> perms{
      {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {1, 0, 2}, {0, 2, 1}, {2, 1, 0}}};
  for (size_t p = 0; p < perms.size(); ++p) {
    const int parity = p < 3 ? 1 : -1;
    if (evenOnly && parity < 0) continue;
    for (int signs = 0; signs < 8; ++signs) {
      const int s[3] = {signs & 1 ? -1 : 1, signs & 2 ? -1 : 1, signs & 4 ? -1 : 1};
      if (s[0] * s[1] * s[2] != parity) continue;
      Matrix3 m{};
      for (int r = 0; r < 3; ++r) m[r][perms[p][r]] = s[r];
      out.push_back(m);
    }
  }
  return out;
}

std::vector<Matrix3> Turns_Of(LaueClass laue) {
  std::vector<Matrix3> out;
  auto about_z = [&](int n) {
    for (int k = 0; k < n; ++k) out.push_back(Turn_Z(360.0 * k / n));
  };
  auto two_folds = [&](int n) {
    for (int k = 0; k < n; ++k) out.push_back(Two_In_Plane(180.0 * k / n));
  };
  switch (laue) {
    case LaueClass::Ci:
      about_z(1);
      break;
    case LaueClass::C2h:
      out = {Turn_Z(0), Two_In_Plane(90)};
      break;
    case LaueClass::D2h:
      about_z(2);
      two_folds(2);
      break;
    case LaueClass::C4h:
      about_z(4);
      break;
    case LaueClass::D4h:
      about_z(4);
      two_folds(4);
      break;
    case LaueClass::S6:
      about_z(3);
      break;
    case LaueClass::D3d:
      about_z(3);
      two_folds(3);  // along a1, a3 (as an axis, 60 degrees) and a2
      break;
    case LaueClass::C6h:
      about_z(6);
      break;
    case LaueClass::D6h:
      about_z(6);
      two_folds(6);
      break;
    case LaueClass::Th:
      out = Cubic_Turns(true);
      break;
    case LaueClass::Oh:
      out = Cubic_Turns(false);
      break;
  }
  // Clean the cosines of whole turns, so that the cubic and axial matrices are exact.
  for (Matrix3& m : out)
    for (auto& row : m)
      for (double& x : row)
        if (std::abs(x) < 1e-15) x = 0;
  return out;
}

PlaneHkl Reduced(PlaneHkl p) {
  const int g = std::gcd(std::gcd(std::abs(p.h), std::abs(p.k)), std::abs(p.l));
  if (g == 0) return p;
  return {p.h / g, p.k / g, p.l / g};
}

LaueClass Highest_Of(CrystalSystem lattice) {
  return Laue_Classes_Of(lattice).back();
}

}  // namespace

const char* Laue_Class_Name(LaueClass laue) {
  static constexpr const char* kNames[kClasses] = {"-1",  "2/m", "mmm",   "4/m", "4/mmm", "-3",
                                                   "-3m", "6/m", "6/mmm", "m-3", "m-3m"};
  return kNames[Index_Of(laue)];
}

std::optional<LaueClass> Laue_Class_Named(std::string_view name) {
  for (int k = 0; k < kClasses; ++k)
    if (name == Laue_Class_Name(static_cast<LaueClass>(k))) return static_cast<LaueClass>(k);
  return std::nullopt;
}

std::vector<LaueClass> Laue_Classes_Of(CrystalSystem lattice) {
  switch (lattice) {
    case CrystalSystem::Triclinic:
      return {LaueClass::Ci};
    case CrystalSystem::Monoclinic:
      return {LaueClass::C2h};
    case CrystalSystem::Orthorhombic:
      return {LaueClass::D2h};
    case CrystalSystem::Tetragonal:
      return {LaueClass::C4h, LaueClass::D4h};
    case CrystalSystem::Trigonal:
      return {LaueClass::S6, LaueClass::D3d};
    case CrystalSystem::Hexagonal:
      return {LaueClass::S6, LaueClass::D3d, LaueClass::C6h, LaueClass::D6h};
    case CrystalSystem::Cubic:
      return {LaueClass::Th, LaueClass::Oh};
  }
  return {LaueClass::Ci};
}

double StandardSector::Max_Tilt(double azimuth) const {
  if (!cubicCap) return 90;
  // z >= x (and z >= y for m-3, whose sector runs to 90 degrees of azimuth).
  const double a = azimuth * kPi / 180;
  const double most = std::max(std::cos(a), azimuthTo > 45 ? std::sin(a) : 0.0);
  return std::atan(1 / std::max(most, 1e-12)) * 180 / kPi;
}

bool StandardSector::Contains(const Point3& v) const {
  constexpr double eps = 1e-9;
  if (v.z < -eps) return false;
  const double r = std::hypot(v.x, v.y);
  if (r < eps) return true;
  double az = std::atan2(v.y, v.x) * 180 / kPi;
  // Within the range, whichever turn of the circle it is written in.
  az = azimuthFrom + std::fmod(std::fmod(az - azimuthFrom, 360.0) + 360.0, 360.0);
  const double tol = eps * 180 / kPi / r;
  if (az > azimuthTo + tol && az < azimuthFrom + 360 - tol) return false;
  if (!cubicCap) return true;
  return v.x <= v.z + eps && (azimuthTo <= 45 || v.y <= v.z + eps);
}

CrystalSymmetry::CrystalSymmetry(CrystalSystem lattice)
    : lattice_(lattice), laue_(Highest_Of(lattice)) {}

CrystalSymmetry::CrystalSymmetry(CrystalSystem lattice, LaueClass laue)
    : lattice_(lattice), laue_(Highest_Of(lattice)) {
  const std::vector<LaueClass> allowed = Laue_Classes_Of(lattice);
  if (std::find(allowed.begin(), allowed.end(), laue) != allowed.end()) laue_ = laue;
}

CrystalSymmetry CrystalSymmetry::Of(const UnitCell& cell) {
  const CrystalSystem lattice = Crystal_System_Of(cell);
  return cell.laue ? CrystalSymmetry(lattice, *cell.laue) : CrystalSymmetry(lattice);
}

const std::vector<Matrix3>& CrystalSymmetry::Rotations() const {
  static const auto turns = [] {
    std::array<std::vector<Matrix3>, kClasses> t;
    for (int k = 0; k < kClasses; ++k) t[k] = Turns_Of(static_cast<LaueClass>(k));
    return t;
  }();
  return turns[Index_Of(laue_)];
}

int CrystalSymmetry::Z_Order() const {
  static constexpr int kOrder[kClasses] = {1, 1, 2, 4, 4, 3, 3, 6, 6, 2, 4};
  return kOrder[Index_Of(laue_)];
}

bool CrystalSymmetry::Dihedral() const {
  return laue_ != LaueClass::Ci && laue_ != LaueClass::C4h && laue_ != LaueClass::S6 &&
         laue_ != LaueClass::C6h;
}

StandardSector CrystalSymmetry::Sector() const {
  // Bounded by the mirror planes the inversion makes of the two-fold axes: for -3m in the 321
  // setting those lie at 30, 90 and 150 degrees, so its sector is centred on a1.
  switch (laue_) {
    case LaueClass::Ci:
      return {0, 360, false};
    case LaueClass::C2h:
      return {0, 180, false};
    case LaueClass::D2h:
    case LaueClass::C4h:
      return {0, 90, false};
    case LaueClass::D4h:
      return {0, 45, false};
    case LaueClass::S6:
      return {0, 120, false};
    case LaueClass::D3d:
      return {-30, 30, false};
    case LaueClass::C6h:
      return {0, 60, false};
    case LaueClass::D6h:
      return {0, 30, false};
    case LaueClass::Th:
      return {0, 90, true};
    case LaueClass::Oh:
      return {0, 45, true};
  }
  return {};
}

std::vector<PlaneHkl> Equivalent_Planes(PlaneHkl family, const CrystalSymmetry& symmetry) {
  std::vector<PlaneHkl> out;
  if (family == PlaneHkl{}) return out;
  for (const IndexOp& m :
       Index_Group(symmetry.Laue(), symmetry.Lattice() == CrystalSystem::Trigonal)) {
    const PlaneHkl p = Apply(m, family);
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  }
  return out;
}

bool Same_Family(PlaneHkl a, PlaneHkl b, const CrystalSymmetry& symmetry) {
  if (a == PlaneHkl{} || b == PlaneHkl{}) return false;
  const std::vector<PlaneHkl> planes = Equivalent_Planes(Reduced(a), symmetry);
  return std::find(planes.begin(), planes.end(), Reduced(b)) != planes.end();
}
