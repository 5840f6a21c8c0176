#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster/Picture.h"

// `pole-figures render [options] FILE...`: the pictures of pole-figure files without a display.
// argv[1] is "render". Returns the exit status: 0 all written, 1 a file failed, 2 a usage error.
int RenderMain(int argc, char** argv);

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

// Writes the image as PNG under a temporary name beside path and renames it into place; false
// with the reason when it could not.
bool Write_Png(const PngImage& image, const std::string& path, std::string& error);

// Writes the bytes of a picture file the same way: every picture the renderer makes goes through
// here, so none is ever seen half written.
bool Write_File_Bytes(const std::vector<uint8_t>& bytes, const std::string& path,
                      std::string& error);
