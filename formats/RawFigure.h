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
  // background[i][j]: the background under values[i][j] where the file measured one beside each
  // value (a background column); empty otherwise.
  std::vector<std::vector<double>> background;
  // Background scans on either side of the peak, one value per tilt (backgroundLow at
  // twoThetaLow, backgroundHigh at twoThetaHigh), where the file holds them; empty otherwise.
  std::vector<double> backgroundLow, backgroundHigh;
  double twoThetaLow = 0.0, twoThetaHigh = 0.0;
  // The peak's 2-theta in degrees, 0 where the file states none.
  double twoTheta = 0.0;
  // The wavelength in Angstrom the file states (or its anode's K-alpha1), 0 where it names none.
  double wavelength = 0.0;
  // Counting time of each value and of each background value in seconds, 0 where not stated.
  double countTime = 0.0, backgroundTime = 0.0;
  // What the reader changed in the figure as the file gives it, for the load note ("rings past
  // 90° dropped", "azimuth 360° merged with 0°"); empty when it took the figure as it stands.
  std::vector<std::string> notes;
  // What the corrections did to its counts ("background from file, per second"), "" for nothing.
  std::string corrected;
};

// What the reader of one layout found: the figures in the file's order, or why it read none.
struct RawReadResult {
  std::vector<RawFigure> figures;
  std::string error;  // for the user, e.g. "scan 12 has 119 intensities, 120 expected"
  // Figures of the file the reader left out, each "label: why" ("(200): cut off after ring 3 of
  // 17; left out"), where a layout reads on past a damaged figure (popLA).
  std::vector<std::string> notes;
};
