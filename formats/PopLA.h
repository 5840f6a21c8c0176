#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/FileBytes.h"
#include "formats/RawFigure.h"
#include "measured/FigureHeader.h"
#include "measured/PoleFigureStore.h"

// The popLA-style fixed-column pole-figure file: per figure a title line, a 45-column header line
// (label, steps, divisor), data lines of 18 four-column intensities and an empty line. What a file
// is read as when no other layout recognises it.

// What a load found out about the file itself; the figures read are in the store's flags.
struct PFLoadResult : PFFileRead {
  PFLoadNote note;  // where each figure of the file went, when it was read
};

// Reads the figures of a pole-figure file already in memory, exactly as Load_PF_File reads them
// from the file (which hands its bytes to this routine): clears PFLoaded and PFMax of all three
// slots first. Every figure of the file is read; the first of each circle's family (the store's
// SlotFamily, planes of one family under the cell's crystal system) fills that slot, and the note
// says where each went and which were left out. wholeFamilies, when given, receives the plane of
// every whole figure (drawable header, no ring missing) whose label names one, in file order,
// whether it was drawn or left out: the families the file holds.
PFLoadNote Load_PF_Bytes(PoleFigureStore& store, const uint8_t* data, size_t size,
                         const UnitCell& cell = {}, std::vector<PlaneHkl>* wholeFamilies = nullptr);

// Clears PFLoaded and PFMax of all three slots, then reads the figures of the file at path into
// their slots by family (see Load_PF_Bytes). Only a regular file of at most kPFMaxFileBytes is
// read; anything else (a directory, a named pipe, a device, a socket) is refused at once, without
// blocking.
PFLoadResult Load_PF_File(PoleFigureStore& store, const std::string& path);

// Every complete, drawable figure of a popLA file as the other layouts give theirs: families
// without a circle and repeated families too, in file order. A figure's tilts run from 0 by its
// tilt step, its azimuths from 0 by its azimuth step, and its values are the file's intensities
// divided by the figure's divisor (what the store holds). The label is the file's, blanks trimmed.
// Figures cut off or with a damaged header are passed over and named in the result's notes; error
// is set only when none is left, or when a figure's data lines disagree with its header (the file
// is refused then).
RawReadResult Read_PopLA(const uint8_t* data, size_t size);
