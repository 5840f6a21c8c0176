#pragma once

// Inverse pole figures on paper: the standard sector of the crystal's Laue class for each sample
// direction (ND, RD, TD) side by side, in stereographic projection (crystal z at the centre, its x
// to the right), shaded in mrd on one scale shared by the three, corners labelled with their
// directions in the class's indices, and a colour bar. The scene holds plain numbers; the front
// end fills it from the ODF.

#include <string>
#include <vector>

#include "odf/InversePoleFigure.h"
#include "publish/PaperFigure.h"

struct IpfCorner {
  std::string label;    // "[001]", "[10-10]"
  double x = 0, y = 0;  // on the projection's unit disc, y up
};

struct IpfPanel {
  std::string title;  // "ND"
  // The sector's outline on the unit disc (y up), a closed polygon.
  std::vector<std::pair<double, double>> outline;
  // f in mrd over the outline's box x0 .. x1 (across) and y1 .. y0 (down from the top): nx
  // values a row, ny rows, the top row first; NaN outside the sector.
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  int nx = 0, ny = 0;
  std::vector<double> f;
  std::vector<IpfCorner> corners;
};

struct IpfScene {
  std::vector<IpfPanel> panels;
  double scaleMax = 1;  // mrd at the top of the colour map, shared by the panels
  std::string colorMap = "viridis";
  std::string caption;
  double widthMm = 170;
  int dpi = 300;
};

// The scene of the figures (in the cell's indices); `raster` values across each panel's box.
IpfScene Inverse_Pole_Scene(const std::vector<InversePoleFigure>& figures, const UnitCell& cell,
                            int raster = 240);

// Drawn through cairo; false with the reason.
bool Draw_Inverse_Pole_Figures(PaperFormat format, const IpfScene& scene, PaperOutput& out,
                               std::string& error);
