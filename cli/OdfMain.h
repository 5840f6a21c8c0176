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

// What the command answers besides the ODF itself.
struct OdfAnswer {
  std::vector<OdfComponentRow> components;
  std::vector<FibreProfile> fibres;
  std::vector<std::string> corrected;  // what was corrected in each figure, one line a figure
  std::vector<InversePoleFigure> ipf;  // of ND, RD and TD: their extremes
  double within = kOdfWithin;          // degrees round each component its fraction counts
  CubicFibres structure = CubicFibres::Unnamed;  // whose fibres a cubic ODF's are
};

// The answer for people, and as one line of JSON.
std::string Odf_Table(const OdfResult& odf, const OdfAnswer& answer);
std::string Odf_Json(const OdfResult& odf, const OdfAnswer& answer);

std::string Odf_Help();
