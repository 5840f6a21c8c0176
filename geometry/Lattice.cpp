/*
 * Lays out the eight corners of a unit cell and turns them to an orientation given by three
 * angles. Both builders overwrite state.Corner with an unturned cell that has one corner at the
 * origin. OrientCell multiplies those corners in place, so a second call without a rebuild adds
 * its turn to the first.
 */
#include <cmath>

#include "geometry/CrystalState.h"

namespace {

// The eight corners of the cell on edges A, B, C from the origin, in CrystalState's order.
std::array<Point3, 8> Corners_On(Point3 A, Point3 B, Point3 C) {
  auto add = [](Point3 p, Point3 q) { return Point3{p.x + q.x, p.y + q.y, p.z + q.z}; };
  return {A, add(A, B), B, add(A, C), add(add(A, B), C), add(B, C), C, Point3{}};
}

}  // namespace

// A positive angle, in degrees, turns clockwise seen from the axis's positive end: +90 about Z
// takes (1, 0, 0) to (0, -1, 0). An unknown axis letter returns p unchanged.
Point3 RotateAboutAxis(Point3 p, Point3 centre, char axis, double angle) {
  const double t = angle * DEG, co = std::cos(t), s = std::sin(t);
  const double dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
  switch (axis) {
    case 'X':
    case 'x':
      return {p.x, centre.y + dy * co + dz * s, centre.z - dy * s + dz * co};
    case 'Y':
    case 'y':
      return {centre.x + dx * co - dz * s, p.y, centre.z + dz * co + dx * s};
    case 'Z':
    case 'z':
      return {centre.x + dx * co + dy * s, centre.y - dx * s + dy * co, p.z};
    default:
      return p;
  }
}

void BuildCell(CrystalState& state, double a, double b, double c, double alpha, double beta,
               double gamma) {
  const Point3 O{};
  // Each pair of edges is opened symmetrically about its right angle: alpha by turns about X,
  // beta about Y, gamma about Z.
  const Point3 A =
      RotateAboutAxis(RotateAboutAxis({a, 0, 0}, O, 'Y', 45 - beta / 2), O, 'Z', gamma / 2 - 45);
  // With gamma = 120 and the others 90, A turns by +15 and B by -15, ending at -15 and 105 degrees
  // in the XY plane.
  const Point3 B =
      RotateAboutAxis(RotateAboutAxis({0, b, 0}, O, 'X', alpha / 2 - 45), O, 'Z', 45 - gamma / 2);
  const Point3 C =
      RotateAboutAxis(RotateAboutAxis({0, 0, c}, O, 'X', 45 - alpha / 2), O, 'Y', beta / 2 - 45);
  state.Corner = Corners_On(A, B, C);
}

// Rows are the sample axes in crystal coordinates, so the product takes crystal to sample. phi1 =
// 90 alone takes x to +y, the opposite sense to RotateAboutAxis.
std::array<std::array<double, 3>, 3> Bunge_Turn(double phi1, double Phi, double phi2) {
  const double c1 = std::cos(phi1 * DEG), s1 = std::sin(phi1 * DEG);
  const double C = std::cos(Phi * DEG), S = std::sin(Phi * DEG);
  const double c2 = std::cos(phi2 * DEG), s2 = std::sin(phi2 * DEG);
  return {{{c1 * c2 - s1 * s2 * C, -c1 * s2 - s1 * c2 * C, s1 * S},
           {s1 * c2 + c1 * s2 * C, -s1 * s2 + c1 * c2 * C, -c1 * S},
           {s2 * S, c2 * S, C}}};
}

void OrientCell(CrystalState& state, double phi1, double Phi, double phi2) {
  const auto m = Bunge_Turn(phi1, Phi, phi2);
  for (Point3& p : state.Corner) {
    // All three sums read the old p before the assignment replaces it.
    p = {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z,
         m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
         m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
  }
}

void BuildCrystalCell(CrystalState& state, const UnitCell& cell) {
  const auto [A, B, C] = Cell_Edges(cell);
  state.Corner = Corners_On(A, B, C);
  state.Symmetry = CrystalSymmetry::Of(cell);
}
