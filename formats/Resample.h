#pragma once

#include <string>

#include "formats/RawFigure.h"
#include "measured/PoleFigureStore.h"

// Puts a figure as its file gives it onto the store's grid in one slot: rings from tilt 0 by the
// file's tilt step up to the last measured tilt (never beyond it, so the range circle shows what
// was measured), values from azimuth 0 by the file's azimuth step. Grids that start elsewhere or
// sit on cell centres (1.5 ... 358.5 by 3) are interpolated linearly in tilt and azimuth; a
// full turn of azimuths wraps around. Rings nearer the centre than the first measured tilt take
// that scan's values. The values stay counts: divisor 1.
//
// Returns false, with the reason in error, when the figure cannot be put on a drawable grid
// (no scans, tilts or azimuths not ascending, a scan of the wrong length, too many values); the
// slot is then left unloaded.
bool Store_Raw_Figure(PoleFigureStore& store, int slot, const RawFigure& figure,
                      std::string& error);
