#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geometry/Crystal.h"

// Which circle a reflection belongs in: the one rule every layout's labels, every front end and
// the note share. A label is read however it is written (Read_Plane_Label); its plane goes into
// the circle whose family it belongs to under the cell's crystal symmetry (its Laue class), so
// (200) lands in a cubic {100} circle and (0002) in a hexagonal {0001} one.

// The circle (0, 1, 2) whose family holds plane under the cell's Laue class; -1 for none.
int Family_Circle(PlaneHkl plane, const CircleFamilies& families, const UnitCell& cell);

// Whether a label is written with four indices, (h k i l) of hexagonal axes: "(10-11)",
// "1 0 -1 1". A cell that is not hexagonal cannot place such a label by its first three indices.
bool Four_Index_Label(std::string_view label);

// A single plane as the cell writes it: "(111)", "(10-11)".
std::string Plane_Text(PlaneHkl plane, const UnitCell& cell);

// The reflections that a cubic crystal puts at the same Bragg angle as the one a label names (the
// same h^2 + k^2 + l^2, not a multiple of it), as "(511)" for "(333)", "(411)" for "(330)",
// "(221)" for "(300)"; a figure measured there holds both. Empty for an unreadable label.
std::vector<std::string> Coinciding_Reflections(std::string_view label);
