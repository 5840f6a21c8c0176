#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Crystal.h"
#include "measured/FigureHeader.h"
#include "measured/LoadNote.h"

// How a measured figure's values are taken to multiples of a random distribution (mrd): by their
// area-weighted mean over the measured range (the default; a random texture reads 1), as the
// file's own mrd (a popLA file's values, its divisor the scale), or by the factor the ODF's
// reconstruction found for the figure (true mrd for a figure cut short of 90 degrees).
enum class PFNormalise : uint8_t { Range, File, Odf };

// The measured pole figures, three slots indexed by figure, one per circle of the picture; slot k
// holds a figure of the family SlotFamily[k] ({111}, {110}, {100} unless chosen otherwise).
// PFData of a slot holds nA + 2 rings of nB + 1 values (nA = PF_Last_Ring, nB = PF_Ring_Values);
// the reader fills rings 0 .. nA and values 0 .. nB - 1.
struct PoleFigureStore {
  std::array<uint8_t, 3> PFLoaded{};
  std::array<double, 3> AlphaStep{};
  std::array<double, 3> AlphaMax{};
  std::array<double, 3> BetaStep{};
  std::array<double, 3> BetaMax{};
  std::array<int32_t, 3> PFDivisor{};
  std::array<double, 3> PFMax{};
  std::array<std::vector<std::vector<double>>, 3> PFData;
  // The plane label the file gives the slot's figure, as written there ("(200)"), blanks trimmed;
  // what the user is told a circle shows. Set together with PFLoaded.
  std::array<std::string, 3> PFLabel;
  // The family each circle shows, whether or not a figure of it is loaded; the loader places a
  // figure in the circle of its family, the poles and the fit follow it.
  CircleFamilies SlotFamily = kDefaultCircleFamilies;
  // How a slot's values become mrd (see measured/Normalise.h): the mean over the measured range
  // unless a normalisation chose the factor, PFMrdScale mrd per unit of PFData. A load sets them
  // back to the range's.
  std::array<PFNormalise, 3> PFNormalisation{};
  std::array<double, 3> PFMrdScale{};
};

// The index of a slot's last measured ring and the number of values in each ring, counted once
// for every reader, renderer, the readout, the fit and the normalisation. Meaningful for a slot
// whose header is drawable (PF_Header_Drawable).
inline int PF_Last_Ring(const PoleFigureStore& store, int slot) {
  return static_cast<int>(PF_Steps(store.AlphaMax[slot], store.AlphaStep[slot]));
}
inline int PF_Ring_Values(const PoleFigureStore& store, int slot) {
  return static_cast<int>(PF_Steps(store.BetaMax[slot], store.BetaStep[slot]));
}

// The tilt up to which a slot's figure was measured: the outer edge of its last ring's band
// (PF_Ring_Band), never beyond 90 degrees.
inline double PF_Measured_Edge(const PoleFigureStore& store, int slot) {
  return PF_Ring_Band(store.AlphaStep[slot], PF_Last_Ring(store, slot)).to;
}

// Whether the last load left any figure to draw: a file that opens but gives none is reported as
// a failure by every front end, not shown as an empty picture.
inline bool Any_PF_Loaded(const PoleFigureStore& store) {
  return store.PFLoaded[0] == 1 || store.PFLoaded[1] == 1 || store.PFLoaded[2] == 1;
}
