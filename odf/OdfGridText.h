#pragma once

// The ODF as text other programs read: a header of '#' lines naming the crystal and sample
// symmetry and the resolution, then one line "phi1 Phi phi2 f" per cell centre (degrees, mrd).

#include <string>

#include "odf/Odf.h"

std::string Odf_Grid_Text(const Odf& odf);
