#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster/Picture.h"

// `pole-figures render [options] FILE...`: the pictures of pole-figure files without a display.
// argv[1] is "render". Returns the exit status: 0 all written, 1 a file failed, 2 a usage error.
int RenderMain(int argc, char** argv);

// Makes SIGINT, SIGTERM and SIGHUP ask a render batch to stop (the second one ends the program at
// once). main calls it before RenderMain, first thing, so a signal that comes while the program
// is still starting is already a stop: the batch then draws nothing and says "interrupted: 0 of
// N pictures written".
void Install_Stop_Handlers();

// A picture ready for PNG: one byte a pixel into a palette of at most 256 colours, or three bytes
// a pixel (red, green, blue) when there is no palette.
struct PngImage {
  int width = 0, height = 0;
  std::vector<uint8_t> palette;  // red, green, blue of each colour; empty for a true-colour image
  std::vector<uint8_t> pixels;   // rows top to bottom, no padding
  bool Indexed() const { return !palette.empty(); }
};

// The picture as an image, each pixel enlarged to scale x scale.
PngImage Picture_To_Image(const Picture& pic, int scale);

// Encodes the image as PNG and writes it to path ("-" for standard output) as Write_Picture_File
// does; false with the reason when it could not.
bool Write_Png(const PngImage& image, const std::string& path, std::string& error);
