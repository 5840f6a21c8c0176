#include "poles/Poles.h"

#include <array>
#include <cmath>

#include "poles/Figures.h"

namespace {

using Triple = std::array<int8_t, 3>;

// Each plane is given by three corners of the cell; their order fixes which of the two opposite
// normals is taken, and so the hemisphere of the pole.
constexpr std::array<Triple, 16> Planes111{{{2, 6, 0},
                                            {0, 4, 2},
                                            {5, 7, 1},
                                            {3, 1, 7},
                                            {1, 5, 3},
                                            {4, 2, 6},
                                            {4, 6, 0},
                                            {5, 7, 3},
                                            {2, 0, 6},
                                            {0, 2, 4},
                                            {5, 1, 7},
                                            {3, 7, 1},
                                            {1, 3, 5},
                                            {4, 6, 2},
                                            {4, 0, 6},
                                            {5, 3, 7}}};

constexpr std::array<Triple, 12> Planes110{{{0, 3, 2},
                                            {0, 2, 3},
                                            {4, 1, 6},
                                            {4, 6, 1},
                                            {4, 2, 3},
                                            {4, 3, 2},
                                            {5, 1, 6},
                                            {5, 6, 1},
                                            {1, 2, 3},
                                            {1, 3, 2},
                                            {4, 0, 5},
                                            {4, 5, 0}}};

constexpr std::array<Triple, 12> Planes100{{{3, 0, 6},
                                            {3, 6, 0},
                                            {4, 1, 5},
                                            {4, 5, 1},
                                            {3, 0, 4},
                                            {3, 4, 0},
                                            {5, 2, 6},
                                            {5, 6, 2},
                                            {3, 4, 6},
                                            {3, 6, 4},
                                            {1, 0, 2},
                                            {1, 2, 0}}};

// (u v w) of each corner, as the cell's corners are numbered.
constexpr std::array<std::array<int, 3>, 8> CornerUVW{
    {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {0, 0, 0}}};

// The plane through three corners has the indices of the cross product of two of its edges in
// cell coordinates; the corner order gives the same sign as the projected normal.
std::array<int, 3> PlaneIndices(const Triple& t) {
  const auto& P = CornerUVW[t[0] & 7];
  const auto& Q = CornerUVW[t[1] & 7];
  const auto& S = CornerUVW[t[2] & 7];
  const int u[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
  const int w[3] = {S[0] - P[0], S[1] - P[1], S[2] - P[2]};
  return {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
}

template <size_t N>
bool SelectPole(CrystalState& state, const std::array<Triple, N>& table, int number) {
  if (number < 1 || number > static_cast<int>(N)) {
    state.PoleUpper = 0;
    return false;
  }
  state.PlaneCorners = table[number - 1];
  return ProjectPlanePole(state);
}

// The normal of the plane through three corners, u x w for the edges u = Q - P and w = S - P,
// not scaled.
Point3 CornerPlaneNormal(const CrystalState& state, const Triple& t) {
  const Point3 P = state.Corner[t[0] & 7];
  const Point3 Q = state.Corner[t[1] & 7];
  const Point3 S = state.Corner[t[2] & 7];
  const Point3 u{Q.x - P.x, Q.y - P.y, Q.z - P.z};
  const Point3 w{S.x - P.x, S.y - P.y, S.z - P.z};
  return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
}

// |n.z| of a unit normal below this lies in the equator. The turn's degree constant is short by
// 5e-11 a degree, which leaves up to about 5e-8 on a normal the whole-degree angles put in the
// equator; 1e-6 is 0.00006 degrees of tilt, a ten-thousandth of a pixel at the rim.
constexpr double kEquator = 1e-6;

int Trunc(double v) {
  return static_cast<int>(v);
}

}  // namespace

namespace {

// Projects normal n (any length) as ProjectPlanePole does; false when it has no length.
bool ProjectNormal(CrystalState& state, Point3 n) {
  const double R = state.ProjectionRadius;
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(len > 0) || !std::isfinite(len) || !(R > 0)) {
    state.PoleUpper = 0;  // a flat cell: the corners lie on one line
    return false;
  }
  const double scale = R / len;
  n = {n.x * scale, n.y * scale, n.z * scale};
  // Upper-hemisphere normals are projected from the lower pole and lower ones from the upper
  // pole, so every pole lands inside the circle. A normal in the equator (to within rounding: the
  // turn leaves a residue of either sign) is upper, so both ends of an equatorial
  // direction are drawn on the rim, whether the lower hemisphere is shown or not.
  double d;
  if (n.z >= -kEquator * R) {
    state.PoleUpper = 1;
    d = n.z + R;
  } else {
    state.PoleUpper = 0;
    d = n.z - R;
  }
  // Equal-area: R sqrt(2) sin(alpha / 2) from the centre, which for a normal of length R is
  // R / sqrt(R (R + |n.z|)) times its component in the plane.
  const double k = state.PoleProjection == Projection::EqualArea
                       ? R / std::sqrt(R * (R + std::fabs(n.z)))
                       : R / std::fabs(d);
  state.PoleX = n.y * k;  // the sample's y axis points right on the screen
  state.PoleY = n.x * k;  // and its x axis down
  return true;
}

// The cell's edges as its corners now lie (corner 7 is the origin, which no turn moves).
std::array<Point3, 3> Corner_Edges(const CrystalState& state) {
  const Point3 O = state.Corner[7];
  auto from = [&](int k) {
    const Point3 p = state.Corner[k];
    return Point3{p.x - O.x, p.y - O.y, p.z - O.z};
  };
  return {from(0), from(2), from(6)};
}

}  // namespace

bool Uses_Corner_Planes(const CrystalState& state) {
  return state.Symmetry.Lattice() == CrystalSystem::Cubic &&
         state.Families == kDefaultCircleFamilies;
}

bool ProjectPlanePole(CrystalState& state) {
  return ProjectNormal(state, CornerPlaneNormal(state, state.PlaneCorners));
}

bool SelectPole111(CrystalState& state, int number) {
  return SelectPole(state, Planes111, number);
}
bool SelectPole110(CrystalState& state, int number) {
  return SelectPole(state, Planes110, number);
}
bool SelectPole100(CrystalState& state, int number) {
  return SelectPole(state, Planes100, number);
}

namespace {

void ListFamily(CrystalState& state, bool hideLower, int figure, bool (*select)(CrystalState&, int),
                const Triple* table, int count, std::vector<PlottedPole>& poles) {
  const double cx = FigureCentre[figure].x, cy = FigureCentre[figure].y;
  for (int number = 1; number <= count; ++number) {
    if (!select(state, number)) continue;
    if (!hideLower) state.PoleUpper = 1;
    if (state.PoleUpper != 1) continue;
    poles.push_back({figure, cx + state.PoleX, cy + state.PoleY, PlaneIndices(table[number - 1])});
  }
}

// The poles of every plane of each circle's family under the cell's symmetry, each plane once,
// through the reciprocal lattice of the corners' edges.
void ListFamilyPlanes(CrystalState& state, bool hideLower, int figure,
                      std::vector<PlottedPole>& poles) {
  const double cx = FigureCentre[figure].x, cy = FigureCentre[figure].y;
  const std::array<Point3, 3> edges = Corner_Edges(state);
  for (const PlaneHkl& p : Equivalent_Planes(state.Families[figure], state.Symmetry)) {
    if (!ProjectNormal(state, Plane_Normal(edges, p))) continue;
    if (!hideLower) state.PoleUpper = 1;
    if (state.PoleUpper != 1) continue;
    poles.push_back({figure, cx + state.PoleX, cy + state.PoleY, {p.h, p.k, p.l}});
  }
}

}  // namespace

std::vector<PlottedPole> ListPoles(CrystalState& state, bool hideLower) {
  std::vector<PlottedPole> poles;
  if (!Uses_Corner_Planes(state)) {
    for (int figure = 0; figure < 3; ++figure) ListFamilyPlanes(state, hideLower, figure, poles);
    return poles;
  }
  ListFamily(state, hideLower, 0, SelectPole111, Planes111.data(), 16, poles);
  ListFamily(state, hideLower, 1, SelectPole110, Planes110.data(), 12, poles);
  ListFamily(state, hideLower, 2, SelectPole100, Planes100.data(), 12, poles);
  return poles;
}

std::vector<PlottedPole> PlotPoles(Canvas& canvas, CrystalState& state, bool hideLower,
                                   bool showSymmetric) {
  constexpr Color Red{255, 0, 0};
  canvas.pen.color = Red;
  canvas.brush.color = Red;
  canvas.brush.style = BrushStyle::Solid;
  std::vector<PlottedPole> poles = ListPoles(state, hideLower);
  for (const PlottedPole& pole : poles) {
    const double cx = FigureCentre[pole.figure].x, cy = FigureCentre[pole.figure].y;
    const double X = pole.x, Y = pole.y;
    canvas.Ellipse(Trunc(X - 2), Trunc(Y - 2), Trunc(X + 2), Trunc(Y + 2));
    if (showSymmetric) {
      // Mirror images in the horizontal diameter, the centre and the vertical diameter.
      canvas.pen.color = {0, 128, 0};
      canvas.brush.style = BrushStyle::Clear;
      const double Xm = cx + (cx - X), Ym = cy + (cy - Y);
      canvas.Ellipse(Trunc(X - 3), Trunc(Ym - 3), Trunc(X + 3), Trunc(Ym + 3));
      canvas.Ellipse(Trunc(Xm - 3), Trunc(Ym - 3), Trunc(Xm + 3), Trunc(Ym + 3));
      canvas.Ellipse(Trunc(Xm - 3), Trunc(Y - 3), Trunc(Xm + 3), Trunc(Y + 3));
      canvas.brush.style = BrushStyle::Solid;
      canvas.pen.color = Red;
      canvas.brush.color = Red;
    }
  }
  return poles;
}

std::vector<PlaneNormal> FamilyNormals(const CrystalState& state, int figure) {
  std::vector<PlaneNormal> normals;
  if (figure < 0 || figure > 2) return normals;
  if (!Uses_Corner_Planes(state)) {
    const std::array<Point3, 3> edges = Corner_Edges(state);
    for (const PlaneHkl& p : Equivalent_Planes(state.Families[figure], state.Symmetry)) {
      const Point3 n = Plane_Normal(edges, p);
      if (n.x == 0 && n.y == 0 && n.z == 0) continue;
      normals.push_back({n, {p.h, p.k, p.l}});
    }
    return normals;
  }
  const Triple* table = figure == 0   ? Planes111.data()
                        : figure == 1 ? Planes110.data()
                                      : Planes100.data();
  const int count = figure == 0 ? 16 : 12;
  for (int k = 0; k < count; ++k) {
    const Point3 n = CornerPlaneNormal(state, table[k]);
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (!(len > 0) || !std::isfinite(len)) continue;
    normals.push_back({{n.x / len, n.y / len, n.z / len}, PlaneIndices(table[k])});
  }
  return normals;
}

bool PoleDiscCovers(const PlottedPole& pole, int px, int py) {
  // The canvas fills an ellipse over its box without the right column and the bottom row.
  return px >= Trunc(pole.x - 2) && px < Trunc(pole.x + 2) && py >= Trunc(pole.y - 2) &&
         py < Trunc(pole.y + 2);
}
