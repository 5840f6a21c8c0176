/*
 * Prepares an orientation distribution for the paper figures: it picks contour levels, samples
 * sections on a one-degree grid and finds where the named components fall on sections and fibres.
 * The levels passed to a section scene go unchanged into its contours, caption and colour scale,
 * so they should already be ascending, as Odf_Levels returns them. Sections and fibres both walk
 * the same symmetry variants of each component; their callbacks keep those near enough and drop
 * repeats.
 */
#include "publish/OdfSections.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "texture/Components.h"

namespace {

// Cuts the name at its first " (", so components that differ only in the bracketed part share one
// name and one key entry.
std::string Short_Name(const char* name) {
  std::string s = name;
  const size_t paren = s.find(" (");
  return paren == std::string::npos ? s : s.substr(0, paren);
}

}  // namespace

// Levels that are given win, sorted and without repeats; otherwise they double from 1 up to the
// largest finite value, so a maximum of 10 gives 1, 2, 4 and 8.
std::vector<double> Odf_Levels(const Odf& odf, std::vector<double> levels) {
  if (!levels.empty()) {
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    return levels;
  }
  // Starting at 1 guarantees at least the level 1, even for an ODF with no finite value.
  double top = 1;
  for (double v : odf.f)
    if (std::isfinite(v)) top = std::max(top, v);
  for (double l = 1; l <= top; l *= 2) levels.push_back(l);
  return levels;
}

OdfRanges Odf_Ranges(const OrientationGrid& g) {
  return {g.Phi1_Range(), g.Phi_Range(), g.Phi2_Range()};
}

namespace {

// The named components of the crystal: those of cubic metals for a cubic lattice, none else.
std::span<const TextureComponent> Named_Components(const CrystalSymmetry& crystal) {
  return crystal.Lattice() == CrystalSystem::Cubic ? Texture_Components()
                                                   : std::span<const TextureComponent>();
}

// Every variant of a named component by the crystal's and the sheet's symmetry.
template <typename Visit>
void For_Each_Variant(const CrystalSymmetry& crystal, Visit visit) {
  for (const TextureComponent& c : Named_Components(crystal)) {
    const Matrix3 m = Orientation_Matrix(c.phi1, c.Phi, c.phi2);
    // Sheet rotations multiply on the left and crystal rotations on the right; the sides are not
    // interchangeable. Different pairs can give the same orientation, so visitors must handle
    // repeats.
    for (const Matrix3& o : Orthorhombic_Rotations())
      for (const Matrix3& sym : crystal.Rotations())
        visit(Short_Name(c.name), Euler_Of(Multiply(Multiply(o, m), sym)));
  }
}

// How far angle a lies from b, on a circle of the given period.
double Apart(double a, double b, double period) {
  // The remainder is the signed shortest way round: 89 and 1 on a period of 90 differ by 88, which
  // becomes -2, hence 2.
  return std::fabs(std::remainder(a - b, period));
}

}  // namespace

OdfSectionsScene Odf_Sections_Scene(const Odf& odf, const std::vector<double>& phi2,
                                    const std::vector<double>& levels) {
  return Odf_Sections_Scene(odf, phi2, levels, false);
}

OdfSectionsScene Odf_Sections_Scene(const Odf& odf, const std::vector<double>& values,
                                    const std::vector<double>& levels, bool ofPhi1) {
  OdfSectionsScene scene;
  scene.levels = levels;
  const OdfRanges range = Odf_Ranges(odf.grid);
  scene.across = ofPhi1 ? "\u03c6\u2082" : "\u03c6\u2081";
  scene.held = ofPhi1 ? "\u03c6\u2081" : "\u03c6\u2082";
  const double xRange = ofPhi1 ? range.phi2 : range.phi1;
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
  std::vector<std::string> names;
  for (const TextureComponent& c : Named_Components(odf.grid.Crystal()))
    if (std::find(names.begin(), names.end(), Short_Name(c.name)) == names.end())
      names.push_back(Short_Name(c.name));
  scene.keyRoom = names.size();
  for (double s : values) {
    OdfSection sec;
    sec.phi2 = s;
    sec.step = 1;
    // Both ends of the range are grid points: 90 degrees gives 91 columns.
    sec.nx = int(std::lround(xRange)) + 1;
    sec.ny = int(std::lround(range.Phi)) + 1;
    sec.f.resize(size_t(sec.nx) * sec.ny);
    for (int j = 0; j < sec.ny; ++j)
      for (int i = 0; i < sec.nx; ++i) {
        // At takes phi1, Phi, phi2 in that order, so the held angle s moves from last place to
        // first while Phi always runs down the rows.
        const double v = ofPhi1 ? odf.At(s, j, i) : odf.At(i, j, s);
        // Non-finite values become 0 before the contours are traced, so contours and shading work
        // from the same numbers.
        sec.f[size_t(j) * sec.nx + i] = std::isfinite(v) ? v : 0;
      }
    sec.contours = Grid_Contours(sec.f, sec.nx, sec.ny, sec.step, levels);
    // The named components, each where it or a variant of it by the crystal's and the sheet's
    // symmetry lies within 2.5 degrees of the section and inside its map.
    For_Each_Variant(odf.grid.Crystal(), [&](const std::string& name, const EulerAngles& e) {
      const double x = ofPhi1 ? e.phi2 : e.phi1, held = ofPhi1 ? e.phi1 : e.phi2;
      const double heldRange = ofPhi1 ? range.phi1 : range.phi2;
      // The 0.01 degree slack keeps components on the map's border that rounding puts just outside
      // it.
      if (e.Phi > range.Phi + 0.01 || x > xRange + 0.01 || x < -0.01) return;
      // At Phi = 0 only phi1 + phi2 is fixed: the section must hold the variant itself.
      const bool near =
          e.Phi < 0.01 ? std::fabs(held - s) <= 2.5 : Apart(held, s, heldRange) <= 2.5;
      if (!near) return;
      // The first marker at a spot wins whatever its name, so nearly coincident variants give one
      // ring.
      for (const OdfSectionMarker& k : sec.markers)
        if (std::hypot(k.phi1 - x, k.Phi - e.Phi) < 1.5) return;
      sec.markers.push_back({name, x, e.Phi});
    });
    scene.sections.push_back(std::move(sec));
  }
  return scene;
}

// Exactly one angle must be NaN, the one that runs along the fibre. A comparison with NaN is
// false, so a second NaN would switch off its distance test and let unrelated variants through.
std::vector<OdfFibreMark> Odf_Fibre_Marks(double phi1, double Phi, double phi2,
                                          const CrystalSymmetry& crystal) {
  std::vector<OdfFibreMark> marks;
  For_Each_Variant(crystal, [&](const std::string& name, const EulerAngles& e) {
    double at = 0;
    if (std::isnan(phi1)) {
      if (Apart(e.Phi, Phi, 360) > 2.5 || Apart(e.phi2, phi2, 360) > 2.5) return;
      at = e.phi1;
    } else if (std::isnan(Phi)) {
      // At Phi = 0 only phi1 + phi2 is fixed.
      const bool turn = e.Phi < 0.01
                            ? Apart(e.phi1 + e.phi2, phi1 + phi2, 360) > 2.5
                            : Apart(e.phi1, phi1, 360) > 2.5 || Apart(e.phi2, phi2, 360) > 2.5;
      // For a fibre at phi1 = 0 and phi2 = 45, a variant at Phi = 0 with angles 20 and 25 still
      // lies on it, as both sums are 45.
      if (turn) return;
      at = e.Phi;
    } else {
      if (Apart(e.phi1, phi1, 360) > 2.5 || Apart(e.Phi, Phi, 360) > 2.5) return;
      at = e.phi2;
    }
    // Unlike on the sections, only marks of the same name merge here; two components at one angle
    // both stay.
    for (const OdfFibreMark& m : marks)
      if (m.name == name && std::fabs(m.at - at) < 1.5) return;
    marks.push_back({at, name});
  });
  // Variants arrive component by component, while the drawing measures each name's distance from
  // the last one written and so needs ascending angles.
  std::sort(marks.begin(), marks.end(),
            [](const OdfFibreMark& a, const OdfFibreMark& b) { return a.at < b.at; });
  return marks;
}
