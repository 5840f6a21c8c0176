#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geometry/PlaneFamily.h"

namespace {

constexpr int kNoPlane = -2;

struct LabelCase {
  std::string label;
  int circle;  // under a cubic cell with circles {111}, {110}, {100}; -1 none, kNoPlane unreadable
  bool fourIndex = false;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
  *os << '"' << c.label << '"';
}

class LabelCircle : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelCircle, GoesToTheCircleOfItsFamily) {
  const LabelCase& c = GetParam();
  const std::optional<PlaneHkl> plane = Read_Plane_Label(c.label);
  ASSERT_EQ(plane.has_value(), c.circle != kNoPlane);
  EXPECT_EQ(Four_Index_Label(c.label), c.fourIndex);
  if (plane) {
    EXPECT_EQ(Family_Circle(*plane, kDefaultCircleFamilies, UnitCell{}), c.circle);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Labels, LabelCircle,
    ::testing::Values(
        // the cubic labels of popLA files, multiples, permutations and signs
        LabelCase{"(111)", 0}, LabelCase{"(-1-1-1)", 0}, LabelCase{"(222)", 0},
        LabelCase{"(110)", 1}, LabelCase{"(011)", 1}, LabelCase{"(220)", 1}, LabelCase{"(1-10)", 1},
        LabelCase{"(0-22)", 1}, LabelCase{"(100)", 2}, LabelCase{"(001)", 2}, LabelCase{"(200)", 2},
        LabelCase{"(00-4)", 2},
        // other families: a common divisor must divide all three
        LabelCase{"(103)", -1}, LabelCase{"(112)", -1}, LabelCase{"(311)", -1},
        LabelCase{"(210)", -1}, LabelCase{"(221)", -1},
        // other brackets, none, blanks and commas between indices, several digits then
        LabelCase{"{111}", 0}, LabelCase{"[002]", 2}, LabelCase{" 110 ", 1},
        LabelCase{"(2 2 0)", 1}, LabelCase{"1,1,1", 0}, LabelCase{"(10 0 0)", 2},
        LabelCase{"(10 10 0)", 1}, LabelCase{"(-1 -1 1)", 0}, LabelCase{"(3 1 1)", -1},
        // four indices (h k i l) of hexagonal axes, told apart from three
        LabelCase{"(10-11)", 1, true}, LabelCase{"10-10", 2, true},
        LabelCase{"(1 0 -1 1)", 1, true}, LabelCase{" 0002 ", 2, true}, LabelCase{"(1 0 -1)", 1},
        // not a plane
        LabelCase{"", kNoPlane}, LabelCase{"()", kNoPlane}, LabelCase{"(000)", kNoPlane},
        LabelCase{"(11)", kNoPlane}, LabelCase{"(1111)", kNoPlane}, LabelCase{"(1-0)", kNoPlane},
        LabelCase{"(111", kNoPlane}, LabelCase{"(11)1", kNoPlane}, LabelCase{"(a0b)", kNoPlane},
        LabelCase{"(1 1 1000)", kNoPlane}, LabelCase{"(1--11)", kNoPlane},
        LabelCase{"(11-)", kNoPlane}, LabelCase{"(1 1 -)", kNoPlane}));

// The circles follow the cell's symmetry: (110) and (101) are one cubic family but not one
// orthorhombic family, and (0002) is the hexagonal {0001}.
TEST(PlaneFamily, CirclesFollowTheCellsSymmetry) {
  const CircleFamilies circles{{{1, 1, 0}, {1, 0, 1}, {0, 0, 2}}};
  const UnitCell orthorhombic{2, 3, 4, 90, 90, 90}, hexagonal{3.21, 3.21, 5.21, 90, 90, 120};
  EXPECT_EQ(Family_Circle({0, 1, 1}, circles, UnitCell{}), 0);
  EXPECT_EQ(Family_Circle({0, 1, 1}, circles, orthorhombic), -1);
  EXPECT_EQ(Family_Circle({-1, 0, 1}, circles, orthorhombic), 1);
  EXPECT_EQ(Family_Circle({0, 0, 1}, circles, hexagonal), 2);
  EXPECT_EQ(Family_Circle({0, 1, 1}, circles, hexagonal), 1);  // (01-11) is one of {10-11}
  EXPECT_EQ(Plane_Text({1, 0, 1}, hexagonal), "(10-11)");
  EXPECT_EQ(Plane_Text({3, 1, 1}, UnitCell{}), "(311)");
}

}  // namespace

// Reflections that share h^2 + k^2 + l^2 lie at one Bragg angle in a cubic crystal. The expected
// lists are found here by trying every (h k l) up to 12, apart from the label's own and its
// multiples of another sum.
TEST(PlaneFamily, CoincidingReflectionsOfACubicCrystal) {
  struct Case {
    const char* label;
    int h, k, l;  // the label's indices
  };
  const Case cases[] = {{"(333)", 3, 3, 3}, {"(330)", 3, 3, 0},     {"(300)", 3, 0, 0},
                        {"(600)", 6, 0, 0}, {"(111)", 1, 1, 1},     {"(222)", 2, 2, 2},
                        {"(200)", 2, 0, 0}, {"(220)", 2, 2, 0},     {"(-3 3 -3)", -3, 3, -3},
                        {"{511}", 5, 1, 1}, {"(10 0 0)", 10, 0, 0}, {"(440)", 4, 4, 0}};
  for (const Case& c : cases) {
    const int n = c.h * c.h + c.k * c.k + c.l * c.l;
    std::vector<std::string> want;
    for (int h = 0; h <= 12; ++h)
      for (int k = 0; k <= h; ++k)
        for (int l = 0; l <= k; ++l) {
          int own[3] = {std::abs(c.h), std::abs(c.k), std::abs(c.l)};
          std::sort(own, own + 3, std::greater<>());
          if (h * h + k * k + l * l != n || (h == own[0] && k == own[1] && l == own[2])) continue;
          const std::string gap = h > 9 ? " " : "";
          want.push_back("(" + std::to_string(h) + gap + std::to_string(k) + gap +
                         std::to_string(l) + ")");
        }
    EXPECT_EQ(Coinciding_Reflections(c.label), want) << c.label;
  }
  EXPECT_EQ(Coinciding_Reflections("(333)"), std::vector<std::string>{"(511)"});
  EXPECT_EQ(Coinciding_Reflections("(300)"), std::vector<std::string>{"(221)"});
  EXPECT_EQ(Coinciding_Reflections("(10 0 0)"), (std::vector<std::string>{"(860)"}));
  EXPECT_TRUE(Coinciding_Reflections("(111)").empty());
  EXPECT_TRUE(Coinciding_Reflections("no label").empty());
}
