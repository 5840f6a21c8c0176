#pragma once

// Bruker GADDS pole figure (.gpol): a frame in Bruker's area-detector layout whose picture is the
// pole figure in stereographic projection. The header is HDRBLKS blocks of 512 bytes, each a run
// of 80-character fields "KEY    :value" (key in the first 7 characters, ':' in the 8th);
// "TYPE   :POLE FIGURE" marks a pole figure. NROWS x NCOLS pixels of NPIXELB bytes each
// (1, 2 or 4, unsigned, little-endian) follow the header, then NOVERFL overflow entries of 16
// characters (a 9-digit count and the 7-digit index of the pixel it replaces). CENTER gives the
// projection's centre in pixels (x, then y), the first TITLE the peak ("... 2theta:  44.650") and
// INCREME the azimuth step of the measurement.
//
// The picture is read as: tilt 0 at CENTER, the equator (tilt 90) at half the frame's smaller
// side, r = R tan(tilt / 2); azimuth counted from the +x direction (growing columns) toward
// growing rows. A pixel of 0 was not measured. Each value of the figure is the mean of the
// measured pixels within half a step of its tilt and azimuth (all of tilt 0's pixels for the
// centre); a cell the detector left empty takes the value interpolated along its ring. The
// figure runs out to the last ring of which at least half the cells were measured.

#include <cstddef>
#include <cstdint>

#include "formats/RawFigure.h"

// Whether the bytes start as a Bruker frame header ("FORMAT :") of TYPE POLE FIGURE.
bool Looks_Like_Gadds_Pole(const uint8_t* data, size_t size);

RawReadResult Read_Gadds_Pole(const uint8_t* data, size_t size);
