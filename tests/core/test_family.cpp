#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "geometry/PlaneFamily.h"

namespace {

struct LabelCase {
  std::string label;
  PlaneFamily family;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
  *os << '"' << c.label << '"';
}

class LabelFamily : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelFamily, ReducesToTheFamily) {
  EXPECT_EQ(Family_Of_Label(GetParam().label), GetParam().family);
}

using F = PlaneFamily;
INSTANTIATE_TEST_SUITE_P(
    Labels, LabelFamily,
    ::testing::Values(
        // the cubic labels of popLA files, multiples, permutations and signs
        LabelCase{"(111)", F::F111}, LabelCase{"(-1-1-1)", F::F111}, LabelCase{"(222)", F::F111},
        LabelCase{"(110)", F::F110}, LabelCase{"(011)", F::F110}, LabelCase{"(220)", F::F110},
        LabelCase{"(1-10)", F::F110}, LabelCase{"(0-22)", F::F110}, LabelCase{"(100)", F::F100},
        LabelCase{"(001)", F::F100}, LabelCase{"(200)", F::F100}, LabelCase{"(00-4)", F::F100},
        // other families: a common divisor must divide all three
        LabelCase{"(103)", F::Other}, LabelCase{"(112)", F::Other}, LabelCase{"(311)", F::Other},
        LabelCase{"(210)", F::Other}, LabelCase{"(221)", F::Other},
        // other brackets, none, blanks and commas between indices, several digits then
        LabelCase{"{111}", F::F111}, LabelCase{"[002]", F::F100}, LabelCase{" 110 ", F::F110},
        LabelCase{"(2 2 0)", F::F110}, LabelCase{"1,1,1", F::F111}, LabelCase{"(10 0 0)", F::F100},
        LabelCase{"(10 10 0)", F::F110}, LabelCase{"(-1 -1 1)", F::F111},
        LabelCase{"(3 1 1)", F::Other},
        // not three indices
        LabelCase{"", F::Unreadable}, LabelCase{"()", F::Unreadable},
        LabelCase{"(000)", F::Unreadable}, LabelCase{"(11)", F::Unreadable},
        LabelCase{"(1111)", F::Unreadable}, LabelCase{"(10-10)", F::Unreadable},
        LabelCase{"(1-0)", F::Unreadable}, LabelCase{"(111", F::Unreadable},
        LabelCase{"(11)1", F::Unreadable}, LabelCase{"(a0b)", F::Unreadable},
        LabelCase{"(1 1 1000)", F::Unreadable}, LabelCase{"(1--11)", F::Unreadable},
        LabelCase{"(11-)", F::Unreadable}, LabelCase{"(1 1 -)", F::Unreadable}));

TEST(PlaneFamily, SlotsAndNames) {
  EXPECT_EQ(Family_Slot(F::F111), 0);
  EXPECT_EQ(Family_Slot(F::F110), 1);
  EXPECT_EQ(Family_Slot(F::F100), 2);
  EXPECT_EQ(Family_Slot(F::Other), -1);
  EXPECT_EQ(Family_Slot(F::Unreadable), -1);
  EXPECT_EQ(Slot_Family_Name(2), "{100}");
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
