/*
 * Keeps the pixels in one block and reaches them through row addresses, which resizing and copying
 * must both rebuild because the block may move.
 */
#include "raster/Picture.h"

#include <cstddef>

void Picture::SetSize(int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width == width_ && height == height_) return;  // keeps the pixels, like a resize to the same
  width_ = width;
  height_ = height;
  // A changed size discards the old pixels: the whole picture starts black.
  bytes_.assign(static_cast<std::size_t>(3) * width * height, 0);
  ScanLines.resize(height);
  for (int y = 0; y < height; ++y)
    ScanLines[y] = bytes_.data() + static_cast<std::size_t>(3) * width * y;
}

Color Picture::Pixel(int x, int y) const {
  // A point outside reads as black, Color's default.
  if (!Contains(x, y)) return {};
  const uint8_t* p = ScanLines[y] + 3 * x;
  return {p[2], p[1], p[0]};
}

void Picture::SetPixel(int x, int y, Color c) {
  if (!Contains(x, y)) return;
  uint8_t* p = ScanLines[y] + 3 * x;
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

Picture& Picture::operator=(const Picture& other) {
  if (this == &other) return *this;
  width_ = other.width_;
  height_ = other.height_;
  bytes_ = other.bytes_;
  // Copying other.ScanLines instead would leave these rows pointing into the other picture's
  // pixels.
  ScanLines.resize(height_);
  for (int y = 0; y < height_; ++y)
    ScanLines[y] = bytes_.data() + static_cast<std::size_t>(3) * width_ * y;
  return *this;
}
