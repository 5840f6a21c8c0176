#pragma once

// The crystal behind the poles: the cell and the crystal system its edges and angles give, plane
// families of any indices (three-index, or four-index for hexagonal axes), the planes a family
// holds under the system's symmetry, their normals through the reciprocal metric, and their
// d-spacings. The three circles of the picture each show one family.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/Point3.h"

using Matrix3 = std::array<std::array<double, 3>, 3>;

// The unit cell as the window's edits and scroll bars give it.
struct UnitCell {
  double a = 1, b = 1, c = 1;
  double alpha = 90, beta = 90, gamma = 90;  // degrees
};

enum class CrystalSystem {
  Triclinic,
  Monoclinic,
  Orthorhombic,
  Tetragonal,
  Trigonal,
  Hexagonal,
  Cubic
};

// The system of the highest symmetry the cell's edges and angles allow, edges equal within a
// relative 1e-3 and angles within 0.05 degrees: a = b, gamma = 120, alpha = beta = 90 is hexagonal;
// a = b = c with alpha = beta = gamma != 90 is trigonal (rhombohedral axes).
CrystalSystem Crystal_System_Of(const UnitCell& cell);

// "cubic", "hexagonal", ... for messages.
const char* Crystal_System_Name(CrystalSystem system);

// Hexagonal cells (and trigonal ones on hexagonal axes) name planes by four indices (h k i l).
bool Uses_Four_Indices(const UnitCell& cell);

// A plane or a family by its three indices (h k l); of a four-index (h k i l), i = -(h + k) is
// implied and not kept.
struct PlaneHkl {
  int h = 0, k = 0, l = 0;
  friend bool operator==(const PlaneHkl&, const PlaneHkl&) = default;
};

// The families the three circles show unless chosen otherwise: {111}, {110}, {100}.
using CircleFamilies = std::array<PlaneHkl, 3>;
inline constexpr CircleFamilies kDefaultCircleFamilies{{{1, 1, 1}, {1, 1, 0}, {1, 0, 0}}};
// A hexagonal cell's own: the basal {0002}, prism {10-10} and pyramidal {10-11} planes, which
// hexagonal metals are measured by.
inline constexpr CircleFamilies kHexagonalCircleFamilies{{{0, 0, 2}, {1, 0, 0}, {1, 0, 1}}};

// The plane a label names, however it is written: "(111)", "111", " 1 1 1", "(1 1 -1)", "{hkl}",
// "[hkl]", "10,0,0", and four-index "(10-11)", "10-11", "(1 0 -1 1)", whose third index must be
// -(h + k). Compact labels take one digit per index. None for anything else, for (000) and for
// indices above 999.
std::optional<PlaneHkl> Read_Plane_Label(std::string_view label);

// How many indices a label writes: 3, or 4 for (h k i l); 0 when Read_Plane_Label cannot read it.
int Plane_Label_Indices(std::string_view label);

// How a family is written for the cell: "{111}" or "{10-11}" with braces, "111" or "10-11"
// bare; four indices where the cell uses them; indices above 9 separated by blanks.
std::string Family_Text(PlaneHkl family, const UnitCell& cell, bool braces = true);

// The proper rotations of the system's Laue group, as matrices acting on Cartesian crystal
// coordinates of the frame Cell_Edges builds: 24 cubic, 12 hexagonal, 6 trigonal,
// 8 tetragonal, 4 orthorhombic, 2 monoclinic, 1 triclinic; the identity first.
std::vector<Matrix3> Symmetry_Rotations(CrystalSystem system);

// Every plane of the family of `family` under the system's symmetry, the antipodal ones included,
// each distinct plane once, indices as given (not reduced): {100} cubic gives six, {110} twelve,
// {111} eight, {10-11} hexagonal twelve, {110} orthorhombic four.
std::vector<PlaneHkl> Equivalent_Planes(PlaneHkl family, CrystalSystem system);

// Whether two planes belong to one family: equal after dividing each by its common divisor, up to
// the system's symmetry ((200) and (001) are one cubic family; (110) and (101) are not one
// orthorhombic family).
bool Same_Family(PlaneHkl a, PlaneHkl b, CrystalSystem system);

// The cell's edge vectors a, b, c in Cartesian crystal coordinates, as the window builds the cell
// (BuildCell's corners 0, 2 and 6; for a hexagonal cell x along a1 and z along c).
std::array<Point3, 3> Cell_Edges(const UnitCell& cell);

// The unit normal of plane (h k l) of a cell with edge vectors `edges` (any turn of Cell_Edges):
// h a* + k b* + l c* through the reciprocal vectors; (0, 0, 0) for a flat cell.
Point3 Plane_Normal(const std::array<Point3, 3>& edges, PlaneHkl plane);

// The spacing of planes (h k l), in the unit of the cell's edges (Angstrom for a lattice in
// Angstrom); 0 for a flat cell or (000).
double D_Spacing(const UnitCell& cell, PlaneHkl plane);
