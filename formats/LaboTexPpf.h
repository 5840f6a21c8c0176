#pragma once

// LaboTex's PPF text layout: a title, the cell (a structure code, a, b, c and the three angles),
// "N number of Pole Figures", a table header "2theta alf-s alf-e d-alf bet-s bet-e d-bet indx
// H K L ...", one row per figure, then each figure's values in E-notation, tilt by tilt, a whole
// azimuth range per tilt, any number to a line. alf is the tilt from the sample normal, bet the
// azimuth.

#include <cstddef>
#include <cstdint>

#include "formats/RawFigure.h"

// Whether the first bytes carry the figure table's header line (alf-s ... d-bet).
bool Looks_Like_LaboTex_Ppf(const uint8_t* data, size_t size);

RawReadResult Read_LaboTex_Ppf(const uint8_t* data, size_t size);
