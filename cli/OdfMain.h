#pragma once

#include <string>
#include <vector>

#include "formats/Corrections.h"
#include "formats/RawFigure.h"
#include "measured/PoleFigureStore.h"
#include "odf/InversePoleFigure.h"
#include "odf/Odf.h"
#include "odf/OdfComponents.h"
#include "odf/OdfFigures.h"

// `pole-figures odf [options] FILE...`: the orientation distribution of the measured pole figures
// of all the files together (one measurement), its RP per figure, texture index, maximum, volume
// fractions of the named and the user's components, and on request its sections, fibres and grid.
// argv[1] is "odf". Returns the exit status: 0 answered, 1 a file could not be read or no ODF
// could be computed from them, 2 a usage error.
int OdfMain(int argc, char** argv);

// The answer for people, and as one line of JSON.
// corrected: what was corrected in each figure, one line a figure.
// ipf: the inverse pole figures of ND, RD and TD, their extremes in the table and in the JSON's
// "ipf".
std::string Odf_Table(const OdfResult& odf, const std::vector<OdfComponentRow>& components,
                      const std::vector<std::string>& corrected = {},
                      const std::vector<InversePoleFigure>& ipf = {});
std::string Odf_Json(const OdfResult& odf, const std::vector<OdfComponentRow>& components,
                     const std::vector<FibreProfile>& fibres,
                     const std::vector<std::string>& corrected = {},
                     const std::vector<InversePoleFigure>& ipf = {});

// The grid as text, one cell a line: phi1 Phi phi2 f, under a header naming the symmetry and the
// resolution.
std::string Odf_Export_Text(const Odf& odf);

std::string Odf_Help();
