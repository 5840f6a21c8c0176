#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "measured/FigureHeader.h"
#include "measured/PoleFigureStore.h"

// Reads the figures of a pole-figure file already in memory, exactly as Load_PF_File reads them
// from the file (which hands its bytes to this routine): clears PFLoaded and PFMax of all three
// slots first. Every figure of the file is read; the first of each family {111}, {110}, {100}
// fills that slot, and the note says where each went and which were left out.
PFLoadNote Load_PF_Bytes(PoleFigureStore& store, const uint8_t* data, size_t size);

// Reads the whole file at path into bytes under the rules of Load_PF_File (a regular file of at
// most kPFMaxFileBytes, refused at once otherwise) without parsing it; every layout's reader
// starts from these bytes. opened is false, with the reason, when the file was not read.
PFLoadResult Read_PF_File_Bytes(const std::string& path, std::vector<uint8_t>& bytes);
