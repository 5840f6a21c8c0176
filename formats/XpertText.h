#pragma once

// X'Pert text export of a raw pole figure: a header of "Key: value" lines, among them
//   Type:  Raw pole figure
//          Start    End   Step
//   Psi:    0.00  80.00   1.00
//   Phi:    0.00 360.00   1.00
//   hkl:   1 1 1
// and then a table whose head line "Phi\Psi" lists the tilts (Psi) and whose rows each give one
// azimuth (Phi) and the values at every tilt. The rows are one Phi step apart; the Phi range
// holds either as many rows as steps (cell centres, 0.5 ... 359.5) or one more (both ends,
// 0 ... 360). A last row one full turn after the first measures the first again and is dropped.
// The figure is labelled by the hkl line unless that says 0 0 0.

#include <cstddef>
#include <cstdint>

#include "formats/RawFigure.h"

// Whether the first bytes are an X'Pert text export of a raw pole figure (its "Type:" line).
bool Looks_Like_Xpert_Text(const uint8_t* data, size_t size);

// The one figure of such a file, or why it cannot be read ("X'Pert text: ...").
RawReadResult Read_Xpert_Text(const uint8_t* data, size_t size);
