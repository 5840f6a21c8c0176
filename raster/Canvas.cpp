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

namespace {

inline void Put(uint8_t* row, int x, Color c) {
  uint8_t* p = row + 3 * x;
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

inline void PutRun(uint8_t* row, int from, int to, Color c) {  // [from, to)
  if (to <= from) return;
  // A grey (the window's face, white) is the same byte three times a pixel.
  if (c.r == c.g && c.g == c.b) {
    std::memset(row + 3 * from, c.r, static_cast<size_t>(3) * (to - from));
    return;
  }
  for (int x = from; x < to; ++x) Put(row, x, c);
}

// The ellipse inscribed in the box [x1, x2) x [y1, y2) of the continuous plane; a pixel belongs to
// it when its centre does. Each row of it is one run of pixels.
struct EllipseShape {
  double cx, cy, rx, ry;
  EllipseShape(int x1, int y1, int x2, int y2)
      : cx(0.5 * (x1 + x2)), cy(0.5 * (y1 + y2)), rx(0.5 * (x2 - x1)), ry(0.5 * (y2 - y1)) {}
  double Q(int x, int y) const {
    const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
    return u * u + v * v;
  }
  bool Inside(int x, int y) const { return Q(x, y) <= 1.0; }
  // The run [left, right] of row y inside the ellipse; false when the row has none.
  bool Run(int y, int& left, int& right) const {
    const double v = (y + 0.5 - cy) / ry;
    if (v * v > 1.0) return false;
    const double half = rx * std::sqrt(1.0 - v * v);
    const int mid = static_cast<int>(std::floor(cx - 0.5));
    left = static_cast<int>(std::ceil(cx - 0.5 - half));
    right = static_cast<int>(std::floor(cx - 0.5 + half));
    // The closed form may be off by one against the pixel test: settle on the pixel test.
    while (left <= mid && !Inside(left, y)) ++left;
    while (Inside(left - 1, y)) --left;
    while (right > mid && !Inside(right, y)) --right;
    while (Inside(right + 1, y)) ++right;
    return left <= right && Inside(left, y);
  }
};

}  // namespace

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
  Order(x1, x2);
  Order(y1, y2);
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  const int w = std::max(1, pen.width);
  const int x0 = std::max(x1, 0), xe = std::min(x2, pic_->Width());
  const int y0 = std::max(y1, 0), ye = std::min(y2, pic_->Height());
  const bool dotted = pen.style == PenStyle::Dot, fill = brush.style == BrushStyle::Solid;
  // The outline lies inside the box, w pixels deep.
  const int innerL = std::max(x0, x1 + w), innerR = std::min(xe, x2 - w);
  for (int y = y0; y < ye; ++y) {
    uint8_t* row = pic_->ScanLines[y];
    const bool edgeRow = std::min(y - y1, y2 - 1 - y) < w;
    for (int x = x0; x < xe; ++x) {
      if (!edgeRow && x >= innerL && x < innerR) {
        if (fill) PutRun(row, x, innerR, brush.color);
        x = innerR - 1;
        continue;
      }
      if (!dotted || ((x + y) & 1) == 0) Put(row, x, pen.color);
    }
  }
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
  Order(x1, x2);
  Order(y1, y2);
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  const EllipseShape e(x1, y1, x2, y2);
  const int width = pic_->Width(), height = pic_->Height();
  const bool dotted = pen.style == PenStyle::Dot, fill = brush.style == BrushStyle::Solid;
  const double arcScale = 0.5 * (e.rx + e.ry);
  auto penAt = [&](uint8_t* row, int x, int y) {
    if (dotted) {
      double angle = std::atan2((y + 0.5 - e.cy) / e.ry, (x + 0.5 - e.cx) / e.rx);
      if (angle < 0) angle += 2 * std::numbers::pi;
      if (std::fmod(angle * arcScale, 4.0) >= 2.0) return;  // two on, two off
    }
    Put(row, x, pen.color);
  };

  if (pen.width <= 1) {
    // The outline is every inside pixel with a 4-neighbour outside: a thin closed ring.
    int upL = 0, upR = -1, curL = 0, curR = -1, downL = 0, downR = -1;
    const int yFrom = std::max(y1, 0);
    bool up = e.Run(yFrom - 1, upL, upR);
    bool cur = e.Run(yFrom, curL, curR);
    for (int y = yFrom; y < std::min(y2, height); ++y) {
      const bool down = e.Run(y + 1, downL, downR);
      if (cur) {
        // The run's inner part: not its ends, and under and over inside pixels.
        int inL = 1, inR = 0;
        if (up && down) {
          inL = std::max({curL + 1, upL, downL});
          inR = std::min({curR - 1, upR, downR});
        }
        uint8_t* row = pic_->ScanLines[y];
        const int from = std::max(curL, 0), to = std::min(curR, width - 1);
        for (int x = from; x <= to; ++x) {
          if (x >= inL && x <= inR) {
            const int stop = std::min(inR, to);
            if (fill) PutRun(row, x, stop + 1, brush.color);
            x = stop;
          } else {
            penAt(row, x, y);
          }
        }
      }
      up = cur, upL = curL, upR = curR;
      cur = down, curL = downL, curR = downR;
    }
    return;
  }

  // A thick outline is centred on the curve: the pixels within half the pen's width of it,
  // measured along the ray from the centre.
  const double half = 0.5 * pen.width;
  const int grow = (pen.width + 1) / 2;
  const int bx0 = std::max(x1 - grow, 0), bx1 = std::min(x2 + grow, width);
  const int by0 = std::max(y1 - grow, 0), by1 = std::min(y2 + grow, height);
  auto dist = [&](int x, int y) {
    const double dx = x + 0.5 - e.cx, dy = y + 0.5 - e.cy;
    const double dc = std::sqrt(dx * dx + dy * dy);
    const double rho = std::sqrt(e.Q(x, y));
    return rho > 0 ? dc * (1.0 - 1.0 / rho) : -std::min(e.rx, e.ry);
  };
  // Every pixel of a row farther out than `reach` pixels from the centre (along x, scaled to
  // the ellipse) is more than half the pen's width outside the curve: the distance along the ray
  // is at least min(rx, ry) (rho - 1), so rho above 1 + half / min(rx, ry), plus a margin for
  // rounding, is far enough. The scans below start there instead of at the box's edge; what they
  // pass over they would neither paint nor stop at.
  const double far = 1.0 + (half + 1e-6) / std::min(e.rx, e.ry);
  for (int y = by0; y < by1; ++y) {
    uint8_t* row = pic_->ScanLines[y];
    const double v = (y + 0.5 - e.cy) / e.ry;
    const double spare = far * far - v * v;
    if (spare <= 0) continue;  // the whole row lies beyond the pen
    const double reach = e.rx * std::sqrt(spare);
    const int scanFrom = std::max(bx0, static_cast<int>(std::floor(e.cx - 0.5 - reach)) - 1);
    const int scanTo = std::min(bx1 - 1, static_cast<int>(std::ceil(e.cx - 0.5 + reach)) + 1);
    // From both ends inward up to the inside, which is one run.
    int x = scanFrom;
    for (; x <= scanTo; ++x) {
      const double d = dist(x, y);
      if (std::fabs(d) <= half)
        penAt(row, x, y);
      else if (d < 0)
        break;
    }
    if (x > scanTo) continue;
    int xr = scanTo;
    for (; xr > x; --xr) {
      const double d = dist(xr, y);
      if (std::fabs(d) <= half)
        penAt(row, xr, y);
      else if (d < 0)
        break;
    }
    if (fill) PutRun(row, x, xr + 1, brush.color);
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
