#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "PictureCheck.h"
#include "measured/Contour.h"

namespace {

constexpr uint8_t Untouched = 100;  // a grey no pass writes, to see which pixels were painted

using Pass = void (*)(Picture&, ContourWork&, int, int, int, int);

uint8_t Grey(const Picture& pic, int x, int y) {
  return pic.ScanLines[y][3 * x];
}

// Rows of '#' (0) and '.' (255) separated by '/', top-left corner at (x, y).
template <typename Set>
void Place(int x, int y, const std::string& pattern, Set set) {
  int dx = 0, dy = 0;
  for (char ch : pattern) {
    if (ch == '/') {
      dx = 0;
      ++dy;
      continue;
    }
    set(x + dx, y + dy, ch == '#' ? 0 : 255);
    ++dx;
  }
}

void Place_Grid(ContourWork& work, int x, int y, const std::string& pattern) {
  Place(x, y, pattern, [&](int px, int py, int v) { work.Grid(px, py) = v; });
}

void Place_Pixels(Picture& pic, int x, int y, const std::string& pattern) {
  Place(x, y, pattern,
        [&](int px, int py, int v) { pic.SetGrey(px, py, static_cast<uint8_t>(v)); });
}

// The 4 x 4 grid block at (x, y) in pattern notation; '?' for a value neither black nor white.
std::string Grid_Block(ContourWork& work, int x, int y, int k = 4) {
  std::string s;
  for (int dy = 0; dy < k; ++dy) {
    if (dy) s += '/';
    for (int dx = 0; dx < k; ++dx) {
      const int v = work.Grid(x + dx, y + dy);
      s += v == 0 ? '#' : v == 255 ? '.' : '?';
    }
  }
  return s;
}

// A white square with a one-pixel border of menu grey, the way contour_plot leaves a figure's
// corners: the border never takes part.
struct SmoothFixture : testing::Test {
  static constexpr int L = 100, T = 50, R = 140, B = 90;
  Picture pic = Make_Picture(200);
  ContourWork work;
  SmoothFixture() {
    for (int y = T + 1; y < B - 1; ++y)
      for (int x = L + 1; x < R - 1; ++x) pic.SetGrey(x, y, 255);
  }
};

TEST(SmoothRules, TableIsConsistent) {
  const auto& rules = Smooth_Rules();
  std::set<int> befores;
  for (int i = 0; i < SmoothRuleCount; ++i) {
    SCOPED_TRACE(testing::Message() << "rule " << i + 1);
    const int before = Block_Bits(rules[i].before), after = Block_Bits(rules[i].after);
    ASSERT_GE(before, 0);
    ASSERT_GE(after, 0);
    EXPECT_NE(before, 0) << "an all-white pattern would defeat the skipping of white blocks";
    // The listed changes are exactly the cells where before and after differ.
    const ListedChanges listed = Parse_Changes(rules[i].changes);
    ASSERT_TRUE(listed.ok) << rules[i].changes;
    EXPECT_EQ(listed.cells, before ^ after);
    EXPECT_EQ(listed.black, listed.cells & after);
    EXPECT_TRUE(befores.insert(before).second) << "pattern repeats an earlier rule";
    for (int j = i + 1; j < SmoothRuleCount; ++j)
      EXPECT_NE(after, Block_Bits(rules[j].before)) << "result feeds rule " << j + 1;
  }
  // The bit convention: bit dx * 4 + dy, dx to the right, dy down.
  EXPECT_EQ(Block_Bits("..../..#./#.#./...."), (1 << 9) | (1 << 2) | (1 << 10));
  EXPECT_EQ(Block_Bits("#.../..../..../...#"), 1 | (1 << 15));
  EXPECT_EQ(Block_Bits("..../..#./#.#"), -1);
  EXPECT_FALSE(Parse_Changes("(2,1) grey").ok);
  EXPECT_FALSE(Parse_Changes("(2,1) white; (2,1) black").ok);
}

// Every rule at a single position, both as the rule loop and as the lookup: the block becomes
// the rule's result in the grid, and exactly the changed cells are painted.
TEST(SmoothPatterns, EachRuleAtOnePosition) {
  const int x = 300, y = 100;
  for (Pass pass : {&Smooth_Patterns_By_Rules, &Smooth_Patterns}) {
    for (int i = 0; i < SmoothRuleCount; ++i) {
      const SmoothRule& rule = Smooth_Rules()[i];
      SCOPED_TRACE(testing::Message()
                   << "rule " << i + 1 << (pass == &Smooth_Patterns ? " lookup" : " loop"));
      Picture pic = Make_Picture(Untouched);
      ContourWork work;
      Place_Grid(work, x, y, rule.before);
      pass(pic, work, x, y, x + 1, y + 1);
      EXPECT_EQ(Grid_Block(work, x, y), rule.after);
      const int changed = Block_Bits(rule.before) ^ Block_Bits(rule.after);
      for (int dx = 0; dx < 4; ++dx) {
        for (int dy = 0; dy < 4; ++dy) {
          const bool painted = (changed >> (dx * 4 + dy)) & 1;
          const int expected = !painted ? Untouched : work.Grid(x + dx, y + dy);
          EXPECT_EQ(Grey(pic, x + dx, y + dy), expected) << dx << "," << dy;
        }
      }
    }
  }
}

TEST(SmoothPatterns, BumpOnARunAndTheRingRule) {
  for (Pass pass : {&Smooth_Patterns_By_Rules, &Smooth_Patterns}) {
    // Rule 1: ..../..#./#.#./.... -> ..../..../###./....
    Picture pic = Make_Picture(255);
    ContourWork work;
    Place_Grid(work, 10, 20, "..../..#./#.#./....");
    pass(pic, work, 10, 20, 11, 21);
    EXPECT_EQ(work.Grid(12, 21), 255);
    EXPECT_EQ(work.Grid(11, 22), 0);
    EXPECT_EQ(Grey(pic, 12, 21), 255);
    EXPECT_EQ(Grey(pic, 11, 22), 0);
    EXPECT_EQ(Grid_Block(work, 10, 20), "..../..../###./....");

    // Rule 56 changes cells on the block's outer rows and columns.
    Picture pic2 = Make_Picture(Untouched);
    Place_Grid(work, 30, 40, ".#.#/#..#/#.../####");
    pass(pic2, work, 30, 40, 31, 41);
    EXPECT_EQ(Grid_Block(work, 30, 40), ".##./#..#/#..#/.##.");
    EXPECT_EQ(Grey(pic2, 33, 40), 255);
    EXPECT_EQ(Grey(pic2, 30, 43), 255);
    EXPECT_EQ(Grey(pic2, 33, 43), 255);
    EXPECT_EQ(Grey(pic2, 32, 40), 0);
    EXPECT_EQ(Grey(pic2, 33, 42), 0);
    EXPECT_EQ(Grey(pic2, 31, 40), Untouched);
    EXPECT_EQ(Grey(pic2, 30, 40), Untouched);
  }
}

TEST(SmoothPatterns, BlocksThatMatchNoRuleAreLeftAlone) {
  const char* blocks[] = {
      "#.#./.#.#/#.#./.#.#",
      "..../..../..../....",
      "####/####/####/####",
      // Rule 1's pattern with one cell neither black nor white.
      "..../..#./#.#./...?",
      "..../..?./#.#./....",
  };
  for (Pass pass : {&Smooth_Patterns_By_Rules, &Smooth_Patterns}) {
    for (const char* block : blocks) {
      SCOPED_TRACE(block);
      Picture pic = Make_Picture(Untouched);
      ContourWork work;
      Place(5, 5, block, [&](int x, int y, int v) { work.Grid(x, y) = v; });
      // '?' cells: one a hair from white, one a hair from black.
      for (int dx = 0; dx < 4; ++dx)
        for (int dy = 0; dy < 4; ++dy)
          if (block[dy * 5 + dx] == '?') work.Grid(5 + dx, 5 + dy) = dy == 3 ? 254 : 1;
      const std::vector<int32_t> grid = work.ContourGrid;
      pass(pic, work, 5, 5, 6, 6);
      EXPECT_EQ(work.ContourGrid, grid);
      for (int dx = 0; dx < 4; ++dx)
        for (int dy = 0; dy < 4; ++dy) EXPECT_EQ(Grey(pic, 5 + dx, 5 + dy), Untouched);
    }
  }
}

// A change at one position is seen by the next: rule 27 at (x, y) turns the block at (x, y + 1)
// into rule 52's pattern, which it was not before.
TEST(SmoothPatterns, LaterPositionsSeeEarlierChanges) {
  for (Pass pass : {&Smooth_Patterns_By_Rules, &Smooth_Patterns}) {
    Picture pic = Make_Picture(Untouched);
    ContourWork work;
    Place_Grid(work, 200, 30, "..../##../..../..#./.#..");
    pass(pic, work, 200, 30, 201, 32);
    // Rule 27 whitens (1,1) and blackens (1,2); rule 52 then whitens (2,2) and blackens (1,2) of
    // the block one row down.
    EXPECT_EQ(Grid_Block(work, 200, 31), "#.../.#../.#../.#..");
    EXPECT_EQ(Grid_Block(work, 200, 30), "..../#.../.#../.#..");
    EXPECT_EQ(Grey(pic, 201, 31), 255);
    EXPECT_EQ(Grey(pic, 201, 32), 0);
    EXPECT_EQ(Grey(pic, 202, 33), 255);
    EXPECT_EQ(Grey(pic, 201, 33), 0);
  }
}

TEST(SmoothCorners, EachCornerOfThreeBlackCellsLosesItsCorner) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {{"#./##", "#./.#"}, {"##/.#", "#./.#"}, {".#/##", ".#/#."},
                        {"##/#.", ".#/#."}, {"#./.#", "#./.#"}, {"##/##", "##/##"}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.before);
    Picture pic = Make_Picture(Untouched);
    ContourWork work;
    Place_Grid(work, 60, 60, tc.before);
    Smooth_Corners(pic, work, 60, 60, 61, 61);
    EXPECT_EQ(Grid_Block(work, 60, 60, 2), tc.after);
    int painted = 0;
    for (int dx = 0; dx < 2; ++dx)
      for (int dy = 0; dy < 2; ++dy)
        if (Grey(pic, 60 + dx, 60 + dy) != Untouched) {
          EXPECT_EQ(Grey(pic, 60 + dx, 60 + dy), 255);
          ++painted;
        }
    EXPECT_EQ(painted, std::string(tc.before) == tc.after ? 0 : 1);
  }
}

TEST_F(SmoothFixture, LCornerBecomesADiagonalStep) {
  pic.SetGrey(110, 60, 0);
  pic.SetGrey(110, 61, 0);
  pic.SetGrey(111, 61, 0);
  Smooth_Copy(pic, work, L, T, R, B);
  Smooth_Corners(pic, work, L, T, R, B);
  EXPECT_EQ(Grey(pic, 110, 61), 255);
  EXPECT_EQ(work.Grid(110, 61), 255);
  EXPECT_EQ(Grey(pic, 110, 60), 0);
  EXPECT_EQ(Grey(pic, 111, 61), 0);
}

TEST_F(SmoothFixture, DiagonalStepsAreShadedOnBothSides) {
  Place_Pixels(pic, 110, 60, "#./.#");
  Place_Pixels(pic, 120, 60, ".#/#.");
  Place_Pixels(pic, 110, 70, "#####");      // horizontal run
  Place_Pixels(pic, 120, 70, "#/#/#/#/#");  // vertical run
  Smooth_Copy(pic, work, L, T, R, B);
  const std::vector<int32_t> grid = work.ContourGrid;
  Smooth_Diagonals(pic, work, L, T, R, B);
  EXPECT_EQ(work.ContourGrid, grid);
  std::set<std::pair<int, int>> grey;
  for (int y = T; y < B; ++y)
    for (int x = L; x < R; ++x)
      if (Grey(pic, x, y) == 216) grey.insert({x, y});
  const std::set<std::pair<int, int>> expected = {{111, 60}, {110, 61}, {120, 60}, {121, 61}};
  EXPECT_EQ(grey, expected);
}

TEST_F(SmoothFixture, NoBlackMeansNoChange) {
  const Picture before = Picture(pic);
  Smooth_Contours(pic, work, L, T, R, B);
  EXPECT_TRUE(Same(pic, before));
}

TEST_F(SmoothFixture, StraightRunsStayUngreyed) {
  Place_Pixels(pic, 110, 60, "##########");
  Place_Pixels(pic, 125, 62, "#/#/#/#/#/#/#/#/#/#");
  Smooth_Contours(pic, work, L, T, R, B);
  for (int y = T; y < B; ++y)
    for (int x = L; x < R; ++x) EXPECT_NE(Grey(pic, x, y), 216) << x << "," << y;
  EXPECT_EQ(Grey(pic, 112, 60), 0);
  EXPECT_EQ(Grey(pic, 125, 65), 0);
}

// The grid beyond the square is never refreshed from the picture: on a fresh grid it reads black,
// so a white square's corner block reads .#/## and the pixel past the corner turns white.
TEST(SmoothContours, GridBeyondTheSquareStartsBlackAndPersists) {
  Picture pic = Make_Picture(255);
  pic.SetGrey(60, 40, Untouched);  // just past the square's bottom-right corner
  ContourWork work;
  Smooth_Contours(pic, work, 20, 10, 60, 40);
  EXPECT_EQ(Grey(pic, 60, 40), 255);
  EXPECT_EQ(work.Grid(60, 40), 255);
  EXPECT_EQ(work.Grid(61, 40), 0);
  // The next call reads what the last one left.
  pic.SetGrey(60, 40, Untouched);
  Smooth_Contours(pic, work, 20, 10, 60, 40);
  EXPECT_EQ(Grey(pic, 60, 40), Untouched);
}

TEST(SmoothContours, RefusesSquaresOutsideTheGrid) {
  Picture pic = Make_Picture(255);
  pic.SetGrey(670, 200, 0);
  const Picture before = Picture(pic);
  ContourWork work;
  Smooth_Contours(pic, work, 600, 150, 678, 210);
  Smooth_Contours(pic, work, 600, 150, 670, 218);
  Smooth_Contours(pic, work, 600, 150, 600, 210);
  EXPECT_TRUE(Same(pic, before));
  EXPECT_EQ(work.ContourGrid, std::vector<int32_t>(680 * 220, 0));
}

// The lookup against the rule loop: every clean block at one position, then random squares with
// planted rule patterns, noise and values that are neither black nor white, near the grid's edges
// too.
TEST(SmoothPatterns, LookupReproducesTheRuleLoop) {
  {
    ContourWork a, b;
    Picture pa = Make_Picture(Untouched), pb = Make_Picture(Untouched);
    for (int key = 0; key < (1 << 16); ++key) {
      for (int i = 0; i < 16; ++i) {
        const int x = 40 + i / 4, y = 40 + i % 4;
        a.Grid(x, y) = b.Grid(x, y) = (key >> i) & 1 ? 0 : 255;
        pa.SetGrey(x, y, Untouched);
        pb.SetGrey(x, y, Untouched);
      }
      Smooth_Patterns_By_Rules(pa, a, 40, 40, 41, 41);
      Smooth_Patterns(pb, b, 40, 40, 41, 41);
      for (int i = 0; i < 16; ++i) {
        const int x = 40 + i / 4, y = 40 + i % 4;
        ASSERT_EQ(a.Grid(x, y), b.Grid(x, y)) << key;
        ASSERT_EQ(Grey(pa, x, y), Grey(pb, x, y)) << key;
      }
    }
    EXPECT_EQ(a.ContourGrid, b.ContourGrid);
    EXPECT_TRUE(Same(pa, pb));
  }

  std::mt19937 rng(1234);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  long changedPixels = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int w = pick(1, 60), h = pick(1, 60);
    const int left = pick(0, 677 - w), top = pick(0, 217 - h);
    const int right = left + w, bottom = top + h;
    Picture pa = Make_Picture(Untouched);
    ContourWork a;
    const int density = pick(2, 30);  // percent of black noise
    for (int x = left; x < right + 3; ++x) {
      for (int y = top; y < bottom + 3; ++y) {
        const int r = pick(0, 99);
        const int v = r < density ? 0 : r < density + 3 ? pick(1, 254) : 255;
        a.Grid(x, y) = v;
        pa.SetGrey(x, y, static_cast<uint8_t>(pick(0, 255)));
      }
    }
    for (int k = pick(0, w * h / 8); k > 0; --k)
      Place_Grid(a, pick(left, right - 1), pick(top, bottom - 1),
                 Smooth_Rules()[pick(0, SmoothRuleCount - 1)].before);
    ContourWork b;
    b.ContourGrid = a.ContourGrid;
    Picture pb = Picture(pa);
    const Picture start = Picture(pa);
    Smooth_Patterns_By_Rules(pa, a, left, top, right, bottom);
    Smooth_Patterns(pb, b, left, top, right, bottom);
    ASSERT_EQ(a.ContourGrid, b.ContourGrid) << "trial " << trial;
    ASSERT_TRUE(Same(pa, pb)) << "trial " << trial;
    for (int y = 0; y < PictureHeight; ++y)
      for (int x = 0; x < PictureWidth; ++x) changedPixels += Grey(pa, x, y) != Grey(start, x, y);
  }
  EXPECT_GT(changedPixels, 1000);  // the rules did fire
}

}  // namespace
