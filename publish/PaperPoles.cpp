/*
 * Orients a fresh crystal by the settings' cell, then lists its poles for plotting.
 */
#include "publish/PaperFigure.h"

std::vector<PlottedPole> Paper_Poles(const ComposeSettings& settings) {
  if (!settings.poles) return {};
  CrystalState crystal;
  Orient_Crystal(crystal, settings.poles->cell);
  return ListPoles(crystal, !settings.poles->lowerHemisphere);
}
