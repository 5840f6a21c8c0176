#pragma once

// The volume fractions of the named texture components and fibres, and of the user's orientations
// and fibres.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "odf/Odf.h"

// The spread round a component its volume fraction counts by default, degrees; papers also use 10
// and 12.5.
inline constexpr double kOdfWithin = 15;
// The spreads a volume fraction may be counted within, degrees.
inline constexpr double kOdfWithinMin = 5, kOdfWithinMax = 30;

// One component of the answer's table.
struct OdfComponentRow {
  std::string name;     // as texture papers write it, or "user"
  std::string miller;   // {hkl}<uvw> or <uvw>∥axis, empty for the user's orientations
  EulerAngles at;       // of an orientation
  double fraction = 0;  // of the volume within the table's angle (15 degrees unless chosen)
  bool fibre = false;   // a crystal direction along a sample direction, not an orientation
};

// A fibre: a crystal direction parallel to a sample direction.
struct FibreAxis {
  std::string name;  // "<0001>∥ND"
  Point3 crystal;    // Cartesian crystal axes
  Point3 sample;     // RD, TD, ND axes
};

// The fibre "UVW:AXIS" names for the cell: a direction [uvw] (or [uvtw] of hexagonal axes) and
// the sample axis RD, TD or ND it lies along ("0001:ND", "111:ND", "1 1 0:RD"). None with the
// reason in `error`.
std::optional<FibreAxis> Read_Fibre(std::string_view text, const UnitCell& cell,
                                    std::string& error);

// The fibres: a cubic ODF's named ones for the structure (Fibre_Profiles), the named fibres of
// another lattice (unless `named` is false), then the user's.
std::vector<FibreProfile> Odf_Fibres(const Odf& odf, const std::vector<FibreAxis>& user,
                                     bool named = true,
                                     CubicFibres structure = CubicFibres::Unnamed);

// The table: every named component of the ODF's lattice (with its variants by the sheet's
// symmetry, as {hkl}<uvw> names them all), then the user's orientations and fibres (with the ODF's
// own sample symmetry), each the volume within `within` degrees.
std::vector<OdfComponentRow> Odf_Components(const Odf& odf, const std::vector<EulerAngles>& user,
                                            const std::vector<FibreAxis>& fibres = {},
                                            double within = kOdfWithin);
