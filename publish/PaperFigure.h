#pragma once

// The paper style of the three pole figures: vector PDF and SVG, or a print PNG, drawn through
// cairo from the same store, settings and plotted poles as the window's picture. Each figure is a
// true circle scaled from the window's (rim radius 100 pixels), so every cell, line and pole lies
// where the window draws it; labels, sample axes, a colour scale and a caption are added.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compose/Compose.h"
#include "measured/PoleFigureStore.h"
#include "poles/Poles.h"
#include "publish/Field.h"
#include "publish/TextRun.h"

enum class PaperFormat { Png, Svg, Pdf };

struct PaperSettings {
  std::string colorMap = "grey";  // one of Color_Map_Names()
  bool reverse = false;           // the colour map end for end
  double widthMm = 170;           // a journal's two-column width
  int dpi = 300;                  // of a PNG, and of the shading's image in PDF and SVG
  std::string title;              // above the figures; none when empty
  bool poleLabels = false;        // (hkl) beside every simulated pole
  bool scale = true;              // the colour bar with each figure's minimum and maximum
  // When given and no longer 0, the drawing stops at its next check and fails ("stopped"): a
  // command asked to stop ends the picture in flight instead of waiting for it.
  const std::atomic<int>* stop = nullptr;
  // The file's own values ("intensity"), each figure on its own colour scale, instead of mrd on
  // one scale shared by the three.
  bool raw = false;
};

// A disc of the figure holding more cells than this per square millimetre has its cells drawn as
// an image at the picture's dpi, not as one vector path each: finer cells no reader can tell
// apart, and a file of hundreds of thousands of cells would cost minutes and gigabytes to write.
constexpr double PaperVectorCellsPerMm2 = 4.0;

// One figure of the paper picture. Positions are in the window's pixels around the figure's
// centre (right and down), the rim at radius 100.
struct PaperFigure {
  bool loaded = false;
  std::string family;          // "{111}", "{110}", "{100}", or "{10-11}" of the circle
  bool fourIndex = false;      // planes named (hkil): a hexagonal cell
  std::string label;           // the plane as the file writes it, "(200)"; empty when not loaded
  double min = 0, max = 0;     // of the measured values, in the file's units
  double shown = 1;            // what a value of the file's is shown as: 1 / its mean for mrd
  double top = 1;              // the value, in the file's units, at the top of the colour map
  double rangeRadius = 0;      // the dotted end of the measured range; 0 for none
  std::vector<double> levels;  // contour levels, in the file's units (contours mode)
  std::vector<ContourLine> contours;
  std::vector<PlottedPole> poles;  // x, y from the figure's centre
};

// Where things lie on the page, in millimetres from its top left corner.
struct PaperLayout {
  double width = 0, height = 0;
  double fontPt = 8;  // the body text
  double titleY = 0;  // baseline of the title
  std::array<double, 3> cx{}, cy{};
  double radius = 0;  // of every figure's rim
  double labelY = 0;  // baseline of the figures' labels
  double captionY = 0;
  bool bar = false;
  double barX = 0, barY = 0, barW = 0, barH = 0;  // the colour bar
  double textX = 0, textW = 0;                    // the scale's column of text
};

// Contour levels are listed under each figure this many to a line.
constexpr size_t PaperLevelsALine = 4;

struct PaperScene {
  std::array<PaperFigure, 3> figures;
  // The colour bar runs from 0 to here: mrd shared by the figures, or with raw values the
  // fraction of each figure's own maximum.
  double scaleMax = 1;
  std::string units;    // "mrd" or "intensity"
  TextRuns caption;     // the orientation of the poles, empty without poles
  bool mirror = false;  // mirror images of the poles are drawn
  PaperLayout layout;
};

// The simulated poles of the settings (none without an orientation), as the window plots them.
std::vector<PlottedPole> Paper_Poles(const ComposeSettings& settings);

// Everything a paper picture shows, before it is drawn. store may be null (empty frames).
// alongside, when given, runs on the calling thread while the figures' contour lines are found on
// others: work of the caller's that shares no data with the scene.
PaperScene Build_Paper_Scene(const PoleFigureStore* store, const ComposeSettings& settings,
                             const std::vector<PlottedPole>& poles, const PaperSettings& paper,
                             const std::function<void()>& alongside = nullptr);

// A drawn paper picture: the bytes of an SVG or PDF file, or for PNG the pixels (rows top to
// bottom, red, green, blue) to be encoded by the caller.
struct PaperOutput {
  std::vector<uint8_t> bytes;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Draws a scene: false with the reason when the colour map is unknown, the size out of range, no
// font is found or cairo failed. The store is read again for cells and shading.
bool Draw_Paper_Scene(PaperFormat format, const PoleFigureStore* store,
                      const ComposeSettings& settings, const PaperScene& scene,
                      const PaperSettings& paper, PaperOutput& out, std::string& error);

// Builds the scene and draws it.
bool Draw_Paper_Figure(PaperFormat format, const PoleFigureStore* store,
                       const ComposeSettings& settings, const std::vector<PlottedPole>& poles,
                       const PaperSettings& paper, PaperOutput& out, std::string& error);
