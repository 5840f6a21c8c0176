/*
 * Turns inverse pole figures into panels of plain numbers ready for drawing. For each figure the
 * sector's edge is projected to an outline, the outline gives the bounding box, and the box sets
 * the raster, so these steps must keep their order. Each pixel is then projected back to a
 * direction and takes the figure's value there if the sector holds it. Corner labels go through
 * the same projection, so they land on the outline. One scale maximum is shared by all panels.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "publish/InversePolePaper.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180;

// The stereographic point of the direction at tilt t from z and azimuth a (degrees).
std::pair<double, double> Projected(double tilt, double az) {
  // Tilt 0 falls on the centre and tilt 90 on radius tan 45° = 1, so the upper hemisphere fills
  // the unit disc.
  const double r = std::tan(0.5 * tilt * kRad);
  return {r * std::cos(az * kRad), r * std::sin(az * kRad)};
}

Point3 Direction(double tilt, double az) {
  return {std::sin(tilt * kRad) * std::cos(az * kRad), std::sin(tilt * kRad) * std::sin(az * kRad),
          std::cos(tilt * kRad)};
}

std::string Bracketed(const std::vector<int>& idx) {
  // One index of two digits puts spaces between all of them: {1, 1, 0} gives [110], {10, 1, 0}
  // gives [10 1 0].
  const bool wide = std::any_of(idx.begin(), idx.end(), [](int x) { return std::abs(x) > 9; });
  std::string s = "[";
  for (size_t i = 0; i < idx.size(); ++i) s += (wide && i ? " " : "") + std::to_string(idx[i]);
  return s + "]";
}

}  // namespace

IpfScene Inverse_Pole_Scene(const std::vector<InversePoleFigure>& figures, const UnitCell& cell,
                            int raster) {
  IpfScene scene;
  // Starting at 1 keeps the scale up to at least 1 mrd, even where every figure's maximum is
  // lower.
  scene.scaleMax = 1;
  for (const InversePoleFigure& p : figures) scene.scaleMax = std::max(scene.scaleMax, p.max);
  const CrystalSymmetry symmetry = CrystalSymmetry::Of(cell);
  scene.caption = "Inverse pole figures, " + std::string(Crystal_System_Name(symmetry.Lattice())) +
                  " crystal " + symmetry.Name() + ", stereographic; mrd";
  for (const InversePoleFigure& p : figures) {
    IpfPanel panel;
    panel.title = p.axis;
    const StandardSector& s = p.sector;
    const double span = s.azimuthTo - s.azimuthFrom;
    const bool whole = span >= 360 - 1e-9;
    // The outline: out from the centre along the first edge, round the rim, back along the last.
    if (!whole) panel.outline.push_back({0, 0});
    // Steps of at most one degree keep the curved rim smooth; a span of 45 gives 46 points, both
    // ends included.
    const int n = std::max(2, int(std::ceil(span)));
    for (int i = 0; i <= n; ++i) {
      const double az = s.azimuthFrom + span * i / n;
      panel.outline.push_back(Projected(s.Max_Tilt(az), az));
    }
    panel.x0 = panel.y0 = std::numeric_limits<double>::max();
    panel.x1 = panel.y1 = std::numeric_limits<double>::lowest();
    for (const auto& [x, y] : panel.outline) {
      panel.x0 = std::min(panel.x0, x);
      panel.x1 = std::max(panel.x1, x);
      panel.y0 = std::min(panel.y0, y);
      panel.y1 = std::max(panel.y1, y);
    }
    const double w = panel.x1 - panel.x0, h = panel.y1 - panel.y0;
    panel.nx = std::max(2, raster);
    // Rows follow the box's proportions so that pixels stay square: raster 200 on a box 2 wide and
    // 1 high gives 100 rows.
    panel.ny = std::max(2, int(std::lround(raster * h / std::max(w, 1e-9))));
    // NaN stays in the pixels outside the sector, which tells them from a true value of 0.
    panel.f.assign(size_t(panel.nx) * panel.ny, std::numeric_limits<double>::quiet_NaN());
    for (int j = 0; j < panel.ny; ++j)
      for (int i = 0; i < panel.nx; ++i) {
        const double x = panel.x0 + w * (i + 0.5) / panel.nx;
        // Row 0 is the top of the panel, so y falls as j grows.
        const double y = panel.y1 - h * (j + 0.5) / panel.ny;
        const double r = std::hypot(x, y);
        if (r > 1) continue;
        const double tilt = 2 * std::atan(r) / kRad, az = std::atan2(y, x) / kRad;
        const Point3 d = Direction(tilt, az);
        if (s.Contains(d)) panel.f[size_t(j) * panel.nx + i] = p.Value(d);
      }
    // Corners: the centre, the sector's ends, and the rim every 90 degrees between (and the cube's
    // [111] where m-3's sector bends).
    std::vector<double> azimuths{s.azimuthFrom};
    // The small offset skips a start already on a multiple of 90: from 0 to 180 only 90 is added
    // here, and a whole turn from 0 adds 90, 180 and 270.
    for (double a = std::ceil(s.azimuthFrom / 90 + 1e-9) * 90; a < s.azimuthTo - 1e-9; a += 90)
      azimuths.push_back(a);
    // At a span of 45 this point would be azimuthTo itself, which is added below.
    if (s.cubicCap && span > 45 + 1e-9) azimuths.push_back(s.azimuthFrom + 45);
    if (!whole) azimuths.push_back(s.azimuthTo);
    panel.corners.push_back({Bracketed(Direction_Indices({0, 0, 1}, cell)), 0, 0});
    for (double a : azimuths) {
      const double tilt = s.Max_Tilt(a);
      const auto [x, y] = Projected(tilt, a);
      panel.corners.push_back({Bracketed(Direction_Indices(Direction(tilt, a), cell)), x, y});
    }
    scene.panels.push_back(std::move(panel));
  }
  return scene;
}
