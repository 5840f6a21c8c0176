#include "odf/Projection.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = 180.0 / kPi;

}  // namespace

PoleGrid PoleGrid::For(const OrientationGrid& grid) {
  PoleGrid p;
  p.step = grid.Resolution();
  p.nTilt = int(std::lround(90.0 / p.step)) + 1;
  p.nAz = int(std::lround(360.0 / p.step));
  return p;
}

std::vector<std::array<double, 3>> Family_Normals(PlaneHkl plane, const UnitCell& cell) {
  std::vector<std::array<double, 3>> out;
  const std::array<Point3, 3> edges = Cell_Edges(cell);
  for (const PlaneHkl& q : Equivalent_Planes(plane, CrystalSymmetry::Of(cell))) {
    const Point3 n = Plane_Normal(edges, q);
    if (n.x == 0 && n.y == 0 && n.z == 0) continue;  // a flat cell
    const std::array<double, 3> v{n.x, n.y, n.z};
    bool seen = false;
    for (const auto& w : out) {
      const double d = v[0] * w[0] + v[1] * w[1] + v[2] * w[2];
      if (std::fabs(std::fabs(d) - 1) < 1e-9) seen = true;
    }
    if (!seen) out.push_back(v);
  }
  return out;
}

Projection Project(const OrientationGrid& grid, const PoleGrid& poles,
                   const std::vector<std::array<double, 3>>& normals) {
  Projection p;
  const auto& ops = grid.Sample_Rotations();
  const double step = grid.Resolution();
  // Points within each cell, so a cell's poles spread over the patch the cell covers and the
  // figures do not alias against the grid.
  const int sub = step <= 2.5 ? 2 : 3;
  std::vector<double> offsets;
  for (int a = 0; a < sub; ++a) offsets.push_back(((a + 0.5) / sub - 0.5) * step);
  // A turn by phi1 about the sample normal leaves every pole's tilt and adds phi1 to its azimuth
  // (subtracts it after a two-fold turn about RD or TD), and phi1 moves on in whole steps of the
  // figure's grid: the poles of a row of cells (one Phi, one phi2) are projected once, for its
  // first cell, and shifted along the rings for the others.
  std::vector<int> shiftSign;
  for (const Matrix3& o : ops) shiftSign.push_back(o[0][0] * o[1][1] > 0 ? 1 : -1);

  const size_t nodes = poles.Nodes();
  std::vector<std::vector<double>> rowScratch(ops.size(), std::vector<double>(nodes, 0.0));
  struct Entry {
    int k, j;
    double w;
  };
  std::vector<std::vector<Entry>> rowEntries(ops.size());
  std::vector<double> scratch(nodes, 0.0);
  std::vector<uint32_t> touched;
  p.start.reserve(grid.Size() + 1);
  p.random.assign(nodes, 0.0);
  const double inv = 1.0 / poles.step;
  for (int i2 = 0; i2 < grid.N2(); ++i2)
    for (int iPhi = 0; iPhi < grid.NPhi(); ++iPhi) {
      const EulerAngles e = grid.Centre(grid.Index(0, iPhi, i2));
      double subTotal = 0;
      for (int b = 0; b < sub; ++b) subTotal += std::sin((e.Phi + offsets[b]) / kDeg);
      for (int a = 0; a < sub; ++a)
        for (int b = 0; b < sub; ++b)
          for (int k = 0; k < sub; ++k) {
            const double Phi = e.Phi + offsets[b];
            const double w =
                std::sin(Phi / kDeg) / (subTotal * sub * sub) / double(ops.size() * normals.size());
            const Matrix3 m = Orientation_Matrix(e.phi1 + offsets[a], Phi, e.phi2 + offsets[k]);
            for (const auto& n : normals) {
              double y[3];
              for (int i = 0; i < 3; ++i) y[i] = m[i][0] * n[0] + m[i][1] * n[1] + m[i][2] * n[2];
              // The sample's rotations are two-fold turns about its axes (sign changes), so every
              // copy of the pole has the same tilt, and an azimuth of +-az or 180 -+ az.
              const double tilt = std::acos(std::min(1.0, std::fabs(y[2]))) * kDeg;
              const double az0 = std::atan2(y[1], y[0]) * kDeg;
              const double tk = tilt * inv;
              const int k0 = std::min(int(tk), poles.nTilt - 1);
              const int k1 = std::min(k0 + 1, poles.nTilt - 1);
              const double u = std::clamp(tk - k0, 0.0, 1.0);
              for (size_t oi = 0; oi < ops.size(); ++oi) {
                const Matrix3& o = ops[oi];
                // The lower hemisphere's pole is its opposite's.
                const double fold = o[2][2] * y[2] < 0 ? -1 : 1;
                const bool flipX = fold * o[0][0] < 0, flipY = fold * o[1][1] < 0;
                double az = flipX ? (flipY ? az0 + 180 : 180 - az0) : (flipY ? -az0 : az0);
                az = std::fmod(az, 360.0);
                if (az < 0) az += 360.0;
                const double aj = az * inv;
                const int j0 = int(aj) % poles.nAz;
                const int j1 = (j0 + 1) % poles.nAz;
                const double v = std::clamp(aj - std::floor(aj), 0.0, 1.0);
                std::vector<double>& acc = rowScratch[oi];
                acc[poles.Node(k0, j0)] += w * (1 - u) * (1 - v);
                acc[poles.Node(k0, j1)] += w * (1 - u) * v;
                acc[poles.Node(k1, j0)] += w * u * (1 - v);
                acc[poles.Node(k1, j1)] += w * u * v;
              }
            }
          }
      for (size_t oi = 0; oi < ops.size(); ++oi) {
        rowEntries[oi].clear();
        for (size_t n = 0; n < nodes; ++n)
          if (rowScratch[oi][n] != 0) {
            rowEntries[oi].push_back({int(n / poles.nAz), int(n % poles.nAz), rowScratch[oi][n]});
            rowScratch[oi][n] = 0;
          }
      }
      for (int i1 = 0; i1 < grid.N1(); ++i1) {
        const size_t c = grid.Index(i1, iPhi, i2);
        p.start.push_back(uint32_t(p.node.size()));
        for (size_t oi = 0; oi < ops.size(); ++oi)
          for (const Entry& en : rowEntries[oi]) {
            const int j = ((en.j + shiftSign[oi] * i1) % poles.nAz + poles.nAz) % poles.nAz;
            const size_t n = poles.Node(en.k, j);
            if (scratch[n] == 0) touched.push_back(uint32_t(n));
            scratch[n] += en.w;
          }
        const double cw = grid.Weight(c);
        for (uint32_t n : touched) {
          p.node.push_back(n);
          p.share.push_back(float(scratch[n]));
          p.random[n] += cw * scratch[n];
          scratch[n] = 0;
        }
        touched.clear();
      }
    }
  p.start.push_back(uint32_t(p.node.size()));
  return p;
}

void Projection::Apply(const OrientationGrid& grid, const std::vector<double>& f,
                       std::vector<double>& out) const {
  out.assign(random.size(), 0.0);
  const size_t cells = start.size() - 1;
  for (size_t c = 0; c < cells; ++c) {
    const double wf = grid.Weight(c) * f[c];
    for (uint32_t e = start[c]; e < start[c + 1]; ++e) out[node[e]] += wf * share[e];
  }
  for (size_t n = 0; n < out.size(); ++n) out[n] = random[n] > 0 ? out[n] / random[n] : 0;
}

void Projection::Accumulate_Log(const std::vector<double>& logRatio,
                                const std::vector<uint8_t>& measured, std::vector<double>& logSum,
                                std::vector<double>& wSum) const {
  const size_t cells = start.size() - 1;
  for (size_t c = 0; c < cells; ++c) {
    double s = 0, w = 0;
    for (uint32_t e = start[c]; e < start[c + 1]; ++e) {
      if (!measured[node[e]]) continue;
      s += share[e] * logRatio[node[e]];
      w += share[e];
    }
    if (w > 1e-6) {
      logSum[c] += s / w;
      wSum[c] += 1;
    }
  }
}
