/*
 * Checks the contour lines drawn over a square of a picture, from the whole plot down to one
 * crossing point. contour_plot reads the square's grey values into the grid of a ContourWork,
 * derives the levels, blanks the square and its margin, and draws a white disc, the lines and, for
 * some squares, a ring over the rim. The tests compare its picture with one built by the same
 * steps on a Canvas, or with lines whose place is known. Contour_Cell and Edge_Crossing are then
 * tried alone on hand-picked and random corner values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "PictureCheck.h"
#include "measured/Contour.h"

namespace {

constexpr Color Menu{240, 240, 240};
constexpr Color White{255, 255, 255};
constexpr Color Black{0, 0, 0};

// right and bottom are left out, as in the boxes given to the canvas.
void Fill_Square(Picture& pic, int left, int top, int right, int bottom, uint8_t grey) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) pic.SetGrey(x, y, grey);
}

// What contour_plot leaves when no level crosses any cell: blanked margin, white disc, rim ring.
Picture Expected_Without_Lines(const Picture& start, int left, int top, int right, int bottom,
                               bool ring) {
  // Works on a copy, so start keeps its pixels. The order matters: the disc goes over the blanked
  // box and the ring over the disc's edge.
  Picture pic = Picture(start);
  Canvas c(pic);
  c.pen.color = Menu;
  c.brush.color = Menu;
  c.brush.style = BrushStyle::Solid;
  c.Rectangle(left - 10, top - 10, right + 10, bottom + 10);
  c.pen.color = White;
  c.brush.color = White;
  c.Ellipse(left, top, right, bottom);
  if (ring) {
    c.pen.color = Menu;
    c.pen.width = 8;
    c.brush.style = BrushStyle::Clear;
    // The ring's curve has radius 103 against the disc's 100, so a pen of 8 covers about 99 to 107
    // and takes in the disc's outermost pixels. Rows 7 and 213 are fixed and fit only a square
    // from 10 to 210.
    c.Ellipse(left - 3, 7, left + 203, 213);
  }
  return pic;
}

TEST(ContourLevels, EquallySpacedWholeNumbersFromTheFieldsExtremes) {
  // Level k is lo + k * (hi - lo) / (n - 1), multiplied before the division cuts it to a whole
  // number. For 0..255 and n = 5, level 3 is 765 / 4 = 191; a step cut to 63 first would give 189.
  // With lo equal to hi all levels coincide.
  struct Case {
    int lo, hi, n;
    std::vector<float> levels;
  };
  const Case cases[] = {
      {0, 255, 5, {0, 63, 127, 191, 255}},
      {10, 250, 5, {10, 70, 130, 190, 250}},
      {0, 255, 8, {0, 36, 72, 109, 145, 182, 218, 255}},
      {0, 7, 4, {0, 2, 4, 7}},  // truncating division
      {100, 100, 6, {100, 100, 100, 100, 100, 100}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.lo << ".." << tc.hi << " n=" << tc.n);
    Picture pic = Make_Picture(191);
    Fill_Square(pic, 240, 10, 440, 210, static_cast<uint8_t>(tc.hi));
    // The extremes sit in the corners, outside the disc, and only in the first (blue) byte: the
    // field is every pixel of the square as read from that byte.
    pic.SetPixel(240, 10, Color{255, 255, static_cast<uint8_t>(tc.lo)});
    // In the 10..250 case a field read from the green or red byte would span 0 to 255 and give
    // other levels.
    pic.SetPixel(439, 209, Color{0, 0, static_cast<uint8_t>(tc.hi)});
    Canvas canvas(pic);
    ContourWork work;
    CountingGauge gauge;
    contour_plot(pic, canvas, work, 240, 10, 440, 210, tc.n, false, Menu, gauge);
    for (int k = 0; k < tc.n; ++k) EXPECT_EQ(work.ContourLevels[k], tc.levels[k]) << "level " << k;
  }
}

// With one grey everywhere all 8 levels are 128. Lifted by 0.01 they lie above every corner, so no
// cell is crossed.
TEST(ContourPlot, UniformSquareGivesDiscAndRingWithoutLines) {
  for (bool exact : {false, true}) {
    SCOPED_TRACE(exact ? "smoothed" : "raw");
    Picture pic = Make_Picture(191);
    Fill_Square(pic, 20, 10, 220, 210, 128);
    // Must be built before contour_plot draws over the same picture.
    const Picture expected = Expected_Without_Lines(pic, 20, 10, 220, 210, true);
    Canvas canvas(pic);
    ContourWork work;
    CountingGauge gauge;
    contour_plot(pic, canvas, work, 20, 10, 220, 210, 8, exact, Menu, gauge);
    EXPECT_TRUE(Same(pic, expected));
    // Pen and brush as left for the frame drawing that follows.
    EXPECT_EQ(canvas.pen.width, 1);
    EXPECT_EQ(canvas.pen.color, Menu);
    EXPECT_EQ(canvas.brush.color, Menu);
    EXPECT_EQ(canvas.brush.style, BrushStyle::Clear);
  }
}

TEST(ContourPlot, RingOnlyForTheThreeFigureSquares) {
  struct Case {
    int left;
    bool ring;
  };
  // 20, 240 and 460 get the ring. 21 shows that the left edge must match exactly, not nearly.
  for (const Case tc :
       {Case{20, true}, Case{240, true}, Case{460, true}, Case{100, false}, Case{21, false}}) {
    SCOPED_TRACE(tc.left);
    Picture pic = Make_Picture(77);
    const Picture expected = Expected_Without_Lines(pic, tc.left, 10, tc.left + 200, 210, tc.ring);
    Canvas canvas(pic);
    ContourWork work;
    CountingGauge gauge;
    contour_plot(pic, canvas, work, tc.left, 10, tc.left + 200, 210, 5, false, Menu, gauge);
    EXPECT_TRUE(Same(pic, expected));
  }
}

// A ramp along x: every level but the last becomes one vertical chain of pixels in the column
// where the grey passes it.
TEST(ContourPlot, RampGivesVerticalLinesAtTheLevels) {
  // Grey runs from 0 at column 240 to 199 at column 439, so the levels are k * 199 / 4 cut to
  // whole numbers.
  Picture pic = Make_Picture(191);
  for (int y = 10; y < 210; ++y)
    for (int x = 240; x < 440; ++x) pic.SetGrey(x, y, static_cast<uint8_t>(x - 240));
  Canvas canvas(pic);
  ContourWork work;
  CountingGauge gauge;
  contour_plot(pic, canvas, work, 240, 10, 440, 210, 5, false, Menu, gauge);
  // Levels 0, 49, 99, 149, 199: lifted by 0.01 they lie between columns 0|1, 49|50, ...
  for (int y = 60; y < 160; ++y) {
    // This window lies wholly within the disc and clear of the ring, and leaves out the line of
    // level 0 at column 240.
    for (int x = 260; x < 420; ++x) {
      // Level 49.01 is passed between greys 49 and 50, and the line is painted in the left column
      // of that pair, 240 + 49.
      const bool line = x == 240 + 49 || x == 240 + 99 || x == 240 + 149;
      ASSERT_EQ(pic.Pixel(x, y), line ? Black : White) << x << "," << y;
    }
  }
}

// contour_plot against its steps done one by one with Contour_Cell on every cell, on fields from
// smooth to noisy (many saddles).
TEST(ContourPlot, ComposesTheStepsCellByCell) {
  // The fixed seed gives the same noise on every run.
  std::mt19937 rng(99);
  for (int noise : {0, 3, 40, 255}) {
    SCOPED_TRACE(noise);
    Picture pic = Make_Picture(191);
    for (int y = 10; y < 210; ++y)
      for (int x = 240; x < 440; ++x) {
        const double dx = x - 300, dy = y - 90;
        // A bump of height 230 centred on (300, 90), plus noise. The sum can pass 255 and is
        // capped before it is subtracted, as a negative grey would wrap round in the byte.
        const int g = static_cast<int>(230 * std::exp(-(dx * dx + dy * dy) / 3000.0)) +
                      std::uniform_int_distribution<int>(0, noise)(rng);
        pic.SetGrey(x, y, static_cast<uint8_t>(255 - std::min(g, 255)));
      }
    // Taken before the plot: this copy supplies the field below and then serves as the canvas for
    // the steps.
    Picture expected = Picture(pic);
    Canvas canvas(pic);
    ContourWork work;
    CountingGauge gauge;
    contour_plot(pic, canvas, work, 240, 10, 440, 210, 7, false, Menu, gauge);

    ContourWork steps;
    // Has to come before the rectangle, which wipes the field from this picture. 3 * x is the blue
    // byte of column x.
    for (int x = 240; x < 440; ++x)
      for (int y = 10; y < 210; ++y) steps.Grid(x, y) = expected.ScanLines[y][3 * x];
    // Levels are borrowed from the plot, so only the drawing is compared here.
    steps.ContourLevels = work.ContourLevels;
    Canvas c(expected);
    c.pen.color = Menu;
    c.brush.color = Menu;
    c.Rectangle(230, 0, 450, 220);
    c.pen.color = White;
    c.brush.color = White;
    c.Ellipse(240, 10, 440, 210);
    // A cell reaches to x + 1 and y + 1, so 200 by 200 points make 199 by 199 cells and the loops
    // stop one short.
    for (int x = 240; x < 439; ++x)
      for (int y = 10; y < 209; ++y) Contour_Cell(c, steps, x, y, 7);
    // Contour_Cell draws in black whatever the pen was, so the colour is set again. The ring comes
    // last and covers line ends at the rim.
    c.pen.color = Menu;
    c.pen.width = 8;
    c.brush.style = BrushStyle::Clear;
    c.Ellipse(237, 7, 443, 213);
    EXPECT_TRUE(Same(pic, expected));
    // The drawing must leave the field in the grid as it was read.
    EXPECT_EQ(steps.ContourGrid, work.ContourGrid);
  }
}

// A square 200 wide has 199 columns of cells, and one more step makes right - left = 200, the same
// for both values of the flag.
TEST(ContourPlot, GaugeAdvancesOncePerColumnAndOnceMore) {
  for (bool exact : {false, true}) {
    Picture pic = Make_Picture(191);
    for (int y = 10; y < 210; ++y)
      for (int x = 460; x < 660; ++x)
        pic.SetGrey(x, y, static_cast<uint8_t>((x * 7 + y * 3) & 255));
    Canvas canvas(pic);
    ContourWork work;
    CountingGauge gauge;
    gauge.SetMaxValue(10000);
    contour_plot(pic, canvas, work, 460, 10, 660, 210, 6, exact, Menu, gauge);
    EXPECT_EQ(gauge.advances, 200);
    EXPECT_EQ(gauge.Progress(), 200);
    // A narrower square: right - left steps.
    contour_plot(pic, canvas, work, 100, 20, 137, 60, 6, exact, Menu, gauge);
    // The gauge is not reset between the calls: 200 + (137 - 100) = 237.
    EXPECT_EQ(gauge.advances, 237);
  }
}

// A refused call must do nothing at all: no pixel changes and the gauge does not move.
TEST(ContourPlot, RefusesLevelCountsAndSquaresOutOfRange) {
  struct Case {
    int left, top, right, bottom, n;
  };
  // Each row breaks a single limit: too few levels, too many, right edge, bottom edge, negative
  // left, negative top, no width, no height.
  const Case cases[] = {
      {20, 10, 220, 210, 1}, {20, 10, 220, 210, 21}, {478, 10, 678, 210, 5}, {20, 18, 220, 218, 5},
      {-1, 10, 199, 210, 5}, {20, -1, 220, 199, 5},  {20, 10, 20, 210, 5},   {20, 10, 220, 10, 5},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.left << "," << tc.top << "," << tc.right << ","
                                    << tc.bottom << " n=" << tc.n);
    Picture pic = Make_Picture(100);
    pic.SetGrey(50, 50, 0);
    const Picture before = Picture(pic);
    Canvas canvas(pic);
    ContourWork work;
    CountingGauge gauge;
    contour_plot(pic, canvas, work, tc.left, tc.top, tc.right, tc.bottom, tc.n, true, Menu, gauge);
    EXPECT_TRUE(Same(pic, before));
    EXPECT_EQ(gauge.advances, 0);
    EXPECT_EQ(work.ContourLevels[0], 0.0f);
  }
  // The largest square allowed still draws.
  Picture pic = Make_Picture(100);
  const Picture before = Picture(pic);
  Canvas canvas(pic);
  ContourWork work;
  CountingGauge gauge;
  // Right 677 and bottom 217 are each one less than the values refused above.
  contour_plot(pic, canvas, work, 477, 17, 677, 217, 5, true, Menu, gauge);
  EXPECT_FALSE(Same(pic, before));
}

// One cell at (50, 60) with corner values z00, z10, z01, z11 and a single level: which pixels the
// segments paint.
struct CellCase {
  const char* name;
  int z00, z10, z01, z11;
  float level;
  // Listed row by row from the top, the order in which the test scans the picture.
  std::vector<std::pair<int, int>> painted;  // offsets from the cell's corner
};

// Crossings are cut to whole pixels and a line leaves out its end. With edges 0 and 1 both points
// become (0, 0), so nothing is painted; with edges 0 and 3 the line runs from (0, 0) to (0, 1) and
// paints only the first. The maximum draws nothing because 255.01 lies above every corner, not
// because it comes last: each case has just one level, and others do draw.
TEST(ContourCell, PaintsAtMostTheStartingPixelOfEachSegment) {
  const CellCase cases[] = {
      {"edges 0 and 1", 0, 255, 255, 255, 100, {}},
      {"edges 0 and 3", 0, 255, 0, 255, 100, {{0, 0}}},
      {"edges 1 and 2", 0, 0, 255, 255, 100, {{0, 0}}},
      {"edges 1 and 3", 255, 255, 0, 255, 100, {{0, 0}}},
      {"edges 2 and 3", 0, 0, 0, 255, 100, {{1, 0}}},
      {"whole level lifted off a corner value", 100, 101, 100, 101, 100, {{0, 0}}},
      {"first level outlines the minimum", 0, 0, 200, 200, 0, {{0, 0}}},
      {"last level never draws", 0, 255, 0, 255, 255, {}},
      {"level outside the cell", 10, 20, 10, 20, 50, {}},
      // Saddles: z00, z11 below the level, z10, z01 above.
      {"saddle, left crossing higher: top-left and right-bottom", 0, 255, 255, 0, 100, {{1, 0}}},
      {"saddle, left crossing lower: top-right and left-bottom", 0, 200, 110, 0, 100, {{0, 0}}},
  };
  for (const CellCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    Picture pic = Make_Picture(255);
    Canvas canvas(pic);
    // An odd colour, so that a line drawn with the caller's pen would fail the check for black
    // below.
    canvas.pen.color = Color{9, 9, 9};
    ContourWork work;
    // The grid is addressed by picture coordinates, not by offsets within the square.
    work.Grid(50, 60) = tc.z00;
    work.Grid(51, 60) = tc.z10;
    work.Grid(50, 61) = tc.z01;
    work.Grid(51, 61) = tc.z11;
    work.ContourLevels[0] = tc.level;
    work.ContourLevels[1] = 0.5f * (tc.z00 + tc.z11) + 0.25f;  // beyond n, never drawn
    Contour_Cell(canvas, work, 50, 60, 1);
    std::vector<std::pair<int, int>> painted;
    for (int y = 0; y < PictureHeight; ++y)
      for (int x = 0; x < PictureWidth; ++x)
        if (pic.Pixel(x, y) != White) {
          EXPECT_EQ(pic.Pixel(x, y), Black);
          painted.push_back({x - 50, y - 60});
        }
    EXPECT_EQ(painted, tc.painted);
  }
}

TEST(ContourCell, SaddleOrderFollowsTheSideCrossings) {
  // Check the two saddles above really differ in the order of their side crossings.
  auto sides = [](float z00, float z10, float z01, float z11, float level) {
    // dXY is what the fourth corner adds to the plane through the other three: for 0, 255, 255, 0
    // it is 0 - 510 = -510.
    const float dX = z10 - z00, dY = z01 - z00, dXY = z11 - (dX + dY + z00);
    return std::pair{Edge_Crossing(1, level, z00, dX, dY, dXY).v,
                     Edge_Crossing(2, level, z00, dX, dY, dXY).v};
  };
  // The level is passed already lifted. The left side is crossed at 100.01 / 255 = 0.39 and the
  // right at 154.99 / 255 = 0.61, so left comes first.
  const auto [left1, right1] = sides(0, 255, 255, 0, 100.01f);
  EXPECT_LT(left1, right1);
  // Here the left side is crossed at 100.01 / 110 = 0.91 and the right at 99.99 / 200 = 0.50, the
  // other way round.
  const auto [left2, right2] = sides(0, 200, 110, 0, 100.01f);
  EXPECT_GT(left2, right2);
}

// Wherever a level crosses an edge, the bilinear surface takes the level's value there, and the
// point lies on that edge.
TEST(EdgeCrossing, PointLiesOnItsEdgeAtTheLevel) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> grey(0, 255);
  int checked = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const float z00 = grey(rng), z10 = grey(rng), z01 = grey(rng), z11 = grey(rng);
    // Corners are whole numbers, so a level ending in .01 never equals one: each corner is clearly
    // above or below.
    const float level = grey(rng) + 0.01f;
    const float dX = z10 - z00, dY = z01 - z00, dXY = z11 - (dX + dY + z00);
    // Edges in order: top, left, right, bottom. One is crossed when its two corners lie on
    // different sides of the level, and only then is there a point to ask for.
    const bool crossed[4] = {(z00 < level) != (z10 < level), (z00 < level) != (z01 < level),
                             (z10 < level) != (z11 < level), (z01 < level) != (z11 < level)};
    for (int edge = 0; edge < 4; ++edge) {
      if (!crossed[edge]) continue;
      const CrossingPoint p = Edge_Crossing(edge, level, z00, dX, dY, dXY);
      const float f = z00 + dX * p.u + dY * p.v + dXY * p.u * p.v;
      ASSERT_NEAR(f, level, 1e-3f) << "edge " << edge;
      // No crossing may fall on the cell's first corner, which would need the level to equal z00.
      ASSERT_GT(p.u + p.v, 0.0f);
      ASSERT_TRUE(p.u >= 0 && p.u <= 1 && p.v >= 0 && p.v <= 1);
      ASSERT_TRUE((edge == 0 && p.v == 0) || (edge == 1 && p.u == 0) || (edge == 2 && p.u == 1) ||
                  (edge == 3 && p.v == 1));
      ++checked;
    }
  }
  // Guards against a loop that skips nearly every edge and so passes without testing much.
  EXPECT_GT(checked, 1000);
}

}  // namespace
