#include "odf/InversePoleFigure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = 180.0 / kPi;

Point3 Unit(const Point3& v) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return l > 0 ? Point3{v.x / l, v.y / l, v.z / l} : Point3{0, 0, 1};
}

// The node's share of a direction at tilt t and azimuth a (degrees), bilinear, passed to `add`
// with the node's index.
template <typename Add>
void Splat(const InversePoleFigure& p, double tilt, double az, double amount, const Add& add) {
  const double tk = tilt / p.step;
  const int k0 = std::min(int(tk), p.nTilt - 1);
  const int k1 = std::min(k0 + 1, p.nTilt - 1);
  const double u = std::clamp(tk - k0, 0.0, 1.0);
  az = std::fmod(az, 360.0);
  if (az < 0) az += 360.0;
  const double aj = az / p.step;
  const int j0 = int(aj) % p.nAz;
  const int j1 = (j0 + 1) % p.nAz;
  const double v = std::clamp(aj - std::floor(aj), 0.0, 1.0);
  add(size_t(k0) * p.nAz + j0, amount * (1 - u) * (1 - v));
  add(size_t(k0) * p.nAz + j1, amount * (1 - u) * v);
  add(size_t(k1) * p.nAz + j0, amount * u * (1 - v));
  add(size_t(k1) * p.nAz + j1, amount * u * v);
}

// Tilt from z and azimuth from x (degrees) of a direction folded onto the upper hemisphere.
void Polar(Point3 v, double& tilt, double& az) {
  if (v.z < 0) v = {-v.x, -v.y, -v.z};
  tilt = std::acos(std::clamp(v.z, -1.0, 1.0)) * kDeg;
  az = std::atan2(v.y, v.x) * kDeg;
}

}  // namespace

double InversePoleFigure::Value(const Point3& direction) const {
  if (f.empty()) return 0;
  double tilt, az;
  Polar(Unit(direction), tilt, az);
  double sum = 0;
  Splat(*this, tilt, az, 1.0, [&](size_t n, double w) { sum += w * f[n]; });
  return sum;
}

InversePoleFigure Inverse_Pole_Figure(const Odf& odf, const std::string& axis,
                                      const Point3& sample) {
  InversePoleFigure p;
  p.axis = axis;
  p.sample = Unit(sample);
  const OrientationGrid& grid = odf.grid;
  p.step = grid.Resolution();
  p.nTilt = int(std::lround(90.0 / p.step)) + 1;
  p.nAz = int(std::lround(360.0 / p.step));
  p.sector = grid.Crystal().Sector();
  const size_t nodes = size_t(p.nTilt) * p.nAz;
  std::vector<double> counted(nodes, 0.0), random(nodes, 0.0);
  if (odf.f.size() != grid.Size()) return p;

  const std::vector<Matrix3>& turns = grid.Crystal().Rotations();
  // Cells of 5 degrees or less by their centres: the nodes are as far apart as the cells, and each
  // splits its share between four of them. Coarser cells by two points along each angle, weighted
  // by the volume they stand for (sin Phi).
  const double step = grid.Resolution();
  const int sub = step > 5 ? 2 : 1;
  const Point3 s = p.sample;
  // Only the nodes round the standard sector are ever read (its extremes and its pictures), and a
  // direction adds to the four nodes about it: a direction further than two nodes from the sector
  // adds nothing read, so it is passed over before its angles are found. The nodes read get the
  // same terms in the same order; the others are left at zero.
  const double margin = 2.5 * step;
  double tiltMost = 0;
  for (int i = 0; i <= 90; ++i)
    tiltMost =
        std::max(tiltMost, p.sector.Max_Tilt(p.sector.azimuthFrom +
                                             (p.sector.azimuthTo - p.sector.azimuthFrom) * i / 90));
  const double zLeast = tiltMost + margin < 90 ? std::cos((tiltMost + margin) / kDeg) : -1;
  const bool wedge = p.sector.azimuthTo - p.sector.azimuthFrom + 2 * margin < 180;
  const double a0 = (p.sector.azimuthFrom - margin) / kDeg,
               a1 = (p.sector.azimuthTo + margin) / kDeg;
  const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
  // The nodes at the pole are all one direction, read at whatever azimuth the direction's signed
  // zeros give it: directions near the pole are counted at every azimuth.
  const double zCap = std::cos(margin / kDeg);
  auto near = [&](const Point3& v) {
    const double sign = v.z < 0 ? -1 : 1;
    if (sign * v.z < zLeast) return false;
    if (sign * v.z >= zCap) return true;
    // Within the wedge of azimuths a0 .. a1 (less than half a turn): left of its first edge and
    // right of its last.
    return !wedge || (sign * (c0 * v.y - s0 * v.x) >= 0 && sign * (c1 * v.y - s1 * v.x) <= 0);
  };
  for (size_t c = 0; c < grid.Size(); ++c) {
    const EulerAngles e = grid.Centre(c);
    const double cellWeight = grid.Weight(c), fc = odf.f[c];
    double subTotal = 0;
    for (int b = 0; b < sub; ++b)
      subTotal += std::sin((e.Phi + ((b + 0.5) / sub - 0.5) * step) / kDeg);
    for (int a = 0; a < sub; ++a)
      for (int b = 0; b < sub; ++b)
        for (int k = 0; k < sub; ++k) {
          const double Phi = e.Phi + ((b + 0.5) / sub - 0.5) * step;
          const Matrix3 g = Orientation_Matrix(e.phi1 + ((a + 0.5) / sub - 0.5) * step, Phi,
                                               e.phi2 + ((k + 0.5) / sub - 0.5) * step);
          // The sample direction in crystal axes: g carries crystal into sample axes.
          const Point3 y{g[0][0] * s.x + g[1][0] * s.y + g[2][0] * s.z,
                         g[0][1] * s.x + g[1][1] * s.y + g[2][1] * s.z,
                         g[0][2] * s.x + g[1][2] * s.y + g[2][2] * s.z};
          const double amount =
              cellWeight * std::sin(Phi / kDeg) / (subTotal * sub * sub) / double(turns.size());
          for (const Matrix3& t : turns) {
            const Point3 v{t[0][0] * y.x + t[0][1] * y.y + t[0][2] * y.z,
                           t[1][0] * y.x + t[1][1] * y.y + t[1][2] * y.z,
                           t[2][0] * y.x + t[2][1] * y.y + t[2][2] * y.z};
            if (!near(v)) continue;
            double tilt, az;
            Polar(v, tilt, az);
            Splat(p, tilt, az, amount, [&](size_t n, double w) {
              counted[n] += w * fc;
              random[n] += w;
            });
          }
        }
  }
  p.f.assign(nodes, 0.0);
  for (size_t n = 0; n < nodes; ++n) p.f[n] = random[n] > 0 ? counted[n] / random[n] : 0;

  // The extremes over the sector, read every degree or less, its edges included.
  p.max = -1;
  p.min = 1e300;
  const double span = p.sector.azimuthTo - p.sector.azimuthFrom;
  const int na = std::max(1, int(std::ceil(span)));
  for (int i = 0; i <= na; ++i) {
    const double az = p.sector.azimuthFrom + span * i / na;
    const double top = p.sector.Max_Tilt(az);
    const int nt = std::max(1, int(std::ceil(top)));
    for (int k = 0; k <= nt; ++k) {
      const double t = top * k / nt / kDeg, a = az / kDeg;
      const Point3 d{std::sin(t) * std::cos(a), std::sin(t) * std::sin(a), std::cos(t)};
      const double v = p.Value(d);
      if (v > p.max) {
        p.max = v;
        p.maxAt = d;
      }
      p.min = std::min(p.min, v);
    }
  }
  return p;
}

std::vector<InversePoleFigure> Inverse_Pole_Figures(const Odf& odf) {
  return {Inverse_Pole_Figure(odf, "ND", {0, 0, 1}), Inverse_Pole_Figure(odf, "RD", {1, 0, 0}),
          Inverse_Pole_Figure(odf, "TD", {0, 1, 0})};
}

std::vector<int> Direction_Indices(const Point3& direction, const UnitCell& cell,
                                   double tolerance) {
  const std::array<Point3, 3> e = Cell_Edges(cell);
  const Point3 d = Unit(direction);
  const bool four = Uses_Four_Indices(cell);
  std::vector<int> best, nearest;
  double bestSize = 1e300, bestAngle = 1e300, nearestAngle = 1e300;
  constexpr int kMost = 9;
  for (int U = -kMost; U <= kMost; ++U)
    for (int V = -kMost; V <= kMost; ++V)
      for (int W = -kMost; W <= kMost; ++W) {
        std::vector<int> idx{U, V, W};
        if (four) idx = {2 * U - V, 2 * V - U, -(U + V), 3 * W};
        int g = 0;
        for (int x : idx) g = std::gcd(g, std::abs(x));
        if (g == 0) continue;
        for (int& x : idx) x /= g;
        if (std::any_of(idx.begin(), idx.end(), [](int x) { return std::abs(x) > kMost; }))
          continue;
        const Point3 l{U * e[0].x + V * e[1].x + W * e[2].x, U * e[0].y + V * e[1].y + W * e[2].y,
                       U * e[0].z + V * e[1].z + W * e[2].z};
        const Point3 lu = Unit(l);
        const double angle =
            std::acos(std::clamp(lu.x * d.x + lu.y * d.y + lu.z * d.z, -1.0, 1.0)) * kDeg;
        double size = 0;
        for (int x : idx) size += std::abs(x);
        if (angle < nearestAngle) {
          nearestAngle = angle;
          nearest = idx;
        }
        if (angle <= tolerance && (size < bestSize || (size == bestSize && angle < bestAngle))) {
          bestSize = size;
          bestAngle = angle;
          best = idx;
        }
      }
  return best.empty() ? nearest : best;
}
