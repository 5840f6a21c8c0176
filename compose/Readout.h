#pragma once

#include <array>
#include <vector>

#include "geometry/Stereo.h"
#include "measured/PoleFigureStore.h"
#include "poles/Poles.h"

// What the window shows under the pointer: the angles of the point in the figure it lies in, the
// measured cell drawn there and the planes of the simulated poles whose discs cover it.

// The measured cell of a loaded figure at tilt alpha and azimuth beta (degrees), as the cell
// renderer lays the cells out: ring i spans its band around alpha i * AlphaStep (PF_Ring_Band),
// value j the azimuths within half a BetaStep of j * BetaStep. Where two cells share an edge the
// one drawn later wins. False where no cell is drawn.
bool FindMeasuredCell(const PoleFigureStore& store, int figure, double alpha, double beta,
                      int& ring, int& value);

struct Readout {
  bool inside = false;  // within a figure's rim; nothing else is set otherwise
  int figure = 0;
  double alpha = 0, beta = 0;  // degrees, in the projection of figures and poles
  bool measured = false;       // a loaded figure has a cell here
  int ring = 0, value = 0;
  double intensity = 0;     // the cell's value in the file's units (the field over the divisor)
  bool hasPercent = false;  // the figure has a positive maximum
  double percent = 0;       // the value as a percentage of the figure's maximum
  bool hasMrd = false;      // the figure has a positive mean to normalise by
  double mrd = 0;           // the value in multiples of a random distribution (PF_Mrd_Factor)
  // How the figure was normalised to mrd, for the readout to name (PF_Normalise_Name).
  PFNormalise normalisation = PFNormalise::Range;
  std::vector<std::array<int, 3>> planes;  // distinct planes of the poles covering the pixel
};

// The readout of picture pixel (px, py), taken at the pixel's middle. poles are the discs on the
// picture, as listed by ListPoles when they were plotted.
Readout ReadAt(const PoleFigureStore& store, const std::vector<PlottedPole>& poles, int px, int py);
// The same for a picture drawn in the given projection.
Readout ReadAt(const PoleFigureStore& store, const std::vector<PlottedPole>& poles, int px, int py,
               Projection projection);
