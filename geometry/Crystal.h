#pragma once

// The crystal behind the poles: the cell and the crystal system its edges and angles give, the
// crystal symmetry (one of the 11 Laue classes of that lattice), plane families of any indices
// (three-index, or four-index for hexagonal axes), the planes a family holds under the symmetry,
// their normals through the reciprocal metric, and their d-spacings. The three circles of the
// picture each show one family.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/Point3.h"

using Matrix3 = std::array<std::array<double, 3>, 3>;

// The 11 Laue classes (the point groups with the inversion, International Tables A, 10.1.2), by
// their Schoenflies symbols: -1, 2/m, mmm, 4/m, 4/mmm, -3, -3m, 6/m, 6/mmm, m-3, m-3m.
enum class LaueClass { Ci, C2h, D2h, C4h, D4h, S6, D3d, C6h, D6h, Th, Oh };

// The unit cell as the window's edits and scroll bars give it, and the Laue class chosen among
// those its lattice allows (none: the highest of the lattice).
struct UnitCell {
  double a = 1, b = 1, c = 1;
  double alpha = 90, beta = 90, gamma = 90;  // degrees
  std::optional<LaueClass> laue = std::nullopt;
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

// The Hermann-Mauguin symbol of a class: "-1", "2/m", "mmm", "4/m", "4/mmm", "-3", "-3m", "6/m",
// "6/mmm", "m-3", "m-3m"; and the class a symbol names (none for anything else).
const char* Laue_Class_Name(LaueClass laue);
std::optional<LaueClass> Laue_Class_Named(std::string_view name);

// The classes a lattice allows, the highest last: cubic m-3, m-3m; hexagonal -3, -3m, 6/m, 6/mmm;
// trigonal on rhombohedral axes -3, -3m; tetragonal 4/m, 4/mmm; orthorhombic mmm; monoclinic 2/m;
// triclinic -1.
std::vector<LaueClass> Laue_Classes_Of(CrystalSystem lattice);

// The standard sector of a Laue class (International Tables A): the crystal directions one of
// each set of equivalent ones, as a range of azimuths about the crystal's z axis from x, tilts
// from z to 90 degrees, and for the cubic classes the cap z >= x (m-3m also y <= x; m-3 z >= y).
struct StandardSector {
  double azimuthFrom = 0, azimuthTo = 360;  // degrees
  bool cubicCap = false;
  // The largest tilt (degrees) of the sector at an azimuth within its range.
  double Max_Tilt(double azimuth) const;
  bool Contains(const Point3& direction) const;  // a unit vector, within 1e-9
};

// One crystal symmetry for the poles, the families, the fit and the orientation distribution: the
// Laue class on its lattice's axes, its proper rotations (the proper subgroup, acting on Cartesian
// crystal coordinates of the frame Cell_Edges builds), the rotations of plane indices, and its
// standard sector. Hexagonal axes take x along a1 and z along c, the trigonal classes among them
// with -3m's two-fold axes along a1, a2, a3 (the 321 setting); a trigonal cell on rhombohedral axes
// has its three-fold axis along z and the two-fold [1-10] along x. Monoclinic cells have b unique,
// along y.
class CrystalSymmetry {
 public:
  // The highest class of the lattice (m-3m, 6/mmm, -3m, 4/mmm, mmm, 2/m, -1).
  CrystalSymmetry(CrystalSystem lattice = CrystalSystem::Cubic);
  // The class chosen, when the lattice allows it; otherwise the lattice's highest.
  CrystalSymmetry(CrystalSystem lattice, LaueClass laue);
  // The cell's lattice with its chosen class.
  static CrystalSymmetry Of(const UnitCell& cell);

  CrystalSystem Lattice() const { return lattice_; }
  LaueClass Laue() const { return laue_; }
  const char* Name() const { return Laue_Class_Name(laue_); }
  // The proper rotations, the identity first: 1, 2, 4, 4, 8, 3, 6, 6, 12, 12, 24 for -1 .. m-3m.
  const std::vector<Matrix3>& Rotations() const;
  // The order of the rotation axis along z, and whether two-fold axes lie perpendicular to it.
  int Z_Order() const;
  bool Dihedral() const;
  StandardSector Sector() const;

  friend bool operator==(const CrystalSymmetry& a, const CrystalSymmetry& b) {
    return a.lattice_ == b.lattice_ && a.laue_ == b.laue_;
  }

 private:
  CrystalSystem lattice_;
  LaueClass laue_;
};

// Every plane of the family of `family` under the symmetry, the antipodal ones included, each
// distinct plane once, indices as given (not reduced): {100} cubic gives six, {110} twelve,
// {111} eight, {10-11} hexagonal (6/mmm) twelve, {110} orthorhombic four.
std::vector<PlaneHkl> Equivalent_Planes(PlaneHkl family, const CrystalSymmetry& symmetry);

// Whether two planes belong to one family: equal after dividing each by its common divisor, up to
// the symmetry ((200) and (001) are one cubic family; (110) and (101) are not one orthorhombic
// family; (10-11) and (01-11) are one under 6/mmm and two under -3m).
bool Same_Family(PlaneHkl a, PlaneHkl b, const CrystalSymmetry& symmetry);

// The cell's edge vectors a, b, c in Cartesian crystal coordinates, as the window builds the cell
// (BuildCell's corners 0, 2 and 6; for a hexagonal cell x along a1 and z along c).
std::array<Point3, 3> Cell_Edges(const UnitCell& cell);

// The unit normal of plane (h k l) of a cell with edge vectors `edges` (any turn of Cell_Edges):
// h a* + k b* + l c* through the reciprocal vectors; (0, 0, 0) for a flat cell.
Point3 Plane_Normal(const std::array<Point3, 3>& edges, PlaneHkl plane);

// The spacing of planes (h k l), in the unit of the cell's edges (Angstrom for a lattice in
// Angstrom); 0 for a flat cell or (000).
double D_Spacing(const UnitCell& cell, PlaneHkl plane);
