#pragma once

// The ODF's constant-phi2 sections as a paper scene, for every front end: the command's sections
// figure, the window's sections and its saved figure are the same scene.

#include <vector>

#include "odf/Odf.h"
#include "publish/OdfPaper.h"

// Contour levels 1, 2, 4, 8, ... mrd up to the largest f, when none are given; otherwise the given
// levels, sorted.
std::vector<double> Odf_Levels(const Odf& odf, std::vector<double> levels);

// Sections at the phi2 values: f every degree, phi1 across (0-90, or 0-360 without the sheet's
// symmetry), Phi down, with the named components that lie in each section.
OdfSectionsScene Odf_Sections_Scene(const Odf& odf, const std::vector<double>& phi2,
                                    const std::vector<double>& levels);
