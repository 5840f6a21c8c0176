// The ODF from three pole figures ({111}, {200}, {220}) of a rolling texture (Copper, S, Brass over
// a random part), to convergence, on one core.
// Goals, Release: three 5 degree figures to 80 degrees at 5 degree resolution within 0.3 s with the
// orthorhombic sample symmetry and 1 s without (triclinic); three 1 degree figures, triclinic,
// within 2 s; at most 200 MB for the triclinic 5 degree case.
// A hexagonal crystal (Mg, 6/mmm) from four figures ((0002), (10-10), (10-11), (10-12)) at 5
// degrees: within 0.5 s with the orthorhombic sample symmetry, 1.5 s with the triclinic.

#include <benchmark/benchmark.h>

#include <cmath>

#include "odf/InversePoleFigure.h"
#include "odf/Odf.h"
#include "odf/OdfFigures.h"
#include "tests/core/OdfSynth.h"

namespace {

std::vector<RawFigure> Rolling(double step) {
  static const odfsynth::Drawn drawn = odfsynth::Draw(
      {{{90, 35, 45, 0.25, 7}, {59, 37, 63, 0.3, 8}, {35, 45, 0, 0.2, 8}}, true, 400000, 5});
  return {odfsynth::Figure(drawn, {1, 1, 1}, 80, step, 1000),
          odfsynth::Figure(drawn, {2, 0, 0}, 80, step, 1000),
          odfsynth::Figure(drawn, {2, 2, 0}, 80, step, 1000)};
}

void Run(benchmark::State& state, double step, SampleSymmetry sample, double resolution) {
  const std::vector<RawFigure> figures = Rolling(step);
  OdfOptions options;
  options.sample = sample;
  options.resolution = resolution;
  int iterations = 0;
  for (auto _ : state) {
    const OdfResult r = Compute_Odf(figures, UnitCell{}, options);
    iterations = r.iterations;
    benchmark::DoNotOptimize(r.maxF);
  }
  state.counters["iterations"] = iterations;
}

void BM_Odf_5deg_Orthorhombic(benchmark::State& s) {
  Run(s, 5, SampleSymmetry::Orthorhombic, 5);
}
void BM_Odf_5deg_Triclinic(benchmark::State& s) {
  Run(s, 5, SampleSymmetry::Triclinic, 5);
}
void BM_Odf_1deg_Triclinic(benchmark::State& s) {
  Run(s, 1, SampleSymmetry::Triclinic, 5);
}

// Magnesium sheet: a basal texture split toward RD and a prismatic component, drawn with the
// hexagonal symmetry, four figures of 5 degrees to 80.
const UnitCell kMg{3.209, 3.209, 5.211, 90, 90, 120};

std::vector<RawFigure> Magnesium() {
  static const std::vector<RawFigure> figures = [] {
    odfsynth::Texture t;
    t.components = {{90, 25, 0, 0.4, 9}, {0, 90, 30, 0.2, 8}};
    t.sheet = true;
    t.count = 300000;
    t.symmetry = odfsynth::Axial(6, true);
    const odfsynth::Drawn d = odfsynth::Draw(t);
    auto normal = [](int h, int k, int l) {
      return std::array<double, 3>{h / kMg.a, (h + 2 * k) / (std::sqrt(3.0) * kMg.a), l / kMg.c};
    };
    std::vector<RawFigure> f;
    const std::pair<const char*, std::array<int, 3>> planes[] = {{"(0002)", {0, 0, 2}},
                                                                 {"(10-10)", {1, 0, 0}},
                                                                 {"(10-11)", {1, 0, 1}},
                                                                 {"(10-12)", {1, 0, 2}}};
    for (const auto& [label, p] : planes)
      f.push_back(odfsynth::Figure(d, label, odfsynth::Family(normal(p[0], p[1], p[2]), t.symmetry),
                                   80, 5, 1000));
    return f;
  }();
  return figures;
}

void Run_Hexagonal(benchmark::State& state, SampleSymmetry sample) {
  const std::vector<RawFigure> figures = Magnesium();
  OdfOptions options;
  options.sample = sample;
  int iterations = 0;
  for (auto _ : state) {
    const OdfResult r = Compute_Odf(figures, kMg, options);
    iterations = r.iterations;
    benchmark::DoNotOptimize(r.maxF);
  }
  state.counters["iterations"] = iterations;
}

void BM_Odf_Hexagonal_5deg_Orthorhombic(benchmark::State& s) {
  Run_Hexagonal(s, SampleSymmetry::Orthorhombic);
}
void BM_Odf_Hexagonal_5deg_Triclinic(benchmark::State& s) {
  Run_Hexagonal(s, SampleSymmetry::Triclinic);
}

// The inverse pole figures of ND, RD and TD of a cubic ODF, as `odf` prints them.
void BM_Odf_Inverse_Pole_Figures(benchmark::State& state) {
  OdfOptions options;
  options.sample = SampleSymmetry::Triclinic;
  const OdfResult r = Compute_Odf(Rolling(5), UnitCell{}, options);
  for (auto _ : state) benchmark::DoNotOptimize(Inverse_Pole_Figures(r.odf));
}

// The named components' volume fractions of an ODF, as `odf` prints them.
void BM_Odf_Volume_Fractions(benchmark::State& state) {
  OdfOptions options;
  options.sample = SampleSymmetry::Triclinic;
  const OdfResult r = Compute_Odf(Rolling(5), UnitCell{}, options);
  for (auto _ : state)
    for (const TextureComponent& c : Texture_Components())
      benchmark::DoNotOptimize(
          Volume_Fraction(r.odf, {c.phi1, c.Phi, c.phi2}, Orthorhombic_Rotations()));
}

// popla.epf's four figures as `odf` reads them, and twenty copies of them (80 figures: twenty
// four-figure files of one sample). Goals (the whole `odf` command's processor time, against a
// `render --mode contours` of the same file, measured by the closing note's table): 5 degree
// orthorhombic about 0.1 s, triclinic a few tenths, 2.5 degree triclinic under a second.
std::vector<RawFigure> Popla(int copies) {
  std::vector<RawFigure> one, all;
  std::string error;
  Read_Odf_Figures(POLE_TEST_DATA "/popla.epf", one, error);
  for (int c = 0; c < copies; ++c) all.insert(all.end(), one.begin(), one.end());
  return all;
}

void Run_Popla(benchmark::State& state, int copies, SampleSymmetry sample, double resolution) {
  const std::vector<RawFigure> figures = Popla(copies);
  OdfOptions options;
  options.sample = sample;
  options.resolution = resolution;
  options.threads = int(state.range(0));
  int iterations = 0;
  double estimate = 0;
  for (auto _ : state) {
    const OdfResult r = Compute_Odf(figures, UnitCell{}, options);
    iterations = r.iterations;
    estimate = r.memoryEstimate;
    benchmark::DoNotOptimize(r.maxF);
  }
  state.counters["iterations"] = iterations;
  state.counters["MB"] = estimate / 1e6;
}

void BM_Odf_Popla_5deg_Orthorhombic(benchmark::State& s) {
  Run_Popla(s, 1, SampleSymmetry::Orthorhombic, 5);
}
void BM_Odf_Popla_5deg_Triclinic(benchmark::State& s) {
  Run_Popla(s, 1, SampleSymmetry::Triclinic, 5);
}
void BM_Odf_Popla_2_5deg_Triclinic(benchmark::State& s) {
  Run_Popla(s, 1, SampleSymmetry::Triclinic, 2.5);
}
void BM_Odf_Popla_80_Figures_5deg_Orthorhombic(benchmark::State& s) {
  Run_Popla(s, 20, SampleSymmetry::Orthorhombic, 5);
}

// Threads: 1, and every core (0).
BENCHMARK(BM_Odf_Popla_5deg_Orthorhombic)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odf_Popla_5deg_Triclinic)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odf_Popla_2_5deg_Triclinic)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odf_Popla_80_Figures_5deg_Orthorhombic)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odf_5deg_Orthorhombic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odf_5deg_Triclinic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odf_1deg_Triclinic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odf_Hexagonal_5deg_Orthorhombic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odf_Hexagonal_5deg_Triclinic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odf_Volume_Fractions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odf_Inverse_Pole_Figures)->Unit(benchmark::kMillisecond);

}  // namespace
