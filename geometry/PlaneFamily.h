#pragma once

#include <string>
#include <string_view>
#include <vector>

// The plane families a figure can be drawn for, and the rule that reduces a reflection's label to
// one of them. The three circles of the picture show {111}, {110} and {100} in slots 0, 1 and 2;
// a reflection of any other family, such as (103) or (311), has no circle.

enum class PlaneFamily {
  F111,
  F110,
  F100,
  Other,       // three indices, but of another family
  Unreadable,  // not three integer indices, or all of them zero
};

// The family of (h k l): indices divided by their common divisor, order and signs ignored, so
// (200) and (001) are {100}, (220) and (011) are {110}. (0 0 0) is Unreadable.
PlaneFamily Family_Of_Indices(long long h, long long k, long long l);

// The family a label names. Read are "(hkl)", "{hkl}", "[hkl]" or bare "hkl" with one digit per
// index and a minus sign before a negative one ("(1-10)"), and indices separated by blanks or
// commas ("(2 2 0)", "10,0,0"). Anything else, four-index hexagonal labels included, is
// Unreadable.
PlaneFamily Family_Of_Label(std::string_view label);

// The reflections that a cubic crystal puts at the same Bragg angle as the one a label names (the
// same h^2 + k^2 + l^2, not a multiple of it), as "(511)" for "(333)", "(411)" for "(330)",
// "(221)" for "(300)"; a figure measured there holds both. Empty for an unreadable label.
std::vector<std::string> Coinciding_Reflections(std::string_view label);

// 0, 1 or 2 for the three drawn families, -1 for the others.
int Family_Slot(PlaneFamily family);

// "{111}", "{110}", "{100}" for slots 0, 1, 2.
std::string Slot_Family_Name(int slot);
