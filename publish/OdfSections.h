#pragma once

// The ODF's constant-phi2 sections as a paper scene, for every front end: the command's sections
// figure, the window's sections and its saved figure are the same scene.

#include <vector>

#include "odf/Odf.h"
#include "publish/OdfPaper.h"

// Contour levels 1, 2, 4, 8, ... mrd up to the largest f, when none are given; otherwise the given
// levels, sorted.
std::vector<double> Odf_Levels(const Odf& odf, std::vector<double> levels);

// Sections at the phi2 values: f every degree, phi1 across (its range on the ODF's grid: 0-90,
// or 0-360 without the sheet's symmetry), Phi down over the grid's range, with the named
// components that lie in each section (within 2.5 degrees of it, inside its map).
OdfSectionsScene Odf_Sections_Scene(const Odf& odf, const std::vector<double>& phi2,
                                    const std::vector<double>& levels);

// The same for sections of constant phi1 (phi2 across) when ofPhi1 is set.
OdfSectionsScene Odf_Sections_Scene(const Odf& odf, const std::vector<double>& values,
                                    const std::vector<double>& levels, bool ofPhi1);

// The range of each Bunge angle on the ODF's grid, in degrees.
struct OdfRanges {
  double phi1 = 360, Phi = 90, phi2 = 90;
};
OdfRanges Odf_Ranges(const OrientationGrid& grid);

// The named components (of cubic metals: none for another lattice) along a fibre of two fixed
// angles (NaN for the one that runs), each where it or a variant of it by the crystal's and the
// sheet's symmetry lies within 2.5 degrees of it: its place along the running angle.
std::vector<OdfFibreMark> Odf_Fibre_Marks(double phi1, double Phi, double phi2,
                                          const CrystalSymmetry& crystal = {});
