#include "publish/OdfFibreScene.h"

#include <cmath>

#include "publish/OdfSections.h"

OdfFibresScene Odf_Fibres_Scene(const std::vector<FibreProfile>& fibres) {
  OdfFibresScene scene;
  for (const FibreProfile& f : fibres) {
    OdfFibreCurve c;
    c.points = f.points;
    if (!f.title.empty()) {
      c.title = f.title;
      c.axis = f.axis;
    } else if (f.name == "alpha") {
      c.title = "α fibre (φ1 = 0°, φ2 = 45°)";
      c.axis = "Φ (°)";
      c.marks = Odf_Fibre_Marks(0, NAN, 45);
    } else if (f.name == "gamma") {
      c.title = "γ fibre (Φ = 54.7°, φ2 = 45°)";
      c.axis = "φ1 (°)";
      c.marks = Odf_Fibre_Marks(NAN, 54.7356, 45);
    } else {
      c.title = "β fibre (maxima, Brass–S–Copper)";
      c.axis = "φ2 (°)";
    }
    scene.curves.push_back(std::move(c));
  }
  return scene;
}
