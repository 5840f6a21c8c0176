#include "publish/OdfFibreScene.h"

#include <cmath>

#include "publish/OdfSections.h"

OdfFibresScene Odf_Fibres_Scene(const std::vector<FibreProfile>& fibres) {
  OdfFibresScene scene;
  for (const FibreProfile& f : fibres) {
    OdfFibreCurve c;
    c.points = f.points;
    c.title = f.title;
    c.definition = f.definition;
    c.axis = f.axis;
    // A fibre of two fixed angles passes the named components that lie on it.
    const int across = std::isnan(f.phi1) + std::isnan(f.Phi) + std::isnan(f.phi2);
    if (across == 1) {
      c.marks = Odf_Fibre_Marks(f.phi1, f.Phi, f.phi2);
    } else if (f.name == "beta") {
      // The line of maxima passes its three components at their phi2.
      c.marks = {{45, "Copper"}, {63, "S"}, {90, "Brass"}};
    }
    scene.curves.push_back(std::move(c));
  }
  return scene;
}
