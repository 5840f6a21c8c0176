#include "publish/Field.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#include "geometry/Stereo.h"
#include "measured/Render.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

bool FigureField::Build(const PoleFigureStore& store, int figure, Projection projection) {
  ringRadius_.clear();
  values_.clear();
  if (figure < 0 || figure > 2 || store.PFLoaded[figure] != 1) return false;
  if (!render_detail::HeaderUsable(store, figure)) return false;
  const double aStep = store.AlphaStep[figure];
  betaStep_ = store.BetaStep[figure];
  inverseStep_ = 1.0 / betaStep_;
  // The window's nodes: each measured value at its own tilt and azimuth, rings 0 .. nA, up to
  // the first ring at or past the equator.
  const int nA = PF_Last_Ring(store, figure);
  const int nB = PF_Ring_Values(store, figure);
  const auto& rings = store.PFData[figure];
  if (nA < 0 || nB < 1 || rings.size() < static_cast<size_t>(nA) + 1) return false;
  for (int i = 0; i <= nA; ++i) {
    if (rings[i].size() < static_cast<size_t>(nB)) return false;
    const double r = ProjectedRadius(i * aStep, projection);
    if (i > 0 && !(r > ringRadius_.back())) break;  // a header tilting past a half turn
    ringRadius_.push_back(r);
    values_.emplace_back(rings[i].begin(), rings[i].begin() + nB);
    if (i * aStep >= 90.0) break;
  }
  // Ring 0 is one point, the centre: the field takes the mean of its values there.
  centre_ = 0;
  for (double v : values_[0]) centre_ += v;
  centre_ /= nB;
  // Beyond the last ring its values hold out to the edge of its band.
  outer_ = ProjectedRadius(PF_Measured_Edge(store, figure), projection);
  min_ = std::numeric_limits<double>::infinity();
  max_ = -min_;
  for (const auto& ring : values_)
    for (double v : ring) {
      min_ = std::min(min_, v);
      max_ = std::max(max_, v);
    }
  return true;
}

double FigureField::At(double x, double y) const {
  // Azimuth 0 straight below the centre, 90 degrees to its right.
  return AtPolar(std::sqrt(x * x + y * y), 90.0 - std::atan2(y, x) * (180.0 / Pi));
}

double FigureField::AtPolar(double r, double beta) const {
  if (values_.empty() || !(r <= outer_)) return NaN;
  if (beta < 0) beta += 360.0;
  if (beta >= 360.0) beta -= 360.0;
  const int nB = static_cast<int>(values_[0].size());
  int j = static_cast<int>(beta * inverseStep_);
  int j1;
  double t;
  if (j >= nB - 1) {  // the wedge from the last value round to value 0 at a full turn
    j = nB - 1;
    j1 = 0;
    const double from = j * betaStep_;
    t = (beta - from) / (360.0 - from);
  } else {
    j1 = j + 1;
    t = beta * inverseStep_ - j;
  }
  t = std::clamp(t, 0.0, 1.0);
  auto ring = [&](size_t i) { return values_[i][j] + (values_[i][j1] - values_[i][j]) * t; };
  // The azimuths of ring 0 meet at the centre: the field runs from their mean there, so it has
  // one value at the centre and contours close round it.
  auto node = [&](size_t i) { return i == 0 ? centre_ : ring(i); };
  if (r >= ringRadius_.back()) return node(ringRadius_.size() - 1);
  const size_t i =
      std::upper_bound(ringRadius_.begin(), ringRadius_.end(), r) - ringRadius_.begin() - 1;
  const double u = (r - ringRadius_[i]) / (ringRadius_[i + 1] - ringRadius_[i]);
  return node(i) + (node(i + 1) - node(i)) * u;
}

namespace {

// Where the level crosses the segment from a (below it) to b (at or above it), by regula falsi
// with the Illinois step: the field is nearly linear along a short edge, so a few evaluations put
// the point on the level to rounding.
FieldPoint Crossing(const FigureField& f, FieldPoint a, FieldPoint b, double va, double vb,
                    double level) {
  double t0 = 0, t1 = 1;
  double f0 = va - level, f1 = vb - level;
  const double tolerance = 1e-12 * std::max(1.0, std::abs(level));
  auto at = [&](double t) { return FieldPoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
  double t = 0.5, ft = 0;
  int side = 0;
  for (int k = 0; k < 60; ++k) {
    t = (f1 != f0) ? t0 + (t1 - t0) * (-f0) / (f1 - f0) : 0.5 * (t0 + t1);
    if (!(t > t0 && t < t1)) t = 0.5 * (t0 + t1);
    const FieldPoint p = at(t);
    ft = f.At(p.x, p.y) - level;
    if (std::abs(ft) <= tolerance || t1 - t0 < 1e-15) break;
    if (ft < 0) {
      t0 = t;
      f0 = ft;
      if (side == -1) f1 *= 0.5;
      side = -1;
    } else {
      t1 = t;
      f1 = ft;
      if (side == 1) f0 *= 0.5;
      side = 1;
    }
  }
  return at(t);
}

// An array of n zeroed values, its memory taken from the system page by page as it is first
// touched (calloc of a large block maps fresh zero pages).
template <typename T>
class Untouched {
 public:
  explicit Untouched(size_t n) : data_(static_cast<T*>(std::calloc(n, sizeof(T)))) {
    if (!data_) throw std::bad_alloc();
  }
  ~Untouched() { std::free(data_); }
  Untouched(const Untouched&) = delete;
  Untouched& operator=(const Untouched&) = delete;
  T& operator[](size_t k) const { return data_[k]; }

 private:
  T* data_;
};

// Drops the vertices that lie within tolerance of the line through their neighbours kept
// (Douglas and Peucker): those that only repeat a straight run. The points kept are vertices
// found on the level, so the line still lies on it wherever it bends.
void Simplify(std::vector<FieldPoint>& pts, bool closed, double tolerance) {
  const size_t n = pts.size();
  if (n < 4) return;
  std::vector<char> keep(n, 0);
  keep[0] = keep[n - 1] = 1;
  if (closed) keep[n / 2] = 1;  // a loop is two runs, from its start to its middle and back
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t a = 0, b = 1; b < n; ++b)
    if (keep[b]) {
      runs.emplace_back(a, b);
      a = b;
    }
  while (!runs.empty()) {
    const auto [a, b] = runs.back();
    runs.pop_back();
    if (b <= a + 1) continue;
    const double dx = pts[b].x - pts[a].x, dy = pts[b].y - pts[a].y;
    const double len = std::hypot(dx, dy);
    size_t far = a;
    double worst = -1;
    for (size_t k = a + 1; k < b; ++k) {
      const double ex = pts[k].x - pts[a].x, ey = pts[k].y - pts[a].y;
      const double d = len > 0 ? std::abs(ex * dy - ey * dx) / len : std::hypot(ex, ey);
      if (d > worst) {
        worst = d;
        far = k;
      }
    }
    if (worst > tolerance) {
      keep[far] = 1;
      runs.emplace_back(a, far);
      runs.emplace_back(far, b);
    }
  }
  size_t out = 0;
  for (size_t k = 0; k < n; ++k)
    if (keep[k]) pts[out++] = pts[k];
  pts.resize(out);
}

}  // namespace

std::vector<ContourLine> Contour_Lines(const FigureField& field, const std::vector<double>& levels,
                                       int cells) {
  std::vector<ContourLine> lines;
  if (cells < 2 || !(field.OuterRadius() > 0)) return lines;
  const int n = cells + 1;  // samples a side
  const double r = field.OuterRadius();
  const double h = 2.0 * r / cells;
  // Positions symmetric about the centre to the last bit, so that one quadrant's radii and
  // azimuths give the other three's.
  const double halfStep = r / cells;
  auto pos = [&](int i, int j) {
    return FieldPoint{(2 * i - cells) * halfStep, (2 * j - cells) * halfStep};
  };
  std::vector<double> sample(static_cast<size_t>(n) * n);
  for (int j = cells - cells / 2; j < n; ++j)
    for (int i = cells - cells / 2; i < n; ++i) {
      const FieldPoint p = pos(i, j);  // x, y >= 0
      const double radius = std::sqrt(p.x * p.x + p.y * p.y);
      const double theta = std::atan2(p.y, p.x) * (180.0 / Pi);
      auto at = [&](int si, int sj) -> double& { return sample[static_cast<size_t>(sj) * n + si]; };
      at(i, j) = field.AtPolar(radius, 90.0 - theta);
      at(cells - i, j) = field.AtPolar(radius, 270.0 + theta);
      at(i, cells - j) = field.AtPolar(radius, 90.0 + theta);
      at(cells - i, cells - j) = field.AtPolar(radius, 270.0 - theta);
    }
  auto value = [&](int i, int j) { return sample[static_cast<size_t>(j) * n + i]; };

  // Per edge (2k from sample k to its right, 2k + 1 to the one below it): its crossing point and
  // the two segments that end on it, numbered from 1, 0 for none. Kept across levels; only the
  // edges used are cleared. The memory is the system's zeroed pages, which it hands out as they
  // are first touched: the grid's edges are many, those a line crosses few.
  const size_t edges = 2 * static_cast<size_t>(n) * n;
  const Untouched<FieldPoint> points(edges);
  const Untouched<std::array<int, 2>> ends(edges);
  std::vector<int64_t> touched;
  std::vector<std::pair<int64_t, int64_t>> segments;
  std::vector<char> used;
  for (double level : levels) {
    for (int64_t e : touched) ends[e] = {0, 0};
    touched.clear();
    segments.clear();
    auto edgePoint = [&](int64_t edge) {
      if (ends[edge][0] != 0) return;
      touched.push_back(edge);
      const int64_t k = edge / 2;
      const int i = static_cast<int>(k % n), j = static_cast<int>(k / n);
      const int i2 = (edge % 2 == 0) ? i + 1 : i, j2 = (edge % 2 == 0) ? j : j + 1;
      FieldPoint a = pos(i, j), b = pos(i2, j2);
      double va = value(i, j), vb = value(i2, j2);
      if (va >= level) {
        std::swap(a, b);
        std::swap(va, vb);
      }
      points[edge] = Crossing(field, a, b, va, vb, level);
    };
    auto segment = [&](int64_t e1, int64_t e2) {
      edgePoint(e1);
      edgePoint(e2);
      const int s = static_cast<int>(segments.size());
      for (int64_t e : {e1, e2}) ends[e][ends[e][0] == 0 ? 0 : 1] = s + 1;
      segments.emplace_back(e1, e2);
    };
    for (int j = 0; j + 1 < n; ++j)
      for (int i = 0; i + 1 < n; ++i) {
        const double v00 = value(i, j), v10 = value(i + 1, j), v11 = value(i + 1, j + 1),
                     v01 = value(i, j + 1);
        if (std::isnan(v00 + v10 + v11 + v01)) continue;  // a corner beyond the field
        const int code =
            (v00 >= level) | (v10 >= level) << 1 | (v11 >= level) << 2 | (v01 >= level) << 3;
        if (code == 0 || code == 15) continue;
        const int64_t k = static_cast<int64_t>(j) * n + i;
        const int64_t top = 2 * k, left = 2 * k + 1, bottom = 2 * (k + n), right = 2 * (k + 1) + 1;
        switch (code) {
          case 1:
          case 14:
            segment(top, left);
            break;
          case 2:
          case 13:
            segment(top, right);
            break;
          case 3:
          case 12:
            segment(left, right);
            break;
          case 4:
          case 11:
            segment(right, bottom);
            break;
          case 6:
          case 9:
            segment(top, bottom);
            break;
          case 7:
          case 8:
            segment(left, bottom);
            break;
          case 5:
          case 10: {
            // Two corners above and two below, diagonally: the middle decides which pairs join.
            const FieldPoint c = pos(i, j);
            const bool midAbove = field.At(c.x + h / 2, c.y + h / 2) >= level;
            const bool v00Above = code == 5;
            if (midAbove == v00Above) {  // the above corners connect through the middle
              segment(top, right);
              segment(left, bottom);
            } else {
              segment(top, left);
              segment(right, bottom);
            }
            break;
          }
        }
      }

    // Chains of segments into polylines: first from the ends of open lines, then the loops.
    used.assign(segments.size(), 0);
    auto walk = [&](size_t first, int64_t from) {
      ContourLine line;
      line.level = level;
      line.points.push_back(points[from]);
      size_t s = first;
      int64_t at = from;
      for (;;) {
        used[s] = 1;
        const int64_t next = segments[s].first == at ? segments[s].second : segments[s].first;
        line.points.push_back(points[next]);
        at = next;
        int following = -1;
        for (int t : ends[at])
          if (t > 0 && !used[t - 1]) following = t - 1;
        if (following < 0) break;
        s = static_cast<size_t>(following);
      }
      if (line.points.size() > 2 && at == from) {
        line.closed = true;
        line.points.pop_back();
      }
      Simplify(line.points, line.closed, 0.1 * h);
      lines.push_back(std::move(line));
    };
    for (size_t s = 0; s < segments.size(); ++s) {
      if (used[s]) continue;
      for (int64_t e : {segments[s].first, segments[s].second})
        if (!used[s] && ends[e][1] == 0) walk(s, e);
    }
    for (size_t s = 0; s < segments.size(); ++s)
      if (!used[s]) walk(s, segments[s].first);
  }
  return lines;
}
