/*
 * Carries pole figures between files, the three-slot store and the ODF. Figures read from a file
 * are labelled and corrected before they join the caller's list, because the label is what ties a
 * figure to its plane and, later, to its factor. After a reconstruction, Normalise_By_Odf looks
 * each loaded slot's label up among the figures used and stores the factor as the slot's scale.
 * Store_Recalculated_Figures goes the other way and fills the slots from the ODF.
 */
#include "odf/OdfFigures.h"

#include <algorithm>

#include "formats/FigureFile.h"
#include "formats/Layouts.h"
#include "formats/Resample.h"

RawFigure Store_Slot_Figure(const PoleFigureStore& store, int slot) {
  RawFigure f;
  f.label = store.PFLabel[slot];
  const int nA = PF_Last_Ring(store, slot), nB = PF_Ring_Values(store, slot);
  for (int j = 0; j < nB; ++j) f.azimuths.push_back(j * store.BetaStep[slot]);
  // nA is the last ring's index, so nA + 1 rings are wanted; the second test ends the loop early
  // when fewer are stored.
  for (int i = 0; i <= nA && size_t(i) < store.PFData[slot].size(); ++i) {
    f.tilts.push_back(i * store.AlphaStep[slot]);
    const auto& ring = store.PFData[slot][size_t(i)];
    f.values.emplace_back(ring.begin(), ring.begin() + std::min<long long>(nB, ring.size()));
  }
  return f;
}

bool Read_Odf_Figures(const std::string& path, std::vector<RawFigure>& figures, std::string& error,
                      const PFCorrections& corrections, std::vector<std::string>* corrected) {
  RawFileRead read = Read_Raw_Figure_File(path);
  if (!read.file.opened) {
    error = read.file.error.empty() ? "cannot be opened" : read.file.error;
    return false;
  }
  if (!read.raw.error.empty() || read.raw.figures.empty()) {
    error = read.layout + ": " +
            (read.raw.error.empty() ? std::string("no pole figure could be read") : read.raw.error);
    return false;
  }
  // A file of one figure that names no (hkl) may name it in the file's name ("Cu_200.xrdml").
  const std::string fromName = Hkl_From_File_Name(path);
  for (RawFigure& f : read.raw.figures)
    if (!Label_Indices(f.label) && !fromName.empty()) f.label = fromName;
  // The raw counts of an instrument are corrected as for a picture; a popLA file only when
  // corrections are asked of it (popLA's raw figures).
  std::vector<std::string> applied;
  if (read.layout != "popLA" || Corrections_Asked(corrections)) {
    error = Correct_Figures(read.raw.figures, path, corrections, applied);
    if (!error.empty()) return false;
  }
  if (corrected) corrected->insert(corrected->end(), applied.begin(), applied.end());
  // The figures are appended only here, after the last check that can fail, so a false return
  // leaves the caller's list as it was.
  for (RawFigure& f : read.raw.figures) figures.push_back(std::move(f));
  return true;
}

std::string Normalise_By_Odf(PoleFigureStore& store, const OdfResult& odf) {
  // All factors are gathered before the store is written, so that a missing one can return early
  // with no slot changed. A factor still at 0 marks a label without a match.
  std::array<double, 3> factor{};
  for (int slot = 0; slot < 3; ++slot) {
    if (!store.PFLoaded[slot]) continue;
    for (const OdfFigureUsed& f : odf.figures)
      if (f.label == store.PFLabel[slot] && f.normalisation > 0) {
        factor[slot] = f.normalisation;
        break;
      }
    if (!(factor[slot] > 0)) return store.PFLabel[slot];
  }
  for (int slot = 0; slot < 3; ++slot) {
    if (!store.PFLoaded[slot]) continue;
    store.PFNormalisation[slot] = PFNormalise::Odf;
    store.PFMrdScale[slot] = factor[slot];
  }
  return {};
}

std::array<int, 3> Circle_Family(const PoleFigureStore& store, int slot) {
  // A slot outside 0 .. 2 takes the nearest one: -1 reads slot 0 and 5 reads slot 2.
  const PlaneHkl& f = store.SlotFamily[static_cast<size_t>(std::clamp(slot, 0, 2))];
  return {f.h, f.k, f.l};
}

bool Store_Recalculated_Figures(const Odf& odf, PoleFigureStore& store, std::string& error) {
  // The first slot that fails ends the loop; the slots before it have been stored by then.
  for (int slot = 0; slot < 3; ++slot)
    if (!Store_Raw_Figure(store, slot, Recalculated_Figure(odf, Circle_Family(store, slot)), error))
      return false;
  return true;
}
