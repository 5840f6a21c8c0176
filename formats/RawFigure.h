#pragma once

// A measured figure as an instrument's or a texture program's file gives it, before it is put
// onto the store's grid (rings from tilt 0 by a tilt step, values from azimuth 0 by an azimuth
// step). Each reader of a layout only turns its bytes into these; one routine does the
// resampling, so every layout lands on the store the same way.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RawFigure {
  std::string label;  // the reflection as the file names it ("(111)"); empty when it names none
  // Tilt of each scan in degrees from the sample normal (the centre of the figure), ascending.
  std::vector<double> tilts;
  // Azimuth of each value of a scan in degrees, ascending; the same for every scan.
  std::vector<double> azimuths;
  // values[i][j]: scan i (tilts[i]) at azimuths[j], as the file states them (raw counts).
  std::vector<std::vector<double>> values;
};

// What the reader of one layout found: the figures in the file's order, or why it read none.
struct RawReadResult {
  std::vector<RawFigure> figures;
  std::string error;  // for the user, e.g. "scan 12 has 119 intensities, 120 expected"
};
