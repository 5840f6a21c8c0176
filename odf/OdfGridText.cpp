/*
 * Writes the ODF as plain text, a commented header followed by one line per cell in the grid's
 * storage order, so phi1 runs fastest, then Phi, then phi2.
 */
#include "odf/OdfGridText.h"

#include <cmath>
#include <cstdio>

std::string Odf_Grid_Text(const Odf& odf) {
  const OrientationGrid& g = odf.grid;
  char line[256];
  std::string out = "# ODF from pole-figures (WIMV)\n";
  out += "# crystal symmetry: " + std::string(Crystal_System_Name(g.Crystal().Lattice())) + " " +
         g.Crystal().Name() + "\n";
  out += "# sample symmetry: " + std::string(Sample_Symmetry_Name(g.Sample())) + "\n";
  std::snprintf(line, sizeof line, "# resolution: %g degrees\n", g.Resolution());
  out += line;
  std::snprintf(line, sizeof line,
                "# Bunge Euler angles of the cell centres in degrees, phi1 0-%g, Phi 0-%g, phi2 "
                "0-%g; f in mrd (random = 1)\n",
                g.Phi1_Range(), g.Phi_Range(), g.Phi2_Range());
  out += line;
  out += "# phi1 Phi phi2 f\n";
  for (size_t c = 0; c < g.Size(); ++c) {
    const EulerAngles e = g.Centre(c);
    // Two decimals hold a centre exactly even on the finest grid, where it lies at 1.25. A value
    // that is not finite is written as 0 to keep the column numeric.
    std::snprintf(line, sizeof line, "%.2f %.2f %.2f %.5f\n", e.phi1, e.Phi, e.phi2,
                  std::isfinite(odf.f[c]) ? odf.f[c] : 0.0);
    out += line;
  }
  return out;
}
