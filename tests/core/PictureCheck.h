#pragma once

#include <cstddef>
#include <cstring>

#include "raster/Picture.h"

// A picture of one grey all over.
inline Picture Make_Picture(uint8_t grey) {
  Picture pic;
  pic.SetSize(PictureWidth, PictureHeight);
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x) pic.SetGrey(x, y, grey);
  return pic;
}

inline bool Same(const Picture& a, const Picture& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.Bits(), b.Bits(), static_cast<std::size_t>(a.BytesPerLine()) * a.Height()) ==
             0;
}
