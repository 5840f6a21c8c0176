#pragma once

// Inverse pole figures: which crystal directions lie along a sample direction (ND, RD, TD), in
// multiples of a random distribution, from an ODF of any Laue class. Each orientation of the ODF
// carries the sample direction into crystal axes, g^T s, and every equivalent of that direction
// under the crystal's symmetry is counted on a grid of crystal directions over the upper
// hemisphere (the Laue class holds the inversion, so d and -d are one); the figure of the random
// ODF counted the same way calibrates each point, so a random texture is 1 mrd everywhere and the
// grid leaves no pattern of its own. The standard sector of the class shows each direction once.

#include <string>
#include <vector>

#include "odf/Odf.h"

struct InversePoleFigure {
  std::string axis;  // "ND", "RD", "TD"
  Point3 sample;     // the sample direction, in sample axes
  // Crystal directions at tilt k * step from the crystal's z axis (k = 0 .. 90 / step) and
  // azimuth j * step from its x axis (j = 0 .. 360 / step - 1); f in mrd per node. Only the nodes
  // within two of the standard sector (and those round the pole) are counted; the others are 0.
  double step = 5;
  int nTilt = 19, nAz = 72;
  std::vector<double> f;
  StandardSector sector;
  double max = 0, min = 0;  // over the standard sector
  Point3 maxAt;             // a unit crystal direction in the sector

  // f along a crystal direction (any length; the lower hemisphere's is its opposite's), bilinear
  // between the nodes.
  double Value(const Point3& direction) const;
};

// The inverse pole figure of a sample direction.
InversePoleFigure Inverse_Pole_Figure(const Odf& odf, const std::string& axis,
                                      const Point3& sample);

// Those of ND, RD and TD, in that order.
std::vector<InversePoleFigure> Inverse_Pole_Figures(const Odf& odf);

// The indices of a crystal direction as the cell writes directions: [u v w], or [u v t w] for
// hexagonal axes, coprime, each at most 9 in size: of the directions within `tolerance` degrees the
// one of the smallest indices, otherwise the nearest.
std::vector<int> Direction_Indices(const Point3& direction, const UnitCell& cell,
                                   double tolerance = 3);
