#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/Crystal.h"
#include "geometry/Materials.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

const UnitCell kCube{};
const UnitCell kMg{3.21, 3.21, 5.21, 90, 90, 120};
const UnitCell kOrtho{3, 4, 5, 90, 90, 90};
const UnitCell kTetra{3, 3, 5, 90, 90, 90};
const UnitCell kMono{3, 4, 5, 90, 105, 90};
const UnitCell kTriclinic{3, 4, 5, 80, 95, 110};
const UnitCell kRhombo{4, 4, 4, 70, 70, 70};

double Dot(Point3 p, Point3 q) {
  return p.x * q.x + p.y * q.y + p.z * q.z;
}
Point3 Turn(const Matrix3& m, Point3 p) {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z,
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
}
Point3 Comb(const std::array<Point3, 3>& e, double u, double v, double w) {
  return {u * e[0].x + v * e[1].x + w * e[2].x, u * e[0].y + v * e[1].y + w * e[2].y,
          u * e[0].z + v * e[1].z + w * e[2].z};
}

// 1 / d^2 = h^T G^-1 h with the metric tensor G of the cell, inverted here by cofactors.
double Metric_D(const UnitCell& c, PlaneHkl p) {
  const double r = kPi / 180;
  const double G[3][3] = {
      {c.a * c.a, c.a * c.b * std::cos(c.gamma * r), c.a * c.c * std::cos(c.beta * r)},
      {c.a * c.b * std::cos(c.gamma * r), c.b * c.b, c.b * c.c * std::cos(c.alpha * r)},
      {c.a * c.c * std::cos(c.beta * r), c.b * c.c * std::cos(c.alpha * r), c.c * c.c}};
  double inv[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      inv[i][j] = G[i1][j1] * G[i2][j2] - G[i1][j2] * G[i2][j1];
    }
  const double det = G[0][0] * inv[0][0] + G[0][1] * inv[1][0] + G[0][2] * inv[2][0];
  const double h[3] = {double(p.h), double(p.k), double(p.l)};
  double s = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += h[i] * inv[i][j] * h[j];
  return 1 / std::sqrt(s / det);
}

bool Contains(const std::vector<PlaneHkl>& v, PlaneHkl p) {
  return std::find(v.begin(), v.end(), p) != v.end();
}

TEST(Crystal, LabelSpellings) {
  struct Case {
    const char* label;
    std::optional<PlaneHkl> plane;
  };
  const Case cases[] = {
      {"(111)", PlaneHkl{1, 1, 1}},
      {"111", PlaneHkl{1, 1, 1}},
      {" 1 1 1", PlaneHkl{1, 1, 1}},
      {" 110 ", PlaneHkl{1, 1, 0}},
      {"(1 1 -1)", PlaneHkl{1, 1, -1}},
      {"{200}", PlaneHkl{2, 0, 0}},
      {"[1-10]", PlaneHkl{1, -1, 0}},
      {"10,0,0", PlaneHkl{10, 0, 0}},
      {"(10-11)", PlaneHkl{1, 0, 1}},
      {"10-11", PlaneHkl{1, 0, 1}},
      {"(1 0 -1 1)", PlaneHkl{1, 0, 1}},
      {"0002", PlaneHkl{0, 0, 2}},
      {"(11-20)", PlaneHkl{1, 1, 0}},
      {"(-1 2 -1 0)", PlaneHkl{-1, 2, 0}},
      {"(12 0 -12 1)", PlaneHkl{12, 0, 1}},
      // Not a plane: wrong count, a third index that is not -(h + k), (000), bad brackets, text.
      {"(1011)", std::nullopt},
      {"(1 0 1 1)", std::nullopt},
      {"11", std::nullopt},
      {"11111", std::nullopt},
      {"(000)", std::nullopt},
      {"0000", std::nullopt},
      {"(111", std::nullopt},
      {"(111]", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"1a1", std::nullopt},
      {"(1000 0 0)", std::nullopt},
      {"1-", std::nullopt},
      {"1 1 1 1 1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Read_Plane_Label(c.label), c.plane) << c.label;
}

TEST(Crystal, FamilyText) {
  EXPECT_EQ(Family_Text({1, 1, 1}, kCube), "{111}");
  EXPECT_EQ(Family_Text({1, -1, 0}, kCube, false), "1-10");
  EXPECT_EQ(Family_Text({1, 0, 1}, kMg), "{10-11}");
  EXPECT_EQ(Family_Text({0, 0, 2}, kMg, false), "0002");
  EXPECT_EQ(Family_Text({1, 1, 0}, kMg), "{11-20}");
  EXPECT_EQ(Family_Text({10, 0, 0}, kCube), "{10 0 0}");
  // What is written reads back to the same plane.
  for (const PlaneHkl p : {PlaneHkl{1, 0, 1}, PlaneHkl{2, -1, 3}, PlaneHkl{12, 0, 1}})
    for (const UnitCell& cell : {kCube, kMg})
      EXPECT_EQ(Read_Plane_Label(Family_Text(p, cell)), p) << Family_Text(p, cell);
}

TEST(Crystal, SystemOfCell) {
  struct Case {
    UnitCell cell;
    CrystalSystem system;
  };
  const Case cases[] = {
      {kCube, CrystalSystem::Cubic},
      {{4.05, 4.0502, 4.0498, 90, 90, 90.04}, CrystalSystem::Cubic},  // within tolerance
      {{4.05, 4.06, 4.05, 90, 90, 90}, CrystalSystem::Orthorhombic},  // 2.5e-3 apart
      {kTetra, CrystalSystem::Tetragonal},
      {kOrtho, CrystalSystem::Orthorhombic},
      {kMg, CrystalSystem::Hexagonal},
      {{3.21, 3.21, 5.21, 90, 90, 119.9}, CrystalSystem::Triclinic},
      // a != b: not hexagonal; a monoclinic cell has its two-fold axis along b, so another odd
      // angle leaves the cell triclinic.
      {{3.21, 3.3, 5.21, 90, 90, 120}, CrystalSystem::Triclinic},
      {kRhombo, CrystalSystem::Trigonal},
      {kMono, CrystalSystem::Monoclinic},
      {kTriclinic, CrystalSystem::Triclinic},
      {{1, 1, 1, 90, 90, 60}, CrystalSystem::Triclinic},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Crystal_System_Of(c.cell), c.system)
        << c.cell.a << " " << c.cell.b << " " << c.cell.c << " " << c.cell.gamma << " got "
        << Crystal_System_Name(Crystal_System_Of(c.cell));
  EXPECT_TRUE(Uses_Four_Indices(kMg));
  EXPECT_FALSE(Uses_Four_Indices(kCube));
}

// The planes of a family found without any symmetry group: every (h k l) of small indices that
// has the family's d-spacing (the cell's metric tensor) and, where the cell has a unique axis, the
// same angle to it. Only families without accidental coincidences are asked.
std::vector<PlaneHkl> Brute_Force_Family(const UnitCell& cell, PlaneHkl f, bool sameAngleToC) {
  const auto edges = Cell_Edges(cell);
  const double d = Metric_D(cell, f);
  const Point3 c = edges[2];
  const double cLen = std::sqrt(Dot(c, c));
  auto angle = [&](PlaneHkl p) { return std::abs(Dot(Plane_Normal(edges, p), c)) / cLen; };
  std::vector<PlaneHkl> out;
  for (int h = -6; h <= 6; ++h)
    for (int k = -6; k <= 6; ++k)
      for (int l = -6; l <= 6; ++l) {
        const PlaneHkl p{h, k, l};
        if (p == PlaneHkl{} || std::abs(Metric_D(cell, p) - d) > 1e-9 * d) continue;
        if (sameAngleToC && std::abs(angle(p) - angle(f)) > 1e-9) continue;
        out.push_back(p);
      }
  return out;
}

TEST(Crystal, EquivalentPlanesMatchTheMetric) {
  struct Case {
    UnitCell cell;
    PlaneHkl family;
    size_t count;
    bool sameAngleToC;
  };
  const Case cases[] = {
      {kCube, {1, 0, 0}, 6, false},  {kCube, {1, 1, 0}, 12, false},
      {kCube, {1, 1, 1}, 8, false},  {kCube, {1, 1, 2}, 24, false},
      {kCube, {3, 1, 1}, 24, false}, {kCube, {2, 0, 0}, 6, false},
      {kCube, {1, 2, 3}, 48, false}, {kMg, {0, 0, 2}, 2, true},
      {kMg, {1, 0, 0}, 6, true},     {kMg, {1, 0, 1}, 12, true},
      {kMg, {1, 1, 0}, 6, true},     {kMg, {1, 0, 2}, 12, true},
      {kMg, {2, 1, 1}, 24, true},    {kOrtho, {1, 1, 0}, 4, false},
      {kOrtho, {1, 0, 1}, 4, false}, {kOrtho, {1, 1, 1}, 8, false},
      {kOrtho, {0, 0, 1}, 2, false}, {kTetra, {1, 1, 0}, 4, true},
      {kTetra, {1, 0, 1}, 8, true},  {kTetra, {1, 2, 3}, 16, true},
      {kMono, {1, 0, 1}, 2, false},  {kMono, {1, 1, 1}, 4, false},
      {kMono, {0, 1, 0}, 2, false},  {kTriclinic, {1, 1, 1}, 2, false},
  };
  for (const Case& c : cases) {
    const auto planes = Equivalent_Planes(c.family, Crystal_System_Of(c.cell));
    const auto truth = Brute_Force_Family(c.cell, c.family, c.sameAngleToC);
    const std::string what = Crystal_System_Name(Crystal_System_Of(c.cell)) + std::string(" ") +
                             Family_Text(c.family, c.cell);
    EXPECT_EQ(planes.size(), c.count) << what;
    EXPECT_EQ(truth.size(), c.count) << what;
    for (const PlaneHkl& p : truth) EXPECT_TRUE(Contains(planes, p)) << what;
  }
  // (221) and (300) share d = a/3 in a cube but are not one family.
  EXPECT_FALSE(Contains(Equivalent_Planes({2, 2, 1}, CrystalSystem::Cubic), PlaneHkl{3, 0, 0}));
  EXPECT_TRUE(Equivalent_Planes({0, 0, 0}, CrystalSystem::Cubic).empty());
}

TEST(Crystal, SameFamily) {
  EXPECT_TRUE(Same_Family({2, 0, 0}, {0, 0, 1}, CrystalSystem::Cubic));
  EXPECT_TRUE(Same_Family({2, 2, 0}, {0, -1, 1}, CrystalSystem::Cubic));
  EXPECT_FALSE(Same_Family({1, 1, 0}, {1, 0, 1}, CrystalSystem::Orthorhombic));
  EXPECT_TRUE(Same_Family({1, 1, 0}, {-1, 1, 0}, CrystalSystem::Orthorhombic));
  EXPECT_TRUE(Same_Family({1, 0, 1}, {-1, 1, -1}, CrystalSystem::Hexagonal));  // (-11 0-1)
  EXPECT_FALSE(Same_Family({1, 0, 0}, {0, 0, 1}, CrystalSystem::Hexagonal));
  EXPECT_TRUE(Same_Family({1, 0, 0}, {0, 0, 1}, CrystalSystem::Trigonal));  // rhombohedral axes
  EXPECT_FALSE(Same_Family({0, 0, 0}, {0, 0, 0}, CrystalSystem::Cubic));
  // The class decides, not the lattice: (10-11) and (01-11) are one family under 6/mmm, two under
  // -3m (the rhombohedra r and z of quartz); (120) and (210) one under 4/mmm, two under 4/m;
  // (123) and (213) one under m-3m, two under m-3.
  const CrystalSymmetry d6h(CrystalSystem::Hexagonal, LaueClass::D6h),
      d3d(CrystalSystem::Hexagonal, LaueClass::D3d), s6(CrystalSystem::Hexagonal, LaueClass::S6),
      c4h(CrystalSystem::Tetragonal, LaueClass::C4h), th(CrystalSystem::Cubic, LaueClass::Th);
  EXPECT_TRUE(Same_Family({1, 0, 1}, {0, 1, 1}, d6h));
  EXPECT_FALSE(Same_Family({1, 0, 1}, {0, 1, 1}, d3d));
  EXPECT_TRUE(Same_Family({1, 0, 1}, {-1, 1, 1}, d3d));  // (10-11) turned by 120 degrees: (-1101)
  EXPECT_TRUE(Same_Family({1, 0, 1}, {0, 1, -1}, d3d));  // and by the two-fold about a3: (01-1-1)
  EXPECT_TRUE(Same_Family({1, 0, 1}, {0, 1, -1}, s6));   // -(0-111), by 120 degrees and inverted
  EXPECT_FALSE(Same_Family({1, 0, 1}, {0, 1, 1}, s6));
  EXPECT_TRUE(Same_Family({1, 2, 1}, {2, 1, -1}, d3d));  // (12-31) and (21-3-1): two-fold about a3
  EXPECT_FALSE(Same_Family({1, 2, 1}, {2, 1, -1}, s6));
  EXPECT_TRUE(Same_Family({1, 2, 0}, {2, 1, 0}, CrystalSystem::Tetragonal));
  EXPECT_FALSE(Same_Family({1, 2, 0}, {2, 1, 0}, c4h));
  EXPECT_FALSE(Same_Family({1, 2, 3}, {2, 1, 3}, th));
  EXPECT_TRUE(Same_Family({1, 2, 3}, {3, 1, 2}, th));
}

// A table of the 11 Laue classes (International Tables A): the proper rotations of each form a
// group of the expected order, map every plane normal of a cell of the class's lattice onto the
// normal of a plane of its family (so the rotations and the index rule agree), and the standard
// sector holds one direction of every set of equivalent ones, as much of the sphere as the group
// leaves.
TEST(Crystal, LaueClassesRotationsFamiliesAndSectors) {
  struct Case {
    LaueClass laue;
    const char* name;
    UnitCell cell;
    size_t order;
  };
  const Case cases[] = {
      {LaueClass::Ci, "-1", kTriclinic, 1}, {LaueClass::C2h, "2/m", kMono, 2},
      {LaueClass::D2h, "mmm", kOrtho, 4},   {LaueClass::C4h, "4/m", kTetra, 4},
      {LaueClass::D4h, "4/mmm", kTetra, 8}, {LaueClass::S6, "-3", kMg, 3},
      {LaueClass::D3d, "-3m", kMg, 6},      {LaueClass::C6h, "6/m", kMg, 6},
      {LaueClass::D6h, "6/mmm", kMg, 12},   {LaueClass::Th, "m-3", kCube, 12},
      {LaueClass::Oh, "m-3m", kCube, 24},   {LaueClass::S6, "-3", kRhombo, 3},
      {LaueClass::D3d, "-3m", kRhombo, 6},
  };
  auto multiply = [](const Matrix3& a, const Matrix3& b) {
    Matrix3 m{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
    return m;
  };
  auto same = [](const Matrix3& a, const Matrix3& b) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (std::abs(a[i][j] - b[i][j]) > 1e-9) return false;
    return true;
  };
  for (const Case& c : cases) {
    UnitCell cell = c.cell;
    cell.laue = c.laue;
    const CrystalSymmetry sym = CrystalSymmetry::Of(cell);
    ASSERT_EQ(sym.Laue(), c.laue) << c.name;
    EXPECT_STREQ(sym.Name(), c.name);
    EXPECT_EQ(Laue_Class_Named(c.name), c.laue);
    const std::vector<Matrix3>& turns = sym.Rotations();
    ASSERT_EQ(turns.size(), c.order) << c.name;
    EXPECT_EQ(turns[0], (Matrix3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    for (const Matrix3& a : turns) {
      const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
      EXPECT_NEAR(det, 1, 1e-12) << c.name;
      for (const Matrix3& b : turns) {
        const Matrix3 ab = multiply(a, b);
        EXPECT_TRUE(
            std::any_of(turns.begin(), turns.end(), [&](const Matrix3& t) { return same(t, ab); }))
            << c.name << ": not closed";
      }
    }
    // With the inversion, a family holds twice as many planes as the rotations give a general
    // plane's normal.
    EXPECT_EQ(Equivalent_Planes({1, 2, 3}, sym).size(), 2 * c.order) << c.name;
    const auto edges = Cell_Edges(cell);
    for (const Matrix3& m : turns)
      for (const PlaneHkl f : {PlaneHkl{1, 0, 0}, PlaneHkl{1, 1, 0}, PlaneHkl{1, 2, 3}}) {
        const Point3 n = Turn(m, Plane_Normal(edges, f));
        bool found = false;
        for (const PlaneHkl& q : Equivalent_Planes(f, sym))
          found = found || Dot(n, Plane_Normal(edges, q)) > 1 - 1e-9;
        EXPECT_TRUE(found) << c.name << " " << Family_Text(f, cell);
      }
    // The sector: of random directions with their equivalents (and opposites), exactly one lies
    // in it (off its edges), and its area is the sphere's over twice the order.
    if (c.cell.a == kRhombo.a) continue;
    const StandardSector sector = sym.Sector();
    uint32_t seed = 12345;
    auto next = [&] {
      seed = seed * 1664525u + 1013904223u;
      return double(seed) / 4294967296.0;
    };
    for (int k = 0; k < 300; ++k) {
      const double z = 2 * next() - 1, a = 2 * kPi * next(), r = std::sqrt(1 - z * z);
      const Point3 v{r * std::cos(a), r * std::sin(a), z};
      int inside = 0;
      for (const Matrix3& m : turns)
        for (double sign : {1.0, -1.0}) {
          const Point3 w = Turn(m, v);
          inside += sector.Contains({sign * w.x, sign * w.y, sign * w.z});
        }
      EXPECT_EQ(inside, 1) << c.name;
    }
    double area = 0;
    const int steps = 400;
    for (int i = 0; i < steps; ++i) {
      const double az =
          sector.azimuthFrom + (sector.azimuthTo - sector.azimuthFrom) * (i + 0.5) / steps;
      area += (1 - std::cos(sector.Max_Tilt(az) * kPi / 180)) *
              (sector.azimuthTo - sector.azimuthFrom) * kPi / 180 / steps;
    }
    EXPECT_NEAR(area, 4 * kPi / (2.0 * c.order), 1e-3) << c.name;
  }
  // The classes a lattice allows, the highest the default.
  EXPECT_EQ(Laue_Classes_Of(CrystalSystem::Hexagonal).size(), 4u);
  EXPECT_EQ(CrystalSymmetry(CrystalSystem::Hexagonal).Laue(), LaueClass::D6h);
  EXPECT_EQ(CrystalSymmetry(CrystalSystem::Cubic, LaueClass::D6h).Laue(), LaueClass::Oh);
  EXPECT_FALSE(Laue_Class_Named("6/mm"));
}

// The Weiss zone law: the normal of (h k l) is perpendicular to every lattice vector [u v w] with
// hu + kv + lw = 0, and the plane through a/h lies d from the origin.
TEST(Crystal, PlaneNormalAndSpacing) {
  for (const UnitCell& cell : {kCube, kMg, kOrtho, kTetra, kMono, kRhombo}) {
    const auto e = Cell_Edges(cell);
    for (const PlaneHkl p : {PlaneHkl{1, 0, 0}, PlaneHkl{1, 1, 0}, PlaneHkl{1, 0, 1},
                             PlaneHkl{2, -1, 3}, PlaneHkl{0, 0, 2}}) {
      const Point3 n = Plane_Normal(e, p);
      EXPECT_NEAR(Dot(n, n), 1, 1e-12);
      EXPECT_NEAR(Dot(n, Comb(e, p.k, -p.h, 0)), 0, 1e-9);
      EXPECT_NEAR(Dot(n, Comb(e, 0, p.l, -p.k)), 0, 1e-9);
      EXPECT_NEAR(Dot(n, Comb(e, p.l, 0, -p.h)), 0, 1e-9);
      const double d = D_Spacing(cell, p);
      EXPECT_NEAR(d, Metric_D(cell, p), 1e-9);
      // n . (a/h) = d for the plane of positive indices, on the same side (the window's cell
      // turns its edges by the truncated degree, hence 1e-7).
      if (p.h != 0) {
        EXPECT_NEAR(Dot(n, e[0]) / p.h, d, 1e-7);
      }
      if (p.l != 0) {
        EXPECT_NEAR(Dot(n, e[2]) / p.l, d, 1e-7);
      }
    }
  }
  // Hexagonal: 1/d^2 = 4/3 (h^2 + hk + k^2) / a^2 + l^2 / c^2.
  EXPECT_NEAR(D_Spacing(kMg, {1, 0, 1}), 1 / std::sqrt(4.0 / 3 / (3.21 * 3.21) + 1 / (5.21 * 5.21)),
              1e-12);
  EXPECT_NEAR(D_Spacing(kTriclinic, {1, 2, 3}), Metric_D(kTriclinic, {1, 2, 3}), 1e-12);
  // Flat cells and (000) have no plane.
  EXPECT_EQ(D_Spacing(kCube, {0, 0, 0}), 0);
  EXPECT_EQ(D_Spacing({1, 0, 1, 90, 90, 90}, {1, 1, 1}), 0);
  EXPECT_EQ(D_Spacing({1, 1, 1, 90, 90, 180}, {1, 1, 1}), 0);
  const Point3 flat = Plane_Normal(Cell_Edges({1, 0, 1, 90, 90, 90}), {1, 1, 1});
  EXPECT_EQ(Dot(flat, flat), 0);
  // Hexagonal frame: x along a1, z along c.
  const auto hex = Cell_Edges(kMg);
  EXPECT_NEAR(hex[0].x, 3.21, 1e-12);
  EXPECT_NEAR(hex[2].z, 5.21, 1e-12);
  EXPECT_NEAR(std::acos(Dot(hex[0], hex[1]) / (3.21 * 3.21)) * 180 / kPi, 120, 1e-9);
  // A cubic cell keeps the window's axes.
  const auto cube = Cell_Edges(kCube);
  EXPECT_EQ(cube[1].y, 1);
}

// Reflections of Al and alpha-Fe at Cu K-alpha1, 2-theta from the powder diffraction file
// (ICDD 04-0787 and 06-0696), not from the table's lattice parameters.
struct Reflection {
  double twoTheta;
  PlaneHkl plane;
};
const Reflection kAl[] = {{38.47, {1, 1, 1}},
                          {44.74, {2, 0, 0}},
                          {65.13, {2, 2, 0}},
                          {78.23, {3, 1, 1}},
                          {82.44, {2, 2, 2}}};
const Reflection kFe[] = {
    {44.67, {1, 1, 0}}, {65.02, {2, 0, 0}}, {82.33, {2, 1, 1}}, {98.95, {2, 2, 0}}};
// Mg at Cu K-alpha1 (ICDD 35-0821).
const Reflection kMgPeaks[] = {{32.19, {1, 0, 0}},
                               {34.40, {0, 0, 2}},
                               {36.62, {1, 0, 1}},
                               {47.83, {1, 0, 2}},
                               {57.37, {1, 1, 0}}};

TEST(Materials, IndexingByTwoTheta) {
  EXPECT_NEAR(D_From_Two_Theta(38.47, kCuKAlpha1), 2.3382, 1e-4);
  EXPECT_EQ(D_From_Two_Theta(0, kCuKAlpha1), 0);
  EXPECT_EQ(D_From_Two_Theta(180, kCuKAlpha1), 0);
  struct Set {
    const char* material;
    std::span<const Reflection> peaks;
  };
  for (const Set& s : {Set{"Al", kAl}, Set{"alpha-Fe", kFe}, Set{"Mg", kMgPeaks}}) {
    const Material* m = Find_Material(s.material);
    ASSERT_NE(m, nullptr) << s.material;
    for (const Reflection& r : s.peaks)
      EXPECT_EQ(
          Index_By_D(D_From_Two_Theta(r.twoTheta, kCuKAlpha1), m->structure, Material_Cell(*m)),
          r.plane)
          << s.material << " " << r.twoTheta;
  }
  // Extinct reflections are not offered: fcc (100), bcc (111), hcp (0001).
  const Material* al = Find_Material("al");
  EXPECT_FALSE(Index_By_D(al->a, Structure::Fcc, Material_Cell(*al)));
  EXPECT_EQ(Index_By_D(al->a, Structure::SimpleCubic, Material_Cell(*al)), (PlaneHkl{1, 0, 0}));
  const Material* fe = Find_Material("Fe");
  EXPECT_FALSE(Index_By_D(fe->a / std::sqrt(3.0), Structure::Bcc, Material_Cell(*fe)));
  const Material* mg = Find_Material("mg");
  EXPECT_FALSE(Index_By_D(mg->c, Structure::Hcp, Material_Cell(*mg)));
  // 1 % off is no match at the default tolerance.
  EXPECT_FALSE(Index_By_D(al->a / std::sqrt(3.0) * 1.01, Structure::Fcc, Material_Cell(*al)));
  // Two families within the tolerance of one d: no answer. (331) and (420) of fcc are 2.6 % apart.
  EXPECT_FALSE(Index_By_D(al->a / std::sqrt(19.5), Structure::Fcc, Material_Cell(*al), 0.02));
}

TEST(Materials, TableAndNames) {
  EXPECT_EQ(Materials().size(), 16u);
  for (const char* name : {"alpha-Fe", "a-Fe", "Fe", "\xCE\xB1-Fe", "ALPHA-FE"})
    EXPECT_STREQ(Find_Material(name) ? Find_Material(name)->name : "", "alpha-Fe") << name;
  EXPECT_STREQ(Find_Material("\xCE\xB3-Fe")->name, "gamma-Fe");
  EXPECT_EQ(Find_Material("unobtainium"), nullptr);
  EXPECT_EQ(Find_Material(""), nullptr);
  const UnitCell zn = Material_Cell(*Find_Material("Zn"));
  EXPECT_EQ(Crystal_System_Of(zn), CrystalSystem::Hexagonal);
  EXPECT_EQ(Crystal_System_Of(Material_Cell(*Find_Material("W"))), CrystalSystem::Cubic);
  // Every entry is a plausible metal: a between 2.5 and 4.2 A, c/a of an hcp metal 1.5 .. 1.9.
  for (const Material& m : Materials()) {
    EXPECT_GT(m.a, 2.5) << m.name;
    EXPECT_LT(m.a, 4.2) << m.name;
    if (m.structure == Structure::Hcp) {
      EXPECT_GT(m.c / m.a, 1.5) << m.name;
      EXPECT_LT(m.c / m.a, 1.9) << m.name;
    }
  }
}

TEST(Materials, CubicSuggestionFromRatios) {
  auto ds = [](std::span<const Reflection> peaks, size_t n) {
    std::vector<double> d;
    for (size_t i = 0; i < n; ++i) d.push_back(D_From_Two_Theta(peaks[i].twoTheta, kCuKAlpha1));
    return d;
  };
  struct Case {
    std::vector<double> d;
    Structure structure;
    double a;
    std::span<const Reflection> truth;
  };
  const Case cases[] = {{ds(kAl, 4), Structure::Fcc, 4.05, kAl},
                        {ds(kAl, 3), Structure::Fcc, 4.05, kAl},
                        {ds(kFe, 3), Structure::Bcc, 2.866, kFe},
                        {ds(kFe, 4), Structure::Bcc, 2.866, kFe}};
  for (const Case& c : cases) {
    const auto s = Suggest_Cubic(c.d);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->structure, c.structure);
    EXPECT_NEAR(s->a, c.a, 0.01);
    ASSERT_EQ(s->families.size(), c.d.size());
    for (size_t i = 0; i < c.d.size(); ++i) EXPECT_EQ(s->families[i], c.truth[i].plane) << i;
  }
  // The order of the figures does not matter.
  std::vector<double> shuffled = ds(kAl, 4);
  std::reverse(shuffled.begin(), shuffled.end());
  const auto s = Suggest_Cubic(shuffled);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->families[0], (PlaneHkl{3, 1, 1}));
  // d-spacings in a ratio no cubic lattice gives, and nonsense, give nothing.
  EXPECT_FALSE(Suggest_Cubic(std::vector<double>{2.0, 1.9}));
  EXPECT_FALSE(Suggest_Cubic(std::vector<double>{}));
  EXPECT_FALSE(Suggest_Cubic(std::vector<double>{2.0, 0.0}));
}

}  // namespace
