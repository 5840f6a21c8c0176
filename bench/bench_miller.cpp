#include <benchmark/benchmark.h>

#include "geometry/Miller.h"

// One scroll-bar step rewrites the Miller edits: the conversion and both reductions.
static void BM_EulerToReducedMiller(benchmark::State& state) {
  int phi1 = 0, Phi = 0, phi2 = 0;
  for (auto _ : state) {
    MillerTriple hkl, uvw;
    Euler_To_HKLUVW(phi1, Phi, phi2, hkl, uvw);
    Simplify_Miller(hkl);
    Simplify_Miller(uvw);
    benchmark::DoNotOptimize(hkl);
    benchmark::DoNotOptimize(uvw);
    // Walk through whole-degree orientations so both easy and hard fractions are met.
    phi1 = (phi1 + 7) % 360;
    Phi = (Phi + 11) % 360;
    phi2 = (phi2 + 13) % 360;
  }
}
BENCHMARK(BM_EulerToReducedMiller);

static void BM_HKLUVWToEuler(benchmark::State& state) {
  for (auto _ : state) {
    EulerAngles a;
    benchmark::DoNotOptimize(HKLUVW_To_Euler(1, 2, 3, 1, 1, -1, a));
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_HKLUVWToEuler);
