// The ODF from three pole figures ({111}, {200}, {220}) of a rolling texture (Copper, S, Brass over
// a random part), to convergence, on one core.
// Goals, Release: three 5 degree figures to 80 degrees at 5 degree resolution within 0.3 s with the
// orthorhombic sample symmetry and 1 s without (triclinic); three 1 degree figures, triclinic,
// within 2 s; at most 200 MB for the triclinic 5 degree case.

#include <benchmark/benchmark.h>

#include "odf/Odf.h"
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

BENCHMARK(BM_Odf_5deg_Orthorhombic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odf_5deg_Triclinic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odf_1deg_Triclinic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odf_Volume_Fractions)->Unit(benchmark::kMillisecond);

}  // namespace
