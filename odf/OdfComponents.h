#pragma once

// The volume fractions of the named texture components and of the user's orientations.

#include <string>
#include <vector>

#include "odf/Odf.h"

// One component of the answer's table.
struct OdfComponentRow {
  std::string name;    // as texture papers write it, or "user"
  std::string miller;  // {hkl}<uvw>, empty for the user's
  EulerAngles at;
  double fraction = 0;  // of the volume within 15 degrees
};

// The table: every named component (with its variants by the sheet's symmetry, as {hkl}<uvw>
// names them all), then the user's orientations (with the ODF's own sample symmetry).
std::vector<OdfComponentRow> Odf_Components(const Odf& odf, const std::vector<EulerAngles>& user);
