#pragma once

#include <string>
#include <vector>

#include "odf/Odf.h"
#include "publish/OdfPaper.h"

// The paper figures of `odf`: the scenes, and the files (PDF, SVG or PNG by the name's ending).

// Contour levels 1, 2, 4, 8, ... mrd up to the largest f, when none are given; otherwise the given
// levels, sorted.
std::vector<double> Odf_Levels(const Odf& odf, std::vector<double> levels);

// Sections at the phi2 values: f every degree, phi1 across (0-90, or 0-360 without the sheet's
// symmetry), Phi down, with the named components that lie in each section.
OdfSectionsScene Odf_Sections_Scene(const Odf& odf, const std::vector<double>& phi2,
                                    const std::vector<double>& levels);

bool Write_Odf_Sections(const std::string& path, const Odf& odf, const std::vector<double>& phi2,
                        const std::vector<double>& levels, std::string& error);
bool Write_Odf_Fibres(const std::string& path, const std::vector<FibreProfile>& fibres,
                      std::string& error);
