#pragma once

// Rigaku SmartLab RAS text of a pole figure: "*RAS_DATA_START", then one block per tilt, each a
// header of '*KEY "value"' lines between "*RAS_HEADER_START" and "*RAS_HEADER_END" and its points
// between "*RAS_INT_START" and "*RAS_INT_END", and "*RAS_DATA_END". A pole figure's header says
// *FILE_DATA_TYPE "RAS_3DE_POLEFIG" and scans *MEAS_SCAN_AXIS_X "Phi" (the azimuth); its tilt is
// the position of the axis named "Chi" (*MEAS_COND_AXIS_NAME-n, *MEAS_COND_AXIS_POSITION-n),
// counted from the sample plane, so tilt = 90 - Chi; the axis "2-Theta" gives the peak. Each
// point is "phi count factor": the count times the attenuator's factor is the intensity.

#include <cstddef>
#include <cstdint>

#include "formats/RawFigure.h"

// Whether the first bytes are RAS data of type RAS_3DE_POLEFIG.
bool Looks_Like_Rigaku_Ras(const uint8_t* data, size_t size);

RawReadResult Read_Rigaku_Ras(const uint8_t* data, size_t size);
