/*
 * Paints the empty three-figure picture, or draws only its lines over rendered figures; both share
 * helpers that draw with whatever pen and brush the canvas holds.
 */
#include "poles/Frames.h"

#include <cmath>

#include "geometry/Stereo.h"

namespace {

constexpr Color Black{0, 0, 0};

void Diameters(Canvas& canvas) {
  for (int k = 0; k < 3; ++k) {
    const int cx = 120 + 220 * k;
    canvas.MoveTo(cx, 10);
    canvas.LineTo(cx, 210);
    canvas.MoveTo(cx - 100, 110);
    canvas.LineTo(cx + 100, 110);
  }
}

void Rims(Canvas& canvas) {
  canvas.Ellipse(20, 10, 220, 210);
  canvas.Ellipse(240, 10, 440, 210);
  canvas.Ellipse(460, 10, 660, 210);
}

}  // namespace

void Paint_Clear(Canvas& canvas) {
  canvas.pen.color = PictureGround;
  canvas.brush.color = PictureGround;
  canvas.brush.style = BrushStyle::Solid;
  canvas.Rectangle(0, 0, 680, 220);
  canvas.pen.color = Black;
  canvas.brush.color = {255, 255, 255};
  // The rims fill their discs white, so the diameters must come after them.
  Rims(canvas);
  Diameters(canvas);
}

void Paint_Clear2(Canvas& canvas, const std::array<MeasuredRange, 3>& ranges) {
  canvas.pen.color = Black;
  canvas.brush.style = BrushStyle::Clear;
  Rims(canvas);
  Diameters(canvas);
  canvas.pen.style = PenStyle::Dot;
  canvas.pen.color = {0, 0, 255};
  for (int k = 0; k < 3; ++k) {
    const MeasuredRange& m = ranges[k];
    // The negated comparison also skips a NaN edge.
    if (!m.loaded || !(m.edge < 90)) continue;
    const double r = ProjectedRadius(m.edge, m.projection);
    if (!std::isfinite(r)) continue;
    const double cx = 120 + 220 * k;
    // Right and bottom are exclusive: r = 50 about 120 gives 70 to 171, covering pixels 70 to 170.
    canvas.Ellipse(static_cast<int>(cx - r), static_cast<int>(110 - r),
                   static_cast<int>(cx + r + 1), static_cast<int>(110 + r + 1));
  }
  // PlotPoles sets no pen style, so dots would carry over.
  canvas.pen.style = PenStyle::Solid;
}
