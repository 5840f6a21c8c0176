#pragma once

// Bruker DIFFRAC text (UXD) holding pole figures: "_FILEVERSION=..." first (after ';' comment
// lines), then ranges. Each range sets its keys ("_DRIVE='PHI'", "_START=", "_STEPSIZE=", "_KHI="
// for its tilt, "_2THETA=" for its reflection, optionally "_STEPCOUNT=") and then gives its
// counts after a data keyword: "_COUNTS" or "_CPS" (counts only, any number to a line) or
// "_2THETACOUNTS" / "_2THETACPS" (an angle and a count on each line). "_DRIVE" and "_2THETA"
// carry over to the ranges after the one that sets them; "_KHI", "_START", "_STEPSIZE" and
// "_STEPCOUNT" belong to their range alone, so a range that lacks one is refused.
//
// One range is one azimuth scan at one tilt. Consecutive ranges at the same 2-theta make one
// figure; a new figure starts where 2-theta changes or a tilt of the current figure comes again.
// The ranges of a figure scan the same azimuths and are one tilt step apart (a range missing in
// between is refused); a file may hold up to 100 figures. A last azimuth one full turn after the
// first is dropped. A UXD file names no reflection, so the figures have no label.

#include <cstddef>
#include <cstdint>

#include "formats/RawFigure.h"

// Whether the first bytes are a UXD file (its "_FILEVERSION" line).
bool Looks_Like_Bruker_Uxd(const uint8_t* data, size_t size);

// The figures of such a file in its order, or why it cannot be read ("UXD: ...").
RawReadResult Read_Bruker_Uxd(const uint8_t* data, size_t size);
