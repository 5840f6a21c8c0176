#pragma once

#include <array>
#include <cstdint>

#include "geometry/Crystal.h"
#include "geometry/Point3.h"
#include "geometry/Stereo.h"

// The oriented unit cell, the projection radius, and the result of one pole projection.
// Corner k is u*A + v*B + w*C with (u v w) = 100, 110, 010, 101, 111, 011, 001, 000 for k = 0 .. 7.
struct CrystalState {
  std::array<int8_t, 3> PlaneCorners{};
  std::array<Point3, 8> Corner{};
  double ProjectionRadius = 0;
  double PoleX = 0;
  double PoleY = 0;
  uint8_t PoleUpper = 0;
  // The families the three circles show and the crystal symmetry that gives their planes. The
  // cubic cell's {111}, {110}, {100} are drawn through the corners as the window always drew them;
  // any other family or cell through the reciprocal lattice of the corners' edges.
  CircleFamilies Families = kDefaultCircleFamilies;
  CrystalSymmetry Symmetry;
  // The poles' projection: stereographic as the window has always drawn them, or equal-area.
  Projection PoleProjection = Projection::Stereographic;
};

// Turns p about the line through centre parallel to axis ('X', 'Y' or 'Z', either case) by angle
// degrees; a positive angle turns clockwise seen from the positive end of the axis.
Point3 RotateAboutAxis(Point3 p, Point3 centre, char axis, double angle);

// Writes the eight corners for edges a, b, c and angles alpha, beta, gamma (degrees).
void BuildCell(CrystalState& state, double a, double b, double c, double alpha, double beta,
               double gamma);

// The turn by the Bunge Euler angles phi1, Phi, phi2 (degrees) that carries crystal coordinates
// into sample coordinates (the transpose of Bunge's g), row by row.
std::array<std::array<double, 3>, 3> Bunge_Turn(double phi1, double Phi, double phi2);

// Writes the eight corners for the cell's edges as Cell_Edges gives them (the window's cell, or for
// a hexagonal cell x along a1 and z along c) and the cell's crystal symmetry; the families stay.
void BuildCrystalCell(CrystalState& state, const UnitCell& cell);

// Turns the corners in place by the Bunge Euler angles phi1, Phi, phi2 (degrees).
void OrientCell(CrystalState& state, double phi1, double Phi, double phi2);
