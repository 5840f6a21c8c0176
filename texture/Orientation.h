#pragma once

// Orientations as rotation matrices: Bunge Euler angles to and from the matrix that carries
// crystal coordinates into sample coordinates (the turn the window gives the unit cell), the
// proper rotations of the cube, and the angle between two orientations up to a crystal symmetry.

#include <array>
#include <span>

#include "geometry/Crystal.h"
#include "geometry/Miller.h"

// The turn of the cell by the Bunge angles phi1, Phi, phi2 (degrees): the product of right-handed
// turns about z by phi1, x by Phi and z by phi2, as the cell's corners are turned before their
// poles are plotted.
Matrix3 Orientation_Matrix(double phi1, double Phi, double phi2);

// Bunge angles (degrees) of a turn: phi1 and phi2 in [0, 360), Phi in [0, 180]. Where Phi is 0 or
// 180 only phi1 + phi2 is defined; phi2 is then 0.
EulerAngles Euler_Of(const Matrix3& m);

// The 24 proper rotations of a cube, the identity first, as matrices in the crystal's axes.
const std::array<Matrix3, 24>& Cubic_Rotations();

// The angle (degrees, 0 .. 180) of the smallest turn that carries orientation a onto b or onto any
// orientation b * S of the crystal symmetry `symmetry` (rotations in the crystal's axes, the
// identity among them).
double Misorientation(const Matrix3& a, const Matrix3& b, std::span<const Matrix3> symmetry);

Matrix3 Multiply(const Matrix3& a, const Matrix3& b);
