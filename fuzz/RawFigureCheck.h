#pragma once

// What every reader of an instrument layout promises for any bytes, checked by its fuzz target:
// a reason or figures, never both; every figure a full grid of finite values within the size
// limit, tilts ascending within 0..90 and azimuths ascending within one turn; the same answer
// for the same bytes; and every reason the reason alone (the loader puts the layout's name before
// it, so a reader that named it too had it shown twice).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/RawFigure.h"
#include "measured/FigureHeader.h"

namespace raw_figure_check {

inline void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "reader promise broken: %s\n", what);
  std::abort();
}

inline void Check(const RawReadResult& r, const char* name) {
  Require(r.error.empty() != r.figures.empty(), "a reason or figures");
  if (!r.error.empty()) Require(r.error.rfind(name, 0) != 0, "the layout is not named twice");
  for (const RawFigure& f : r.figures) {
    Require(!f.tilts.empty() && !f.azimuths.empty(), "a figure holds values");
    Require(f.values.size() == f.tilts.size(), "one scan per tilt");
    Require(static_cast<long long>(f.tilts.size()) * static_cast<long long>(f.azimuths.size()) <=
                kPFMaxValuesPerFigure,
            "within the size limit");
    for (size_t i = 0; i < f.tilts.size(); ++i) {
      Require(f.tilts[i] >= 0.0 && f.tilts[i] <= 90.0, "tilts within 0..90");
      Require(i == 0 || f.tilts[i - 1] < f.tilts[i], "tilts ascending");
      Require(f.values[i].size() == f.azimuths.size(), "one value per azimuth");
      for (double v : f.values[i]) Require(std::isfinite(v), "values finite");
    }
    for (size_t j = 0; j < f.azimuths.size(); ++j) {
      Require(std::isfinite(f.azimuths[j]), "azimuths finite");
      Require(j == 0 || f.azimuths[j - 1] < f.azimuths[j], "azimuths ascending");
    }
    Require(f.azimuths.back() - f.azimuths.front() < 360.0, "azimuths within one turn");
  }
}

// Sniffs and reads the bytes twice; both reads must agree.
template <bool (*Looks)(const uint8_t*, size_t), RawReadResult (*Read)(const uint8_t*, size_t)>
void Run(const uint8_t* data, size_t size, const char* name) {
  (void)Looks(data, size);
  const RawReadResult first = Read(data, size);
  Check(first, name);
  const RawReadResult again = Read(data, size);
  Require(again.error == first.error && again.figures.size() == first.figures.size(),
          "the same bytes read the same");
  for (size_t n = 0; n < first.figures.size(); ++n)
    Require(again.figures[n].values == first.figures[n].values &&
                again.figures[n].label == first.figures[n].label,
            "the same bytes read the same");
}

}  // namespace raw_figure_check
