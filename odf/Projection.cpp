#include "odf/Projection.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = 180.0 / kPi;

bool Stopped(const std::atomic<int>* stop) {
  return stop && stop->load(std::memory_order_relaxed) != 0;
}

// The azimuth index of node j's mirror image across RD, at -az.
int Mirror(int j, int nAz) {
  return j == 0 ? 0 : nAz - j;
}

}  // namespace

PoleGrid PoleGrid::For(const OrientationGrid& grid) {
  PoleGrid p;
  p.step = grid.Resolution();
  p.nTilt = int(std::lround(90.0 / p.step)) + 1;
  p.nAz = int(std::lround(360.0 / p.step));
  return p;
}

int Threads_For(int threads) {
  if (threads > 0) return threads;
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

namespace {

// Runs body(i) for every index not yet taken from `next`; the first exception a body throws is
// kept and the others stop at their next index.
void Take_Indices(size_t n, std::atomic<size_t>& next, const std::function<void(size_t)>& body,
                  std::exception_ptr& failure, std::mutex& failureMutex) {
  try {
    for (size_t i = next++; i < n; i = next++) body(i);
  } catch (...) {
    const std::lock_guard<std::mutex> lock(failureMutex);
    if (!failure) failure = std::current_exception();
    next = n;
  }
}

// Threads kept for the life of the program: an ODF runs a few loops in every iteration, and
// starting threads for each would cost more processor time than the shorter loops themselves.
// One loop at a time; a caller that finds the pool at work (render's jobs, the window's ODF beside
// another) starts threads of its own.
class WorkerPool {
 public:
  explicit WorkerPool(int workers) {
    for (int w = 0; w < workers; ++w) threads_.emplace_back([this, w] { Work(w); });
    for (std::thread& t : threads_) t.detach();  // they wait for work until the program ends
  }
  int Workers() const { return int(threads_.size()); }

  // Runs body over 0 .. n - 1 on the caller's thread and `helpers` of the pool's; false, with
  // nothing run, when the pool is at another loop.
  bool Run(size_t n, int helpers, const std::function<void(size_t)>& body) {
    const std::unique_lock<std::mutex> own(running_, std::try_to_lock);
    if (!own.owns_lock()) return false;
    std::exception_ptr failure;
    std::mutex failureMutex;
    std::atomic<size_t> next{0};
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      job_ = {n, helpers, &next, &body, &failure, &failureMutex};
      waiting_ = Workers();
      ++generation_;
    }
    wake_.notify_all();
    Take_Indices(n, next, body, failure, failureMutex);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return waiting_ == 0; });
    if (failure) std::rethrow_exception(failure);
    return true;
  }

 private:
  struct Job {
    size_t n = 0;
    int helpers = 0;
    std::atomic<size_t>* next = nullptr;
    const std::function<void(size_t)>* body = nullptr;
    std::exception_ptr* failure = nullptr;
    std::mutex* failureMutex = nullptr;
  };

  void Work(int w) {
    uint64_t seen = 0;
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return generation_ != seen; });
      seen = generation_;
      const Job job = job_;
      lock.unlock();
      if (w < job.helpers)
        Take_Indices(job.n, *job.next, *job.body, *job.failure, *job.failureMutex);
      lock.lock();
      if (--waiting_ == 0) done_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex running_;  // held by the caller whose loop the pool runs
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  uint64_t generation_ = 0;
  int waiting_ = 0;  // workers yet to finish the current loop
  Job job_;
};

}  // namespace

void Parallel_For(size_t n, int threads, const std::function<void(size_t)>& body) {
  const size_t workers = std::min(size_t(std::max(1, threads)), n);
  if (workers <= 1) {
    for (size_t i = 0; i < n; ++i) body(i);
    return;
  }
  static WorkerPool* const pool = new WorkerPool(Threads_For(0) - 1);
  if (pool->Workers() >= int(workers) - 1 && pool->Run(n, int(workers) - 1, body)) return;
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto work = [&] { Take_Indices(n, next, body, failure, failureMutex); };
  std::vector<std::thread> spawned;
  spawned.reserve(workers - 1);
  for (size_t t = 1; t < workers; ++t) spawned.emplace_back(work);
  work();
  for (std::thread& t : spawned) t.join();
  if (failure) std::rethrow_exception(failure);
}

void RingValues::Set(const Projection& p, const std::vector<double>& perNode) {
  const PoleGrid& poles = p.poles;
  const int nAz = poles.nAz;
  const size_t width = Stride(nAz);
  forward.resize(width * poles.nTilt);
  for (int k = 0; k < poles.nTilt; ++k) {
    const double* ring = perNode.data() + poles.Node(k, 0);
    float* fw = forward.data() + k * width;
    for (int m = 0; m < int(width); ++m) {
      const int j = m % nAz;
      fw[m] = float(p.mirrored ? ring[j] + ring[Mirror(j, nAz)] : ring[j]);
    }
  }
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

namespace {

// One row's run: (place in the rings, share) of its first cell. `direct` are the sample rotations
// whose poles the tables hold (Direct_Rotations); `turns` all of them.
Projection::Run Project_Row(const OrientationGrid& grid, const PoleGrid& poles,
                            const std::vector<std::array<double, 3>>& normals,
                            const std::vector<Matrix3>& direct, int iPhi, int i2) {
  const size_t turns = grid.Sample_Rotations().size();
  const double step = grid.Resolution();
  // Points within each cell, so a cell's poles spread over the patch the cell covers and the
  // figures do not alias against the grid.
  const int sub = step <= 2.5 ? 2 : 3;
  std::vector<double> offsets;
  for (int a = 0; a < sub; ++a) offsets.push_back(((a + 0.5) / sub - 0.5) * step);
  const size_t nodes = poles.Nodes();
  // Each thread's sums over the figure's nodes, kept from row to row: fresh ones for every row
  // would cost more in the allocator than the row's own work.
  thread_local std::vector<double> acc;
  acc.assign(nodes, 0.0);
  const double inv = 1.0 / poles.step;
  const EulerAngles e = grid.Centre(grid.Index(0, iPhi, i2));
  double subTotal = 0;
  for (int b = 0; b < sub; ++b) subTotal += std::sin((e.Phi + offsets[b]) / kDeg);
  // A turn by phi1 adds phi1 to every pole's azimuth and leaves its tilt: the poles are found
  // once at phi1 = 0 for each (Phi, phi2) of the cell, and turned to each phi1 of it.
  for (int b = 0; b < sub; ++b)
    for (int k = 0; k < sub; ++k) {
      const double Phi = e.Phi + offsets[b];
      const double w =
          std::sin(Phi / kDeg) / (subTotal * sub * sub) / double(turns * normals.size());
      const Matrix3 m = Orientation_Matrix(0, Phi, e.phi2 + offsets[k]);
      for (const auto& n : normals) {
        double y[3];
        for (int i = 0; i < 3; ++i) y[i] = m[i][0] * n[0] + m[i][1] * n[1] + m[i][2] * n[2];
        // The sample's rotations are two-fold turns about its axes (sign changes), so every copy
        // of the pole has the same tilt, and an azimuth of +-az or 180 -+ az.
        const double tilt = std::acos(std::min(1.0, std::fabs(y[2]))) * kDeg;
        const double azAtZero = std::atan2(y[1], y[0]) * kDeg;
        const double tk = tilt * inv;
        const int k0 = std::min(int(tk), poles.nTilt - 1);
        const int k1 = std::min(k0 + 1, poles.nTilt - 1);
        const double u = std::clamp(tk - k0, 0.0, 1.0);
        const double w0 = w * (1 - u), w1 = w * u;
        double* const to0 = acc.data() + poles.Node(k0, 0);
        double* const to1 = acc.data() + poles.Node(k1, 0);
        for (int a = 0; a < sub; ++a) {
          const double az0 = azAtZero + e.phi1 + offsets[a];
          for (const Matrix3& o : direct) {
            // The lower hemisphere's pole is its opposite's. A direct turn is the identity or the
            // two-fold about ND: it moves the azimuth by 0 or 180.
            const bool half = (o[2][2] * y[2] < 0) != (o[0][0] < 0);
            double az = half ? az0 + 180 : az0;
            // fmod's remainder of an azimuth within one and a half turns, by exact steps.
            if (az >= 360.0)
              az -= 360.0;
            else if (az <= -360.0)
              az += 360.0;
            if (az < 0) az += 360.0;
            // az is now in 0 .. 360, so aj in 0 .. nAz: its whole part is its floor, and one
            // subtraction wraps the ring (no division in the innermost loop).
            const double aj = az * inv;
            int j0 = int(aj);
            const double v = std::clamp(aj - j0, 0.0, 1.0);
            if (j0 >= poles.nAz) j0 -= poles.nAz;
            const int j1 = j0 + 1 == poles.nAz ? 0 : j0 + 1;
            to0[j0] += w0 * (1 - v);
            to0[j1] += w0 * v;
            to1[j0] += w1 * (1 - v);
            to1[j1] += w1 * v;
          }
        }
      }
    }
  // Each entry as the place the row's first cell reads in the rings (RingValues' layout: k * stride
  // + j), so the loops over a row divide nothing. Neighbouring places one after the other would
  // make each entry of Spread_Row read the block of cells its predecessor has just written, shifted
  // by one: the processor cannot forward a store to a load that only partly overlaps it, and waits
  // for every one. So the entries are taken in order of their place modulo a block, and consecutive
  // ones overlap nothing.
  const size_t stride = RingValues::Stride(poles.nAz);
  Projection::Run row;
  // The nodes a pole reached are counted, then written residue by residue, each node's entry put
  // down and the end moved on only when its share is not zero (no branch on the shares).
  const double* sums = acc.data();
  size_t total = 0;
  for (size_t n = 0; n < nodes; ++n) total += sums[n] != 0;
  row.node.resize(total + 1);  // one past the end for the last entry passed over
  row.share.resize(total + 1);
  uint16_t* place = row.node.data();
  float* share = row.share.data();
  size_t at = 0;
  for (int q = 0; q < kRowBlock; ++q)
    for (int k = 0; k < poles.nTilt; ++k) {
      const double* ring = sums + poles.Node(k, 0);
      const size_t first = k * stride;
      for (int jj = int((q + kRowBlock - first % kRowBlock) % kRowBlock); jj < poles.nAz;
           jj += kRowBlock) {
        place[at] = uint16_t(first + jj);
        share[at] = float(ring[jj]);
        at += ring[jj] != 0;
      }
    }
  row.node.pop_back();
  row.share.pop_back();
  return row;
}

// The two inner loops of the reconstruction, over the cells of a row. They are built for the
// processor's wider vectors where it has them (chosen once, when the program loads); each element
// is computed by the same operations either way, so the results are the same to the last bit.
#define POLE_ROW_KERNEL __attribute__((target_clones("avx2", "default")))

// Four values at once, read and written where they lie (no alignment assumed).
typedef double Lanes __attribute__((vector_size(32), aligned(8)));
// A block of eight cells' single-precision values, and half a block.
typedef float Block __attribute__((vector_size(32), aligned(4)));
typedef float HalfBlock __attribute__((vector_size(16), aligned(4)));
static_assert(sizeof(Block) == kRowBlock * sizeof(float), "a block is one set of lanes");

// Adds share * g[i1] to the node each cell i1 of row r turns the entry onto, into rings laid out
// as RingValues' are. g holds a whole number of blocks, zero past the row's cells: those add
// nothing.
POLE_ROW_KERNEL void Spread_Row(const Projection& p, int r, const float* g, float* rings) {
  const Projection::Run& run = p.runs[r];
  const uint16_t* node = run.node.data();
  const float* share = run.share.data();
  const size_t n = run.node.size();
  for (int b = 0; b < p.n1; b += kRowBlock) {
    float* at = rings + b;
    // A row's last cells, when four or fewer are left, take half a block.
    if (p.n1 - b <= 4) {
      const HalfBlock gh = *reinterpret_cast<const HalfBlock*>(g + b);
      for (size_t e = 0; e < n; ++e) *reinterpret_cast<HalfBlock*>(at + node[e]) += share[e] * gh;
    } else {
      const Block gb = *reinterpret_cast<const Block*>(g + b);
      for (size_t e = 0; e < n; ++e) *reinterpret_cast<Block*>(at + node[e]) += share[e] * gb;
    }
  }
}

// The sums of a block of cells stay in registers while every entry of the row passes over them;
// each cell adds its terms in the entries' order, whatever the block.
POLE_ROW_KERNEL void Correlate(const Projection& p, int r, const RingValues& value, double* sum) {
  const Projection::Run& run = p.runs[r];
  const uint16_t* node = run.node.data();
  const float* share = run.share.data();
  const size_t n = run.node.size();
  for (int b = 0; b < p.n1; b += kRowBlock) {
    const float* v = value.forward.data() + b;
    if (p.n1 - b <= 4) {
      HalfBlock acc = {};
      for (size_t e = 0; e < n; ++e)
        acc += share[e] * *reinterpret_cast<const HalfBlock*>(v + node[e]);
      for (int i = 0; i < 4; ++i) sum[b + i] += acc[i];
    } else {
      Block acc = {};
      for (size_t e = 0; e < n; ++e) acc += share[e] * *reinterpret_cast<const Block*>(v + node[e]);
      for (int i = 0; i < kRowBlock; ++i) sum[b + i] += acc[i];
    }
  }
}

POLE_ROW_KERNEL double Max_Abs_Dot_Lanes(const std::array<double, 4>& q, const double* w,
                                         const double* x, const double* y, const double* z,
                                         size_t n) {
  typedef long long Bits __attribute__((vector_size(32), aligned(8)));
  const Bits sign = {~(1ll << 63), ~(1ll << 63), ~(1ll << 63), ~(1ll << 63)};
  Lanes best = {0, 0, 0, 0};
  for (size_t i = 0; i < n; i += 4) {
    const Lanes c = q[0] * *reinterpret_cast<const Lanes*>(w + i) +
                    q[1] * *reinterpret_cast<const Lanes*>(x + i) +
                    q[2] * *reinterpret_cast<const Lanes*>(y + i) +
                    q[3] * *reinterpret_cast<const Lanes*>(z + i);
    const Lanes a = reinterpret_cast<Lanes>(reinterpret_cast<Bits>(c) & sign);
    best = a > best ? a : best;
  }
  return std::max(std::max(best[0], best[1]), std::max(best[2], best[3]));
}

// Each node's sum over the cells of weight times f (f = 1 without one) times the cell's share on
// it: the figure before it is taken to mrd.
std::vector<double> Node_Sums(const Projection& p, const OrientationGrid& grid, const double* f) {
  const PoleGrid& poles = p.poles;
  const int nAz = poles.nAz;
  const size_t width = RingValues::Stride(nAz);
  std::vector<float> rings(width * poles.nTilt, 0.0f);
  std::vector<float> g(Padded_Row(p.n1), 0.0f);
  for (int r = 0; r < p.rows; ++r) {
    const size_t first = size_t(r) * p.n1;
    const double w = grid.Weight(first);
    for (int i1 = 0; i1 < p.n1; ++i1) g[i1] = float(f ? w * f[first + i1] : w);
    Spread_Row(p, r, g.data(), rings.data());
  }
  std::vector<double> sums(poles.Nodes());
  for (int k = 0; k < poles.nTilt; ++k) {
    const float* ring = rings.data() + k * width;
    for (int m = 0; m < nAz; ++m) {
      const int mirror = Mirror(m, nAz);
      sums[poles.Node(k, m)] =
          p.mirrored ? double(ring[m]) + ring[m + nAz] + ring[mirror] + ring[mirror + nAz]
                     : double(ring[m]) + ring[m + nAz];
    }
  }
  return sums;
}

// The sample rotations that keep the azimuth's sense (the identity, the two-fold about ND), whose
// poles the tables hold; mirrored when the others (the two-folds about RD and TD) are there too:
// the one about TD takes every pole to its mirror image across RD, at -az, and the one about RD to
// the mirror image of the ND turn's pole, so their poles are the direct ones' mirrored.
std::vector<Matrix3> Direct_Rotations(const OrientationGrid& grid, bool& mirrored) {
  std::vector<Matrix3> direct;
  bool aboutTd = false;
  size_t reversed = 0;
  for (const Matrix3& o : grid.Sample_Rotations()) {
    if (o[0][0] * o[1][1] > 0) {
      direct.push_back(o);
      continue;
    }
    ++reversed;
    aboutTd = aboutTd || (o[0][0] < 0 && o[1][1] > 0 && o[2][2] < 0);
  }
  if (reversed > 0 && (!aboutTd || reversed != direct.size()))
    throw std::logic_error("sample rotations that are not a mirror of the direct ones");
  mirrored = reversed > 0;
  return direct;
}

}  // namespace

// The kernel's versions are chosen inside this file: callers elsewhere see a plain function.
double Max_Abs_Dot(const std::array<double, 4>& q, const double* w, const double* x,
                   const double* y, const double* z, size_t n) {
  return Max_Abs_Dot_Lanes(q, w, x, y, z, n);
}

Projection Project(const OrientationGrid& grid, const PoleGrid& poles,
                   const std::vector<std::array<double, 3>>& normals, const std::atomic<int>* stop,
                   int threads) {
  if (size_t(poles.nTilt) * RingValues::Stride(poles.nAz) > 65536)
    throw std::length_error("a pole figure grid too fine for the tables' 16-bit places");
  Projection p;
  p.poles = poles;
  p.n1 = grid.N1();
  p.rows = grid.NPhi() * grid.N2();
  const std::vector<Matrix3> direct = Direct_Rotations(grid, p.mirrored);

  p.runs.resize(size_t(p.rows));
  Parallel_For(size_t(p.rows), threads, [&](size_t r) {
    if (Stopped(stop)) return;
    p.runs[r] =
        Project_Row(grid, poles, normals, direct, int(r % grid.NPhi()), int(r / grid.NPhi()));
  });

  // The random texture's figure is the map of f = 1.
  p.random = Node_Sums(p, grid, nullptr);
  return p;
}

void Projection::Apply(const OrientationGrid& grid, const std::vector<double>& f,
                       std::vector<double>& out) const {
  out = Node_Sums(*this, grid, f.data());
  for (size_t n = 0; n < out.size(); ++n) out[n] = random[n] > 0 ? out[n] / random[n] : 0;
}

void Projection::Correlate_Row(int r, const RingValues& value, double* sum) const {
  Correlate(*this, r, value, sum);
}

size_t Projection_Bytes_Estimate(const OrientationGrid& grid, const PoleGrid& poles,
                                 const std::vector<std::array<double, 3>>& normals) {
  bool mirrored = false;
  const std::vector<Matrix3> direct = Direct_Rotations(grid, mirrored);
  const int rows = grid.NPhi() * grid.N2();
  // Rows of every tilt of the crystal and every turn about its axis, evenly through the box.
  const int sample = std::min(rows, 24);
  size_t entries = 0;
  for (int t = 0; t < sample; ++t) {
    const int r = int((size_t(t) * rows) / sample + (rows / sample) / 2) % rows;
    entries +=
        Project_Row(grid, poles, normals, direct, r % grid.NPhi(), r / grid.NPhi()).node.size();
  }
  const double perRow = double(entries) / sample;
  // Each run's two blocks carry the allocator's word of bookkeeping and its rounding up.
  return size_t(perRow * rows * (sizeof(uint16_t) + sizeof(float))) +
         size_t(rows) * (sizeof(Projection::Run) + 4 * sizeof(size_t)) +
         poles.Nodes() * sizeof(double);
}
