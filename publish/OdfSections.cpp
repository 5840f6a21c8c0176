#include "publish/OdfSections.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "texture/Components.h"

namespace {

std::string Short_Name(const char* name) {
  std::string s = name;
  const size_t paren = s.find(" (");
  return paren == std::string::npos ? s : s.substr(0, paren);
}

}  // namespace

std::vector<double> Odf_Levels(const Odf& odf, std::vector<double> levels) {
  if (!levels.empty()) {
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    return levels;
  }
  double top = 1;
  for (double v : odf.f)
    if (std::isfinite(v)) top = std::max(top, v);
  for (double l = 1; l <= top; l *= 2) levels.push_back(l);
  return levels;
}

OdfSectionsScene Odf_Sections_Scene(const Odf& odf, const std::vector<double>& phi2,
                                    const std::vector<double>& levels) {
  OdfSectionsScene scene;
  scene.levels = levels;
  const double range = odf.grid.Phi1_Range();
  std::string list;
  for (double l : levels) {
    char t[32];
    std::snprintf(t, sizeof t, "%s%g", list.empty() ? "" : ", ", l);
    list += t;
  }
  char caption[256];
  std::snprintf(caption, sizeof caption,
                "Bunge angles; %s crystal, %s sample; %g° cells, WIMV; contours at %s mrd",
                odf.grid.Crystal().Name(), Sample_Symmetry_Name(odf.grid.Sample()),
                odf.grid.Resolution(), list.c_str());
  scene.caption = caption;
  for (double s : phi2) {
    OdfSection sec;
    sec.phi2 = s;
    sec.step = 1;
    sec.nx = int(std::lround(range)) + 1;
    sec.ny = int(std::lround(odf.grid.Phi_Range())) + 1;
    sec.f.resize(size_t(sec.nx) * sec.ny);
    for (int j = 0; j < sec.ny; ++j)
      for (int i = 0; i < sec.nx; ++i) {
        const double v = odf.At(i, j, s);
        sec.f[size_t(j) * sec.nx + i] = std::isfinite(v) ? v : 0;
      }
    sec.contours = Grid_Contours(sec.f, sec.nx, sec.ny, sec.step, levels);
    // The named components, each where it or a variant of it by the cube's and the sheet's
    // symmetry lies within 2.5 degrees of the section.
    const std::span<const TextureComponent> named =
        odf.grid.Crystal().Lattice() == CrystalSystem::Cubic ? Texture_Components()
                                                             : std::span<const TextureComponent>();
    for (const TextureComponent& c : named) {
      const Matrix3 m = Orientation_Matrix(c.phi1, c.Phi, c.phi2);
      for (const Matrix3& o : Orthorhombic_Rotations())
        for (const Matrix3& sym : odf.grid.Crystal().Rotations()) {
          const EulerAngles e = Euler_Of(Multiply(Multiply(o, m), sym));
          if (e.Phi > 90.01 || e.phi1 > range + 0.01) continue;
          const double d = std::remainder(e.phi2 - s, 90.0);
          if (std::fabs(d) > 2.5 || (e.Phi < 0.01 && std::fabs(e.phi2 - s) > 2.5)) continue;
          bool seen = false;
          for (const OdfSectionMarker& k : sec.markers)
            seen |= std::hypot(k.phi1 - e.phi1, k.Phi - e.Phi) < 1.5;
          if (!seen) sec.markers.push_back({Short_Name(c.name), e.phi1, e.Phi});
        }
    }
    scene.sections.push_back(std::move(sec));
  }
  return scene;
}
