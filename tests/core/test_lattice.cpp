#include <gtest/gtest.h>

#include <cmath>

#include "geometry/CrystalState.h"
#include "poles/Poles.h"

namespace {

double Dot(Point3 a, Point3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Len(Point3 a) {
  return std::sqrt(Dot(a, a));
}
double AngleDeg(Point3 a, Point3 b) {
  return std::acos(Dot(a, b) / (Len(a) * Len(b))) / DEG;
}

// Edges A, B, C are corners 0, 2, 6 of a cell built at the origin.
struct Edges {
  Point3 A, B, C;
};
Edges Build(double a, double b, double c, double al, double be, double ga) {
  CrystalState s;
  BuildCell(s, a, b, c, al, be, ga);
  return {s.Corner[0], s.Corner[2], s.Corner[6]};
}

void ExpectNear(Point3 p, Point3 q, double tol) {
  EXPECT_NEAR(p.x, q.x, tol);
  EXPECT_NEAR(p.y, q.y, tol);
  EXPECT_NEAR(p.z, q.z, tol);
}

}  // namespace

TEST(Lattice, RotationTurnsClockwiseSeenFromThePositiveAxis) {
  // +90 about Z takes x to -y (the opposite of the right-handed sense), about a shifted centre.
  ExpectNear(RotateAboutAxis({2, 1, 5}, {1, 1, 0}, 'Z', 90), {1, 0, 5}, 1e-7);
  ExpectNear(RotateAboutAxis({0, 1, 0}, {}, 'x', 90), {0, 0, -1}, 1e-7);
  ExpectNear(RotateAboutAxis({0, 0, 1}, {}, 'Y', 90), {-1, 0, 0}, 1e-7);
}

TEST(Lattice, CubicCellHasTheUnitCubeCorners) {
  CrystalState s;
  BuildCell(s, 1, 1, 1, 90, 90, 90);
  const Point3 expected[8] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1},
                              {1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {0, 0, 0}};
  for (int k = 0; k < 8; ++k) ExpectNear(s.Corner[k], expected[k], 1e-12);
}

TEST(Lattice, EdgesKeepLengthsAndOpenToTheStatedAngles) {
  Edges e = Build(1, 1, 1, 90, 90, 60);
  ExpectNear(e.A, {0.965926, 0.258819, 0}, 1e-6);
  ExpectNear(e.B, {0.258819, 0.965926, 0}, 1e-6);
  ExpectNear(e.C, {0, 0, 1}, 1e-12);

  struct Case {
    double al, be, ga, bc, ac, ab;
  };
  for (Case c : {Case{70, 80, 50, 68.902, 76.996, 49.778}, Case{60, 60, 90, 60.562, 61.121, 86.159},
                 Case{90, 90, 60, 90, 90, 60}, Case{75, 90, 90, 75, 90, 90}}) {
    Edges x = Build(2, 3, 5, c.al, c.be, c.ga);
    EXPECT_NEAR(Len(x.A), 2, 1e-12);
    EXPECT_NEAR(Len(x.B), 3, 1e-12);
    EXPECT_NEAR(Len(x.C), 5, 1e-12);
    EXPECT_NEAR(AngleDeg(x.B, x.C), c.bc, 5e-4) << c.al << "/" << c.be << "/" << c.ga;
    EXPECT_NEAR(AngleDeg(x.A, x.C), c.ac, 5e-4);
    EXPECT_NEAR(AngleDeg(x.A, x.B), c.ab, 5e-4);
  }
}

TEST(Lattice, BungeOrientationTurnsCrystalIntoSampleAxes) {
  CrystalState s;
  BuildCell(s, 1, 1, 1, 90, 90, 90);
  OrientCell(s, 90, 0, 0);
  ExpectNear(s.Corner[0], {0, 1, 0}, 1e-7);  // 90 * DEG falls just short of pi/2
  EXPECT_NE(s.Corner[0].x, 0.0);
  ExpectNear(s.Corner[7], {0, 0, 0}, 0);

  BuildCell(s, 1, 1, 1, 90, 90, 90);
  OrientCell(s, 0, 90, 0);
  ExpectNear(s.Corner[6], {0, -1, 0}, 1e-7);
}

TEST(Lattice, FlatAndNearlyFlatCellsFailNothing) {
  CrystalState s;
  s.ProjectionRadius = 99.5;
  BuildCell(s, 0, 1, 1, 90, 90, 90);  // a = 0: some planes have no normal
  OrientCell(s, 10, 20, 30);
  int without = 0;
  for (int n = 1; n <= 12; ++n) without += SelectPole110(s, n) ? 0 : 1;  // e.g. corners B, B, C
  EXPECT_GT(without, 0);

  BuildCell(s, 1, 1, 1, 1, 1, 1);
  OrientCell(s, 359, 359, 359);
  for (const Point3& p : s.Corner) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
}
