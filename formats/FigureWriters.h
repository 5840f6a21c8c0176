#pragma once

// The writers of `export`: measured or recalculated pole figures, in mrd, as data other programs
// read (popLA, LaboTex and MTEX the fixed-column layout, MTEX's generic loader and a spreadsheet
// the text columns), beside the readers of the layouts they write.

#include <string>
#include <vector>

#include "formats/RawFigure.h"

// A figure to write: its values in mrd on a regular grid from the centre (tilts i * step from 0,
// azimuths j * step from 0, within one turn), and what its text header says of it.
struct ExportFigure {
  RawFigure figure;
  std::string normalisation;  // how the values became mrd: "range", "file", "odf", ...
  std::string corrected;      // the corrections applied to the counts, "" for none
};

// popLA's fixed-column layout, as the popLA reader reads it: for each figure a title line, the
// 45-column header (label, tilt step and last tilt, azimuth step and extent, flags, divisor),
// data lines of 18 four-column values and an empty line, with CR LF line ends. The values are
// mrd x 100, the divisor 100 (x 10 and 10 where a value would not fit four columns). A grid whose
// steps the header's ddd.d fields cannot state is resampled onto 5 degrees, bilinearly (the
// azimuths around the turn), as far as the figure reaches. A label of four indices is written
// without its parentheses ("10-11") to fit the five label columns. False, with the reason, for a
// figure whose label does not fit them.
bool Write_Popla_Figures(const std::vector<ExportFigure>& figures, std::string& out,
                         std::string& error);

// Text columns: for each figure a line "# (111) tilt 0 to 80 by 5, azimuth 0 to 355 by 5; mrd,
// normalised by range; corrected: background from file", then one line "alpha beta mrd" a value
// (degrees), ring after ring; LF line ends.
std::string Write_Text_Figures(const std::vector<ExportFigure>& figures);
