#pragma once

#include <array>
#include <vector>

#include "geometry/CrystalState.h"
#include "raster/Canvas.h"

// Projects the normal of the plane through the corners named by state.PlaneCorners
// stereographically (radius state.ProjectionRadius) and writes PoleX, PoleY and PoleUpper.
// Returns false, with PoleUpper 0, when the three corners lie on one line and the plane has no
// normal.
bool ProjectPlanePole(CrystalState& state);

// The planes of each family by number (1 .. 16 for {111}, 1 .. 12 for {110} and {100}): each
// selects the plane's corners and projects its pole. Returns what ProjectPlanePole returns.
bool SelectPole111(CrystalState& state, int number);
bool SelectPole110(CrystalState& state, int number);
bool SelectPole100(CrystalState& state, int number);

// Whether the poles are those of the cube's corner planes, as the window has always drawn them:
// a cubic cell showing {111}, {110}, {100}. Otherwise each circle shows every plane of its family
// (state.Families) under the symmetry of state.Symmetry once, its normal through the reciprocal
// lattice of the corners' edges, so planes of one family share one d-spacing in any cell.
bool Uses_Corner_Planes(const CrystalState& state);

// One pole as PlotPoles draws it: its figure, the point its disc is centred on (picture pixels)
// and the Miller indices of its plane in the cell's own axes.
struct PlottedPole {
  int figure = 0;
  double x = 0, y = 0;
  std::array<int, 3> plane{};
};

// The red discs of the poles for the state and hideLower, in drawing order (with the corner
// planes, a direction reached through two parallel planes is listed twice). Leaves the state's pole
// fields at the last plane projected.
std::vector<PlottedPole> ListPoles(CrystalState& state, bool hideLower);

// The normal of one plane of a family, of unit length, in the frame the state's corners are in,
// with the plane's Miller indices in the cell's own axes.
struct PlaneNormal {
  Point3 normal;
  std::array<int, 3> plane{};
};

// The normals of every plane of the family of circle `figure` through the corners as the state
// holds them, in the order ListPoles takes them; a plane without a normal (a flat cell) is left
// out. Turning the corners turns these normals with them, so the normals of
// the cell before it is oriented give every orientation's poles without projecting the planes anew.
std::vector<PlaneNormal> FamilyNormals(const CrystalState& state, int figure);

// Plots the poles of the three circles' families of the oriented cell as red discs around the
// figure centres; hideLower hides lower-hemisphere poles, showSymmetric adds the three green mirror
// images of each pole. Leaves the canvas with red pen and brush. Returns the poles drawn, as
// ListPoles gives them.
std::vector<PlottedPole> PlotPoles(Canvas& canvas, CrystalState& state, bool hideLower,
                                   bool showSymmetric);

// Whether pixel (px, py) lies in the box the pole's disc is drawn in.
bool PoleDiscCovers(const PlottedPole& pole, int px, int py);
