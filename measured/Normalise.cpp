/*
 * Supplies the factor that brings a slot's stored values to mrd, and sets the mode that decides
 * where it comes from. In Range mode it is the reciprocal of the figure's own mean, otherwise the
 * scale kept in the store. A result of 0 means there is no usable factor.
 */
#include "measured/Normalise.h"

#include <cmath>

double PF_Mean_Intensity(const PoleFigureStore& store, int slot) {
  if (slot < 0 || slot > 2 || store.PFLoaded[slot] != 1) return 0.0;
  const double aStep = store.AlphaStep[slot];
  // Has to pass before the ring and value counts are taken, since it rules out zero steps and
  // counts beyond an int.
  if (!PF_Header_Drawable(aStep, store.AlphaMax[slot], store.BetaStep[slot], store.BetaMax[slot]))
    return 0.0;
  const int nA = PF_Last_Ring(store, slot), nB = PF_Ring_Values(store, slot);
  const auto& rings = store.PFData[slot];
  if (rings.size() < static_cast<size_t>(nA) + 1) return 0.0;
  constexpr double kRadians = 3.14159265358979323846 / 180.0;
  double sum = 0, weights = 0;
  for (int i = 0; i <= nA; ++i) {
    if (rings[i].size() < static_cast<size_t>(nB)) return 0.0;
    const PFBand band = PF_Ring_Band(aStep, i);
    if (!(band.from < band.to)) break;  // measured past the equator: outside the hemisphere
    // The cosine difference is proportional to the band's area on the sphere. With 5 degree steps
    // ring 0 (0 to 2.5) weighs about 0.00095, the ring at 90 (87.5 to 90) about 0.0436.
    const double w = std::cos(band.from * kRadians) - std::cos(band.to * kRadians);
    double ring = 0;
    for (int j = 0; j < nB; ++j) ring += rings[i][j];
    sum += w * ring / nB;
    weights += w;
  }
  // Dividing by the summed weights keeps an incomplete figure's mean to the tilts it covers.
  const double mean = weights > 0 ? sum / weights : 0.0;
  return (mean > 0 && std::isfinite(mean)) ? mean : 0.0;
}

double PF_Mrd_Factor(const PoleFigureStore& store, int slot) {
  if (slot < 0 || slot > 2 || store.PFLoaded[slot] != 1) return 0.0;
  if (store.PFNormalisation[slot] != PFNormalise::Range) {
    const double scale = store.PFMrdScale[slot];
    return scale > 0 && std::isfinite(scale) ? scale : 0.0;
  }
  const double mean = PF_Mean_Intensity(store, slot);
  return mean > 0 ? 1.0 / mean : 0.0;
}

const char* PF_Normalise_Name(PFNormalise normalise) {
  switch (normalise) {
    case PFNormalise::File:
      return "file";
    case PFNormalise::Odf:
      return "odf";
    case PFNormalise::Range:
      break;
  }
  return "range";
}

std::optional<PFNormalise> PF_Normalise_Named(std::string_view name) {
  // Matches whole names exactly, case included.
  for (PFNormalise n : {PFNormalise::Range, PFNormalise::File, PFNormalise::Odf})
    if (name == PF_Normalise_Name(n)) return n;
  return std::nullopt;
}

bool PF_Normalise_By_File(PoleFigureStore& store, int slot, const std::string& layout) {
  if (layout != "popLA") return false;
  store.PFNormalisation[slot] = PFNormalise::File;
  store.PFMrdScale[slot] = 1.0;  // the store holds the counts over the divisor: mrd already
  return true;
}

void PF_Normalise_By_Range(PoleFigureStore& store) {
  // Every slot is reset; the zero scale is not read in Range mode.
  store.PFNormalisation.fill(PFNormalise::Range);
  store.PFMrdScale.fill(0.0);
}
