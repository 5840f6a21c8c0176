#pragma once

// The interpolated intensity field of one measured figure as a function of position, and its
// contour lines as polylines. Positions are offsets from the figure's centre in the window's
// picture pixels (right and down; the rim at 100, tilt 90 degrees at 99.5, the poles' projection),
// so everything drawn from here lies where the window draws it; the paper figure only scales it.

#include <vector>

#include "geometry/Stereo.h"
#include "measured/PoleFigureStore.h"

// The rim of a figure, in the window's pixels from its centre: nothing is drawn beyond it.
constexpr double PaperRimRadius = 100.0;

class FigureField {
 public:
  // False when the slot holds no figure the renderers can draw. The rings lie at their radii in
  // the projection, and the field is linear in that radius between them.
  bool Build(const PoleFigureStore& store, int figure,
             Projection projection = Projection::Stereographic);
  // The intensity at (x, y), in the file's units, interpolated as the window's shading does:
  // linear in the projected radius between rings of nodes (each value at its own tilt), linear in
  // azimuth between nodes; at the centre the mean of ring 0, beyond the last ring that ring's
  // values out to the edge of its band. NaN beyond that edge.
  double At(double x, double y) const;
  // The same at distance r from the centre and azimuth beta degrees (from straight below towards
  // the right), -360 < beta < 720.
  double AtPolar(double r, double beta) const;
  double OuterRadius() const { return outer_; }  // where the shading ends
  double MinValue() const { return min_; }       // of the nodes used
  double MaxValue() const { return max_; }

 private:
  std::vector<double> ringRadius_;           // of each ring of nodes, increasing
  std::vector<std::vector<double>> values_;  // per ring, nB values from azimuth 0
  double betaStep_ = 0, inverseStep_ = 0;
  double centre_ = 0;  // the value at the centre
  double outer_ = 0, min_ = 0, max_ = 0;
};

struct FieldPoint {
  double x = 0, y = 0;
};

// One connected piece of a contour line. closed: its last point joins its first.
struct ContourLine {
  double level = 0;
  bool closed = false;
  std::vector<FieldPoint> points;
};

// The lines of each level, found by marching squares over cells samples across the field's disc;
// each vertex is placed on its level along the cell edge by bisection on the field itself, so the
// field equals the level at every vertex. A saddle is resolved by the field at the cell's middle.
std::vector<ContourLine> Contour_Lines(const FigureField& field, const std::vector<double>& levels,
                                       int cells = 128);
