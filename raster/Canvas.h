#pragma once

#include "raster/Picture.h"

enum class PenStyle { Solid, Dot };
enum class BrushStyle { Solid, Clear };

struct Pen {
  Color color{0, 0, 0};
  int width = 1;
  PenStyle style = PenStyle::Solid;
};

struct Brush {
  Color color{255, 255, 255};
  BrushStyle style = BrushStyle::Solid;
};

// Drawing over a Picture with the pixel rules the figures rely on:
// - Rectangle and Ellipse cover the box (x1, y1) .. (x2 - 1, y2 - 1); the outline is drawn with the
//   pen, the inside filled with the brush unless the brush is clear.
// - LineTo paints from the current position up to but not including the end point, so a line of
//   length 0 paints nothing; the end point becomes the current position.
// Everything is clipped to the picture. Pen and brush persist between calls, as on a device
// context: whoever draws sets what it needs.
class Canvas {
 public:
  explicit Canvas(Picture& target) : pic_(&target) {}

  Pen pen;
  Brush brush;

  void Rectangle(int x1, int y1, int x2, int y2);
  void Ellipse(int x1, int y1, int x2, int y2);
  void MoveTo(int x, int y) {
    penX_ = x;
    penY_ = y;
  }
  void LineTo(int x, int y);
  int PenX() const { return penX_; }
  int PenY() const { return penY_; }

  // Copies a picture onto this canvas with its top-left corner at (x, y).
  void Draw(int x, int y, const Picture& src);

  Picture& Target() { return *pic_; }

 private:
  void Plot(int x, int y, Color c) { pic_->SetPixel(x, y, c); }
  void Stamp(int x, int y);  // one pen dot of the pen's width centred on (x, y)

  Picture* pic_;
  int penX_ = 0, penY_ = 0;
};
