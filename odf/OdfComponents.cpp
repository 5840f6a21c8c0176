#include "odf/OdfComponents.h"

#include "texture/Components.h"

std::vector<OdfComponentRow> Odf_Components(const Odf& odf, const std::vector<EulerAngles>& user) {
  std::vector<OdfComponentRow> rows;
  for (const TextureComponent& c : Texture_Components()) {
    const EulerAngles at{c.phi1, c.Phi, c.phi2};
    rows.push_back({c.name, c.miller, at, Volume_Fraction(odf, at, Orthorhombic_Rotations())});
  }
  for (const EulerAngles& at : user)
    rows.push_back({"user", "", at, Volume_Fraction(odf, at, odf.grid.Sample_Rotations())});
  return rows;
}
