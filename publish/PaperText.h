#pragma once

// The texts of the paper figures, set by cairo in DejaVu Sans read straight from its files through
// FreeType. Finding a font through fontconfig reads its whole configuration first, which took
// longer than drawing a figure; fontconfig is asked only for a character the font lacks, or when
// the font's files are not where the system keeps them.

#include <cairo.h>

#include <string>

#include "publish/TextRun.h"

// The two faces, loaded once for the process. False with the reason when no font can be found.
bool Paper_Fonts_Ready(std::string& error);

// The advance of the runs at that size, as Show_Text sets them.
double Text_Width(cairo_t* cr, double sizeMm, const TextRuns& runs);

// Draws the runs in the current source on the baseline y: starting at x for align 0, centred on it
// for 0.5, ending at it for 1.
void Show_Text(cairo_t* cr, double x, double y, double sizeMm, double align, const TextRuns& runs);
