#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster/PngEncoder.h"

// `pole-figures render [options] FILE...`: the pictures of pole-figure files without a display.
// argv[1] is "render". Returns the exit status: 0 all written, 1 a file failed, 2 a usage error.
int RenderMain(int argc, char** argv);

// Encodes the image as PNG and writes it to path ("-" for standard output) as Write_Picture_File
// does; false with the reason when it could not.
bool Write_Png(const PngImage& image, const std::string& path, std::string& error);
