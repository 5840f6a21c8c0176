// libFuzzer target for the pole-figure reader: any bytes must load without a crash, a hang or a
// write outside the rings, and leave a store the renderers can trust.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "formats/PopLA.h"
#include "measured/PoleFigureStore.h"

namespace {

constexpr double kLargestField = 128.0 * 1111.0;  // four columns of -128

void Require(bool ok, const char* what, int slot) {
  if (ok) return;
  std::fprintf(stderr, "store invariant broken in slot %d: %s\n", slot, what);
  std::abort();
}

// What the renderers rely on: a slot holding rings has a header that describes them, and a
// loaded slot's values are finite quotients of a 4-column field (each column -128 .. 127) that
// never exceed PFMax.
void Check_Store(const PoleFigureStore& store) {
  for (int s = 0; s < 3; ++s) {
    Require(store.PFLoaded[s] <= 1, "flag is 0 or 1", s);
    const auto& rings = store.PFData[s];
    if (store.PFLoaded[s]) Require(!rings.empty(), "a loaded slot holds rings", s);
    if (store.PFLoaded[s])
      Require(PF_Header_Drawable(store.AlphaStep[s], store.AlphaMax[s], store.BetaStep[s],
                                 store.BetaMax[s]),
              "a loaded figure is one the renderers draw", s);
    if (rings.empty()) continue;
    Require(store.AlphaStep[s] > 0.0 && store.BetaStep[s] > 0.0, "steps positive", s);
    Require(store.PFDivisor[s] != 0, "divisor not zero", s);
    const long long nA = PF_Last_Ring(store, s);
    const long long nB = PF_Ring_Values(store, s);
    Require(nA >= 0 && nB >= 0, "counts not negative", s);
    Require((nA + 2) * (nB + 1) <= kPFMaxValuesPerFigure, "size within the limit", s);
    Require(rings.size() == static_cast<size_t>(nA + 2), "nA + 2 rings", s);
    for (size_t i = 0; i < rings.size(); ++i) {
      Require(rings[i].size() == static_cast<size_t>(nB + 1), "every ring has nB + 1 values", s);
      Require(rings[i].back() == 0.0, "value nB stays 0.0", s);
      for (double v : rings[i]) {
        if (i + 1 == rings.size()) Require(v == 0.0, "ring nA + 1 stays 0.0", s);
        Require(std::isfinite(v), "values finite", s);
        Require(std::fabs(v * store.PFDivisor[s]) <= kLargestField * (1.0 + 1e-12),
                "a 4-column field", s);
        if (store.PFLoaded[s]) Require(v <= store.PFMax[s], "PFMax is the largest value", s);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PoleFigureStore store;
  Load_PF_Bytes(store, data, size);
  Check_Store(store);

  // Loading the same bytes again refills every named slot: the old rings are released and the
  // result must be the same as the first time.
  const PoleFigureStore first = store;
  Load_PF_Bytes(store, data, size);
  Check_Store(store);
  if (store.PFLoaded != first.PFLoaded || store.PFMax != first.PFMax ||
      store.PFData != first.PFData) {
    std::fprintf(stderr, "a second load of the same bytes read differently\n");
    std::abort();
  }
  return 0;
}
