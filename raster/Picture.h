#pragma once

#include <cstdint>
#include <vector>

// Colour as (red, green, blue). The picture stores each pixel as blue, green, red.
struct Color {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr int PictureWidth = 680;
inline constexpr int PictureHeight = 220;

// A plain 24-bit picture, rows top to bottom; pixel x of a row at bytes 3x (blue), 3x + 1 (green),
// 3x + 2 (red). It has no size until SetSize; ScanLines then holds one address per row.
class Picture {
 public:
  Picture() = default;
  // A copy (also in place of a move) has rows of its own: its ScanLines point into its own
  // pixels.
  Picture(const Picture& other) { *this = other; }
  Picture& operator=(const Picture& other);
  void SetSize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  Color Pixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);  // ignores points outside the picture
  // Same grey in all three bytes; ignores points outside the picture.
  void SetGrey(int x, int y, uint8_t grey) {
    if (Contains(x, y)) {
      uint8_t* p = ScanLines[y] + 3 * x;
      p[0] = p[1] = p[2] = grey;
    }
  }

  const uint8_t* Bits() const { return bytes_.data(); }
  int BytesPerLine() const { return 3 * width_; }

  // Row addresses, row 0 at the top; filled by SetSize.
  std::vector<uint8_t*> ScanLines;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> bytes_;
};
