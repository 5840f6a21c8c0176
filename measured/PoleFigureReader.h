#pragma once

#include <cstddef>
#include <cstdint>

#include "measured/FigureHeader.h"
#include "measured/PoleFigureStore.h"

// Reads up to three figures from the bytes of a pole-figure file already in memory, exactly as
// Load_PF_File reads them from the file (which hands its bytes to this routine): clears PFLoaded
// and PFMax of all three slots first.
void Load_PF_Bytes(PoleFigureStore& store, const uint8_t* data, size_t size);
