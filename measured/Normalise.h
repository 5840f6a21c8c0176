#pragma once

#include "measured/PoleFigureStore.h"

// Multiples of a random distribution (mrd): a measured figure in mrd is its intensity divided by
// its mean over the measured range, each ring weighted by the area its band (PF_Ring_Band) covers
// on the sphere, cos(from) - cos(to), and each value of a ring by an equal share of it. A random
// texture then reads 1 everywhere, whatever units or scale the file wrote.
//
// The mean of a loaded figure's intensities in the file's units, or 0 when the slot holds no
// drawable figure or its mean is not a positive finite number (nothing to normalise by).
double PF_Mean_Intensity(const PoleFigureStore& store, int slot);

// The factor that takes the slot's values to mrd (1 / PF_Mean_Intensity), 0 when there is none.
double PF_Mrd_Factor(const PoleFigureStore& store, int slot);
