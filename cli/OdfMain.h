#pragma once

#include <string>
#include <vector>

#include "formats/Corrections.h"
#include "formats/RawFigure.h"
#include "measured/PoleFigureStore.h"
#include "odf/Odf.h"

// `pole-figures odf [options] FILE...`: the orientation distribution of the measured pole figures
// of all the files together (one measurement), its RP per figure, texture index, maximum, volume
// fractions of the named and the user's components, and on request its sections, fibres and grid.
// argv[1] is "odf". Returns the exit status: 0 answered, 1 a file could not be read or no ODF
// could be computed from them, 2 a usage error.
int OdfMain(int argc, char** argv);

// Every figure of the file, each labelled with its (hkl) (from the file name where the file names
// none), an instrument's raw counts corrected as corrections asks (see Corrections.h); false with
// the reason ("cannot be opened", ...). What was corrected in each figure is added to corrected,
// one line a figure.
bool Read_Odf_Figures(const std::string& path, std::vector<RawFigure>& figures, std::string& error,
                      const PFCorrections& corrections = {},
                      std::vector<std::string>* corrected = nullptr);

// The store's figure in a slot as RawFigure: rings from tilt 0, values from azimuth 0.
RawFigure Store_Slot_Figure(const PoleFigureStore& store, int slot);

// One component of the answer's table.
struct OdfComponentRow {
  std::string name;    // as texture papers write it, or "user"
  std::string miller;  // {hkl}<uvw>, empty for the user's
  EulerAngles at;
  double fraction = 0;  // of the volume within 15 degrees
};

// The table: every named component (with its variants by the sheet's symmetry, as {hkl}<uvw>
// names them all), then the user's orientations (with the ODF's own sample symmetry).
std::vector<OdfComponentRow> Odf_Components(const Odf& odf, const std::vector<EulerAngles>& user);

// The answer for people, and as one line of JSON.
// corrected: what was corrected in each figure, one line a figure.
std::string Odf_Table(const OdfResult& odf, const std::vector<OdfComponentRow>& components,
                      const std::vector<std::string>& corrected = {});
std::string Odf_Json(const OdfResult& odf, const std::vector<OdfComponentRow>& components,
                     const std::vector<FibreProfile>& fibres,
                     const std::vector<std::string>& corrected = {});

// The grid as text, one cell a line: phi1 Phi phi2 f, under a header naming the symmetry and the
// resolution.
std::string Odf_Export_Text(const Odf& odf);

std::string Odf_Help();
