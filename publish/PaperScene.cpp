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

void Append_Family(TextRuns& runs, const std::array<int, 3>& family, bool fourIndex) {
  const size_t from = runs.size();
  if (fourIndex)
    Append_Indices4(runs, {family[0], family[1], -(family[0] + family[1]), family[2]}, '{', '}');
  else
    Append_Indices(runs, family, '{', '}');
  for (size_t k = from; k < runs.size(); ++k) runs[k].bold = true;
}

namespace {

constexpr double MmPerPt = 25.4 / 72.0;

// Steps of 1, 2 or 5 times a power of ten, the smallest at least `raw`.
double NiceStep(double raw) {
  if (!(raw > 0) || !std::isfinite(raw)) return 1;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double f : {1.0, 2.0, 5.0})
    if (raw <= f * p * (1 + 1e-9)) return f * p;
  return 10 * p;
}

// Two significant digits: levels of the window's slider, laid over a range, print short.
double TwoDigits(double v) {
  if (!(v != 0) || !std::isfinite(v)) return v;
  const double p = std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 1);
  return std::round(v / p) * p;
}

// The texts under the legend's bar, to size its column before anything is drawn.
struct LegendText {
  double widestEm = 0;  // at the tick size
  int lines = 0;
};

PaperLayout Layout(const PaperSettings& paper, size_t count, bool title, bool kindLine,
                   const LegendText& legend, bool caption, bool rpLines) {
  PaperLayout L;
  const double W = paper.widthMm;
  L.width = W;
  const double margin = 0.015 * W;
  const int n = static_cast<int>(std::max<size_t>(count, 1));
  L.bar = paper.scale;
  L.figureBars = paper.scale && (paper.scaleEach || paper.raw);
  // A sample axis pointing up puts its name between the circle and its title.
  const bool northAxis =
      paper.xDirection == SampleDirection::North || paper.xDirection == SampleDirection::East;
  // The figures' share of the width for a font size and a number of columns: the legend beside
  // them, as wide as its widest line, or below them where that would leave them too little.
  struct Fit {
    double em, legendW, cell, ownBar, radius;
    bool below;
  };
  auto fit = [&](double fontPt, int columns) {
    Fit f{};
    f.em = fontPt * MmPerPt;
    if (L.bar) {
      f.legendW = std::max(0.2 * W, legend.widestEm * 0.85 * f.em + 0.4 * f.em);
      if (f.legendW > 0.34 * W) {
        f.below = true;
        f.legendW = 0;
      }
    }
    f.cell = (W - 2 * margin - f.legendW) / columns;
    // A bar of its own beside each figure takes a share of its cell.
    f.ownBar = L.figureBars ? std::max(0.22 * f.cell, 4.5 * f.em) : 0;
    f.radius = (f.cell - f.ownBar) / 2 - 2.4 * f.em;
    return f;
  };
  L.fontPt = std::clamp(8.0 * W / 170.0, 5.0, 14.0);
  // One row, unless its circles would be too small to read: then as many to a row as leave them
  // a useful size.
  L.columns = paper.columns > 0 ? std::min(paper.columns, n) : n;
  if (paper.columns <= 0)
    while (L.columns > 1 && fit(L.fontPt, L.columns).radius < 2.5 * L.fontPt * MmPerPt) --L.columns;
  // Columns too narrow for the text round a circle at the smallest print size take a smaller one.
  while (fit(L.fontPt, L.columns).radius < 1.5 * L.fontPt * MmPerPt && L.fontPt > 2)
    L.fontPt *= 0.9;
  const Fit F = fit(L.fontPt, L.columns);
  L.rows = (n + L.columns - 1) / L.columns;
  const double em = F.em;
  const double tickEm = 0.85 * em;
  const double titleH = title ? 2.4 * em : 0;
  const double kindH = kindLine ? 1.6 * em : 0;
  const double labelH = northAxis ? 3.1 * em : 2.0 * em;
  const double axisPad = 2.4 * em;
  const double rowExtra = rpLines ? 1.2 * em : 0;
  const double cell = F.cell;
  L.radius = std::max(0.1, F.radius);
  L.titleY = margin + 1.4 * em;
  L.kindY = margin + titleH + 1.1 * em;
  const double top = margin + titleH + kindH + labelH;
  const double rowH = labelH + 2 * L.radius + axisPad + rowExtra;
  L.cx.resize(count);
  L.cy.resize(count);
  L.cellX.resize(count);
  L.cellW = cell;
  L.labelY.resize(count);
  for (size_t k = 0; k < count; ++k) {
    const int row = static_cast<int>(k) / L.columns, col = static_cast<int>(k) % L.columns;
    L.cellX[k] = margin + cell * col;
    L.cx[k] = L.cellX[k] + (cell - F.ownBar) / 2;
    L.cy[k] = top + row * rowH + L.radius;
    L.labelY[k] = L.cy[k] - L.radius - (northAxis ? 1.9 : 0.8) * em;
  }
  double y = top + L.rows * rowH - labelH;  // under the last row
  if (L.bar) {
    L.barW = std::min(0.02 * W, 2.0 * em);
    if (!F.below) {
      L.barX = margin + L.columns * cell + 0.012 * W;
      L.barY = top;
      L.barH = std::max(L.radius, 6 * em);
      L.textX = L.barX;
      L.textW = W - margin - L.textX;
      L.legendY = L.barY + L.barH + 2.0 * em;
      y = std::max(y, L.legendY + legend.lines * 1.3 * tickEm);
    } else {
      // Under the figures: the bar lying on its side would need other ticks, so it stands at
      // the left with the lines to its right.
      L.barX = margin;
      L.barY = y + 2.2 * em;
      L.barH = 10 * em;
      L.textX = L.barX + L.barW + 4.0 * em;
      L.textW = W - margin - L.textX;
      L.legendY = L.barY + 0.8 * em;
      y = std::max(L.barY + L.barH + 1.0 * em, L.legendY + legend.lines * 1.3 * tickEm);
    }
  }
  // The caption across the page, under everything else.
  L.captionY = y + 1.2 * em;
  if (caption) y += 2.0 * em;
  L.height = y + margin;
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

std::string Paper_Number(double v) {
  if (std::fabs(v) < 1e-12) v = 0;
  char buf[32];
  if (std::fabs(v) >= 100)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%.3g", v);
  return buf;
}

std::vector<double> Paper_Auto_Levels(double bottom, double top) {
  std::vector<double> levels;
  if (!(top > bottom) || !std::isfinite(top) || !std::isfinite(bottom)) return levels;
  if (bottom >= 0 && top > 4) {
    for (double l = 1; l < top; l *= 2)
      if (l > bottom) levels.push_back(l);
    if (levels.size() >= 2) return levels;
    levels.clear();
  }
  const double step = NiceStep((top - bottom) / 5);
  for (double k = std::floor(bottom / step) + 1; k * step < top - 1e-9 * step; ++k)
    if (std::fabs(k) > 0.5) levels.push_back(k * step);  // no line at 0
  return levels;
}

double Paper_Text_Em(const TextRuns& runs, bool bold) {
  // DejaVu Sans advances, rounded up a little: digits 0.636 em, most small letters about 0.6.
  double em = 0;
  for (const TextRun& run : runs) {
    const double scale = bold || run.bold ? 1.1 : 1.0;
    const std::string& t = run.text;
    for (size_t i = 0; i < t.size();) {
      const unsigned char c = static_cast<unsigned char>(t[i]);
      size_t len = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
      double w = 0.62;
      if (c < 0x80) {
        if (c == ' ' || c == '.' || c == ',' || c == ':' || c == ';' || c == '\'' || c == 'i' ||
            c == 'l' || c == 'j' || c == '|' || c == '!')
          w = 0.33;
        else if (c == '(' || c == ')' || c == '[' || c == ']' || c == 'f' || c == 't' || c == 'r')
          w = 0.42;
        else if (c == 'm' || c == 'w' || c == 'M' || c == 'W')
          w = 0.98;
        else if (c >= 'A' && c <= 'Z')
          w = 0.76;
        else if (c == '{' || c == '}')
          w = 0.64;
      } else if (t.compare(i, 2, "\u0305") == 0) {
        w = 0;  // the bar over an index
      } else if (len == 3 && t.compare(i, 3, "\u2212") == 0) {
        w = 0.84;
      } else if (len == 3 && t.compare(i, 3, "\u2265") == 0) {
        w = 0.84;
      }
      em += w * scale;
      i += len;
    }
  }
  return em;
}

std::vector<PlottedPole> Paper_Poles(const ComposeSettings& settings) {
  if (!settings.poles) return {};
  CrystalState crystal;
  crystal.Families = settings.poles->families;
  Orient_Crystal(crystal, settings.poles->cell);
  return ListPoles(crystal, !settings.poles->lowerHemisphere);
}

std::vector<PlottedPole> Paper_Circle_Poles(const ComposeSettings& settings,
                                            const std::vector<PlaneHkl>& families) {
  std::vector<PlottedPole> out;
  if (!settings.poles) return out;
  // Three circles at a time, as the cell's poles are listed; a short last group repeats its
  // first family, whose poles are not kept twice.
  for (size_t g = 0; g < families.size(); g += 3) {
    CrystalState crystal;
    for (size_t k = 0; k < 3; ++k)
      crystal.Families[k] = families[g + k < families.size() ? g + k : g];
    Orient_Crystal(crystal, settings.poles->cell);
    for (PlottedPole p : ListPoles(crystal, !settings.poles->lowerHemisphere)) {
      if (g + p.figure >= families.size()) continue;
      const StereoOffset at = Reprojected(
          {p.x - FigureCentre[p.figure].x, p.y - FigureCentre[p.figure].y}, settings.projection);
      p.x = at.dx;
      p.y = at.dy;
      p.figure += static_cast<int>(g);
      out.push_back(p);
    }
  }
  return out;
}

PaperScene Build_Paper_Circles(const std::vector<PaperCircle>& circles, const UnitCell& cell,
                               const ComposeSettings& settings,
                               const std::vector<PlottedPole>& poles, const PaperSettings& paper,
                               const std::function<void()>& alongside) {
  PaperScene scene;
  scene.projection = settings.projection;
  const size_t n = circles.size();
  scene.figures.resize(n);
  const bool contours = settings.mode == DisplayMode::Contours;
  const bool difference =
      paper.kind == PaperKind::Difference || paper.kind == PaperKind::DifferenceSize;
  const bool signedDifference = paper.kind == PaperKind::Difference;
  for (size_t f = 0; f < n; ++f) {
    PaperFigure& fig = scene.figures[f];
    const PaperCircle& c = circles[f];
    fig.familyHkl = c.family;
    fig.family = Family_Text(c.family, cell);
    fig.fourIndex = Uses_Four_Indices(cell);
    fig.rp = c.rp;
    for (const PlottedPole& p : poles)
      if (p.figure == static_cast<int>(f)) fig.poles.push_back(p);
    FigureField field;
    if (!c.store || !field.Build(*c.store, c.slot, settings.projection)) continue;
    fig.loaded = true;
    fig.store = c.store;
    fig.slot = c.slot;
    fig.label = c.store->PFLabel[c.slot];
    fig.min = field.MinValue();
    fig.max = field.MaxValue();
    if (const double edge = PF_Measured_Edge(*c.store, c.slot); edge < 90.0)
      fig.rangeRadius = ProjectedRadius(edge, settings.projection);
    // In mrd every measured figure is divided by its own area-weighted mean, so one scale compares
    // like with like; a difference is in mrd already, and raw values keep the file's units.
    fig.shown = paper.raw || difference ? 1.0 : PF_Mrd_Factor(*c.store, c.slot);
  }

  // The colour scale's ends: shared by the figures, or each figure's own.
  auto rangeOf = [&](const std::vector<const PaperFigure*>& figs, double& lo, double& hi) {
    double dataLo = INFINITY, dataHi = -INFINITY;
    for (const PaperFigure* fig : figs) {
      if (!std::isfinite(fig->max) || !(fig->shown > 0)) continue;
      dataLo = std::min(dataLo, fig->min * fig->shown);
      dataHi = std::max(dataHi, fig->max * fig->shown);
    }
    if (!(dataHi >= dataLo)) dataLo = 0, dataHi = 1;
    if (signedDifference) {
      hi = std::max(std::fabs(dataLo), std::fabs(dataHi));
      if (!(hi > 0)) hi = 1;
      lo = -hi;
    } else {
      lo = 0;
      hi = dataHi > 0 ? dataHi : 1;
    }
    if (!paper.raw) {
      if (std::isfinite(paper.rangeMin)) lo = paper.rangeMin;
      if (std::isfinite(paper.rangeMax)) hi = paper.rangeMax;
    }
    if (!(hi > lo)) hi = lo + 1;
    return std::pair{dataLo<lo - 1e-9 * std::fabs(lo), dataHi> hi + 1e-9 * std::fabs(hi)};
  };
  auto levelsFor = [&](double lo, double hi) {
    if (!paper.levelsAt.empty() && !paper.raw) return paper.levelsAt;
    if (paper.levelRule == PaperLevelRule::Slider || paper.raw) {
      // The window's n levels split its range in n - 1 equal steps; the lines lie between them.
      std::vector<double> v;
      const int steps = std::clamp(settings.levels, 2, 20);
      for (int k = 1; k < steps; ++k) {
        const double l = TwoDigits(lo + (hi - lo) * k / steps);
        if (l > lo && l < hi && (v.empty() || l > v.back())) v.push_back(l);
      }
      return v;
    }
    return Paper_Auto_Levels(lo, hi);
  };

  std::vector<const PaperFigure*> loaded;
  for (const PaperFigure& fig : scene.figures)
    if (fig.loaded) loaded.push_back(&fig);
  const bool own = paper.raw || paper.scaleEach;
  {
    double lo = 0, hi = 1;
    const auto [low, high] = rangeOf(loaded, lo, hi);
    scene.scaleMin = paper.raw ? 0.0 : lo;
    scene.scaleMax = paper.raw ? 1.0 : hi;
    scene.clippedLow = low && !own;
    scene.clippedHigh = high && !own;
    if (!own) scene.levels = levelsFor(lo, hi);
  }
  std::vector<std::vector<double>> figureLevels(n);  // mrd (or the file's units, raw)
  for (size_t f = 0; f < n; ++f) {
    PaperFigure& fig = scene.figures[f];
    if (!fig.loaded) continue;
    double lo = scene.scaleMin, hi = scene.scaleMax;
    if (own) {
      rangeOf({&fig}, lo, hi);
      if (paper.raw) lo = 0, hi = fig.max > 0 && std::isfinite(fig.max) ? fig.max : 1.0;
    }
    fig.top = fig.shown > 0 ? hi / fig.shown : INFINITY;
    fig.bottom = fig.shown > 0 ? lo / fig.shown : 0;
    if (contours) {
      figureLevels[f] = own ? levelsFor(lo, hi) : scene.levels;
      fig.levels.clear();
      if (fig.shown > 0)
        for (double l : figureLevels[f]) fig.levels.push_back(l / fig.shown);
    }
  }
  // The contour lines are most of the work of a paper figure, and the figures are independent:
  // the others are found beside the first.
  auto contour = [&](size_t f) {
    PaperFigure& fig = scene.figures[f];
    if (!fig.loaded || fig.levels.empty()) return;
    FigureField field;
    if (field.Build(*fig.store, fig.slot, settings.projection))
      fig.contours = Contour_Lines(field, fig.levels);
  };
  if (contours && n > 1) {
    std::vector<std::future<void>> others;
    for (size_t f = 1; f < n; ++f) others.push_back(std::async(std::launch::async, contour, f));
    if (alongside) alongside();
    contour(0);
    for (auto& o : others) o.get();
  } else {
    if (alongside) alongside();
    if (contours && n == 1) contour(0);
  }

  scene.units = paper.raw || loaded.empty() ? "intensity" : difference ? "\u0394 mrd" : "mrd";
  if (settings.poles) {
    scene.caption = CaptionRuns(*settings.poles);
    scene.mirror = settings.poles->mirror;
  }
  // The legend's lines, to size its column: the levels, each figure's range, the notes.
  LegendText legend;
  auto line = [&](const TextRuns& runs) {
    legend.widestEm = std::max(legend.widestEm, Paper_Text_Em(runs));
    ++legend.lines;
  };
  if (contours && !scene.levels.empty()) {
    std::string text = "levels (" + scene.units + "):";
    for (double l : scene.levels) text += " " + Paper_Number(l);
    line({{text}});
  }
  if (own) line({{paper.raw ? "raw: of each figure's maximum" : "each figure on its own scale"}});
  line({{"min \u2013 max", true}});
  for (const PaperFigure& fig : scene.figures) {
    if (!fig.loaded) continue;
    TextRuns runs;
    Append_Family(runs, {fig.familyHkl.h, fig.familyHkl.k, fig.familyHkl.l}, fig.fourIndex);
    runs.push_back({"  " + Paper_Number(fig.min * fig.shown) + " \u2013 " +
                    Paper_Number(fig.max * fig.shown)});
    line(runs);
  }
  line({{"stereographic, upper hemisphere"}});
  line({{paper.axes[2] + " at the centre"}});
  bool rp = false;
  for (const PaperFigure& fig : scene.figures) rp = rp || std::isfinite(fig.rp);
  scene.layout = Layout(paper, n, !paper.title.empty(), paper.kind != PaperKind::Measured, legend,
                        settings.poles.has_value(), rp);
  return scene;
}

PaperScene Build_Paper_Scene(const PoleFigureStore* store, const ComposeSettings& settings,
                             const std::vector<PlottedPole>& poles, const PaperSettings& paper,
                             const std::function<void()>& alongside) {
  // The circles' families as the poles show them, or as the store holds the figures.
  UnitCell cell;
  CircleFamilies families = store ? store->SlotFamily : kDefaultCircleFamilies;
  if (settings.poles) {
    const CellOrientation& c = settings.poles->cell;
    cell = {c.a, c.b, c.c, c.alpha, c.beta, c.gamma};
    families = settings.poles->families;
  }
  const bool anyLoaded = store && Any_PF_Loaded(*store);
  std::vector<PaperCircle> circles;
  std::array<int, 3> circleOf{-1, -1, -1};  // each slot's circle
  for (int f = 0; f < 3; ++f) {
    if (paper.loadedCirclesOnly && anyLoaded && store->PFLoaded[f] != 1) continue;
    circleOf[f] = static_cast<int>(circles.size());
    circles.push_back({families[f], store, f});
  }
  std::vector<PlottedPole> offsets;
  for (PlottedPole p : poles) {
    if (p.figure < 0 || p.figure > 2 || circleOf[p.figure] < 0) continue;
    const StereoOffset at = Reprojected(
        {p.x - FigureCentre[p.figure].x, p.y - FigureCentre[p.figure].y}, settings.projection);
    p.x = at.dx;
    p.y = at.dy;
    p.figure = circleOf[p.figure];
    offsets.push_back(p);
  }
  return Build_Paper_Circles(circles, cell, settings, offsets, paper, alongside);
}

PaperSettings Window_Paper_Settings(bool recalculated) {
  PaperSettings paper;
  paper.levelRule = PaperLevelRule::Slider;
  paper.loadedCirclesOnly = true;
  paper.kind = recalculated ? PaperKind::Recalculated : PaperKind::Measured;
  return paper;
}
