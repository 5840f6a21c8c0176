#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster/Picture.h"

// PNG encoding of pictures, the one encoder every front end writes its PNG files with: pictures of
// few colours (every picture but a rare shading) get a palette of as few bits a pixel as they
// need, which makes them a fraction of the size and quick to compress.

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

// Encodes the image as PNG into bytes; false with the reason when libpng refused.
bool Encode_Png(const PngImage& image, std::vector<uint8_t>& bytes, std::string& error);
