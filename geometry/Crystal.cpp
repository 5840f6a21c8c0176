#include "geometry/Crystal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "geometry/CrystalState.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEdgeTolerance = 1e-3;   // relative
constexpr double kAngleTolerance = 0.05;  // degrees

bool Same_Edge(double p, double q) {
  return std::abs(p - q) <= kEdgeTolerance * std::max(std::abs(p), std::abs(q));
}
bool Angle_Is(double angle, double value) {
  return std::abs(angle - value) <= kAngleTolerance;
}

Point3 Cross(Point3 p, Point3 q) {
  return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}
double Dot(Point3 p, Point3 q) {
  return p.x * q.x + p.y * q.y + p.z * q.z;
}

bool Is_Digit(char c) {
  return c >= '0' && c <= '9';
}
bool Is_Separator(char c) {
  return c == ' ' || c == '\t' || c == ',';
}

constexpr long long kLargestIndex = 999;

// Indices separated by blanks or commas: each an optional sign and up to three digits.
bool Separated_Indices(std::string_view s, std::vector<long long>& out) {
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && Is_Separator(s[i])) ++i;
    if (i == s.size()) break;
    bool negative = false;
    if (s[i] == '-' || s[i] == '+') negative = s[i++] == '-';
    long long value = 0;
    size_t digits = 0;
    while (i < s.size() && Is_Digit(s[i])) {
      value = value * 10 + (s[i++] - '0');
      if (++digits > 3) return false;
    }
    if (digits == 0 || (i < s.size() && !Is_Separator(s[i]))) return false;
    out.push_back(negative ? -value : value);
  }
  return true;
}

// Compact indices: one digit each, a minus sign before a negative one.
bool Compact_Indices(std::string_view s, std::vector<long long>& out) {
  for (size_t i = 0; i < s.size(); ++i) {
    bool negative = false;
    if (s[i] == '-') {
      negative = true;
      if (++i == s.size()) return false;
    }
    if (!Is_Digit(s[i])) return false;
    out.push_back(negative ? -(s[i] - '0') : s[i] - '0');
  }
  return true;
}

std::string Index_Run(const std::vector<int>& v) {
  const bool wide = std::any_of(v.begin(), v.end(), [](int x) { return std::abs(x) > 9; });
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) {
    if (wide && i > 0) s += ' ';
    s += std::to_string(v[i]);
  }
  return s;
}

// The cosines of a cell's angles and its volume over abc; the volume is 0 for a flat cell.
struct Metric {
  double ca, cb, cg, sa, sb, sg, v;
};
Metric Cell_Metric(const UnitCell& cell) {
  const double rad = kPi / 180;
  Metric m{std::cos(cell.alpha * rad),
           std::cos(cell.beta * rad),
           std::cos(cell.gamma * rad),
           std::sin(cell.alpha * rad),
           std::sin(cell.beta * rad),
           std::sin(cell.gamma * rad),
           0};
  const double v2 = 1 - m.ca * m.ca - m.cb * m.cb - m.cg * m.cg + 2 * m.ca * m.cb * m.cg;
  m.v = v2 > 1e-12 ? std::sqrt(v2) : 0;
  return m;
}

}  // namespace

CrystalSystem Crystal_System_Of(const UnitCell& cell) {
  const bool ab = Same_Edge(cell.a, cell.b), bc = Same_Edge(cell.b, cell.c);
  const bool al90 = Angle_Is(cell.alpha, 90), be90 = Angle_Is(cell.beta, 90),
             ga90 = Angle_Is(cell.gamma, 90);
  if (al90 && be90 && ga90) {
    if (ab && bc) return CrystalSystem::Cubic;
    if (ab) return CrystalSystem::Tetragonal;
    return CrystalSystem::Orthorhombic;
  }
  if (al90 && be90 && ab && Angle_Is(cell.gamma, 120)) return CrystalSystem::Hexagonal;
  if (ab && bc && Angle_Is(cell.alpha, cell.beta) && Angle_Is(cell.beta, cell.gamma))
    return CrystalSystem::Trigonal;
  // The two-fold axis of a monoclinic cell is taken along b, the usual setting.
  if (al90 && ga90) return CrystalSystem::Monoclinic;
  return CrystalSystem::Triclinic;
}

const char* Crystal_System_Name(CrystalSystem system) {
  switch (system) {
    case CrystalSystem::Triclinic:
      return "triclinic";
    case CrystalSystem::Monoclinic:
      return "monoclinic";
    case CrystalSystem::Orthorhombic:
      return "orthorhombic";
    case CrystalSystem::Tetragonal:
      return "tetragonal";
    case CrystalSystem::Trigonal:
      return "trigonal";
    case CrystalSystem::Hexagonal:
      return "hexagonal";
    case CrystalSystem::Cubic:
      return "cubic";
  }
  return "triclinic";
}

bool Uses_Four_Indices(const UnitCell& cell) {
  return Crystal_System_Of(cell) == CrystalSystem::Hexagonal;
}

namespace {

// The indices a label writes, its blanks and matching brackets taken off; false when they are not
// a run of indices.
bool Label_Indices(std::string_view label, std::vector<long long>& v) {
  const size_t first = label.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  label = label.substr(first, label.find_last_not_of(" \t") - first + 1);
  static constexpr std::string_view kOpen = "({[", kClose = ")}]";
  const size_t bracket = kOpen.find(label.front());
  if (bracket != std::string_view::npos) {
    if (label.size() < 2 || label.back() != kClose[bracket]) return false;
    label = label.substr(1, label.size() - 2);
  }
  const bool separated = label.find_first_of(" \t,") != std::string_view::npos;
  return separated ? Separated_Indices(label, v) : Compact_Indices(label, v);
}

// The plane of three indices, or of four with i = -(h + k).
std::optional<PlaneHkl> Plane_Of(std::vector<long long> v) {
  if (v.size() == 4) {
    if (v[2] != -(v[0] + v[1])) return std::nullopt;
    v.erase(v.begin() + 2);
  }
  if (v.size() != 3) return std::nullopt;
  for (long long x : v)
    if (std::llabs(x) > kLargestIndex) return std::nullopt;
  if (v[0] == 0 && v[1] == 0 && v[2] == 0) return std::nullopt;
  return PlaneHkl{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])};
}

}  // namespace

std::optional<PlaneHkl> Read_Plane_Label(std::string_view label) {
  std::vector<long long> v;
  if (!Label_Indices(label, v)) return std::nullopt;
  return Plane_Of(std::move(v));
}

int Plane_Label_Indices(std::string_view label) {
  std::vector<long long> v;
  if (!Label_Indices(label, v) || !Plane_Of(v)) return 0;
  return static_cast<int>(v.size());
}

std::string Family_Text(PlaneHkl family, const UnitCell& cell, bool braces) {
  std::vector<int> v{family.h, family.k, family.l};
  if (Uses_Four_Indices(cell)) v.insert(v.begin() + 2, -(family.h + family.k));
  const std::string run = Index_Run(v);
  return braces ? "{" + run + "}" : run;
}

std::array<Point3, 3> Cell_Edges(const UnitCell& cell) {
  switch (Crystal_System_Of(cell)) {
    case CrystalSystem::Hexagonal:
      return {Point3{cell.a, 0, 0}, Point3{-cell.b / 2, cell.b * std::sqrt(3.0) / 2, 0},
              Point3{0, 0, cell.c}};
    case CrystalSystem::Trigonal: {
      // Rhombohedral axes: the three edges at equal tilt about z, 120 degrees apart, with a - b
      // along x so that the frame matches Symmetry_Rotations.
      const double ca = std::cos(cell.alpha * kPi / 180);
      const double tilt2 = std::clamp((2 * ca + 1) / 3, 0.0, 1.0);  // cos^2 of edge to z
      const double z = std::sqrt(tilt2), r = std::sqrt(1 - tilt2);
      auto edge = [&](double length, double deg) {
        const double t = deg * kPi / 180;
        return Point3{length * r * std::cos(t), length * r * std::sin(t), length * z};
      };
      if (ca < -0.5 + 1e-12) break;  // no such rhombohedron: fall back to the window's cell
      return {edge(cell.a, 30), edge(cell.b, 150), edge(cell.c, 270)};
    }
    default:
      break;
  }
  CrystalState state;
  BuildCell(state, cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma);
  return {state.Corner[0], state.Corner[2], state.Corner[6]};
}

Point3 Plane_Normal(const std::array<Point3, 3>& edges, PlaneHkl plane) {
  const Point3 bc = Cross(edges[1], edges[2]), ca = Cross(edges[2], edges[0]),
               ab = Cross(edges[0], edges[1]);
  const double volume = Dot(edges[0], bc);
  const double scale =
      std::sqrt(Dot(edges[0], edges[0]) * Dot(edges[1], edges[1]) * Dot(edges[2], edges[2]));
  if (!(std::abs(volume) > 1e-12 * scale)) return {};
  // h a* + k b* + l c*, with a* = (b x c) / V and so on; the common 1 / V drops out after
  // normalising, but its sign keeps the normal on the side of positive indices.
  Point3 n{plane.h * bc.x + plane.k * ca.x + plane.l * ab.x,
           plane.h * bc.y + plane.k * ca.y + plane.l * ab.y,
           plane.h * bc.z + plane.k * ca.z + plane.l * ab.z};
  const double len = std::sqrt(Dot(n, n));
  if (len == 0) return {};
  const double f = (volume > 0 ? 1 : -1) / len;
  return {n.x * f, n.y * f, n.z * f};
}

double D_Spacing(const UnitCell& cell, PlaneHkl plane) {
  if (plane == PlaneHkl{} || !(cell.a > 0 && cell.b > 0 && cell.c > 0)) return 0;
  const Metric m = Cell_Metric(cell);
  if (m.v == 0) return 0;
  // 1 / d^2 from the reciprocal metric tensor of a triclinic cell.
  const double h = plane.h, k = plane.k, l = plane.l;
  const double a = cell.a, b = cell.b, c = cell.c;
  const double s = h * h * m.sa * m.sa / (a * a) + k * k * m.sb * m.sb / (b * b) +
                   l * l * m.sg * m.sg / (c * c) + 2 * h * k * (m.ca * m.cb - m.cg) / (a * b) +
                   2 * k * l * (m.cb * m.cg - m.ca) / (b * c) +
                   2 * h * l * (m.cg * m.ca - m.cb) / (a * c);
  const double invD2 = s / (m.v * m.v);
  return invD2 > 0 ? 1 / std::sqrt(invD2) : 0;
}
