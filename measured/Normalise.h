#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "measured/PoleFigureStore.h"

// Multiples of a random distribution (mrd): a measured figure in mrd is its intensity divided by
// its mean over the measured range, each ring weighted by the area its band (PF_Ring_Band) covers
// on the sphere, cos(from) - cos(to), and each value of a ring by an equal share of it. A random
// texture then reads 1 everywhere, whatever units or scale the file wrote.
//
// The mean of a loaded figure's intensities in the file's units, or 0 when the slot holds no
// drawable figure or its mean is not a positive finite number (nothing to normalise by).
double PF_Mean_Intensity(const PoleFigureStore& store, int slot);

// The factor that takes the slot's values to mrd under its normalisation: PFMrdScale where a
// normalisation set it, else 1 / PF_Mean_Intensity; 0 when there is none.
double PF_Mrd_Factor(const PoleFigureStore& store, int slot);

// "range", "file", "odf": how the option and the readout name a normalisation.
const char* PF_Normalise_Name(PFNormalise normalise);

// The normalisation named so, or none for another name.
std::optional<PFNormalise> PF_Normalise_Named(std::string_view name);

// A slot's values taken as the file's own mrd: a popLA file (its values the counts over the
// header's divisor) is; false for any other layout, whose values are raw counts.
bool PF_Normalise_By_File(PoleFigureStore& store, int slot, const std::string& layout);

// Every slot back to the mean over its measured range.
void PF_Normalise_By_Range(PoleFigureStore& store);
