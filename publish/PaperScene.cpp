#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>

#include "geometry/Crystal.h"
#include "geometry/Miller.h"
#include "geometry/Stereo.h"
#include "measured/Normalise.h"
#include "poles/Figures.h"
#include "publish/PaperFigure.h"

namespace {

// Indices in brackets, a bar over each negative one (a combining overline after each digit: one
// bar over the whole number, -11 as 1̅1̅), spaced when one of them has two digits.
void Append_Run(TextRuns& runs, const int* v, int n, char open, char close) {
  const bool spaced = std::any_of(v, v + n, [](int x) { return std::abs(x) > 9; });
  runs.push_back({std::string(1, open)});
  for (int k = 0; k < n; ++k) {
    if (spaced && k > 0) runs.push_back({" "});
    std::string digits;
    for (char d : std::to_string(std::abs(v[k]))) {
      digits += d;
      if (v[k] < 0) digits += "\u0305";
    }
    runs.push_back({digits});
  }
  runs.push_back({std::string(1, close)});
}

}  // namespace

void Append_Indices(TextRuns& runs, const std::array<int, 3>& indices, char open, char close) {
  Append_Run(runs, indices.data(), 3, open, close);
}

void Append_Indices4(TextRuns& runs, const std::array<int, 4>& indices, char open, char close) {
  Append_Run(runs, indices.data(), 4, open, close);
}

void Append_Plane(TextRuns& runs, const std::array<int, 3>& plane, bool fourIndex) {
  if (!fourIndex) return Append_Indices(runs, plane, '(', ')');
  Append_Indices4(runs, {plane[0], plane[1], -(plane[0] + plane[1]), plane[2]}, '(', ')');
}

namespace {

constexpr double MmPerPt = 25.4 / 72.0;

PaperLayout Layout(const PaperSettings& paper, bool title, size_t levelLines, bool caption) {
  PaperLayout L;
  const double W = paper.widthMm;
  L.width = W;
  L.fontPt = std::clamp(8.0 * W / 170.0, 5.0, 14.0);
  const double em = L.fontPt * MmPerPt;
  const double margin = 0.015 * W;
  const double titleH = title ? 2.4 * em : 0;
  const double labelH = 2.0 * em;
  const double scaleW = paper.scale ? 0.2 * W : 0;
  const double cell = (W - 2 * margin - scaleW) / 3;
  const double axisPad = 2.0 * em;
  L.radius = cell / 2 - axisPad;
  L.titleY = margin + 1.4 * em;
  const double top = margin + titleH + labelH;
  L.labelY = top - 0.8 * em;
  for (int k = 0; k < 3; ++k) {
    L.cx[k] = margin + cell * (k + 0.5);
    L.cy[k] = top + L.radius;
  }
  double y = top + 2 * L.radius + axisPad;
  if (levelLines > 0) y += (0.6 + 1.0 * levelLines) * em;
  L.captionY = y + 1.2 * em;
  if (caption) y += 2.0 * em;
  L.height = y + margin;
  L.bar = paper.scale;
  if (L.bar) {
    L.barX = margin + 3 * cell + 0.06 * scaleW;
    L.barW = 0.1 * scaleW;
    L.barY = top;
    L.barH = L.radius;
    L.textX = L.barX;
    L.textW = scaleW * 0.9;
  }
  return L;
}

TextRuns CaptionRuns(const PoleSettings& poles) {
  const CellOrientation& c = poles.cell;
  auto deg = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g\u00b0", v);
    return std::string(buf);
  };
  // A plane and a direction in it, of small indices, that a reader can check: the closest such
  // pair to the angles, and how far it is from them when that is more than a degree. A hexagonal
  // cell names them by four indices in its own axes (x along a1, z along c).
  const UnitCell unit{c.a, c.b, c.c, c.alpha, c.beta, c.gamma};
  const bool four = Uses_Four_Indices(unit);
  MillerPair pair;
  HexMillerPair hex;
  if (four)
    hex = Euler_To_Hex_Miller(c.phi1, c.Phi, c.phi2, c.a, c.c);
  else
    pair = Nearest_Miller_Pair(c.phi1, c.Phi, c.phi2);
  const double miss = four ? hex.miss : pair.miss;
  const bool close = miss <= 1.0;
  // Subscript digits as characters of their own: the same in every viewer and text extraction.
  TextRuns runs{{"\u03c6\u2081 = " + deg(c.phi1) + ", \u03a6 = " + deg(c.Phi) +
                 ", \u03c6\u2082 = " + deg(c.phi2) +
                 (four ? "    (hkil)[uvtw] " : "    (hkl)[uvw] ") + (close ? "= " : "\u2248 ")}};
  if (four) {
    Append_Indices4(runs, hex.hkil, '(', ')');
    Append_Indices4(runs, hex.uvtw, '[', ']');
  } else {
    Append_Indices(runs, {pair.hkl.p, pair.hkl.q, pair.hkl.r}, '(', ')');
    Append_Indices(runs, {pair.uvw.p, pair.uvw.q, pair.uvw.r}, '[', ']');
  }
  if (!close) {
    char buf[48];
    std::snprintf(buf, sizeof buf, " (%.1f\u00b0 apart)", miss);
    runs.push_back({buf});
  }
  return runs;
}

}  // namespace

std::vector<PlottedPole> Paper_Poles(const ComposeSettings& settings) {
  if (!settings.poles) return {};
  CrystalState crystal;
  crystal.Families = settings.poles->families;
  Orient_Crystal(crystal, settings.poles->cell);
  return ListPoles(crystal, !settings.poles->lowerHemisphere);
}

PaperScene Build_Paper_Scene(const PoleFigureStore* store, const ComposeSettings& settings,
                             const std::vector<PlottedPole>& poles, const PaperSettings& paper,
                             const std::function<void()>& alongside) {
  PaperScene scene;
  // The circles' families as the poles show them, or as the store holds the figures.
  UnitCell cell;
  CircleFamilies families = store ? store->SlotFamily : kDefaultCircleFamilies;
  if (settings.poles) {
    const CellOrientation& c = settings.poles->cell;
    cell = {c.a, c.b, c.c, c.alpha, c.beta, c.gamma};
    families = settings.poles->families;
  }
  auto build = [&](int f) {
    PaperFigure& fig = scene.figures[f];
    fig.family = Family_Text(families[f], cell);
    fig.fourIndex = Uses_Four_Indices(cell);
    for (const PlottedPole& p : poles)
      if (p.figure == f)
        fig.poles.push_back({f, p.x - FigureCentre[f].x, p.y - FigureCentre[f].y, p.plane});
    FigureField field;
    if (!store || !field.Build(*store, f)) return;
    fig.loaded = true;
    fig.label = store->PFLabel[f];
    fig.min = field.MinValue();
    fig.max = field.MaxValue();
    if (const double edge = PF_Measured_Edge(*store, f); edge < 90.0)
      fig.rangeRadius = StereoRadius(edge);
    if (settings.mode == DisplayMode::Contours) {
      // The window's levels: a grey level L of its field bounds the pixels whose grey is at most
      // L, those of intensity above (254 - L) / 255 of the figure's maximum.
      const double pfMax = store->PFMax[f] > 0 ? store->PFMax[f] : 0;
      for (float g : Window_Contour_Levels(*store, f, settings.levels)) {
        const double v = (254.0 - g) / 255.0 * pfMax;
        if (v > fig.min && v < fig.max) fig.levels.push_back(v);
      }
      fig.contours = Contour_Lines(field, fig.levels);
      // A level whose region is smaller than the lines can show (the window's top level, which
      // outlines only the pixels of the maximum) is not listed either.
      std::vector<double> drawn;
      for (double v : fig.levels)
        if (std::any_of(fig.contours.begin(), fig.contours.end(),
                        [v](const ContourLine& line) { return line.level == v; }))
          drawn.push_back(v);
      std::sort(drawn.begin(), drawn.end());
      fig.levels = drawn;
    }
  };
  // The contour lines are most of the work of a paper figure, and the three figures are
  // independent: the second and third are found beside the first.
  if (store && settings.mode == DisplayMode::Contours) {
    std::future<void> second = std::async(std::launch::async, build, 1);
    std::future<void> third = std::async(std::launch::async, build, 2);
    if (alongside) alongside();
    build(0);
    second.get();
    third.get();
  } else {
    if (alongside) alongside();
    for (int f = 0; f < 3; ++f) build(f);
  }

  // In mrd every figure is divided by its own area-weighted mean, so one scale compares like with
  // like; raw values mean nothing side by side, so each figure keeps its own scale then.
  double top = 0;
  bool anyLoaded = false;
  for (int f = 0; f < 3; ++f) {
    PaperFigure& fig = scene.figures[f];
    if (!fig.loaded) continue;
    anyLoaded = true;
    fig.shown = paper.raw ? 1.0 : PF_Mrd_Factor(*store, f);
    if (std::isfinite(fig.max)) top = std::max(top, fig.max * fig.shown);
  }
  scene.scaleMax = paper.raw ? 1.0 : (top > 0 ? top : 1.0);
  for (PaperFigure& fig : scene.figures) {
    if (!fig.loaded) continue;
    if (paper.raw)
      fig.top = fig.max > 0 && std::isfinite(fig.max) ? fig.max : 1.0;
    else
      fig.top = fig.shown > 0 ? scene.scaleMax / fig.shown : INFINITY;
  }
  scene.units = paper.raw || !anyLoaded ? "intensity" : "mrd";
  if (settings.poles) {
    scene.caption = CaptionRuns(*settings.poles);
    scene.mirror = settings.poles->mirror;
  }
  size_t levelLines = 0;
  for (const PaperFigure& fig : scene.figures)
    levelLines =
        std::max(levelLines, (fig.levels.size() + PaperLevelsALine - 1) / PaperLevelsALine);
  scene.layout = Layout(paper, !paper.title.empty(), levelLines, settings.poles.has_value());
  return scene;
}
