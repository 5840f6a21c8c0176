#include "odf/Odf.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <unordered_map>

#include "geometry/PlaneFamily.h"
#include "odf/Projection.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

double Wrap(double x, double period) {
  double d = std::fmod(x, period);
  if (d < 0) d += period;
  if (d >= period) d -= period;
  return d;
}

// The file's values on the figure's grid of nodes (tilt k * step, azimuth j * step): read by
// bilinear interpolation where the file's grid is as coarse as ours or coarser, and as the mean
// over the node's own patch (weighted by the area each value covers) where it is finer, so a 1°
// figure is not read at a few of its points only. Nodes outside the measured range are marked.
struct ObservedFigure {
  std::vector<double> value;  // per node, the file's units
  std::vector<uint8_t> measured;
  double maxTilt = 0;
};

double Mean_Step(const std::vector<double>& v) {
  return v.size() > 1 ? (v.back() - v.front()) / double(v.size() - 1) : 0;
}

ObservedFigure Observe(const RawFigure& raw, const PoleGrid& grid) {
  ObservedFigure obs;
  obs.value.assign(grid.Nodes(), 0);
  obs.measured.assign(grid.Nodes(), 0);
  const auto& t = raw.tilts;
  const auto& a = raw.azimuths;
  if (t.empty() || a.empty()) return obs;
  obs.maxTilt = t.back();
  const double tStep = Mean_Step(t), aStep = a.size() > 1 ? Mean_Step(a) : 360.0;
  const bool fullCircle = a.back() - a.front() + aStep >= 359.5;
  const double step = grid.step;
  const bool finer = (tStep > 0 && tStep < 0.6 * step) || aStep < 0.6 * step;

  // Index of the last value <= x in an ascending list (0 when below the first).
  auto below = [](const std::vector<double>& v, double x) {
    const auto it = std::upper_bound(v.begin(), v.end(), x);
    return it == v.begin() ? size_t(0) : size_t(it - v.begin() - 1);
  };
  // A value that is no number, or is missing, counts as nothing; a negative one (a background
  // subtracted too far) as zero.
  auto value = [&](size_t i, size_t j) {
    if (i >= raw.values.size() || j >= raw.values[i].size()) return 0.0;
    const double v = raw.values[i][j];
    return std::isfinite(v) ? std::max(0.0, v) : 0.0;
  };
  // Bilinear between the scans and round the circle.
  auto interpolate = [&](double tilt, double az) {
    const double tc = std::clamp(tilt, t.front(), t.back());
    size_t i = below(t, tc);
    size_t i1 = std::min(i + 1, t.size() - 1);
    const double u = i1 > i ? (tc - t[i]) / (t[i1] - t[i]) : 0;
    double azr = Wrap(az - a.front(), 360.0) + a.front();
    size_t j, j1;
    double v;
    if (azr > a.back()) {  // between the last value and the first, round the circle
      j = a.size() - 1;
      j1 = 0;
      const double gap = a.front() + 360.0 - a.back();
      v = gap > 0 ? (azr - a.back()) / gap : 0;
    } else {
      j = below(a, azr);
      j1 = std::min(j + 1, a.size() - 1);
      v = j1 > j ? (azr - a[j]) / (a[j1] - a[j]) : 0;
    }
    return (1 - u) * ((1 - v) * value(i, j) + v * value(i, j1)) +
           u * ((1 - v) * value(i1, j) + v * value(i1, j1));
  };

  const double tTol = std::max(0.5 * std::max(tStep, 0.0), 1e-6);
  for (int k = 0; k < grid.nTilt; ++k) {
    const double tilt = k * step;
    if (tilt > t.back() + 1e-6 || tilt < t.front() - tTol) continue;
    for (int j = 0; j < grid.nAz; ++j) {
      const double az = j * step;
      if (!fullCircle) {
        const double rel = Wrap(az - a.front(), 360.0);
        if (rel > a.back() - a.front() + 1e-6) continue;
      }
      const size_t n = grid.Node(k, j);
      obs.measured[n] = 1;
      if (!finer) {
        obs.value[n] = interpolate(tilt, az);
        continue;
      }
      // The mean over the node's patch: tilts within half a step, azimuths within half a step.
      double sum = 0, weight = 0;
      const size_t i0 = below(t, tilt - 0.5 * step);
      for (size_t i = i0; i < t.size() && t[i] <= tilt + 0.5 * step; ++i) {
        if (t[i] < tilt - 0.5 * step) continue;
        const double w = std::max(std::sin(t[i] * kRad), 0.5 * tStep * kRad);
        for (size_t jj = 0; jj < a.size(); ++jj) {
          const double d = std::fabs(Wrap(a[jj] - az + 180.0, 360.0) - 180.0);
          if (k > 0 && d > 0.5 * step + 1e-9) continue;
          sum += w * value(i, jj);
          weight += w;
        }
      }
      obs.value[n] = weight > 0 ? sum / weight : interpolate(tilt, az);
    }
  }
  return obs;
}

struct Problem {
  OdfFigureUsed used;
  ObservedFigure observed;
  size_t family = 0;  // its projection: figures of one family share one
  size_t group = 0;   // its family and measured range: such figures share one correlation
};

// Figures of one family measured over the same nodes: the cell's update takes the mean of their
// log ratios over the same shares, so their ratios are summed first and correlated once.
struct Group {
  size_t family = 0;
  std::vector<size_t> members;
  RingValues ratio;  // the members' log ratios summed, this iteration
  // Per cell, the share of its poles on the measured nodes: fixed by the measured range, so
  // found once; 0 where the cell's poles miss the range.
  std::vector<double> weight;
  std::vector<double> perNode;
};

bool Stopped(const std::atomic<int>* stop) {
  return stop && stop->load(std::memory_order_relaxed) != 0;
}

// What the reconstruction holds at its peak: the ODF, the tables, and per figure, per group of
// figures and per thread their values on the figure's nodes.
double Odf_Work_Bytes(const OrientationGrid& grid, const PoleGrid& poles,
                      const std::vector<size_t>& tables, size_t figures, size_t groups,
                      int threads) {
  const double nodes = double(poles.Nodes());
  double sum = 0;
  for (size_t t : tables) sum += double(t);
  const double cells = double(grid.Size()) * sizeof(double);
  const double perFigure = nodes * (2 * sizeof(double) + 1);  // values, measured, log ratio
  // Its ratios' rings (single precision, each node about twice over) and their sum, and each
  // cell's share on its measured range.
  const double perGroup =
      nodes * (2 * sizeof(float) + sizeof(double)) + double(grid.Size()) * sizeof(double);
  const double perFamily = nodes * sizeof(double);  // P_calc
  // A family's rings while its P_calc is made, and a row's sums.
  const double perThread = nodes * 2 * sizeof(float) + grid.N1() * 6 * sizeof(double);
  const double building = sum + nodes * sizeof(double) * threads;
  const double iterating = sum + cells + double(groups) * perGroup +
                           double(tables.size()) * perFamily + threads * perThread;
  return std::max(building, iterating) + double(figures) * perFigure;
}

std::string Megabytes(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f MB", std::ceil(bytes / 1e6));
  return text;
}

}  // namespace

const char* Sample_Symmetry_Name(SampleSymmetry symmetry) {
  switch (symmetry) {
    case SampleSymmetry::Monoclinic:
      return "monoclinic";
    case SampleSymmetry::Orthorhombic:
      return "orthorhombic";
    case SampleSymmetry::Triclinic:
      break;
  }
  return "triclinic";
}

const std::vector<Matrix3>& Orthorhombic_Rotations() {
  static const std::vector<Matrix3> ops = {
      Matrix3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      Matrix3{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
      Matrix3{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
      Matrix3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
  };
  return ops;
}

OrientationGrid::OrientationGrid(double resolution, SampleSymmetry sample,
                                 const CrystalSymmetry& crystal)
    : step_(resolution), sample_(sample), crystal_(crystal) {
  // A step that divides 60 and 90 degrees alike (2.5, 5, 7.5, 10, ...), so every box is whole.
  const int quarter = std::max(1, int(std::lround(90.0 / resolution)));
  step_ = 90.0 / quarter;
  if (std::fabs(60.0 / step_ - std::round(60.0 / step_)) > 1e-9) step_ = 5;
  const int q = int(std::lround(90.0 / step_));
  const bool dihedral = crystal.Dihedral();
  // A two-fold axis perpendicular to z, of the crystal or of the sheet (about RD), folds Phi over
  // at 90 degrees.
  nPhi_ = dihedral || sample == SampleSymmetry::Orthorhombic ? q : 2 * q;
  n2_ = int(std::lround(360.0 / crystal.Z_Order() / step_));
  switch (sample) {
    case SampleSymmetry::Triclinic:
      n1_ = 4 * q;
      break;
    case SampleSymmetry::Monoclinic:
      n1_ = 2 * q;
      break;
    case SampleSymmetry::Orthorhombic:
      // With the crystal's perpendicular two-folds, the sheet's also mirror phi1 -> -phi1.
      n1_ = dihedral ? q : 2 * q;
      break;
  }
  double total = 0;
  for (int j = 0; j < nPhi_; ++j) {
    const double w = std::cos(j * step_ * kRad) - std::cos((j + 1) * step_ * kRad);
    weightOfRow_.push_back(w);
    total += w * n1_ * n2_;
  }
  for (double& w : weightOfRow_) w /= total;
  const std::vector<Matrix3>& sheet = Orthorhombic_Rotations();
  if (sample == SampleSymmetry::Orthorhombic)
    sampleOps_ = sheet;
  else if (sample == SampleSymmetry::Monoclinic)
    sampleOps_ = {sheet[0], sheet[3]};  // the two-fold about ND
  else
    sampleOps_ = {sheet[0]};
}

bool OrientationGrid::Phi1_Periodic() const {
  return !(sample_ == SampleSymmetry::Orthorhombic && crystal_.Dihedral());
}

EulerAngles OrientationGrid::Centre(size_t cell) const {
  const int i1 = int(cell % n1_), iPhi = int((cell / n1_) % nPhi_), i2 = int(cell / n1_ / nPhi_);
  return {(i1 + 0.5) * step_, (iPhi + 0.5) * step_, (i2 + 0.5) * step_};
}

size_t OrientationGrid::Cell_Of(const Matrix3& m) const {
  const double range1 = Phi1_Range(), rangePhi = Phi_Range(), range2 = Phi2_Range();
  auto index = [&](double x, int n) { return std::clamp(int(x / step_), 0, n - 1); };
  auto over = [](double x, double range) { return x > range ? x - range : 0.0; };
  // Of the equivalents whose angles lie in the box the first cell, so that every equivalent of an
  // orientation lands in the same one where the box holds it more than once (the cube's three
  // times); rounding at the box's edges is forgiven by taking the least overshoot.
  double bestOver = 1e300;
  size_t best = 0;
  for (const Matrix3& o : sampleOps_) {
    const Matrix3 om = Multiply(o, m);
    for (const Matrix3& s : crystal_.Rotations()) {
      const EulerAngles e = Euler_Of(Multiply(om, s));
      const double out =
          std::max(0.0, over(e.phi1, range1) + over(e.Phi, rangePhi) + over(e.phi2, range2) - 1e-9);
      const size_t cell = Index(index(e.phi1, n1_), index(e.Phi, nPhi_), index(e.phi2, n2_));
      if (out < bestOver || (out == bestOver && cell < best)) {
        bestOver = out;
        best = cell;
      }
    }
  }
  return best;
}

namespace {

// What a grid's cells are fixed by: answers kept per grid are kept for the grid last asked about.
struct GridKey {
  double step;
  SampleSymmetry sample;
  CrystalSystem lattice;
  LaueClass laue;
  bool operator==(const GridKey&) const = default;
  static GridKey Of(const OrientationGrid& grid) {
    return {grid.Resolution(), grid.Sample(), grid.Crystal().Lattice(), grid.Crystal().Laue()};
  }
};

// A neighbour across the edge of the box: the cell of an equivalent orientation. Finding it tries
// every symmetry operation, so the answers are kept, per thread, for the grid last asked about (a
// fibre or a section reads the same few neighbours over and over).
size_t Neighbour_Cell(const OrientationGrid& grid, int ix, int iy, int iz) {
  const double step = grid.Resolution();
  const int turn = int(std::lround(360.0 / step));
  const int span1 = grid.Phi1_Periodic() ? grid.N1() : turn;
  const int x = ((ix % span1) + span1) % span1, z = ((iz % turn) + turn) % turn;
  auto find = [&] {
    return grid.Cell_Of(Orientation_Matrix((x + 0.5) * step, (iy + 0.5) * step, (z + 0.5) * step));
  };
  if (iy < -turn || iy > turn) return find();
  thread_local GridKey key{0, SampleSymmetry::Triclinic, CrystalSystem::Cubic, LaueClass::Oh};
  thread_local std::unordered_map<int64_t, size_t> known;
  const GridKey now = GridKey::Of(grid);
  if (!(now == key)) {
    key = now;
    known.clear();
  }
  const int64_t id = (int64_t(x) * (4 * turn + 1) + (iy + 2 * turn)) * turn + z;
  const auto it = known.find(id);
  if (it != known.end()) return it->second;
  const size_t cell = find();
  known.emplace(id, cell);
  return cell;
}

}  // namespace

double Odf::At(double phi1, double Phi, double phi2) const {
  const double step = grid.Resolution();
  const bool periodic1 = grid.Phi1_Periodic();
  // Fractional cell coordinates of the point, centres at whole numbers.
  const double x = phi1 / step - 0.5, y = Phi / step - 0.5, z = phi2 / step - 0.5;
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y)), z0 = int(std::floor(z));
  const double fx = x - x0, fy = y - y0, fz = z - z0;
  double sum = 0;
  for (int c = 0; c < 8; ++c) {
    const int ix = x0 + (c & 1), iy = y0 + ((c >> 1) & 1), iz = z0 + ((c >> 2) & 1);
    const double w =
        ((c & 1) ? fx : 1 - fx) * (((c >> 1) & 1) ? fy : 1 - fy) * (((c >> 2) & 1) ? fz : 1 - fz);
    if (w == 0) continue;
    size_t cell;
    const bool inside = iy >= 0 && iy < grid.NPhi() && (periodic1 || (ix >= 0 && ix < grid.N1()));
    if (inside) {
      const int i1 = ((ix % grid.N1()) + grid.N1()) % grid.N1();
      const int i2 = ((iz % grid.N2()) + grid.N2()) % grid.N2();  // the crystal's axis along z
      cell = grid.Index(i1, iy, i2);
    } else {
      cell = Neighbour_Cell(grid, ix, iy, iz);
    }
    sum += w * f[cell];
  }
  return sum;
}

std::optional<std::array<int, 3>> Label_Indices(std::string_view label) {
  const std::optional<PlaneHkl> p = Read_Plane_Label(label);
  if (!p) return std::nullopt;
  const int g = std::gcd(std::gcd(std::abs(p->h), std::abs(p->k)), std::abs(p->l));
  return std::array<int, 3>{p->h / g, p->k / g, p->l / g};
}

std::vector<std::string> Figure_Warnings(const std::vector<OdfFigureUsed>& figures,
                                         double resolution) {
  std::vector<std::string> out;
  for (const OdfFigureUsed& f : figures) {
    if (!(f.rp > kOdfFigureRpLimit)) continue;
    char text[256];
    std::snprintf(text, sizeof text,
                  "%s RP %.1f %%: the ODF does not explain this figure (too sharp for %g° cells, a "
                  "wrong family, or a wrong cell)",
                  f.label.c_str(), f.rp, resolution);
    out.push_back(text);
  }
  return out;
}

OdfResult Compute_Odf(const std::vector<RawFigure>& figures, const UnitCell& cell,
                      const OdfOptions& options) {
  OdfResult result;
  const CrystalSymmetry symmetry = CrystalSymmetry::Of(cell);
  const OrientationGrid grid(options.resolution, options.sample, symmetry);
  const PoleGrid poleGrid = PoleGrid::For(grid);
  const bool fourIndices = Uses_Four_Indices(cell);

  std::vector<Problem> problems;
  for (size_t number = 0; number < figures.size(); ++number) {
    const RawFigure& raw = figures[number];
    const std::string name =
        raw.label.empty() ? "figure " + std::to_string(number + 1) + " (no label)" : raw.label;
    const auto hkl = Label_Indices(raw.label);
    if (!hkl) {
      result.notes.push_back(name + " left out: its label names no plane (hkl)");
      continue;
    }
    if (Plane_Label_Indices(raw.label) == 4 && !fourIndices) {
      result.notes.push_back(name + " left out: a " + Crystal_System_Name(symmetry.Lattice()) +
                             " cell does not name planes by four indices");
      continue;
    }
    const PlaneHkl plane{(*hkl)[0], (*hkl)[1], (*hkl)[2]};
    // Two figures of different planes that the class makes one family, as (10-11) and (01-11)
    // under 6/mmm, were measured as different figures: the class cannot hold them apart, and the
    // first is taken. The same plane again (a second measurement of it) is used as before.
    const auto same = std::find_if(problems.begin(), problems.end(), [&](const Problem& p) {
      const std::array<int, 3>& q = p.used.hkl;
      const bool samePlane = q == *hkl || q == std::array<int, 3>{-plane.h, -plane.k, -plane.l};
      return !samePlane && Same_Family({q[0], q[1], q[2]}, plane, symmetry);
    });
    if (same != problems.end()) {
      result.notes.push_back(name + " left out: " + symmetry.Name() +
                             " cannot tell its family from that of " + same->used.label);
      continue;
    }
    Problem p;
    p.observed = Observe(raw, poleGrid);
    double lo = 1e300, hi = -1e300;
    size_t count = 0;
    for (size_t n = 0; n < p.observed.value.size(); ++n) {
      if (!p.observed.measured[n]) continue;
      lo = std::min(lo, p.observed.value[n]);
      hi = std::max(hi, p.observed.value[n]);
      ++count;
    }
    if (count == 0 || !(hi > 0) || hi - lo <= 1e-9 * hi) {
      result.notes.push_back(name + (count == 0 ? " left out: it holds no measured point"
                                     : hi <= 0  ? " left out: all its values are zero"
                                                : " left out: its values are all the same"));
      continue;
    }
    p.used.label = raw.label;
    p.used.hkl = *hkl;
    p.used.maxTilt = p.observed.maxTilt;
    problems.push_back(std::move(p));
  }
  // Two figures of the same family carry the same poles: at least two families are needed.
  std::vector<std::array<int, 3>> families;
  for (const Problem& p : problems)
    if (std::none_of(families.begin(), families.end(), [&](const std::array<int, 3>& f) {
          return Same_Family({f[0], f[1], f[2]}, {p.used.hkl[0], p.used.hkl[1], p.used.hkl[2]},
                             symmetry);
        }))
      families.push_back(p.used.hkl);
  if (families.size() < 2) {
    result.error = "an ODF needs at least two pole figures of different families";
    return result;
  }
  // One projection per family: the figures of a family carry the same poles.
  std::vector<std::array<int, 3>> familyHkl;
  for (Problem& p : problems) {
    const PlaneHkl plane{p.used.hkl[0], p.used.hkl[1], p.used.hkl[2]};
    size_t k = 0;
    while (k < familyHkl.size() &&
           !Same_Family({familyHkl[k][0], familyHkl[k][1], familyHkl[k][2]}, plane, symmetry))
      ++k;
    if (k == familyHkl.size()) familyHkl.push_back(p.used.hkl);
    p.family = k;
  }
  std::vector<std::vector<std::array<double, 3>>> normals;
  for (const auto& hkl : familyHkl)
    normals.push_back(Family_Normals({hkl[0], hkl[1], hkl[2]}, cell));

  std::vector<Group> groups;
  for (size_t i = 0; i < problems.size(); ++i) {
    Problem& p = problems[i];
    auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& q) {
      return q.family == p.family &&
             problems[q.members[0]].observed.measured == p.observed.measured;
    });
    if (g == groups.end()) {
      groups.emplace_back();
      groups.back().family = p.family;
      g = groups.end() - 1;
    }
    g->members.push_back(i);
    p.group = size_t(g - groups.begin());
  }

  // The memory the work needs, known before it starts: above the bound, the finest cells that fit.
  const int threads = Threads_For(options.threads);
  auto estimate = [&](double resolution) {
    const OrientationGrid g(resolution, options.sample, symmetry);
    const PoleGrid pg = PoleGrid::For(g);
    std::vector<size_t> tables;
    for (const auto& n : normals) tables.push_back(Projection_Bytes_Estimate(g, pg, n));
    return Odf_Work_Bytes(g, pg, tables, problems.size(), groups.size(), threads);
  };
  result.memoryEstimate = estimate(grid.Resolution());
  if (options.maxMemoryMb > 0 && result.memoryEstimate > options.maxMemoryMb * 1e6) {
    std::string fits;
    for (double coarser : {2.5, 5.0, 7.5, 10.0}) {
      if (coarser <= grid.Resolution()) continue;
      const double need = estimate(coarser);
      if (need > options.maxMemoryMb * 1e6) continue;
      char text[96];
      std::snprintf(text, sizeof text, "; %g° cells need about %s", coarser,
                    Megabytes(need).c_str());
      fits = text;
      break;
    }
    char text[160];
    std::snprintf(text, sizeof text,
                  "the ODF at %g° cells needs about %s, above the bound of %g MB (--max-memory)",
                  grid.Resolution(), Megabytes(result.memoryEstimate).c_str(), options.maxMemoryMb);
    result.error = text + (fits.empty() ? std::string("; fewer figures need less") : fits);
    return result;
  }

  auto interrupted = [&]() {
    result = OdfResult{};
    result.error = "interrupted";
    result.interrupted = true;
    return result;
  };
  std::vector<Projection> projections;
  for (const auto& n : normals) {
    if (Stopped(options.stop)) return interrupted();
    projections.push_back(Project(grid, poleGrid, n, options.stop, threads));
  }
  if (Stopped(options.stop)) return interrupted();
  const size_t nCells = grid.Size();
  const int rows = grid.NPhi() * grid.N2(), n1 = grid.N1();
  for (Group& g : groups) {
    const std::vector<uint8_t>& measured = problems[g.members[0]].observed.measured;
    RingValues mask;
    mask.Set(projections[g.family], std::vector<double>(measured.begin(), measured.end()));
    g.weight.assign(nCells, 0.0);
    Parallel_For(size_t(rows), threads, [&](size_t r) {
      std::vector<double> sum(Padded_Row(n1), 0.0);
      projections[g.family].Correlate_Row(int(r), mask, sum.data());
      std::copy(sum.begin(), sum.begin() + n1, g.weight.begin() + r * n1);
    });
  }
  if (Stopped(options.stop)) return interrupted();

  std::vector<double> f(nCells, 1.0);
  std::vector<std::vector<double>> calc(projections.size());
  std::vector<std::vector<double>> logRatio(problems.size());

  // P_calc of every family, each figure's normalisation factor against its measured range, and
  // its RP; the log ratios each group's cells are moved by.
  auto evaluate = [&]() {
    Parallel_For(projections.size(), threads,
                 [&](size_t k) { projections[k].Apply(grid, f, calc[k]); });
    Parallel_For(problems.size(), threads, [&](size_t i) {
      Problem& p = problems[i];
      const std::vector<double>& c = calc[p.family];
      const std::vector<double>& random = projections[p.family].random;
      double num = 0, den = 0;
      for (size_t n = 0; n < c.size(); ++n) {
        if (!p.observed.measured[n]) continue;
        num += random[n] * c[n];
        den += random[n] * p.observed.value[n];
      }
      const double norm = den > 0 ? num / den : 0;
      p.used.normalisation = norm;
      double rp = 0;
      size_t m = 0;
      logRatio[i].assign(c.size(), 0);
      for (size_t n = 0; n < c.size(); ++n) {
        if (!p.observed.measured[n]) continue;
        const double obs = norm * p.observed.value[n];
        logRatio[i][n] =
            std::clamp(std::log(std::max(obs, 1e-6) / std::max(c[n], 1e-12)), -4.0, 4.0);
        if (obs >= 0.5) {
          rp += std::fabs(obs - c[n]) / obs;
          ++m;
        }
      }
      p.used.rp = m ? 100.0 * rp / double(m) : 0;
    });
    Parallel_For(groups.size(), threads, [&](size_t k) {
      Group& g = groups[k];
      g.perNode.assign(poleGrid.Nodes(), 0.0);
      for (size_t i : g.members)
        for (size_t n = 0; n < g.perNode.size(); ++n) g.perNode[n] += logRatio[i][n];
      g.ratio.Set(projections[g.family], g.perNode);
    });
    double rpMean = 0;
    for (const Problem& p : problems) rpMean += p.used.rp;
    return rpMean / double(problems.size());
  };

  // The random ODF's RP: an ODF whose figures stay further from the measured ones than the flat
  // start did has cells too coarse for the figures' peaks.
  double rpPrev = evaluate();
  result.randomRp = rpPrev;
  result.stopReason = "iteration limit";
  int iteration = 0;
  std::vector<double> rowIntegral(rows);
  while (iteration < options.maxIterations) {
    if (Stopped(options.stop)) return interrupted();
    ++iteration;
    // WIMV: each cell is multiplied by the geometric mean over the figures of the ratio observed /
    // calculated at its poles (each figure's own mean weighted by where the cell's poles fall). A
    // row's cells depend on nothing but the ratios, so the rows are updated in place, each on its
    // own; the sums over figures run in the same order on any number of threads.
    Parallel_For(size_t(rows), threads, [&](size_t r) {
      if (Stopped(options.stop)) return;
      std::vector<double> logSum(n1, 0.0), count(n1, 0.0), sum(Padded_Row(n1));
      for (const Group& g : groups) {
        std::fill(sum.begin(), sum.end(), 0.0);
        projections[g.family].Correlate_Row(int(r), g.ratio, sum.data());
        const double* weight = g.weight.data() + r * n1;
        for (int i1 = 0; i1 < n1; ++i1)
          if (weight[i1] > 1e-6) {
            logSum[i1] += sum[i1] / weight[i1];
            count[i1] += double(g.members.size());
          }
      }
      double integral = 0;
      const size_t first = r * size_t(n1);
      for (int i1 = 0; i1 < n1; ++i1) {
        double& v = f[first + i1];
        if (count[i1] > 0) v *= std::exp(logSum[i1] / count[i1]);
        integral += v;
      }
      rowIntegral[r] = grid.Weight(first) * integral;
    });
    if (Stopped(options.stop)) return interrupted();
    double integral = 0;
    for (double v : rowIntegral) integral += v;
    for (double& v : f) v /= integral;
    const double rp = evaluate();
    if (options.progress) options.progress(iteration, rp);
    // Converged only on a step where the RP fell, and not in the first few: a sharp texture's RP
    // first rises while WIMV builds its peaks, and a flat step there is no convergence. The RP
    // that counting statistics leave is the data's; iterating on would only over-sharpen.
    const bool done =
        iteration >= options.minIterations && rp <= rpPrev && rpPrev - rp < options.stopChange;
    rpPrev = rp;
    if (done) {
      result.stopReason = "converged";
      break;
    }
  }
  result.iterations = iteration;
  result.meanRp = rpPrev;
  for (Problem& p : problems) result.figures.push_back(p.used);
  if (result.meanRp > result.randomRp) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "the figures are sharper than %g° cells can hold: the mean RP %.1f %% is above "
                  "the random ODF's %.1f %%",
                  grid.Resolution(), result.meanRp, result.randomRp);
    std::string warning = text;
    if (grid.Resolution() > 2.5) warning += "; finer cells (2.5°) hold them";
    result.warnings.push_back(warning);
    result.coarseCells = true;
  }
  for (std::string& w : Figure_Warnings(result.figures, grid.Resolution()))
    result.warnings.push_back(std::move(w));

  result.odf.grid = grid;
  result.odf.f = std::move(f);
  result.odf.cell = cell;
  double j = 0;
  size_t best = 0;
  for (size_t c = 0; c < nCells; ++c) {
    j += grid.Weight(c) * result.odf.f[c] * result.odf.f[c];
    if (result.odf.f[c] > result.odf.f[best]) best = c;
  }
  result.textureIndex = j;
  result.maxF = result.odf.f[best];
  result.maxAt = grid.Centre(best);
  return result;
}

namespace {

using Quat = std::array<double, 4>;  // w, x, y, z

Quat Bunge_Quat(double phi1, double Phi, double phi2) {
  // The turn about z by phi1, then x by Phi, then z by phi2, as Orientation_Matrix builds it.
  const double c = std::cos(0.5 * Phi * kRad), s = std::sin(0.5 * Phi * kRad);
  const double sum = 0.5 * (phi1 + phi2) * kRad, diff = 0.5 * (phi1 - phi2) * kRad;
  return {c * std::cos(sum), s * std::cos(diff), s * std::sin(diff), c * std::sin(sum)};
}

Quat Quat_Of(const Matrix3& m) {
  // Largest of the four squared components first, for accuracy with 180 degree turns.
  const double t = m[0][0] + m[1][1] + m[2][2];
  Quat q;
  if (t > 0) {
    const double r = std::sqrt(1 + t) * 2;
    q = {0.25 * r, (m[2][1] - m[1][2]) / r, (m[0][2] - m[2][0]) / r, (m[1][0] - m[0][1]) / r};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const double r = std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]) * 2;
    q = {(m[2][1] - m[1][2]) / r, 0.25 * r, (m[0][1] + m[1][0]) / r, (m[0][2] + m[2][0]) / r};
  } else if (m[1][1] > m[2][2]) {
    const double r = std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]) * 2;
    q = {(m[0][2] - m[2][0]) / r, (m[0][1] + m[1][0]) / r, 0.25 * r, (m[1][2] + m[2][1]) / r};
  } else {
    const double r = std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]) * 2;
    q = {(m[1][0] - m[0][1]) / r, (m[0][2] + m[2][0]) / r, (m[1][2] + m[2][1]) / r, 0.25 * r};
  }
  return q;
}

Quat Mul(const Quat& a, const Quat& b) {
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
          a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
          a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

// The targets of a volume fraction: every variant v of the orientation turned by each of the
// crystal's rotations, v * S. The cosine of half the angle from q to the nearest of them is the
// largest |q . t|.
// The sample's rotations a share is counted round: those given, or the grid's own where they are
// more (each cell of a symmetric grid stands for its turned copies).
const std::vector<Matrix3>& Variants(const OrientationGrid& grid, const std::vector<Matrix3>& ops) {
  return ops.size() > grid.Sample_Rotations().size() ? ops : grid.Sample_Rotations();
}

// The quaternion of every cell's centre, kept per thread for the grid last asked about: every
// component and fibre reads the same ones.
const std::vector<Quat>& Centre_Quats(const OrientationGrid& grid) {
  thread_local GridKey key{0, SampleSymmetry::Triclinic, CrystalSystem::Cubic, LaueClass::Oh};
  thread_local std::vector<Quat> quats;
  const GridKey now = GridKey::Of(grid);
  if (!(now == key) || quats.size() != grid.Size()) {
    key = now;
    quats.resize(grid.Size());
    for (size_t c = 0; c < grid.Size(); ++c) {
      const EulerAngles e = grid.Centre(c);
      quats[c] = Bunge_Quat(e.phi1, e.Phi, e.phi2);
    }
  }
  return quats;
}

// The share of the volume within `within` degrees by a distance that moves by at most the sum of
// the three angles' changes: cells whose centre is further than that from the boundary count
// whole or not at all, the others point by point. `distance.Centre(phi1, Phi, phi2, q, reach)`
// gives the distance at a cell's centre and keeps the targets that lie within `reach` more of it,
// the only ones a point of that cell can come within `within` of; `distance.Near(phi1, Phi, phi2,
// q)` then tells whether the point is within, by those targets alone (q: the point's quaternion).
template <typename Distance>
double Share_Within(const Odf& odf, double within, Distance& distance) {
  const OrientationGrid& grid = odf.grid;
  if (odf.f.size() != grid.Size()) return 0;
  const std::vector<Quat>& centres = Centre_Quats(grid);
  const double step = grid.Resolution();
  const double reach = 1.5 * step;
  double fraction = 0;
  const int s = 3;
  for (size_t c = 0; c < grid.Size(); ++c) {
    if (odf.f[c] == 0) continue;
    const EulerAngles e = grid.Centre(c);
    const double d = distance.Centre(e.phi1, e.Phi, e.phi2, centres[c], within + reach);
    double share;
    if (d <= within - reach) {
      share = 1;
    } else if (d > within + reach) {
      share = 0;
    } else {
      // The points' quaternions from the sines and cosines of their half angles, each found once
      // for the cell (Bunge_Quat's own expressions, so the same numbers).
      const double off = step / s;
      double p1[s], P[s], p2[s], cP[s], sP[s], volume[s], cSum[s][s], sSum[s][s], cDiff[s][s],
          sDiff[s][s];
      for (int a = 0; a < s; ++a) {
        p1[a] = e.phi1 - 0.5 * step + (a + 0.5) * off;
        P[a] = e.Phi - 0.5 * step + (a + 0.5) * off;
        p2[a] = e.phi2 - 0.5 * step + (a + 0.5) * off;
        cP[a] = std::cos(0.5 * P[a] * kRad);
        sP[a] = std::sin(0.5 * P[a] * kRad);
        volume[a] = std::sin(P[a] * kRad);  // each point stands for sin(Phi) of the volume
      }
      for (int a = 0; a < s; ++a)
        for (int k = 0; k < s; ++k) {
          const double sum = 0.5 * (p1[a] + p2[k]) * kRad, diff = 0.5 * (p1[a] - p2[k]) * kRad;
          cSum[a][k] = std::cos(sum);
          sSum[a][k] = std::sin(sum);
          cDiff[a][k] = std::cos(diff);
          sDiff[a][k] = std::sin(diff);
        }
      double in = 0, all = 0;
      for (int a = 0; a < s; ++a)
        for (int b = 0; b < s; ++b)
          for (int k = 0; k < s; ++k) {
            const double w = volume[b];
            all += w;
            const Quat q{cP[b] * cSum[a][k], sP[b] * cDiff[a][k], sP[b] * sDiff[a][k],
                         cP[b] * sSum[a][k]};
            if (distance.Near(p1[a], P[b], p2[k], q)) in += w;
          }
      share = all > 0 ? in / all : 0;
    }
    fraction += share * grid.Weight(c) * odf.f[c];
  }
  return std::clamp(fraction, 0.0, 1.0);
}

// Misorientation to the nearest of a set of orientations (quaternions of every equivalent). The
// cells' centres are tried against them four at a time: the set is kept component by component.
struct Nearest_Orientation {
  std::vector<Quat> all, kept;
  std::vector<double> w, x, y, z;  // all's components, padded with zeros to whole lanes
  double within;

  void Set(std::vector<Quat> targets) {
    all = std::move(targets);
    const size_t n = (all.size() + 3) / 4 * 4;
    w.assign(n, 0.0);
    x.assign(n, 0.0);
    y.assign(n, 0.0);
    z.assign(n, 0.0);
    for (size_t i = 0; i < all.size(); ++i) {
      w[i] = all[i][0];
      x[i] = all[i][1];
      y[i] = all[i][2];
      z[i] = all[i][3];
    }
  }
  double Centre(double, double, double, const Quat& q, double reach) {
    const double cosReach = std::cos(0.5 * std::min(reach, 180.0) * kRad);
    const double most = Max_Abs_Dot(q, w.data(), x.data(), y.data(), z.data(), w.size());
    kept.clear();
    if (most >= cosReach)
      for (const Quat& t : all)
        if (std::fabs(q[0] * t[0] + q[1] * t[1] + q[2] * t[2] + q[3] * t[3]) >= cosReach)
          kept.push_back(t);
    return 2 * std::acos(std::min(1.0, most)) / kRad;
  }
  // Within `within` degrees: |q . t| at least the cosine of half of it.
  bool Near(double, double, double, const Quat& q) const {
    const double cosHalf = std::cos(0.5 * within * kRad);
    for (const Quat& t : kept)
      if (std::fabs(q[0] * t[0] + q[1] * t[1] + q[2] * t[2] + q[3] * t[3]) >= cosHalf) return true;
    return false;
  }
};

Point3 Unit(const Point3& v) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return l > 0 ? Point3{v.x / l, v.y / l, v.z / l} : Point3{0, 0, 1};
}

Point3 Times(const Matrix3& m, const Point3& v) {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
          m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

}  // namespace

double Volume_Fraction(const Odf& odf, const EulerAngles& at, const std::vector<Matrix3>& sampleOps,
                       double within) {
  const Quat g = Bunge_Quat(at.phi1, at.Phi, at.phi2);
  Nearest_Orientation distance;
  distance.within = within;
  std::vector<Quat> targets;
  for (const Matrix3& o : Variants(odf.grid, sampleOps))
    for (const Matrix3& s : odf.grid.Crystal().Rotations())
      targets.push_back(Mul(Mul(Quat_Of(o), g), Quat_Of(s)));
  distance.Set(std::move(targets));
  return Share_Within(odf, within, distance);
}

// The angle between a crystal direction (any of its equivalents) and a sample direction (any of
// its variants).
struct Nearest_Direction {
  std::vector<Point3> dirs, targets;
  std::vector<std::pair<Point3, Point3>> kept;
  double within;
  double Centre(double p1, double P, double p2, const Quat&, double reach) {
    const Matrix3 g = Orientation_Matrix(p1, P, p2);
    const double cosReach = std::cos(std::min(reach, 90.0) * kRad);
    double best = 0;
    kept.clear();
    for (const Point3& v : dirs) {
      const Point3 y = Times(g, v);
      for (const Point3& t : targets) {
        const double c = std::fabs(y.x * t.x + y.y * t.y + y.z * t.z);
        best = std::max(best, c);
        if (c >= cosReach) kept.emplace_back(v, t);
      }
    }
    return std::acos(std::min(1.0, best)) / kRad;
  }
  bool Near(double p1, double P, double p2, const Quat&) const {
    const Matrix3 g = Orientation_Matrix(p1, P, p2);
    const double cosWithin = std::cos(within * kRad);
    for (const auto& [v, t] : kept) {
      const Point3 y = Times(g, v);
      if (std::fabs(y.x * t.x + y.y * t.y + y.z * t.z) >= cosWithin) return true;
    }
    return false;
  }
};

double Fibre_Volume(const Odf& odf, const Point3& crystal, const Point3& sample,
                    const std::vector<Matrix3>& sampleOps, double within) {
  // The crystal direction's equivalents (the inversion makes d and -d one), and the sample
  // direction's variants.
  Nearest_Direction distance;
  distance.within = within;
  const Point3 d = Unit(crystal);
  for (const Matrix3& s : odf.grid.Crystal().Rotations()) distance.dirs.push_back(Times(s, d));
  for (const Matrix3& o : Variants(odf.grid, sampleOps))
    distance.targets.push_back(Times(o, Unit(sample)));
  return Share_Within(odf, within, distance);
}

std::vector<FibreProfile> Fibre_Profiles(const Odf& odf, CubicFibres structure, double step) {
  if (odf.grid.Crystal().Lattice() != CrystalSystem::Cubic) return {};
  const int n = int(std::lround(90.0 / step));
  // A line of the box: two angles held, the third from 0 to 90.
  auto line = [&](const char* name, std::string title, const char* definition, double phi1,
                  double Phi, double phi2) {
    FibreProfile p;
    p.name = name;
    p.title = std::move(title);
    p.definition = definition;
    p.phi1 = phi1;
    p.Phi = Phi;
    p.phi2 = phi2;
    p.axis = std::isnan(phi1) ? "φ1 (°)" : std::isnan(Phi) ? "Φ (°)" : "φ2 (°)";
    for (int k = 0; k <= n; ++k) {
      const double x = k * step;
      p.points.emplace_back(x, odf.At(std::isnan(phi1) ? x : phi1, std::isnan(Phi) ? x : Phi,
                                      std::isnan(phi2) ? x : phi2));
    }
    return p;
  };
  // The beta fibre: in each phi2 section from 45 to 90, the maximum of f near the line from
  // Copper (90, 35, 45) through S (59, 37, 63) to Brass (35, 45, 90).
  auto beta = [&](std::string title) {
    FibreProfile p;
    p.name = "beta";
    p.title = std::move(title);
    p.definition = "Copper–S–Brass, the line of maxima";
    p.axis = "φ2 (°)";
    for (double p2 = 45; p2 <= 90 + 1e-9; p2 += step) {
      double best = 0;
      for (double p1 = 25; p1 <= 90 + 1e-9; p1 += 1)
        for (double P = 25; P <= 55 + 1e-9; P += 1) best = std::max(best, odf.At(p1, P, p2));
      p.points.emplace_back(p2, best);
    }
    return p;
  };
  const double gammaPhi = 54.7356;  // the angle between <111> and <001>
  switch (structure) {
    case CubicFibres::Fcc:
      return {
          line("alpha", "α fibre (fcc)", "<110>∥ND, Goss–Brass (Φ = 45°, φ2 = 0°)", NAN, 45, 0),
          beta("β fibre (fcc)"),
          line("tau", "τ fibre (fcc)", "<110>∥TD, Goss–Copper (φ1 = 90°, φ2 = 45°)", 90, NAN, 45)};
    case CubicFibres::Bcc:
      return {line("alpha", "α fibre (bcc)", "<110>∥RD (φ1 = 0°, φ2 = 45°)", 0, NAN, 45),
              line("gamma", "γ fibre (bcc)", "<111>∥ND (Φ = 54.7°, φ2 = 45°)", NAN, gammaPhi, 45),
              line("eta", "η fibre (bcc)", "<001>∥RD, Cube–Goss (φ1 = 0°, φ2 = 0°)", 0, NAN, 0),
              line("epsilon", "ε fibre (bcc)", "<110>∥TD (φ1 = 90°, φ2 = 45°)", 90, NAN, 45)};
    case CubicFibres::Unnamed:
      break;
  }
  return {line("alpha", "α fibre, as in bcc", "<110>∥RD (φ1 = 0°, φ2 = 45°)", 0, NAN, 45),
          line("gamma", "γ fibre, as in bcc", "<111>∥ND (Φ = 54.7°, φ2 = 45°)", NAN, gammaPhi, 45),
          beta("β fibre, as in fcc")};
}

FibreProfile Fibre_Profile(const Odf& odf, const std::string& name, const Point3& crystal,
                           const Point3& sample, double step) {
  FibreProfile p;
  p.name = name;
  p.title = name;
  p.definition = "the turn ω about the sample direction";
  p.axis = "ω (°)";  // the turn about the sample direction
  // g0 carries the crystal direction onto the sample direction by the shortest turn; the fibre
  // is g0 followed by every turn about the sample direction.
  const Point3 d = Unit(crystal), s = Unit(sample);
  const Point3 axis{d.y * s.z - d.z * s.y, d.z * s.x - d.x * s.z, d.x * s.y - d.y * s.x};
  const double sinA = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  const double cosA = d.x * s.x + d.y * s.y + d.z * s.z;
  auto turn = [](const Point3& u, double c, double sn) {  // about the unit axis u
    const double t = 1 - c;
    return Matrix3{{{t * u.x * u.x + c, t * u.x * u.y - sn * u.z, t * u.x * u.z + sn * u.y},
                    {t * u.x * u.y + sn * u.z, t * u.y * u.y + c, t * u.y * u.z - sn * u.x},
                    {t * u.x * u.z - sn * u.y, t * u.y * u.z + sn * u.x, t * u.z * u.z + c}}};
  };
  Point3 u = axis;
  if (sinA < 1e-9) {
    // Parallel or opposite: any axis square to the direction serves.
    u = std::fabs(d.x) < 0.9 ? Point3{0, -d.z, d.y} : Point3{-d.z, 0, d.x};
  }
  const Matrix3 g0 = sinA < 1e-9 && cosA > 0 ? turn(Point3{0, 0, 1}, 1, 0)
                                             : turn(Unit(u), sinA < 1e-9 ? -1 : cosA, sinA);
  const int n = int(std::lround(360.0 / step));
  for (int k = 0; k <= n; ++k) {
    const double w = k * step * kRad;
    const EulerAngles e = Euler_Of(Multiply(turn(s, std::cos(w), std::sin(w)), g0));
    p.points.emplace_back(k * step, odf.At(e.phi1, e.Phi, e.phi2));
  }
  return p;
}

RawFigure Recalculated_Figure(const Odf& odf, const std::array<int, 3>& hkl) {
  const PoleGrid pg = PoleGrid::For(odf.grid);
  const PlaneHkl plane{hkl[0], hkl[1], hkl[2]};
  const Projection p = Project(odf.grid, pg, Family_Normals(plane, odf.cell));
  std::vector<double> calc;
  p.Apply(odf.grid, odf.f, calc);
  RawFigure fig;
  fig.label = Plane_Text(plane, odf.cell);
  for (int k = 0; k < pg.nTilt; ++k) fig.tilts.push_back(k * pg.step);
  for (int j = 0; j < pg.nAz; ++j) fig.azimuths.push_back(j * pg.step);
  for (int k = 0; k < pg.nTilt; ++k) {
    std::vector<double> row(pg.nAz);
    // The centre is one point: every azimuth there gets its mean.
    double centre = 0;
    if (k == 0) {
      for (int j = 0; j < pg.nAz; ++j) centre += calc[pg.Node(0, j)];
      centre /= pg.nAz;
    }
    for (int j = 0; j < pg.nAz; ++j) row[j] = k == 0 ? centre : calc[pg.Node(k, j)];
    fig.values.push_back(std::move(row));
  }
  return fig;
}
