#pragma once

// PANalytical X'Pert binary raw pole figure (.rw1), little-endian throughout. What the file holds,
// by byte offset:
//   0      uint16  offset O of the data block
//   2..41  text    "Exported by X'Pert SW; hkl:H K L" padded with blanks
//   0x60   uint16  number of tilt (Psi) scans
//   0x62   uint16  number of azimuths (Phi) a scan
//   0x64   double  Psi start, 0x6c Psi end, 0x74 Psi step (degrees from the sample normal)
//   0x7c   double  Phi start, 0x84 Phi end, 0x8c Phi step
//   0xba   double  the peak's 2-theta
//   O + 2  uint16  byte count of the counts, then from O + 4 the counts as uint16, scan by scan,
//                  Phi running fastest, to the end of the file.
// A Phi range of one whole turn holds one azimuth fewer than its end would give: the end measures
// the start again.

#include <cstddef>
#include <cstdint>

#include "formats/RawFigure.h"

// Whether the bytes are such a file: its text names X'Pert and its data block ends the file.
bool Looks_Like_Xpert_Binary(const uint8_t* data, size_t size);

RawReadResult Read_Xpert_Binary(const uint8_t* data, size_t size);
