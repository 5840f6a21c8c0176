/*
 * Draws shapes on a Picture through a Canvas and reads the pixels back, to pin down which pixels a
 * shape covers and in which colour. The Canvas tests start from the white picture of a Fixture,
 * set pen and brush, draw, and compare single pixels, the set of non-white pixels or its bounds
 * with the expected result. A box is given by left, top, right and bottom, with the right column
 * and bottom row left out. The last test draws each ellipse twice, by the canvas and by a plain
 * pixel-by-pixel reference, and wants the same picture from both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "raster/Canvas.h"

namespace {

constexpr Color White{255, 255, 255}, Black{0, 0, 0}, Red{255, 0, 0};

// A picture painted white all over, with a canvas on it. White counts as unpainted, and pen and
// brush are both left white, so a test must set its own colours or its shape will not show in
// Painted(). pic has to be declared before canvas, which is built from it.
struct Fixture {
  Picture pic;
  Canvas canvas{pic};
  Fixture() {
    pic.SetSize(PictureWidth, PictureHeight);
    canvas.pen.color = White;
    canvas.brush.color = White;
    canvas.Rectangle(0, 0, PictureWidth, PictureHeight);
  }
  std::set<std::pair<int, int>> Painted() const {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < pic.Height(); ++y)
      for (int x = 0; x < pic.Width(); ++x)
        if (pic.Pixel(x, y) != White) s.insert({x, y});
    return s;
  }
};

struct Box {
  int x0, y0, x1, y1;  // inclusive
};
// An empty set leaves the starting values, a box whose x0 lies above its x1.
Box Bounds(const std::set<std::pair<int, int>>& s) {
  Box b{100000, 100000, -1, -1};
  for (auto [x, y] : s) {
    b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
    b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
  }
  return b;
}

}  // namespace

TEST(Picture, StartsEmptyAndStoresBlueGreenRed) {
  Picture pic;
  EXPECT_TRUE(pic.Empty());
  EXPECT_TRUE(pic.ScanLines.empty());
  pic.SetSize(680, 220);
  ASSERT_EQ(pic.ScanLines.size(), 220u);
  // Rows run top down in memory, three bytes a pixel without a gap: 2040 bytes from one row to the
  // next.
  EXPECT_EQ(pic.ScanLines[1] - pic.ScanLines[0], 3 * 680);
  pic.SetPixel(5, 7, {10, 20, 30});
  // Column 5 starts at byte 3 * 5 = 15 of its row.
  const uint8_t* p = pic.ScanLines[7] + 15;
  EXPECT_EQ(p[0], 30);  // blue first
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 10);
  pic.SetPixel(-1, 0, Red);  // outside: ignored, no crash
  // One column too far in the last row: an unchecked write would land past the end of the rows,
  // not in a neighbouring one.
  pic.SetPixel(680, 219, Red);
}

TEST(Canvas, FourByFourEllipseIsARoundedBoxInsideItsCorners) {
  Fixture f;
  f.canvas.pen.color = Red;
  f.canvas.brush.color = Red;
  // Centre (12, 22), radius 2. The corner pixel's centre (10.5, 20.5) gives 0.75² + 0.75² = 1.125,
  // outside; its neighbour at (11.5, 20.5) gives 0.25² + 0.75² = 0.625, inside. That drops the
  // four corners and leaves 12 of 16 pixels.
  f.canvas.Ellipse(10, 20, 14, 24);
  const std::set<std::pair<int, int>> expected{{11, 20}, {12, 20}, {10, 21}, {11, 21},
                                               {12, 21}, {13, 21}, {10, 22}, {11, 22},
                                               {12, 22}, {13, 22}, {11, 23}, {12, 23}};
  EXPECT_EQ(f.Painted(), expected);
}

TEST(Canvas, RectangleCoversBoxExclusiveOfRightAndBottom) {
  Fixture f;
  f.canvas.pen.color = Black;
  f.canvas.brush.color = Red;
  f.canvas.Rectangle(5, 6, 9, 11);
  auto s = f.Painted();
  // 9 - 5 = 4 columns by 11 - 6 = 5 rows: the outline lies within these 20 pixels, not around
  // them.
  EXPECT_EQ(s.size(), 4u * 5u);
  Box b = Bounds(s);
  EXPECT_EQ(b.x0, 5);
  EXPECT_EQ(b.y0, 6);
  EXPECT_EQ(b.x1, 8);
  EXPECT_EQ(b.y1, 10);
  EXPECT_EQ(f.pic.Pixel(5, 6), Black);  // outline
  EXPECT_EQ(f.pic.Pixel(6, 8), Red);    // inside
  // Reversed corners draw the same box.
  Fixture g;
  g.canvas.pen.color = Black;
  g.canvas.brush.color = Red;
  g.canvas.Rectangle(9, 11, 5, 6);
  EXPECT_EQ(g.Painted(), s);
}

TEST(Canvas, LinePaintsUpToButNotIncludingItsEnd) {
  struct Case {
    int x0, y0, x1, y1;
    size_t count;
  };
  // The count is the longer of the two distances, one pixel a step: (10, 10) to (30, 14) paints
  // 20.
  for (Case c : {Case{10, 10, 20, 10, 10}, Case{10, 10, 10, 3, 7}, Case{10, 10, 15, 15, 5},
                 Case{10, 10, 30, 14, 20}, Case{7, 7, 7, 7, 0}, Case{10, 10, 11, 11, 1}}) {
    Fixture f;
    f.canvas.pen.color = Black;
    f.canvas.MoveTo(c.x0, c.y0);
    f.canvas.LineTo(c.x1, c.y1);
    auto s = f.Painted();
    EXPECT_EQ(s.size(), c.count) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    EXPECT_FALSE(s.count({c.x1, c.y1})) << "end point painted";
    // A line of no length paints nothing, as its start is also its excluded end.
    if (c.count) {
      EXPECT_TRUE(s.count({c.x0, c.y0})) << "start point missing";
    }
    // The pen still moves to the unpainted end, so that a following LineTo goes on from there.
    EXPECT_EQ(f.canvas.PenX(), c.x1);
    EXPECT_EQ(f.canvas.PenY(), c.y1);
  }
}

TEST(Canvas, ClearBrushLeavesTheInsideAndOutlineIsClosedRing) {
  Fixture f;
  f.canvas.pen.color = Black;
  f.canvas.brush.style = BrushStyle::Clear;
  // Radius 100 about (120, 110), so the outermost ring pixels are columns 20 and 219 and rows 10
  // and 209.
  f.canvas.Ellipse(20, 10, 220, 210);
  EXPECT_EQ(f.pic.Pixel(120, 110), White);
  EXPECT_EQ(f.pic.Pixel(120, 10), Black);
  EXPECT_EQ(f.pic.Pixel(20, 110), Black);
  EXPECT_EQ(f.pic.Pixel(219, 110), Black);
  EXPECT_EQ(f.pic.Pixel(120, 209), Black);
  Box b = Bounds(f.Painted());
  EXPECT_EQ(b.x0, 20);
  EXPECT_EQ(b.y0, 10);
  EXPECT_EQ(b.x1, 219);
  EXPECT_EQ(b.y1, 209);
  // Walking along any row, the ring is crossed: no gap lets the inside leak out.
  for (int y = 11; y < 209; ++y) {
    // Stays -1, and fails the row, when the left half holds no black pixel.
    int firstBlack = -1;
    for (int x = 20; x < 120; ++x)
      if (f.pic.Pixel(x, y) == Black) {
        firstBlack = x;
        break;
      }
    EXPECT_GE(firstBlack, 20) << "row " << y;
  }
}

TEST(Canvas, DottedAndThickOutlinesStayWhereTheyShould) {
  Fixture dotted;
  dotted.canvas.pen.color = Black;
  dotted.canvas.pen.style = PenStyle::Dot;
  dotted.canvas.brush.style = BrushStyle::Clear;
  dotted.canvas.Ellipse(270, 40, 410, 180);
  Fixture solid;
  solid.canvas.pen.color = Black;
  solid.canvas.brush.style = BrushStyle::Clear;
  solid.canvas.Ellipse(270, 40, 410, 180);
  auto d = dotted.Painted(), s = solid.Painted();
  for (auto p : d) EXPECT_TRUE(s.count(p)) << "dot off the solid ring";
  // Wide bounds on purpose: they hold the dots to between a third and two thirds of the solid ring
  // without fixing the dot pattern.
  EXPECT_GT(d.size(), s.size() / 3);
  EXPECT_LT(d.size(), s.size() * 2 / 3);

  Fixture thick;
  thick.canvas.pen.color = Black;
  thick.canvas.pen.width = 8;
  thick.canvas.brush.style = BrushStyle::Clear;
  thick.canvas.Ellipse(17, 7, 223, 213);
  Box b = Bounds(thick.Painted());
  // The box's own pixels end at 17 and 222 and half the pen adds 4; the limit of 5 allows one more
  // for rounding.
  EXPECT_GE(b.x0, 17 - 5);
  EXPECT_LE(b.x1, 222 + 5);
  EXPECT_GE(b.y0, 7 - 5);
  EXPECT_LE(b.y1, 212 + 5);
  EXPECT_EQ(thick.pic.Pixel(120, 110), White);  // clear brush: the inside stays
  // The 8-pixel ring is centred on the box's curve: about 4 pixels either side of it.
  EXPECT_EQ(thick.pic.Pixel(120, 4), Black);
  // The curve's top is at y = 7, so the ring spans about 3 to 11: the centres of rows 4 and 10
  // (4.5 and 10.5) fall in it, those of rows 1 and 14 do not.
  EXPECT_EQ(thick.pic.Pixel(120, 10), Black);
  EXPECT_EQ(thick.pic.Pixel(120, 14), White);
  EXPECT_EQ(thick.pic.Pixel(120, 1), White);
}

TEST(Canvas, DrawingIsClippedAndCopyIsExact) {
  Fixture f;
  f.canvas.pen.color = Red;
  f.canvas.brush.color = Red;
  f.canvas.Ellipse(-10, -10, 10, 10);
  // Only the upper left part of this one is on the picture; its centre (685, 225) is beyond the
  // last column and row.
  f.canvas.Ellipse(670, 210, 700, 240);
  f.canvas.MoveTo(-50, 100);
  // Both ends lie outside, yet the part between them must reach the last column.
  f.canvas.LineTo(800, 100);
  EXPECT_EQ(f.pic.Pixel(0, 0), Red);
  EXPECT_EQ(f.pic.Pixel(679, 219), Red);
  EXPECT_EQ(f.pic.Pixel(679, 100), Red);

  Picture copy;
  copy.SetSize(PictureWidth, PictureHeight);
  Canvas(copy).Draw(0, 0, f.pic);
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x) ASSERT_EQ(copy.Pixel(x, y), f.pic.Pixel(x, y));
}

TEST(Picture, CopyHasRowsOfItsOwn) {
  Picture a;
  a.SetSize(4, 3);
  a.SetPixel(1, 1, Red);
  // Picture holds pointers to its rows. A copy that took them over unchanged would write into the
  // source, so both the copy constructor and, below, the assignment are checked.
  Picture b = a;
  EXPECT_EQ(b.Pixel(1, 1), Red);
  b.SetPixel(1, 1, White);
  EXPECT_EQ(a.Pixel(1, 1), Red);
  Picture c;
  c = a;
  c.SetGrey(2, 2, 7);
  EXPECT_EQ(a.Pixel(2, 2), Black);
  // The row pointers must point into the copy's own bytes.
  EXPECT_EQ(c.ScanLines[2], c.Bits() + 2 * c.BytesPerLine());
}

namespace {

// The pixel rule of an ellipse written out pixel by pixel: a pixel belongs when its centre lies
// in the ellipse inscribed in [x1, x2) x [y1, y2); the thin outline is every such pixel with a
// 4-neighbour outside; a thick one every pixel within half the pen's width of the curve.
void ReferenceEllipse(Picture& pic, const Pen& pen, const Brush& brush, int x1, int y1, int x2,
                      int y2) {
  const double cx = 0.5 * (x1 + x2), cy = 0.5 * (y1 + y2);
  const double rx = 0.5 * (x2 - x1), ry = 0.5 * (y2 - y1);
  auto q = [&](int x, int y) {
    // A pixel is judged by its centre, hence the 0.5; the sum is 1 on the curve and smaller inside
    // it.
    const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
    return u * u + v * v;
  };
  auto inside = [&](int x, int y) { return q(x, y) <= 1.0; };
  // A thick pen paints beyond the box, so the scan grows by half the width rounded up: 3 pixels
  // for width 5. A thin outline stays inside.
  const int grow = pen.width > 1 ? (pen.width + 1) / 2 : 0;
  for (int y = y1 - grow; y < y2 + grow; ++y)
    for (int x = x1 - grow; x < x2 + grow; ++x) {
      bool onPen;
      if (pen.width <= 1) {
        onPen = inside(x, y) &&
                (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1));
      } else {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, rho = std::sqrt(q(x, y));
        // Signed distance to the curve along the ray from the centre, negative inside. On a circle
        // of radius 30, a point 33 out has rho = 1.1 and d = 33 * (1 - 1 / 1.1) = 3. At the centre
        // itself, which a box with two odd sides such as 101, 31, 182, 150 does hit, 1 / rho has
        // no value and the shorter radius stands in.
        const double d = rho > 0 ? std::sqrt(dx * dx + dy * dy) * (1 - 1 / rho) : -std::min(rx, ry);
        onPen = std::fabs(d) <= 0.5 * pen.width;
      }
      // The pen goes first: where a thick ring overlaps the inside, its colour wins over the
      // brush.
      if (onPen)
        pic.SetPixel(x, y, pen.color);
      else if (inside(x, y) && brush.style == BrushStyle::Solid)
        pic.SetPixel(x, y, brush.color);
    }
}

}  // namespace

TEST(Canvas, EllipsesMatchThePixelRule) {
  struct Case {
    int x1, y1, x2, y2, width;
  };
  std::vector<Case> cases{{20, 10, 220, 210, 1},
                          {10, 20, 14, 24, 1},
                          {0, 0, 1, 1, 1},
                          {5, 5, 7, 30, 1},
                          {270, 40, 410, 180, 1},
                          {-30, -20, 90, 70, 1},
                          {600, 150, 720, 260, 1},
                          {17, 7, 223, 213, 8},
                          {457, 7, 663, 213, 8},
                          {100, 50, 160, 110, 3},
                          {-20, 100, 40, 160, 8},
                          // Thick rings that are flat, tall, tiny, odd-sized or cut by an edge.
                          {30, 60, 330, 110, 5},
                          {200, 2, 231, 218, 2},
                          {50, 50, 53, 54, 6},
                          {101, 31, 182, 150, 9},
                          {600, -40, 700, 90, 4},
                          {300, 150, 420, 260, 7}};
  for (int k = 0; k < 40; ++k) {  // assorted small and flat boxes
    // For k = 20 the box starts at (290, 160) and is 4 wide and 9 high. Widths run from 1 to 17,
    // heights from 1 to 23.
    const int x = 30 + 13 * k % 600, y = 20 + 7 * k % 180;
    cases.push_back({x, y, x + 1 + k % 17, y + 1 + (k * 5) % 23, 1});
  }
  for (const Case& c : cases) {
    for (BrushStyle style : {BrushStyle::Solid, BrushStyle::Clear}) {
      // A new pair for each style, so nothing left from an earlier drawing can hide a difference.
      Fixture fast, slow;
      Pen pen{Black, c.width, PenStyle::Solid};
      Brush brush{Red, style};
      fast.canvas.pen = pen;
      fast.canvas.brush = brush;
      fast.canvas.Ellipse(c.x1, c.y1, c.x2, c.y2);
      ReferenceEllipse(slow.pic, pen, brush, c.x1, c.y1, c.x2, c.y2);
      ASSERT_EQ(fast.Painted(), slow.Painted())
          << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2 << " width " << c.width;
      // Equal sets only prove that the same pixels were touched; this compares black pen and red
      // brush as well.
      for (auto [x, y] : slow.Painted()) ASSERT_EQ(fast.pic.Pixel(x, y), slow.pic.Pixel(x, y));
    }
  }
}
