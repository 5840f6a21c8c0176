#pragma once

// A page of a paper figure: PDF, SVG or PNG through cairo, white, in millimetre units.

#include <cairo.h>

#include <functional>
#include <string>

#include "publish/PaperFigure.h"

// A page of width x height millimetres in the format (a PNG at dpi), drawn by `draw` with
// millimetre units, into out; false with the reason when the size is out of range, no font is
// found or cairo failed.
bool Draw_Paper_Page(PaperFormat format, double width, double height, int dpi, PaperOutput& out,
                     std::string& error, const std::function<void(cairo_t*)>& draw);
