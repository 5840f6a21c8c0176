#include <gtest/gtest.h>

#include <string>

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
