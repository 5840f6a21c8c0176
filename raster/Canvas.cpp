#include "raster/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

void Order(int& a, int& b) {
  if (b < a) std::swap(a, b);
}

}  // namespace

void Canvas::Stamp(int x, int y) {
  if (pen.width <= 1) {
    Plot(x, y, pen.color);
    return;
  }
  const int lo = -(pen.width - 1) / 2;
  for (int dy = lo; dy < lo + pen.width; ++dy)
    for (int dx = lo; dx < lo + pen.width; ++dx) Plot(x + dx, y + dy, pen.color);
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
  Order(x1, x2);
  Order(y1, y2);
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  const int w = std::max(1, pen.width);
  const int x0 = std::max(x1, 0), xe = std::min(x2, pic_->Width());
  const int y0 = std::max(y1, 0), ye = std::min(y2, pic_->Height());
  for (int y = y0; y < ye; ++y) {
    for (int x = x0; x < xe; ++x) {
      // The outline lies inside the box, w pixels deep.
      const int edge = std::min(std::min(x - x1, x2 - 1 - x), std::min(y - y1, y2 - 1 - y));
      if (edge < w) {
        if (pen.style == PenStyle::Solid || ((x + y) & 1) == 0) Plot(x, y, pen.color);
      } else if (brush.style == BrushStyle::Solid) {
        Plot(x, y, brush.color);
      }
    }
  }
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
  Order(x1, x2);
  Order(y1, y2);
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  // The ellipse inscribed in the box [x1, x2) x [y1, y2) of the continuous plane; a pixel belongs
  // to it when its centre does.
  const double cx = 0.5 * (x1 + x2), cy = 0.5 * (y1 + y2);
  const double rx = 0.5 * (x2 - x1), ry = 0.5 * (y2 - y1);
  auto q = [&](int x, int y) {
    const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
    return u * u + v * v;
  };
  auto inside = [&](int x, int y) { return q(x, y) <= 1.0; };
  const int w = std::max(1, pen.width);
  const double half = 0.5 * w;
  const int grow = w > 1 ? (w + 1) / 2 : 0;  // a thick outline is centred on the curve
  const int bx0 = std::max(x1 - grow, 0), bx1 = std::min(x2 + grow, pic_->Width());
  const int by0 = std::max(y1 - grow, 0), by1 = std::min(y2 + grow, pic_->Height());
  const double arcScale = 0.5 * (rx + ry);

  for (int y = by0; y < by1; ++y) {
    for (int x = bx0; x < bx1; ++x) {
      const double qq = q(x, y);
      bool onPen;
      if (w == 1) {
        onPen = qq <= 1.0 &&
                (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1));
      } else {
        // Distance from the curve along the ray from the centre.
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        const double dc = std::sqrt(dx * dx + dy * dy);
        const double rho = std::sqrt(qq);
        const double dist = rho > 0 ? dc * (1.0 - 1.0 / rho) : -std::min(rx, ry);
        onPen = std::fabs(dist) <= half;
      }
      if (onPen) {
        if (pen.style == PenStyle::Dot) {
          double angle = std::atan2((y + 0.5 - cy) / ry, (x + 0.5 - cx) / rx);
          if (angle < 0) angle += 2 * std::numbers::pi;
          if (std::fmod(angle * arcScale, 4.0) >= 2.0) continue;  // two on, two off
        }
        Plot(x, y, pen.color);
      } else if (qq <= 1.0 && brush.style == BrushStyle::Solid) {
        Plot(x, y, brush.color);
      }
    }
  }
}

void Canvas::LineTo(int x, int y) {
  // Bresenham from the current position; the end point itself is not painted.
  int x0 = penX_, y0 = penY_;
  const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
  const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
  int err = dx + dy;
  int i = 0;
  while (x0 != x || y0 != y) {
    if (pen.style == PenStyle::Solid || (i & 1) == 0) Stamp(x0, y0);
    ++i;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  penX_ = x;
  penY_ = y;
}

void Canvas::Draw(int x, int y, const Picture& src) {
  for (int sy = 0; sy < src.Height(); ++sy) {
    const int ty = y + sy;
    if (ty < 0 || ty >= pic_->Height()) continue;
    const int sx0 = std::max(0, -x);
    const int sx1 = std::min(src.Width(), pic_->Width() - x);
    if (sx1 <= sx0) continue;
    std::memcpy(pic_->ScanLines[ty] + 3 * (x + sx0), src.ScanLines[sy] + 3 * sx0,
                static_cast<size_t>(3) * (sx1 - sx0));
  }
}
