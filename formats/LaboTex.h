#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/RawFigure.h"

// LaboTex's EPF text layout (the same extension as popLA's, another layout): a few lines about
// the sample, the number of figures, a table with one row per figure (2-theta, A-first, A-last,
// A-step, B-first, B-last, B-step, scan, H, K, L, background), then each figure's values tilt by
// tilt, a whole azimuth turn per tilt, written eight to a line.

// Whether the first bytes carry the figure table's header line (A-first ... B-step).
bool Looks_Like_LaboTex(const uint8_t* data, size_t size);

RawReadResult Read_LaboTex(const uint8_t* data, size_t size);
