#pragma once

// What the fuzz targets of the other layouts share: the bytes go through one layout's reader,
// every figure it gives is put onto the store's grid, and the store must then be one the
// renderers can trust.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/RawFigure.h"
#include "formats/Resample.h"
#include "measured/FigureHeader.h"
#include "measured/PoleFigureStore.h"

inline void Fuzz_Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

inline void Fuzz_Layout(RawReadResult (*read)(const uint8_t*, size_t), const uint8_t* data,
                        size_t size) {
  const RawReadResult raw = read(data, size);
  Fuzz_Require(raw.error.empty() || raw.figures.empty(), "a refused file gives no figure");
  if (!raw.error.empty()) return;
  PoleFigureStore store;
  for (const RawFigure& fig : raw.figures) {
    std::string error;
    const bool stored = Store_Raw_Figure(store, 0, fig, error);
    Fuzz_Require(stored == error.empty(), "a refusal says why");
    if (!stored) {
      Fuzz_Require(store.PFLoaded[0] == 0, "a refused figure is not loaded");
      continue;
    }
    Fuzz_Require(PF_Header_Drawable(store.AlphaStep[0], store.AlphaMax[0], store.BetaStep[0],
                                    store.BetaMax[0]),
                 "a stored figure is one the renderers draw");
    Fuzz_Require(store.AlphaMax[0] <= fig.tilts.back() + 1e-6, "nothing beyond the last tilt");
    const long long nA = PF_Last_Ring(store, 0);
    const long long nB = PF_Ring_Values(store, 0);
    const auto& rings = store.PFData[0];
    Fuzz_Require(rings.size() == static_cast<size_t>(nA + 2), "nA + 2 rings");
    for (const auto& ring : rings) {
      Fuzz_Require(ring.size() == static_cast<size_t>(nB + 1), "nB + 1 values a ring");
      for (double v : ring) {
        Fuzz_Require(std::isfinite(v), "values finite");
        Fuzz_Require(v <= store.PFMax[0], "PFMax is the largest value");
      }
    }
  }
}
