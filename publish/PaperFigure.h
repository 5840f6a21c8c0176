#pragma once

// The paper style of the three pole figures: vector PDF and SVG, or a print PNG, drawn through
// cairo from the same store, settings and plotted poles as the window's picture. Each figure is a
// true circle scaled from the window's (rim radius 100 pixels), so every cell, line and pole lies
// where the window draws it; labels, sample axes, a colour scale and a caption are added.

#include <array>
#include <atomic>
#include <cmath>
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

// What the figures show: the measured figures, the figures recalculated from the ODF, or measured
// minus recalculated (signed, on a diverging map centred on 0 mrd; or its size alone).
enum class PaperKind { Measured, Recalculated, Difference, DifferenceSize };

// Where the first sample axis points on the page; the second is a quarter turn on, so that the
// third (the normal, at the centre) points towards the reader as before.
enum class SampleDirection { South, North, East, West };

// How contour levels are chosen when none are given: from the shared range (1, 2, 4, 8, ... mrd
// for a strong texture, evenly spaced for a weak one), or the window's slider of `levels` levels
// laid over the shared range in equal steps.
enum class PaperLevelRule { Range, Slider };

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
  // one scale shared by the figures.
  bool raw = false;
  int columns = 0;  // figures a row; 0 puts them all in one row
  // Contour levels and the colour bar's ticks in mrd, the same for every figure; empty: chosen.
  std::vector<double> levelsAt;
  PaperLevelRule levelRule = PaperLevelRule::Range;
  // The colour scale's ends in mrd; NaN: from 0 (or the difference's -top) to the largest value.
  // Values beyond take the end colours, and the bar says so.
  double rangeMin = NAN, rangeMax = NAN;
  bool scaleEach = false;    // a bar and levels per figure, each on its own range
  bool labelLevels = false;  // each contour line's level written on it
  PaperKind kind = PaperKind::Measured;
  // The sample axes: the first and the second (in the plane), and the normal at the centre.
  std::array<std::string, 3> axes{"X", "Y", "Z"};
  SampleDirection xDirection = SampleDirection::South;
  // The window's three circles reduced to those that hold a figure (all three when none does).
  bool loadedCirclesOnly = false;
};

// A disc of the figure holding more cells than this per square millimetre has its cells drawn as
// an image at the picture's dpi, not as one vector path each: finer cells no reader can tell
// apart, and a file of hundreds of thousands of cells would cost minutes and gigabytes to write.
constexpr double PaperVectorCellsPerMm2 = 4.0;

// One circle of the paper picture: the family it shows and, when it holds one, the measured (or
// recalculated) figure from a store's slot.
struct PaperCircle {
  PlaneHkl family;
  const PoleFigureStore* store = nullptr;
  int slot = 0;
  double rp = NAN;  // the RP error (%) of a recalculated or difference figure, when known
};

// One figure of the paper picture. Positions are in the window's pixels around the figure's
// centre (right and down), the rim at radius 100.
struct PaperFigure {
  bool loaded = false;
  const PoleFigureStore* store = nullptr;  // where the values are, when loaded
  int slot = 0;
  PlaneHkl familyHkl;
  std::string family;          // "{111}", "{110}", "{100}", or "{10-11}" of the circle
  bool fourIndex = false;      // planes named (hkil): a hexagonal cell
  std::string label;           // the plane as the file writes it, "(200)"; empty when not loaded
  double min = 0, max = 0;     // of the measured values, in the file's units
  double shown = 1;            // what a value of the file's is shown as: 1 / its mean for mrd
  double top = 1;              // the value, in the file's units, at the top of the colour map
  double bottom = 0;           // and at its bottom
  double rp = NAN;             // RP error, %
  double rangeRadius = 0;      // the dotted end of the measured range; 0 for none
  std::vector<double> levels;  // contour levels, in the file's units (contours mode)
  std::vector<ContourLine> contours;
  std::vector<PlottedPole> poles;  // x, y from the figure's centre, in the figure's projection
};

// Where things lie on the page, in millimetres from its top left corner.
struct PaperLayout {
  double width = 0, height = 0;
  double fontPt = 8;  // the body text
  double titleY = 0;  // baseline of the title
  double kindY = 0;   // baseline of the line saying what the figures are (recalculated, ...)
  int columns = 1, rows = 1;
  std::vector<double> cx, cy;  // each figure's centre
  std::vector<double> cellX;   // the left edge of each figure's share of the width
  double cellW = 0;            // its width
  double radius = 0;           // of every figure's rim
  std::vector<double> labelY;  // baseline of each figure's label
  double captionY = 0;
  bool bar = false;
  double barX = 0, barY = 0, barW = 0, barH = 0;  // the shared colour bar
  double textX = 0, textW = 0;                    // the legend's column of text
  double legendY = 0;                             // first baseline of the legend under the bar
  bool figureBars = false;                        // a bar beside each figure (scale each)
};

struct PaperScene {
  std::vector<PaperFigure> figures;
  // The colour bar runs from scaleMin to scaleMax: mrd shared by the figures, or with raw values
  // the fraction of each figure's own maximum.
  double scaleMin = 0, scaleMax = 1;
  bool clippedLow = false, clippedHigh = false;  // values beyond the bar's ends
  std::vector<double> levels;  // the contour levels in mrd shared by every figure (contours)
  std::string units;           // "mrd", "Δ mrd" or "intensity"
  TextRuns caption;            // the orientation of the poles, empty without poles
  bool mirror = false;         // mirror images of the poles are drawn
  Projection projection = Projection::Stereographic;
  PaperLayout layout;
};

// The simulated poles of the settings (none without an orientation), as the window plots them.
std::vector<PlottedPole> Paper_Poles(const ComposeSettings& settings);

// The poles of every circle of `families` for the settings' orientation: figure is the circle's
// index, x and y the offsets from its centre in the settings' projection.
std::vector<PlottedPole> Paper_Circle_Poles(const ComposeSettings& settings,
                                            const std::vector<PlaneHkl>& families);

// Everything a paper picture shows, before it is drawn: one figure a circle, titled with its
// family under the cell (four indices for a hexagonal one); poles as Paper_Circle_Poles gives
// them. alongside, when given, runs on the calling thread while the figures' contour lines are
// found on others: work of the caller's that shares no data with the scene.
PaperScene Build_Paper_Circles(const std::vector<PaperCircle>& circles, const UnitCell& cell,
                               const ComposeSettings& settings,
                               const std::vector<PlottedPole>& poles, const PaperSettings& paper,
                               const std::function<void()>& alongside = nullptr);

// The window's three circles: the store's slots (store may be null, for empty frames), or with
// paper.loadedCirclesOnly those of them that hold a figure; the poles as Paper_Poles gives them.
PaperScene Build_Paper_Scene(const PoleFigureStore* store, const ComposeSettings& settings,
                             const std::vector<PlottedPole>& poles, const PaperSettings& paper,
                             const std::function<void()>& alongside = nullptr);

// The paper settings of the window's "Save figure for paper": the circles that hold a figure, its
// contour slider laid over the shared mrd range, and whether it shows the figures recalculated
// from the ODF.
PaperSettings Window_Paper_Settings(bool recalculated);

// Contour levels in mrd for a shared range from 0 to top: 1, 2, 4, 8, ... below top for a strong
// texture (top above 4 mrd), else evenly spaced in steps of 1, 2 or 5 times a power of ten, about
// five of them. From bottom upward when bottom is above 0; both signs for a difference.
std::vector<double> Paper_Auto_Levels(double bottom, double top);

// The text of a number of mrd as the levels line and the bar write it: no trailing zeros.
std::string Paper_Number(double v);

// A text's box on the page, in millimetres: what a reader sees where, for checking a layout.
struct PaperTextBox {
  std::string text;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The width of a text in DejaVu Sans at size 1, in em, from the font's advances (close enough to
// lay out a legend before it is drawn; the drawing measures again and never lets it overflow).
double Paper_Text_Em(const TextRuns& runs, bool bold = false);

// A drawn paper picture: the bytes of an SVG or PDF file, or for PNG the pixels (rows top to
// bottom, red, green, blue) to be encoded by the caller.
struct PaperOutput {
  std::vector<uint8_t> bytes;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  std::vector<PaperTextBox> texts;  // every text drawn, with its box
};

// Draws a scene: false with the reason when the colour map is unknown, the size out of range, no
// font is found or cairo failed. Each figure's store is read again for cells and shading; store
// is kept for the module's entry and not read.
bool Draw_Paper_Scene(PaperFormat format, const PoleFigureStore* store,
                      const ComposeSettings& settings, const PaperScene& scene,
                      const PaperSettings& paper, PaperOutput& out, std::string& error);

// Builds the scene and draws it.
bool Draw_Paper_Figure(PaperFormat format, const PoleFigureStore* store,
                       const ComposeSettings& settings, const std::vector<PlottedPole>& poles,
                       const PaperSettings& paper, PaperOutput& out, std::string& error);
