#include "texture/Fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "geometry/CrystalState.h"
#include "measured/Normalise.h"
#include "poles/Poles.h"
#include "texture/Orientation.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180.0 / kPi;
constexpr double kRadians = kPi / 180.0;
// A pole whose normal has |z| below this is on the equator, as the window draws it.
constexpr double kEquator = 1e-6;

// What a pole reads where nothing was measured: a random texture's density. A pole more than
// kFade past the outer edge of a figure's last ring (half a step past the ring) counts so, as does
// one in the gap of a figure measured only part of the way round; nearer the edge the last ring's
// value fades into it. Reading the last ring's value all the way instead would
// score the tails of a component's own peaks, just inside the range, for every pole turned out of
// it, and make orientations of their own of them. Counted as random, a pole turned out of the
// range neither gains nor loses against the texture's mean.
constexpr double kUnmeasured = 1.0;
// Degrees past the range's edge over which the last ring's reading gives way to kUnmeasured.
constexpr double kFade = 5.0;
// Degrees between the c axis and the sheet normal within which a hexagonal orientation is basal.
constexpr double kBasalWithin = 15.0;

// One loaded figure, normalised to mean 1, as a flat grid of rings by values; each ring carries
// one more value, a copy of its first, so that interpolation across beta = 0 needs no wrap.
struct Figure {
  int slot = 0;
  int rings = 0;   // nA + 1 measured rings
  int values = 0;  // nB values a ring
  double alphaStep = 0, betaStep = 0;
  double alphaTop = 0;       // alpha of the last ring
  double edge = 0;           // the measured range's outer edge in ring steps
  double fade = 1;           // ring steps past the edge over which a reading becomes random
  bool wraps = false;        // the values go once round, so the last one neighbours the first
  double period = 0;         // a full turn in value steps
  int halfTurn = 0;          // half a turn in value steps, 0 when that is not a whole number
  std::vector<double> grid;  // rings x (values + 1)

  // The value at tilt alpha and azimuth beta (degrees, beta in [0, 360)), taken at the last ring
  // out to the edge of its cell; false beyond that, and in a gap of a figure measured only part of
  // the way round.
  bool At(double alpha, double beta, double& v) const {
    return AtGrid(alpha / alphaStep, beta / betaStep, v);
  }
  // The same with alpha and beta already in steps. Interpolated by Catmull-Rom cubics through
  // four rings and four values (Catmull and Rom, 1974): smooth, so that the score of an
  // orientation peaks where its poles sit on the middle of the measured peaks and not on the
  // nearest measured point, as a bilinear reading would.
  // The coarse search, which only looks for where to start climbing, reads bilinearly (`cubic`
  // false): four values instead of sixteen.
  bool AtGrid(double a, double b, double& v, bool cubic = true) const {
    if (a > edge + fade) return false;
    const double top = rings - 1.0, past = a - edge;
    a = std::min(a, top);
    int i = static_cast<int>(a);
    double t = a - i;
    if (i >= rings - 1) {
      i = rings - 2;
      t = 1;
    }
    int j = static_cast<int>(b);
    double u = b - j;
    if (j >= values) {
      if (!wraps) return false;
      j -= values;
    }
    if (!wraps && j == values - 1) {
      if (u > 1e-9) return false;
      u = 0;
    }
    double sum = 0;
    if (cubic) {
      double wa[4], wb[4];
      Weights(t, wa);
      Weights(u, wb);
      for (int di = 0; di < 4; ++di) {
        double ring = 0;
        for (int dj = 0; dj < 4; ++dj) ring += wb[dj] * Sample(i + di - 1, j + dj - 1);
        sum += wa[di] * ring;
      }
    } else {
      const double* r0 = grid.data() + static_cast<size_t>(i) * (values + 1) + j;
      const double* r1 = r0 + (values + 1);
      sum = (1 - t) * ((1 - u) * r0[0] + u * r0[1]) + t * ((1 - u) * r1[0] + u * r1[1]);
    }
    // Past the edge the last ring's value fades to a random texture's over a few degrees, so that
    // a pole crossing the edge changes the score by degrees: a sudden step would reward turning
    // the poles of the texture's own peaks, just outside the range, onto their tails inside it.
    v = past > 0 ? kUnmeasured + (sum - kUnmeasured) * (1 - past / fade) : sum;
    return true;
  }

  static void Weights(double t, double w[4]) {
    const double t2 = t * t, t3 = t2 * t;
    w[0] = 0.5 * (-t3 + 2 * t2 - t);
    w[1] = 0.5 * (3 * t3 - 5 * t2 + 2);
    w[2] = 0.5 * (-3 * t3 + 4 * t2 + t);
    w[3] = 0.5 * (t3 - t2);
  }

  // The value of ring i, value j, for neighbours just outside the grid: a ring before the first
  // is the second ring half a turn round (the other side of the centre), one after the last is
  // the last; values go round, or stop at the ends of a figure measured part of the way round.
  double Sample(int i, int j) const {
    if (i < 0) {
      i = -i;
      if (halfTurn > 0) j += halfTurn;
    }
    if (i > rings - 1) i = rings - 1;
    if (wraps) {
      j %= values;
      if (j < 0) j += values;
    } else {
      j = std::clamp(j, 0, values - 1);
    }
    return grid[static_cast<size_t>(i) * (values + 1) + j];
  }
};

// The figures that take part and the plane normals of each one's family.
struct Model {
  std::vector<Figure> figures;
  // Distinct unit normals of the family of each figure, in the cell's unturned frame.
  std::vector<std::vector<Point3>> normals;
  std::vector<Matrix3> symmetry;  // rotations that leave every family's poles where they were
  bool cubic = false;
  bool hexagonal = false;
  double a = 1, c = 1;  // the hexagonal cell's edges, for its four-index names
  // The part of orientation space the coarse search covers: phi2 repeats after a turn of the
  // crystal's axis of highest symmetry along its z, and a half turn about an axis across z maps
  // Phi onto 180 - Phi.
  double phi2Span = 360, PhiSpan = 180;
  std::vector<std::string> labels;
};

bool Usable_Figure(const PoleFigureStore& store, int k, Figure& f) {
  if (store.PFLoaded[k] != 1) return false;
  const double as = store.AlphaStep[k], bs = store.BetaStep[k];
  if (!(as > 0) || !(bs > 0) || !std::isfinite(store.AlphaMax[k]) ||
      !std::isfinite(store.BetaMax[k]))
    return false;
  if (!PF_Header_Drawable(as, store.AlphaMax[k], bs, store.BetaMax[k])) return false;
  const double nA = static_cast<double>(PF_Last_Ring(store, k)),
               nB = static_cast<double>(PF_Ring_Values(store, k));
  if (!(nA >= 1) || !(nB >= 1) || nA * as > 180 + 1e-9 || nB > 100000) return false;
  const auto& data = store.PFData[k];
  f.slot = k;
  f.rings = static_cast<int>(nA) + 1;
  f.values = static_cast<int>(nB);
  if (data.size() < static_cast<size_t>(f.rings)) return false;
  for (int i = 0; i < f.rings; ++i)
    if (data[i].size() < static_cast<size_t>(f.values)) return false;
  f.alphaStep = as;
  f.betaStep = bs;
  f.alphaTop = nA * as;
  f.edge = f.alphaTop >= 90.0 - 1e-9 ? 1e9 : std::min(90.0, f.alphaTop + 0.5 * as) / as;
  f.fade = kFade / as;
  f.wraps = nB * bs >= 360.0 - 1e-6;
  f.period = 360.0 / bs;
  if (f.wraps && std::fabs(180.0 / bs - std::round(180.0 / bs)) < 1e-6)
    f.halfTurn = static_cast<int>(std::round(180.0 / bs));
  f.grid.assign(static_cast<size_t>(f.rings) * (f.values + 1), 0.0);
  // In mrd, as the figures are drawn.
  const double mean = PF_Mean_Intensity(store, k);
  if (!(mean > 0)) return false;  // nothing measured to compare with
  for (int i = 0; i < f.rings; ++i) {
    double* row = f.grid.data() + static_cast<size_t>(i) * (f.values + 1);
    for (int j = 0; j < f.values; ++j) row[j] = data[i][j] / mean;
    row[f.values] = f.wraps ? row[0] : row[f.values - 1];
  }
  return true;
}

bool Contains(const std::vector<Point3>& set, const Point3& p) {
  return std::any_of(set.begin(), set.end(), [&](const Point3& q) {
    return std::fabs(p.x - q.x) < 1e-6 && std::fabs(p.y - q.y) < 1e-6 &&
           std::fabs(p.z - q.z) < 1e-6;
  });
}

Point3 Turn(const Matrix3& m, const Point3& p) {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z,
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
}

Model Build_Model(const PoleFigureStore& store, const UnitCell& cell) {
  Model model;
  CrystalState state;
  state.Families = store.SlotFamily;
  BuildCrystalCell(state, cell);
  std::array<std::vector<Point3>, 3> families;
  for (int k = 0; k < 3; ++k)
    for (const PlaneNormal& n : FamilyNormals(state, k))
      if (!Contains(families[k], n.normal)) families[k].push_back(n.normal);
  // The proper rotations of the cell's Laue group: each family's planes are closed under them.
  model.symmetry = state.Symmetry.Rotations();
  model.cubic = state.Symmetry.Lattice() == CrystalSystem::Cubic;
  model.hexagonal = state.Symmetry.Lattice() == CrystalSystem::Hexagonal;
  model.a = cell.a;
  model.c = cell.c;
  int aboutZ = 0;
  for (const Matrix3& s : model.symmetry) {
    if (s[2][2] > 0.5) ++aboutZ;
    if (s[2][2] < -0.5) model.PhiSpan = 90;
  }
  model.phi2Span = 360.0 / std::max(1, aboutZ);
  for (int k = 0; k < 3; ++k) {
    Figure f;
    if (families[k].empty() || !Usable_Figure(store, k, f)) continue;
    model.figures.push_back(std::move(f));
    model.normals.push_back(families[k]);
    model.labels.push_back(store.PFLabel[k].empty() ? Family_Text(store.SlotFamily[k], cell)
                                                    : store.PFLabel[k]);
  }
  return model;
}

double Azimuth(double x, double y) {
  double beta = std::atan2(y, x) * kDegrees;
  if (beta < 0) beta += 360.0;
  if (beta >= 360.0) beta = 0;
  return beta;
}

// The mean of the normalised figures at the upper-hemisphere poles of orientation m, passing over
// the poles `skip(figure, pole)` names; 0 when no pole is left.
template <class Skip>
double Mean_At_Poles(const Model& model, const Matrix3& m, Skip skip) {
  double sum = 0;
  int count = 0;
  for (size_t f = 0; f < model.figures.size(); ++f) {
    const Figure& fig = model.figures[f];
    for (const Point3& n : model.normals[f]) {
      const Point3 s = Turn(m, n);
      // Lower hemisphere: its opposite pole is in the family. Both ends of an equatorial normal
      // are drawn, and both are read.
      if (s.z < -kEquator) continue;
      if (skip(f, s)) continue;
      const double alpha = std::acos(std::min(1.0, s.z)) * kDegrees;
      double v;
      sum += fig.At(alpha, Azimuth(s.x, s.y), v) ? v : kUnmeasured;
      ++count;
    }
  }
  return count ? sum / count : 0.0;
}

// The score of the orientation m.
double Score(const Model& model, const Matrix3& m) {
  return Mean_At_Poles(model, m, [](size_t, const Point3&) { return false; });
}

// A turn by `degrees` about the unit sample direction `axis`, applied after m (Rodrigues).
Matrix3 Turned_About(const Matrix3& m, const Point3& axis, double degrees) {
  const double c = std::cos(degrees * kRadians), s = std::sin(degrees * kRadians), k = 1 - c;
  const double x = axis.x, y = axis.y, z = axis.z;
  const Matrix3 r{{{c + x * x * k, x * y * k - z * s, x * z * k + y * s},
                   {y * x * k + z * s, c + y * y * k, y * z * k - x * s},
                   {z * x * k - y * s, z * y * k + x * s, c + z * z * k}}};
  return Multiply(r, m);
}

// The directions of the small turns a climb tries: the sample axes and the diagonals between
// each two of them, so that a ridge running between two axes is climbed along, not zigzagged.
const std::array<Point3, 9>& Climb_Axes() {
  static const std::array<Point3, 9> axes = [] {
    const double h = std::sqrt(0.5);
    return std::array<Point3, 9>{{{1, 0, 0},
                                  {0, 1, 0},
                                  {0, 0, 1},
                                  {h, h, 0},
                                  {h, -h, 0},
                                  {h, 0, h},
                                  {h, 0, -h},
                                  {0, h, h},
                                  {0, h, -h}}};
  }();
  return axes;
}

// Climbs from m to the score's own maximum nearby by small turns, either way about each of the
// climb's axes, halving the turn until it is below 0.01 degrees: the orientation reported is one
// no small turn improves on.
Matrix3 Refine(const Model& model, Matrix3 m, double step, double& score) {
  score = Score(model, m);
  for (int guard = 0; step >= 0.01 && guard < 4000; ++guard) {
    double best = score;
    Matrix3 next = m;
    for (const Point3& axis : Climb_Axes())
      for (double sign : {1.0, -1.0}) {
        const Matrix3 t = Turned_About(m, axis, sign * step);
        const double v = Score(model, t);
        if (v > best + 1e-12) {
          best = v;
          next = t;
        }
      }
    if (best > score) {
      m = next;
      score = best;
    } else {
      step *= 0.5;
    }
  }
  return m;
}

struct Candidate {
  Matrix3 m;
  double score;
};

// The score of m over its poles that no pole of the orientations in `kept` lies on (within 10
// degrees, in the same figure): what m shows that the stronger orientations do not. A strong
// component makes maxima of its own elsewhere, orientations that turn a few of their poles onto
// its peaks and the rest onto the background; those show nothing of their own.
double Unexplained_Score(const Model& model, const Matrix3& m, const std::vector<Candidate>& kept) {
  const double near = std::cos(10.0 * kRadians);
  return Mean_At_Poles(model, m, [&](size_t f, const Point3& s) {
    for (const Candidate& k : kept)
      for (const Point3& other : model.normals[f]) {
        const Point3 p = Turn(k.m, other);
        // Either sign: the family holds both, and near the rim they are one point of the figure.
        if (std::fabs(p.x * s.x + p.y * s.y + p.z * s.z) > near) return true;
      }
    return false;
  });
}

double Round1(double v) {
  return std::round(v * 10.0) / 10.0;
}

// The equivalent of m under the cell's symmetry that reads most simply: the smallest Phi, then
// the smallest phi2, then phi1, compared in the whole degrees the scroll bars show (359.9 counting
// as 0), so that Goss reads (0, 45, 0) and not (180, 44.9, 89.9).
EulerAngles Simplest_Angles(const Model& model, const Matrix3& m) {
  const auto whole = [](double a) { return std::round(a >= 359.5 ? a - 360.0 : a); };
  const auto key = [&](const EulerAngles& a) {
    return std::array{whole(a.Phi), whole(a.phi2), whole(a.phi1), a.Phi, a.phi2, a.phi1};
  };
  EulerAngles best{};
  bool first = true;
  for (const Matrix3& s : model.symmetry) {
    EulerAngles e = Euler_Of(Multiply(m, s));
    e = {Round1(e.phi1), Round1(e.Phi), Round1(e.phi2)};
    if (e.phi1 >= 360.0) e.phi1 = 0;
    if (e.phi2 >= 360.0) e.phi2 = 0;
    if (first || key(e) < key(best)) best = e;
    first = false;
  }
  return best;
}

FittedOrientation Describe(const Model& model, const Candidate& c, const FitOptions& options) {
  FittedOrientation o;
  o.angles = Simplest_Angles(model, c.m);
  const double a[3] = {o.angles.phi1, o.angles.Phi, o.angles.phi2};
  for (int k = 0; k < 3; ++k) {
    int d = Round_Int(a[k]);
    if (d >= 360) d -= 360;
    o.whole[k] = d;
  }
  const MillerPair pair = Nearest_Miller_Pair(o.angles.phi1, o.angles.Phi, o.angles.phi2);
  o.hkl = pair.hkl;
  o.uvw = pair.uvw;
  o.millerMiss = pair.miss;
  if (model.hexagonal) {
    const HexMillerPair hex =
        Euler_To_Hex_Miller(o.angles.phi1, o.angles.Phi, o.angles.phi2, model.a, model.c);
    o.fourIndex = true;
    o.hkil = hex.hkil;
    o.uvtw = hex.uvtw;
    o.hexMiss = hex.miss;
    // A basal texture: the c axes, the (0002) poles, near the sheet normal.
    const double tilt = std::acos(std::min(1.0, std::fabs(c.m[2][2]))) * kDegrees;
    if (tilt <= kBasalWithin) {
      o.component = &Basal_Texture();
      o.componentDistance = tilt;
    }
  }
  o.score = c.score;
  if (model.cubic) {
    // A component of rolled sheet comes in the variants the sheet's own symmetry makes of it
    // (half turns about the rolling, transverse and normal directions): Brass at phi1 = 35 and
    // at -35 degrees are both Brass.
    static const std::array<Matrix3, 4> kSheet{{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                                                {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
                                                {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
                                                {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}}};
    double nearest = 1e9;
    for (const TextureComponent& t : Texture_Components())
      for (const Matrix3& r : kSheet) {
        const double d = Misorientation(Multiply(r, Orientation_Matrix(t.phi1, t.Phi, t.phi2)), c.m,
                                        Cubic_Rotations());
        if (d < nearest) {
          nearest = d;
          o.component = &t;
        }
      }
    if (nearest <= options.nameWithin) {
      o.componentDistance = nearest;
    } else {
      o.component = nullptr;
    }
  }
  return o;
}

// A free turn about the sample direction d, turned into the upper hemisphere.
FreeTurn Turn_About(FreeTurn::Kind kind, const std::string& label, Point3 d) {
  if (d.z < 0) d = {-d.x, -d.y, -d.z};
  return {kind, label, std::acos(std::min(1.0, d.z)) * kDegrees, Azimuth(d.x, d.y)};
}

// The eigenvector of the symmetric matrix a for its largest eigenvalue (Jacobi's rotations).
Point3 Top_Eigenvector(Matrix3 a) {
  Matrix3 v{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int sweep = 0; sweep < 50; ++sweep) {
    const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    if (off < 1e-24) break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        if (std::fabs(a[p][q]) < 1e-300) continue;
        const double theta = 0.5 * std::atan2(2 * a[p][q], a[q][q] - a[p][p]);
        const double c = std::cos(theta), s = std::sin(theta);
        for (int k = 0; k < 3; ++k) {  // a = J^T a J
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < 3; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  int top = 0;
  for (int k = 1; k < 3; ++k)
    if (a[k][k] > a[top][top]) top = k;
  return {v[0][top], v[1][top], v[2][top]};
}

// The turn the measured ranges leave free at the best orientation c; none when the
// poles inside the ranges fix all three angles. They do not when fewer than two poles that are
// not parallel fall inside (a single pole is seen the same however the crystal turns about it),
// or when the score runs along a ridge: turning about the score's flattest axis by 10 degrees
// either way loses almost nothing of what the orientation scores above random (looked for only
// when `ridges`).
FreeTurn Free_Rotation(const Model& model, const Candidate& c, bool ridges) {
  std::vector<std::pair<Point3, size_t>> inside;  // sample directions, with their figure
  for (size_t f = 0; f < model.figures.size(); ++f) {
    const Figure& fig = model.figures[f];
    for (const Point3& n : model.normals[f]) {
      const Point3 s = Turn(c.m, n);
      if (s.z < -kEquator) continue;
      if (std::acos(std::min(1.0, s.z)) * kDegrees / fig.alphaStep <= fig.edge)
        inside.push_back({s, f});
    }
  }
  if (inside.empty()) return {FreeTurn::Any, {}, 0, 0};
  const double parallel = std::cos(5.0 * kRadians);
  bool fixed = false;
  for (size_t i = 0; i < inside.size() && !fixed; ++i)
    for (size_t j = i + 1; j < inside.size() && !fixed; ++j) {
      const Point3 &a = inside[i].first, &b = inside[j].first;
      fixed = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z) < parallel;
    }
  if (!fixed)
    return Turn_About(FreeTurn::AboutPole, model.labels[inside.front().second],
                      inside.front().first);
  if (!ridges) return {};
  // The score's curvature about the three sample axes, by differences a step h apart.
  const double h = 2.0;
  const Point3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const auto score = [&](const Point3& axis, double degrees) {
    return Score(model, Turned_About(c.m, axis, degrees));
  };
  const double f0 = Score(model, c.m);
  Matrix3 curvature{};
  for (int i = 0; i < 3; ++i) {
    curvature[i][i] = (score(axes[i], h) - 2 * f0 + score(axes[i], -h)) / (h * h);
    for (int j = i + 1; j < 3; ++j) {
      const double r = std::sqrt(0.5);
      const Point3 sum{r * (axes[i].x + axes[j].x), r * (axes[i].y + axes[j].y),
                       r * (axes[i].z + axes[j].z)};
      const Point3 diff{r * (axes[i].x - axes[j].x), r * (axes[i].y - axes[j].y),
                        r * (axes[i].z - axes[j].z)};
      // Along (e_i + e_j) / sqrt 2 and (e_i - e_j) / sqrt 2 the curvature is
      // (H_ii + H_jj) / 2 +- H_ij.
      const double plus = (score(sum, h) - 2 * f0 + score(sum, -h)) / (h * h);
      const double minus = (score(diff, h) - 2 * f0 + score(diff, -h)) / (h * h);
      curvature[i][j] = curvature[j][i] = (plus - minus) / 2;
    }
  }
  const Point3 flat = Top_Eigenvector(curvature);  // the least negative curvature
  const double gain = f0 - kUnmeasured;
  if (!(gain > 0)) return {};
  const double lost = f0 - std::min(score(flat, 10.0), score(flat, -10.0));
  if (lost > 0.02 * gain) return {};
  for (const auto& [s, f] : inside)
    if (std::fabs(s.x * flat.x + s.y * flat.y + s.z * flat.z) > parallel)
      return Turn_About(FreeTurn::AboutPole, model.labels[f], s);
  return Turn_About(FreeTurn::AboutAxis, {}, flat);
}

// Where one pole of one figure falls for the turn of the current grid row, before phi1.
struct RowPole {
  int figure;
  double a;  // alpha in ring steps
  double b;  // beta in value steps, for phi1 = 0
};

}  // namespace

double Orientation_Score(const PoleFigureStore& store, const UnitCell& cell, double phi1,
                         double Phi, double phi2) {
  return Score(Build_Model(store, cell), Orientation_Matrix(phi1, Phi, phi2));
}

FitResult Fit_Orientations(const PoleFigureStore& store, const UnitCell& cell,
                           const FitOptions& options) {
  FitResult result;
  const Model model = Build_Model(store, cell);
  result.cubic = model.cubic;
  result.hexagonal = model.hexagonal;
  result.figuresUsed = model.labels;
  if (model.figures.empty()) return result;
  const auto poll = [&] {
    if (options.poll) options.poll();
  };

  // The coarse grid over the part of orientation space that holds every orientation up to the
  // cell's symmetry (for a cubic cell phi2 and Phi up to 90 degrees, three times over). Turning by
  // phi1 about the sample normal leaves every pole's tilt and adds phi1 to its azimuth, so a row
  // of the grid (one Phi, one phi2) projects its poles once and reads them at every phi1 by
  // shifting the azimuth.
  const double step = std::clamp(options.coarseStep, 0.5, 30.0);
  const bool whole = model.phi2Span >= 360.0;
  const int nPhi1 = static_cast<int>(std::ceil(360.0 / step - 1e-9));
  const int nPhi = static_cast<int>(std::floor(model.PhiSpan / step + 1e-9)) + 1;
  const int nPhi2 = static_cast<int>(std::ceil(model.phi2Span / step - 1e-9));
  const double phi1Step = 360.0 / nPhi1, phi2Step = model.phi2Span / nPhi2;
  const double PhiStep = model.PhiSpan / (nPhi - 1);
  std::vector<double> grid(static_cast<size_t>(nPhi) * nPhi2 * nPhi1);
  size_t poles = 0;
  for (const auto& n : model.normals) poles += n.size();
  std::vector<RowPole> row(poles);
  std::vector<double> shift(model.figures.size());
  for (int p = 0; p < nPhi; ++p) {
    for (int q = 0; q < nPhi2; ++q) {
      const Matrix3 m = Orientation_Matrix(0, p * PhiStep, q * phi2Step);
      size_t count = 0;
      for (size_t f = 0; f < model.figures.size(); ++f) {
        const Figure& fig = model.figures[f];
        for (const Point3& n : model.normals[f]) {
          const Point3 s = Turn(m, n);
          if (s.z < -kEquator) continue;
          const double alpha = std::acos(std::min(1.0, s.z)) * kDegrees;
          row[count++] = {static_cast<int>(f), alpha / fig.alphaStep,
                          Azimuth(s.x, s.y) / fig.betaStep};
        }
      }
      double* out = grid.data() + (static_cast<size_t>(p) * nPhi2 + q) * nPhi1;
      for (size_t f = 0; f < model.figures.size(); ++f)
        shift[f] = phi1Step / model.figures[f].betaStep;
      for (int k = 0; k < nPhi1; ++k) {
        double sum = 0;
        for (size_t i = 0; i < count; ++i) {
          const RowPole& pole = row[i];
          const Figure& fig = model.figures[pole.figure];
          double b = pole.b + k * shift[pole.figure];
          if (b >= fig.period) b -= fig.period * std::floor(b / fig.period);
          double v;
          sum += fig.AtGrid(pole.a, b, v, false) ? v : kUnmeasured;
        }
        out[k] = count ? sum / count : 0.0;
      }
    }
    poll();
  }

  // Local maxima of the grid, strongest first.
  const auto at = [&](int p, int q, int k) {
    return grid[(static_cast<size_t>(p) * nPhi2 + q) * nPhi1 + k];
  };
  std::vector<std::array<int, 3>> maxima;
  for (int p = 0; p < nPhi; ++p)
    for (int q = 0; q < nPhi2; ++q)
      for (int k = 0; k < nPhi1; ++k) {
        const double v = at(p, q, k);
        bool peak = v >= at(p, q, (k + 1) % nPhi1) && v >= at(p, q, (k + nPhi1 - 1) % nPhi1);
        // phi2 goes round in the whole space; in a reduced part its edges border other copies.
        if (peak && (q + 1 < nPhi2 || whole)) peak = v >= at(p, (q + 1) % nPhi2, k);
        if (peak && (q > 0 || whole)) peak = v >= at(p, (q + nPhi2 - 1) % nPhi2, k);
        if (peak && p + 1 < nPhi) peak = v >= at(p + 1, q, k);
        if (peak && p > 0) peak = v >= at(p - 1, q, k);
        if (peak) maxima.push_back({p, q, k});
      }
  std::stable_sort(maxima.begin(), maxima.end(), [&](const auto& x, const auto& y) {
    return at(x[0], x[1], x[2]) > at(y[0], y[1], y[2]);
  });

  // Seeds: the strongest maxima that are not the same orientation seen twice; every seed but the
  // first must come near the score that counts.
  const size_t maxSeeds = static_cast<size_t>(std::max(1, options.top)) * 3 + 3;
  std::vector<Candidate> seeds;
  for (const auto& g : maxima) {
    const double v = at(g[0], g[1], g[2]);
    if (!seeds.empty() && v < 0.75 * options.minScore) break;
    const Matrix3 m = Orientation_Matrix(g[2] * phi1Step, g[0] * PhiStep, g[1] * phi2Step);
    const bool near = std::any_of(seeds.begin(), seeds.end(), [&](const Candidate& s) {
      return Misorientation(s.m, m, model.symmetry) < 0.5 * options.separation;
    });
    if (near) continue;
    seeds.push_back({m, v});
    if (seeds.size() >= maxSeeds) break;
  }

  for (Candidate& s : seeds) {
    s.m = Refine(model, s.m, step / 2, s.score);
    poll();
  }
  std::stable_sort(seeds.begin(), seeds.end(),
                   [](const Candidate& x, const Candidate& y) { return x.score > y.score; });
  if (!seeds.empty()) result.bestScore = seeds.front().score;
  if (!seeds.empty()) {
    // Too few poles inside the ranges fix nothing, however strong; a ridge only shows on a
    // texture, since a random one is flat every way.
    result.free = Free_Rotation(model, seeds.front(), seeds.front().score >= options.minScore);
    if (result.free.kind != FreeTurn::None) return result;
  }

  std::vector<Candidate> kept;
  for (const Candidate& s : seeds) {
    if (static_cast<int>(kept.size()) >= options.top || s.score < options.minScore) break;
    const bool near = std::any_of(kept.begin(), kept.end(), [&](const Candidate& k) {
      return Misorientation(k.m, s.m, model.symmetry) < options.separation;
    });
    if (!near && Unexplained_Score(model, s.m, kept) >= options.minScore) kept.push_back(s);
  }
  for (const Candidate& k : kept) result.orientations.push_back(Describe(model, k, options));
  return result;
}

std::string Free_Turn_Text(const FreeTurn& t) {
  const auto degrees = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f\u00b0", v);
    return std::string(text);
  };
  const std::string where = "\u03b1 = " + degrees(t.alpha) + ", \u03b2 = " + degrees(t.beta);
  switch (t.kind) {
    case FreeTurn::Any:
      return "no pole falls inside the measured ranges: every turn is free";
    case FreeTurn::AboutPole:
      return "the turn about the " + t.label + " pole at " + where + " is free";
    case FreeTurn::AboutAxis:
      return "the turn about the sample direction at " + where + " is free";
    case FreeTurn::None:
      break;
  }
  return {};
}
