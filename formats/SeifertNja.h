#pragma once

// Seifert's text layout of a pole figure (.nja): sections "#MeasParameter", "#TextureParameter"
// and "#Values", each of "&Key=value" fields, several to a line separated by tabs. The texture
// parameters give the reflection (&H, &K, &L), the alpha (tilt) and beta (azimuth) ranges
// (&AlphaStart/End/Step, &BetaStart/End/Step), the peak's &2Theta, the counting time &Time and
// the background's &BGTime. After "#Values" and "&NoValues=N" come N lines "alpha beta intensity
// background", beta running fastest; the background column may be missing. Alpha is the tilt
// from the sample normal, as in popLA.

#include <cstddef>
#include <cstdint>

#include "formats/RawFigure.h"

// Whether the first bytes are such a file: "#MeasParameter" or "#TextureParameter" as its first
// line.
bool Looks_Like_Seifert_Nja(const uint8_t* data, size_t size);

// Its one figure, with the background column where there is one, or why it cannot be read.
RawReadResult Read_Seifert_Nja(const uint8_t* data, size_t size);
