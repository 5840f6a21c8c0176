// The reconstruction's work: the same ODF on any number of threads, the memory it says it needs
// against the memory it takes (every allocation of this program is counted), a bound that refuses
// before the work, and a stop that ends it.

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "OdfSynth.h"
#include "odf/Odf.h"
#include "odf/Projection.h"

namespace {

std::atomic<long long> heapNow{0}, heapPeak{0};

void* Counted(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  const long long now = heapNow += (long long)malloc_usable_size(p);
  long long peak = heapPeak.load();
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void Uncounted(void* p) {
  if (!p) return;
  heapNow -= (long long)malloc_usable_size(p);
  std::free(p);
}

}  // namespace

void* operator new(size_t size) {
  return Counted(size);
}
void* operator new[](size_t size) {
  return Counted(size);
}
void operator delete(void* p) noexcept {
  Uncounted(p);
}
void operator delete[](void* p) noexcept {
  Uncounted(p);
}
void operator delete(void* p, size_t) noexcept {
  Uncounted(p);
}
void operator delete[](void* p, size_t) noexcept {
  Uncounted(p);
}

namespace {

const UnitCell kCube{};
const UnitCell kMg{3.209, 3.209, 5.211, 90, 90, 120};

const odfsynth::Drawn& Rolling() {
  static const odfsynth::Drawn drawn = odfsynth::Draw(
      {{{90, 35, 45, 0.25, 7}, {59, 37, 63, 0.3, 8}, {35, 45, 0, 0.2, 8}}, true, 60000, 5});
  return drawn;
}

// Figures of the cube's families, `copies` of each (as twenty files of one sample would give),
// the copies cut at other tilts so that they are not all one measurement.
std::vector<RawFigure> Cubic_Figures(int copies, double step = 5) {
  std::vector<RawFigure> out;
  for (int c = 0; c < copies; ++c)
    for (const std::array<int, 3> hkl :
         {std::array<int, 3>{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {3, 1, 1}})
      out.push_back(odfsynth::Figure(Rolling(), hkl, c % 2 ? 75 : 80, step, 100.0 + c));
  return out;
}

const std::vector<RawFigure>& Magnesium_Figures() {
  static const std::vector<RawFigure> figures = [] {
    odfsynth::Texture t;
    t.components = {{90, 25, 0, 0.4, 9}, {0, 90, 30, 0.2, 8}};
    t.sheet = true;
    t.count = 40000;
    t.symmetry = odfsynth::Axial(6, true);
    const odfsynth::Drawn d = odfsynth::Draw(t);
    auto normal = [](int h, int k, int l) {
      return std::array<double, 3>{h / kMg.a, (h + 2 * k) / (std::sqrt(3.0) * kMg.a), l / kMg.c};
    };
    std::vector<RawFigure> f;
    const std::pair<const char*, std::array<int, 3>> planes[] = {
        {"(0002)", {0, 0, 2}}, {"(10-10)", {1, 0, 0}}, {"(10-11)", {1, 0, 1}}};
    for (const auto& [label, p] : planes)
      f.push_back(odfsynth::Figure(d, label, odfsynth::Family(normal(p[0], p[1], p[2]), t.symmetry),
                                   80, 5, 1000));
    return f;
  }();
  return figures;
}

struct WorkCase {
  const char* name;
  double resolution;
  SampleSymmetry sample;
  bool hexagonal;
  int copies;
};

const WorkCase kWork[] = {
    {"cubic 5° orthorhombic", 5, SampleSymmetry::Orthorhombic, false, 1},
    {"cubic 5° triclinic", 5, SampleSymmetry::Triclinic, false, 1},
    {"cubic 10° monoclinic", 10, SampleSymmetry::Monoclinic, false, 1},
    {"cubic 2.5° triclinic", 2.5, SampleSymmetry::Triclinic, false, 1},
    {"cubic 5° orthorhombic, 40 figures", 5, SampleSymmetry::Orthorhombic, false, 10},
    {"hexagonal 5° orthorhombic", 5, SampleSymmetry::Orthorhombic, true, 1},
    {"hexagonal 7.5° triclinic", 7.5, SampleSymmetry::Triclinic, true, 1},
};

std::vector<RawFigure> Figures_Of(const WorkCase& c) {
  return c.hexagonal ? Magnesium_Figures() : Cubic_Figures(c.copies);
}

// The rows and figures are shared among threads, but each cell's sums run in one order: the ODF
// and everything read from it is the same to the last bit.
TEST(OdfWork, SameOdfOnAnyNumberOfThreads) {
  for (const WorkCase& c : kWork) {
    SCOPED_TRACE(c.name);
    const std::vector<RawFigure> figures = Figures_Of(c);
    const UnitCell& cell = c.hexagonal ? kMg : kCube;
    OdfOptions options;
    options.resolution = c.resolution;
    options.sample = c.sample;
    options.threads = 1;
    const OdfResult one = Compute_Odf(figures, cell, options);
    options.threads = 2;
    const OdfResult two = Compute_Odf(figures, cell, options);
    ASSERT_TRUE(one.error.empty()) << one.error;
    EXPECT_EQ(one.iterations, two.iterations);
    EXPECT_EQ(one.odf.f.size(), two.odf.f.size());
    EXPECT_EQ(0, std::memcmp(one.odf.f.data(), two.odf.f.data(), one.odf.f.size() * 8));
    EXPECT_EQ(one.meanRp, two.meanRp);
    for (size_t k = 0; k < one.figures.size(); ++k) {
      EXPECT_EQ(one.figures[k].rp, two.figures[k].rp);
      EXPECT_EQ(one.figures[k].normalisation, two.figures[k].normalisation);
    }
  }
}

// What the work says it will need, before it starts, against the most this program's heap held
// while it ran.
TEST(OdfWork, MemoryEstimateMeetsTheHeapPeak) {
  for (const WorkCase& c : kWork) {
    SCOPED_TRACE(c.name);
    const std::vector<RawFigure> figures = Figures_Of(c);
    OdfOptions options;
    options.resolution = c.resolution;
    options.sample = c.sample;
    options.threads = 2;
    const long long before = heapNow.load();
    heapPeak = before;
    const OdfResult r = Compute_Odf(figures, c.hexagonal ? kMg : kCube, options);
    const double peak = double(heapPeak.load() - before);
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_GT(r.memoryEstimate, 0.8 * peak) << "peak " << peak;
    EXPECT_LT(r.memoryEstimate, 1.2 * peak) << "peak " << peak;
  }
}

// Memory grows with the cells and the families, not with the figures of a family: forty figures
// of four families need their own values beside the four's tables, not ten times the tables.
TEST(OdfWork, FiguresOfOneFamilyShareTheirTables) {
  OdfOptions options;
  options.sample = SampleSymmetry::Orthorhombic;
  const OdfResult four = Compute_Odf(Cubic_Figures(1), kCube, options);
  const OdfResult forty = Compute_Odf(Cubic_Figures(10), kCube, options);
  ASSERT_TRUE(forty.error.empty()) << forty.error;
  EXPECT_EQ(forty.figures.size(), 40u);
  EXPECT_LT(forty.memoryEstimate, 2 * four.memoryEstimate);
  // Ten measurements of the same figures (cut at 75° and 80°) give the texture of one.
  EXPECT_NEAR(forty.textureIndex, four.textureIndex, 0.1 * four.textureIndex);
}

TEST(OdfWork, ABoundRefusesBeforeTheWorkAndNamesWhatFits) {
  OdfOptions options;
  options.resolution = 2.5;
  const OdfResult fine = Compute_Odf(Cubic_Figures(1), kCube, options);
  ASSERT_TRUE(fine.error.empty());
  options.maxMemoryMb = std::floor(fine.memoryEstimate / 1e6 * 0.5);
  ASSERT_GT(options.maxMemoryMb, 0);
  const OdfResult refused = Compute_Odf(Cubic_Figures(1), kCube, options);
  EXPECT_EQ(refused.iterations, 0);
  EXPECT_TRUE(refused.odf.f.empty());
  EXPECT_NE(refused.error.find("the ODF at 2.5° cells needs about"), std::string::npos)
      << refused.error;
  EXPECT_NE(refused.error.find("--max-memory"), std::string::npos) << refused.error;
  EXPECT_NE(refused.error.find("5° cells need about"), std::string::npos) << refused.error;
}

// A stop asked for before the work, or in the middle of it (here from the progress of its second
// iteration), ends it with no ODF.
TEST(OdfWork, AStopEndsTheWork) {
  const std::vector<RawFigure> figures = Cubic_Figures(1);
  for (int at : {0, 2}) {
    SCOPED_TRACE(at);
    std::atomic<int> stop{at == 0 ? 15 : 0};
    int last = 0;
    OdfOptions options;
    options.stop = &stop;
    options.progress = [&](int iteration, double) {
      last = iteration;
      if (iteration == at) stop = 2;
    };
    const OdfResult r = Compute_Odf(figures, kCube, options);
    EXPECT_TRUE(r.interrupted);
    EXPECT_EQ(r.error, "interrupted");
    EXPECT_TRUE(r.odf.f.empty());
    EXPECT_TRUE(r.figures.empty());
    EXPECT_EQ(last, at);
  }
}

// The loops of the work run every index once, whether on the threads kept for them or, when
// another caller has those at work, on threads of their own; a body's failure reaches the caller
// and leaves the kept threads fit for the next loop.
TEST(OdfWork, ParallelLoopsRunEachIndexOnceAndPassOnAFailure) {
  auto count = [](size_t n, int threads) {
    std::vector<std::atomic<int>> seen(n);
    Parallel_For(n, threads, [&](size_t i) { ++seen[i]; });
    for (size_t i = 0; i < n; ++i)
      if (seen[i] != 1) return false;
    return true;
  };
  for (int threads : {1, 2, 0, 16})
    for (size_t n : {size_t(0), size_t(1), size_t(3), size_t(1000)})
      EXPECT_TRUE(count(n, threads)) << threads << " threads, " << n << " indices";

  // Two callers at once, each many times.
  std::atomic<int> wrong{0};
  auto caller = [&] {
    for (int k = 0; k < 200; ++k)
      if (!count(97, 2)) ++wrong;
  };
  std::thread other(caller);
  caller();
  other.join();
  EXPECT_EQ(wrong, 0);

  for (int threads : {2, 0}) {
    EXPECT_THROW(Parallel_For(100, threads,
                              [](size_t i) {
                                if (i == 7) throw std::runtime_error("index 7");
                              }),
                 std::runtime_error);
    EXPECT_TRUE(count(100, threads)) << threads;
  }
}

}  // namespace
