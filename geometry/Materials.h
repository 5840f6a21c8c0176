#pragma once

// Indexing a figure by its Bragg angle: the d-spacing of its 2-theta, matched against the
// reflections a lattice allows (from a table of common metals, or a lattice the user gives), or,
// with no lattice at all, against the cubic structure the figures' d-spacing ratios suggest.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "geometry/Crystal.h"

// Cu K-alpha (weighted mean of K-alpha1 and K-alpha2 is 1.5418; K-alpha1 is what a texture
// goniometer's monochromated tube gives), Angstrom.
inline constexpr double kCuKAlpha1 = 1.5406;

enum class Structure { Fcc, Bcc, Hcp, SimpleCubic, AnyHexagonal };

struct Material {
  const char* name;  // "Al", "alpha-Fe", ...
  Structure structure;
  double a, c;  // Angstrom at room temperature; c = 0 for a cubic metal
};

// The table of common metals (Al, Cu, Ni, Ag, Au, alpha-Fe, gamma-Fe, Cr, Mo, W, Nb, Ta, Mg, Ti,
// Zn, Zr), with the source of its lattice parameters in its definition.
std::span<const Material> Materials();

// The material a name gives, case ignored, "alpha-Fe", "a-Fe", "Fe" (alpha) and "α-Fe" alike;
// none for a name not in the table.
const Material* Find_Material(std::string_view name);

// The cell of a material (hexagonal: a, a, c, 90, 90, 120).
UnitCell Material_Cell(const Material& material);

// The d-spacing (Angstrom) of a reflection at 2-theta (degrees) for a wavelength (Angstrom); 0
// outside 0 < 2-theta < 180.
double D_From_Two_Theta(double twoTheta, double wavelength);

// The family of the lowest indices whose reflection the structure allows (fcc h, k, l all odd or
// all even; bcc h + k + l even; hcp not h + 2k = 3n with l odd) and whose d-spacing matches d
// within the relative tolerance; none when no family does, or when two families of different d do.
std::optional<PlaneHkl> Index_By_D(double d, Structure structure, const UnitCell& cell,
                                   double tolerance = 0.005);

// The allowed family whose d-spacing comes nearest d, however far, with that spacing: what a
// figure Index_By_D found no family for is closest to. None for d <= 0.
struct NearestReflection {
  PlaneHkl family;
  double d = 0;
};
std::optional<NearestReflection> Nearest_Reflection(double d, Structure structure,
                                                    const UnitCell& cell);

// Without a lattice: the cubic structure (fcc or bcc) whose allowed reflections fit the ratios of
// the figures' d-spacings best, its lattice parameter, and a family for each d (none where no
// allowed reflection fits within 0.5 %). None when neither fits all figures.
struct CubicSuggestion {
  Structure structure = Structure::Fcc;
  double a = 0;
  std::vector<std::optional<PlaneHkl>> families;  // one per d, in the order given
};
std::optional<CubicSuggestion> Suggest_Cubic(std::span<const double> dSpacings);
