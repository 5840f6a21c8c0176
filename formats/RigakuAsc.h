#pragma once

// Rigaku ASC text of a pole figure: "*KEY = value" lines, with "*CLASS = Polefig" in the header.
// The header gives the alpha range of each measuring method ("*PF_ASTART = method, value",
// likewise *PF_ASTOP, *PF_ASTEP, and *PF_PCOUNT, the number of alpha steps measured, 0 for a
// method not used). Alpha is counted from the sample plane, so alpha 90 is the centre of the
// figure and the tilt is 90 - alpha. Then each "*BEGIN" ... "*END" group is one beta (azimuth)
// scan at one alpha: *START, *STOP, *STEP and *COUNT give its betas, *PF_AANGLE its alpha,
// *INDEX the reflection, and its counts follow, separated by commas.
//
// The scans are taken in the method's alpha order (a scan whose *PF_AANGLE says otherwise is
// refused) and there must be as many as the method's alpha range holds. Tilts are given
// ascending, so the scans come out in the reverse of the file's order when alpha rises. A last
// beta one full turn after the first (0 ... 360) measures the first again and is dropped. The
// figure is labelled by *INDEX of its first scan unless that says 0, 0, 0.

#include <cstddef>
#include <cstdint>

#include "formats/RawFigure.h"

// Whether the first bytes are a Rigaku ASC file whose header says "*CLASS = Polefig".
bool Looks_Like_Rigaku_Asc(const uint8_t* data, size_t size);

// The one figure of such a file, or why it cannot be read ("ASC: ...").
RawReadResult Read_Rigaku_Asc(const uint8_t* data, size_t size);
