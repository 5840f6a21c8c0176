#pragma once

// Paper figures of an orientation distribution: its constant-phi2 sections as texture papers
// print them (phi1 across, Phi down, contour lines and shading in mrd, the named components marked,
// a colour bar), and its fibre profiles (f against the angle along each fibre). The scenes hold
// plain numbers; the front end fills them from the ODF.

#include <string>
#include <vector>

#include "publish/Field.h"
#include "publish/PaperFigure.h"

struct OdfSectionMarker {
  std::string name;
  double phi1 = 0, Phi = 0;  // degrees
};

struct OdfSection {
  double phi2 = 0;  // degrees: the section's angle (phi2, or phi1 for sections of constant phi1)
  // f in mrd at x = i * step (i = 0 .. nx - 1), Phi = j * step (j = 0 .. ny - 1), row j first;
  // x is phi1 (phi2 for sections of constant phi1).
  int nx = 0, ny = 0;
  double step = 1;
  std::vector<double> f;
  std::vector<ContourLine> contours;  // points in degrees: x across, y = Phi
  // The named components in the section; phi1 holds the angle across (x), as f does.
  std::vector<OdfSectionMarker> markers;
};

struct OdfSectionsScene {
  std::vector<OdfSection> sections;
  std::vector<double> levels;  // mrd, ascending
  std::string colorMap = "viridis";
  std::string caption;  // under the maps: symmetry, resolution, method
  double widthMm = 170;
  int dpi = 300;
  int columns = 0;            // sections a row; 0 as many as leave each map readable
  std::string across = "φ1";  // the angle across each map
  std::string held = "φ2";    // the angle each section holds
  bool components = true;     // the named components, numbered, with their names in a key
  // Room in the key for this many names, whichever appear (0: those that appear), so that the
  // sections of one ODF give figures of one size.
  size_t keyRoom = 0;
};

// The most sections one figure draws: 0 to 90 degrees by 2.5.
constexpr size_t OdfMaxSections = 37;

struct OdfFibreMark {
  double at = 0;  // degrees along the fibre
  std::string name;
};

struct OdfFibreCurve {
  std::string title;       // "α fibre (fcc)"
  std::string definition;  // a second line: "<110>∥ND, Goss–Brass (Φ = 45°, φ2 = 0°)"
  std::string axis;        // "Φ (°)"
  std::vector<std::pair<double, double>> points;
  std::vector<OdfFibreMark> marks;  // the named components along it
};

struct OdfFibresScene {
  std::vector<OdfFibreCurve> curves;
  double widthMm = 170;
  int dpi = 300;
  int columns = 0;  // plots a row; 0 as many as leave each plot readable
};

// The contour lines of a regular grid of values (row j at y = j * step, value i at x = i * step) by
// marching squares, as segments: each line holds two points where the grid's bilinear surface
// crosses the level on a cell's edge.
std::vector<ContourLine> Grid_Contours(const std::vector<double>& values, int nx, int ny,
                                       double step, const std::vector<double>& levels);

// Drawn through cairo as PaperOutput holds it (with every text's box); false with the reason.
bool Draw_Odf_Sections(PaperFormat format, const OdfSectionsScene& scene, PaperOutput& out,
                       std::string& error);
bool Draw_Odf_Fibres(PaperFormat format, const OdfFibresScene& scene, PaperOutput& out,
                     std::string& error);
