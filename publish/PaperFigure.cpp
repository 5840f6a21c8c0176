#include "publish/PaperFigure.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "files/FileNames.h"
#include "geometry/Stereo.h"
#include "measured/Render.h"
#include "publish/ColorMap.h"
#include "publish/PaperText.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double MmPerPt = 25.4 / 72.0;
constexpr double RimRadius = PaperRimRadius;  // the window's rim, in its pixels

// ---- Texts: runs of plain and bold characters ------------------------------------------------

using Run = TextRun;
using Runs = TextRuns;

enum class Anchor { Start, Middle, End };

std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string SvgTspans(const Runs& runs) {
  std::string m;
  for (const Run& r : runs) {
    std::string style;
    if (r.bold) style += " font-weight=\"bold\"";
    m += style.empty() ? Escaped(r.text) : "<tspan" + style + ">" + Escaped(r.text) + "</tspan>";
  }
  return m;
}

// ---- Drawing: cairo for the shapes and the texts, or texts as SVG text elements --------------

struct TextItem {
  double x, y, sizePt;
  Anchor anchor;
  Runs runs;
};

class Painter {
 public:
  Painter(cairo_t* cr, bool svgText, bool measured)
      : cr_(cr), svgText_(svgText), measured_(measured) {}

  cairo_t* cr() { return cr_; }
  const std::vector<TextItem>& Texts() const { return texts_; }
  const std::vector<PaperTextBox>& Boxes() const { return boxes_; }

  // Text with its baseline at y, set smaller where it would be wider than maxWidth (mm, 0 for no
  // limit): a legend line or a label never runs off the page. Returns its box.
  PaperTextBox Text(double x, double y, double sizePt, Anchor anchor, Runs runs,
                    double maxWidth = 0) {
    // A title is the user's bytes and a label the file's: text that is not UTF-8 would make the
    // SVG no XML and stop cairo, so odd bytes are written as \xHH, as in the messages.
    for (Run& run : runs) run.text = Shown_Name(run.text);
    double width = Width(sizePt, runs);
    if (maxWidth > 0 && width > maxWidth) {
      sizePt *= maxWidth / width;
      width = Width(sizePt, runs);
    }
    const double align = anchor == Anchor::Start ? 0 : anchor == Anchor::Middle ? 0.5 : 1;
    const double sizeMm = sizePt * MmPerPt;
    PaperTextBox box;
    for (const Run& run : runs) box.text += run.text;
    box.x0 = x - align * width;
    box.x1 = box.x0 + width;
    box.y0 = y - 0.76 * sizeMm;  // DejaVu Sans: ascent of capitals and digits, descent
    box.y1 = y + 0.24 * sizeMm;
    boxes_.push_back(box);
    if (svgText_) {
      texts_.push_back({x, y, sizePt, anchor, std::move(runs)});
      return box;
    }
    cairo_set_source_rgb(cr_, 0, 0, 0);
    Show_Text(cr_, x, y, sizeMm, align, runs);
    return box;
  }

  // The width a text would take, in millimetres.
  double Width(double sizePt, const Runs& runs) {
    if (measured_) return Text_Width(cr_, sizePt * MmPerPt, runs);
    return Paper_Text_Em(runs) * sizePt * MmPerPt;
  }

 private:
  cairo_t* cr_;
  bool svgText_;
  bool measured_;  // the fonts are there to measure with
  std::vector<TextItem> texts_;
  std::vector<PaperTextBox> boxes_;
};

void SetColor(cairo_t* cr, const Rgb& c) {
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

void CirclePath(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * Pi);
  cairo_close_path(cr);
}

// Steps of 1, 2 or 5 times a power of ten, about four of them across span.
double TickStep(double span) {
  if (!(span > 0)) return 1;
  const double raw = span / 4;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double f : {1.0, 2.0, 5.0})
    if (raw <= f * p) return f * p;
  return 10 * p;
}

// Whether the slot's rings hold what the cell layout reads.
bool CellsDrawable(const PoleFigureStore& store, int f, int& nA, int& nB) {
  if (store.PFLoaded[f] != 1 || !render_detail::HeaderUsable(store, f)) return false;
  nA = PF_Last_Ring(store, f);
  nB = PF_Ring_Values(store, f);
  if (nA < 0 || nB <= 0 || store.PFData[f].size() < static_cast<size_t>(nA) + 1) return false;
  for (int i = 0; i <= nA; ++i)
    if (store.PFData[f][i].size() < static_cast<size_t>(nB)) return false;
  return true;
}

// ---- The scene --------------------------------------------------------------------------------

struct Drawing {
  const ComposeSettings& settings;
  const PaperSettings& paper;
  const PaperScene& scene;
  const ColorMap& map;

  // The groups a figure is drawn in, kept until the page is finished: cairo's SVG surface loses
  // the memory of a group's recording when the group is let go before the page is written.
  std::vector<cairo_pattern_t*>* groups;

  bool Stopped() const { return paper.stop && paper.stop->load(std::memory_order_relaxed) != 0; }
  // Ends the group begun last and makes it the source.
  void Source_From_Group(cairo_t* cr) const {
    cairo_pattern_t* group = cairo_pop_group(cr);
    cairo_set_source(cr, group);
    groups->push_back(group);
  }
  // The colour of a value in the file's units of figure fig.
  Rgb Of(const PaperFigure& fig, double v) const {
    return map.At((v - fig.bottom) / (fig.top - fig.bottom));
  }
};

uint32_t Argb(const Rgb& c) {
  return 0xff000000u | static_cast<uint32_t>(std::lround(c.r * 255)) << 16 |
         static_cast<uint32_t>(std::lround(c.g * 255)) << 8 |
         static_cast<uint32_t>(std::lround(c.b * 255));
}

// An image of side px covering the square of half side `half` (window pixels) around a figure's
// centre; fill(x, y) gives each pixel's colour from its centre's offset, 0 for none. False, with
// nothing drawn, when the drawing was stopped.
template <typename Fill>
bool PaintImage(cairo_t* cr, const Drawing& d, double cx, double cy, double k, double half,
                double clipRadius, Fill fill) {
  const int px =
      std::clamp(static_cast<int>(std::ceil(2 * half * k / 25.4 * d.paper.dpi)), 2, 8000);
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px);
  cairo_surface_flush(img);
  uint8_t* data = cairo_image_surface_get_data(img);
  const int stride = cairo_image_surface_get_stride(img);
  const double step = 2 * half / px;
  for (int y = 0; y < px; ++y) {
    if (d.Stopped()) {
      cairo_surface_destroy(img);
      return false;
    }
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(stride) * y);
    for (int x = 0; x < px; ++x) row[x] = fill(-half + (x + 0.5) * step, -half + (y + 0.5) * step);
  }
  cairo_surface_mark_dirty(img);
  cairo_save(cr);
  // A smooth edge where the image ends, not the steps of its pixels.
  CirclePath(cr, cx, cy, clipRadius * k);
  cairo_clip(cr);
  cairo_translate(cr, cx - half * k, cy - half * k);
  cairo_scale(cr, 2 * half * k / px, 2 * half * k / px);
  cairo_set_source_surface(cr, img, 0, 0);
  // Each image pixel is a sample of the field: no smoothing of neighbours across the page.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(img);
  return true;
}

// The turn that takes the window's first sample axis (straight down) to where the paper puts it,
// in cairo's sense (clockwise on the page, y growing downward).
double AxisTurn(SampleDirection d) {
  switch (d) {
    case SampleDirection::South:
      return 0;
    case SampleDirection::East:
      return -Pi / 2;
    case SampleDirection::North:
      return Pi;
    case SampleDirection::West:
      return Pi / 2;
  }
  return 0;
}

struct Offset {
  double x, y;
};
Offset Turned(double x, double y, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {std::round(1e12 * (x * c - y * s)) / 1e12, std::round(1e12 * (x * s + y * c)) / 1e12};
}

// The cells of one figure, each centred on its own tilt and azimuth, in the current transform.
void DrawCells(cairo_t* cr, const Drawing& d, const PaperFigure& fig, double cx, double cy,
               double k, double R) {
  const PoleFigureStore& store = *fig.store;
  const int f = fig.slot;
  const Projection projection = d.scene.projection;
  const PaperLayout& L = d.scene.layout;
  int nA = 0, nB = 0;
  if (!CellsDrawable(store, f, nA, nB)) return;
  const double aStep = store.AlphaStep[f], bStep = store.BetaStep[f];
  // Where the cells are finer than a reader can tell apart at this size, they are one image
  // clipped to the disc: the picture's cost then follows its size, not the file's. Only the
  // rings with a band this side of the equator count.
  int drawn = 0;
  for (int i = 0; i <= nA; ++i) {
    const PFBand band = PF_Ring_Band(aStep, i);
    if (!(band.from < band.to)) break;
    ++drawn;
  }
  const double discMm2 = Pi * R * R;
  if (static_cast<double>(drawn) * nB > PaperVectorCellsPerMm2 * discMm2) {
    // Ring i holds the tilts of its band (the nearest ring's), value j the azimuths
    // j * bStep -+ bStep / 2, as the vector cells below.
    const double outer = ProjectedRadius(PF_Ring_Band(aStep, nA).to, projection);
    const auto& rings = store.PFData[f];
    PaintImage(cr, d, cx, cy, k, outer, outer, [&](double x, double y) {
      const StereoAngles a = ProjectedAnglesAt(x, y, projection);
      const int i = std::clamp(static_cast<int>(std::floor(a.alpha / aStep + 0.5)), 0, nA);
      double t = a.beta + 0.5 * bStep;
      if (t >= 360.0) t -= 360.0;
      const int j = static_cast<int>(t / bStep);
      if (j >= nB) return 0u;
      return Argb(d.Of(fig, rings[i][j]));
    });
    return;
  }
  // Each sector reaches a little under the next one in azimuth and the next ring outward,
  // which are drawn after it: no hairline of the ground shows between neighbours where a
  // viewer smooths the edges.
  const double under = 0.15 * L.width / 170.0;  // millimetres
  for (int i = 0; i <= nA && !d.Stopped(); ++i) {
    const PFBand band = PF_Ring_Band(aStep, i);
    if (!(band.from < band.to)) continue;
    const double rIn = ProjectedRadius(band.from, projection) * k;
    const double rOut =
        ProjectedRadius(band.to, projection) * k + (i < nA && band.to < 90 ? under : 0);
    const double dTheta = std::min(under / rOut, 0.2 * bStep * Pi / 180);
    // Near the pole the sectors are narrower than a device pixel, and their smoothed edges let
    // the ground through as a light seam disc: a band of the ring's mean colour lies under them
    // (a stroke, so that every filled shape of the figure is one cell).
    double mean = 0;
    for (int j = 0; j < nB; ++j) mean += store.PFData[f][i][j];
    mean /= nB;
    cairo_save(cr);
    SetColor(cr, d.Of(fig, mean));
    cairo_set_line_width(cr, rOut - rIn);
    CirclePath(cr, cx, cy, 0.5 * (rIn + rOut));
    cairo_stroke(cr);
    cairo_restore(cr);
    for (int j = 0; j < nB; ++j) {
      const double betaFrom = j * bStep - 0.5 * bStep, betaTo = j * bStep + 0.5 * bStep;
      const double t0 = (90.0 - betaTo) * Pi / 180 - dTheta;
      const double t1 = (90.0 - betaFrom) * Pi / 180;
      // Each sector starts at its outer corner on the betaTo side.
      cairo_move_to(cr, cx + rOut * std::cos(t0), cy + rOut * std::sin(t0));
      cairo_arc(cr, cx, cy, rOut, t0, t1);
      if (rIn > 0)
        cairo_arc_negative(cr, cx, cy, rIn, t1, t0);
      else
        cairo_line_to(cr, cx, cy);
      cairo_close_path(cr);
      SetColor(cr, d.Of(fig, store.PFData[f][i][j]));
      cairo_fill(cr);
    }
  }
}

// A bar of the colour map from bottom to top (y grows downward), with level lines across it in
// contours mode.
void DrawBar(cairo_t* cr, const Drawing& d, double x, double y, double w, double h,
             const std::vector<double>& levels, double lo, double hi) {
  const double hair = 0.25 * d.scene.layout.width / 170.0;
  const bool contours = d.settings.mode == DisplayMode::Contours;
  if (contours && d.map.name == "grey") {
    cairo_set_source_rgb(cr, 1, 1, 1);  // black lines on white: the bar only places the levels
  } else {
    cairo_pattern_t* ramp = cairo_pattern_create_linear(0, y + h, 0, y);
    for (int i = 0; i < 256; ++i) {
      const Rgb& c = d.map.table[i];
      cairo_pattern_add_color_stop_rgb(ramp, i / 255.0, c.r, c.g, c.b);
    }
    cairo_set_source(cr, ramp);
    cairo_pattern_destroy(ramp);
  }
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_set_line_width(cr, 0.8 * hair);
  if (contours)
    for (double v : levels) {
      if (!(v > lo && v < hi)) continue;
      const double ly = y + h - h * (v - lo) / (hi - lo);
      cairo_move_to(cr, x, ly);
      cairo_line_to(cr, x + w, ly);
      if (d.map.name == "grey")
        cairo_set_source_rgb(cr, 0, 0, 0);
      else
        cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_stroke(cr);
    }
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, hair);
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
}

// The ticks beside a bar: the given levels, or steps of 1, 2 or 5; an end beyond which values
// were clipped says so (">= 8").
void DrawTicks(Painter& p, const Drawing& d, double x, double y, double h, double lo, double hi,
               const std::vector<double>& given, bool clippedLow, bool clippedHigh, double sizePt,
               double maxWidth) {
  cairo_t* cr = p.cr();
  const double em = d.scene.layout.fontPt * MmPerPt;
  std::vector<std::pair<double, std::string>> ticks;
  if (!given.empty()) {
    for (double v : given)
      if (v >= lo - 1e-9 * std::fabs(hi - lo) && v <= hi + 1e-9 * std::fabs(hi - lo))
        ticks.push_back({v, Paper_Number(v)});
  } else {
    const double step = TickStep(hi - lo);
    for (double kk = std::ceil(lo / step - 1e-9); kk * step <= hi * (1 + 1e-9) + 1e-12; ++kk)
      ticks.push_back({kk * step, Paper_Number(kk * step)});
  }
  const double gap = 1.1 * sizePt * MmPerPt;  // labels closer than this to an end's are left out
  auto at = [&](double v) { return y + h - h * (v - lo) / (hi - lo); };
  std::vector<std::pair<double, std::string>> ends;
  if (clippedHigh) ends.push_back({hi, "\u2265 " + Paper_Number(hi)});
  if (clippedLow) ends.push_back({lo, "\u2264 " + Paper_Number(lo)});
  for (const auto& e : ends)
    ticks.erase(
        std::remove_if(ticks.begin(), ticks.end(),
                       [&](const auto& t) { return std::fabs(at(t.first) - at(e.first)) < gap; }),
        ticks.end());
  ticks.insert(ticks.end(), ends.begin(), ends.end());
  double lastY = INFINITY;
  std::sort(ticks.begin(), ticks.end());
  for (const auto& [v, text] : ticks) {
    const double ty = at(v);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x, ty);
    cairo_line_to(cr, x + 0.35 * em, ty);
    cairo_stroke(cr);
    if (lastY - ty < gap && std::isfinite(lastY)) continue;  // labels would touch
    p.Text(x + 0.6 * em, ty + 0.3 * em, sizePt, Anchor::Start, {{text}}, maxWidth);
    lastY = ty;
  }
}

void DrawFigure(Painter& p, const Drawing& d, int f) {
  cairo_t* cr = p.cr();
  const PaperLayout& L = d.scene.layout;
  const PaperFigure& fig = d.scene.figures[f];
  const double cx = L.cx[f], cy = L.cy[f], R = L.radius, k = R / RimRadius;
  const double em = L.fontPt * MmPerPt;
  const double hair = 0.25 * L.width / 170.0;
  const double turn = AxisTurn(d.paper.xDirection);
  auto turnAboutCentre = [&] {
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, turn);
    cairo_translate(cr, -cx, -cy);
  };

  // The figure is drawn as a group and put onto the page through one clip to its disc: an SVG
  // then holds one clip path a figure instead of one for every cell.
  cairo_push_group(cr);
  CirclePath(cr, cx, cy, R);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  if (fig.loaded && fig.store) {
    cairo_save(cr);
    turnAboutCentre();
    switch (d.settings.mode) {
      case DisplayMode::Cells:
        DrawCells(cr, d, fig, cx, cy, k, R);
        break;
      case DisplayMode::Shaded: {
        FigureField field;
        if (!field.Build(*fig.store, fig.slot, d.scene.projection)) break;
        const double outer = field.OuterRadius();
        PaintImage(cr, d, cx, cy, k, outer, outer, [&](double x, double y) {
          const double v = field.At(x, y);
          return std::isnan(v) ? 0u : Argb(d.Of(fig, v));
        });
        break;
      }
      case DisplayMode::Contours:
        break;
    }
    cairo_restore(cr);
  }
  d.Source_From_Group(cr);
  cairo_save(cr);
  CirclePath(cr, cx, cy, R);
  cairo_clip(cr);
  cairo_paint(cr);
  cairo_restore(cr);

  // Contour lines, cut at the end of the measured range.
  if (!fig.contours.empty()) {
    cairo_push_group(cr);
    cairo_save(cr);
    turnAboutCentre();
    cairo_set_line_width(cr, hair);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const bool black = d.map.name == "grey";
    for (const ContourLine& line : fig.contours) {
      if (line.points.size() < 2) continue;
      cairo_move_to(cr, cx + line.points[0].x * k, cy + line.points[0].y * k);
      for (size_t i = 1; i < line.points.size(); ++i)
        cairo_line_to(cr, cx + line.points[i].x * k, cy + line.points[i].y * k);
      if (line.closed) cairo_close_path(cr);
      if (black)
        cairo_set_source_rgb(cr, 0, 0, 0);
      else
        SetColor(cr, d.Of(fig, line.level));
      cairo_stroke(cr);
    }
    cairo_restore(cr);
    d.Source_From_Group(cr);
    cairo_save(cr);
    CirclePath(cr, cx, cy, (fig.rangeRadius > 0 ? fig.rangeRadius : RimRadius) * k);
    cairo_clip(cr);
    cairo_paint(cr);
    cairo_restore(cr);
  }

  // The rim, the dotted end of the measured range, the sample axes.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1.2 * hair);
  CirclePath(cr, cx, cy, R);
  cairo_stroke(cr);
  if (fig.rangeRadius > 0) {
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_set_line_width(cr, 1.4 * hair);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double dash[2] = {0, 3 * hair};
    cairo_set_dash(cr, dash, 2, 0);
    CirclePath(cr, cx, cy, fig.rangeRadius * k);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  const double tick = 0.45 * em;
  const double axisPt = 0.9 * L.fontPt;
  for (int axis = 0; axis < 2; ++axis) {
    // The first axis where the window's x points (down), turned; the second a quarter on.
    const Offset dir = axis == 0 ? Turned(0, 1, turn) : Turned(1, 0, turn);
    cairo_move_to(cr, cx + dir.x * R, cy + dir.y * R);
    cairo_line_to(cr, cx + dir.x * (R + tick), cy + dir.y * (R + tick));
    cairo_stroke(cr);
    const std::string& name = d.paper.axes[axis];
    // Beside the circle a name has the margin left of the figure's share of the width.
    const double side = 2.4 * em - tick - 0.35 * em;
    if (dir.y > 0.5)
      p.Text(cx, cy + R + tick + 1.0 * em, axisPt, Anchor::Middle, {{name}}, 2 * R);
    else if (dir.y < -0.5)
      p.Text(cx, cy - R - tick - 0.3 * em, axisPt, Anchor::Middle, {{name}}, 2 * R);
    else if (dir.x > 0)
      p.Text(cx + R + tick + 0.25 * em, cy + 0.35 * em, axisPt, Anchor::Start, {{name}}, side);
    else
      p.Text(cx - R - tick - 0.25 * em, cy + 0.35 * em, axisPt, Anchor::End, {{name}}, side);
  }

  // The simulated poles.
  const double rp = 0.55 * L.width / 170.0;
  auto at = [&](double x, double y) {
    const Offset o = Turned(x * k, y * k, turn);
    return Offset{cx + o.x, cy + o.y};
  };
  if (d.scene.mirror) {
    cairo_set_source_rgb(cr, 0, 128 / 255.0, 0);
    cairo_set_line_width(cr, 0.6 * hair);
    for (const PlottedPole& pole : fig.poles)
      for (auto [sx, sy] : {std::pair{1, -1}, std::pair{-1, -1}, std::pair{-1, 1}}) {
        const Offset o = at(sx * pole.x, sy * pole.y);
        CirclePath(cr, o.x, o.y, 1.5 * rp);
        cairo_stroke(cr);
      }
  }
  cairo_set_source_rgb(cr, 1, 0, 0);
  for (const PlottedPole& pole : fig.poles) {
    const Offset o = at(pole.x, pole.y);
    CirclePath(cr, o.x, o.y, rp);
  }
  cairo_fill(cr);
  if (d.paper.poleLabels) {
    std::vector<const PlottedPole*> shown;
    for (const PlottedPole& pole : fig.poles) {
      // A direction reached through two parallel planes is labelled once.
      const bool again = std::any_of(shown.begin(), shown.end(), [&](const PlottedPole* q) {
        return std::hypot(q->x - pole.x, q->y - pole.y) < 0.5;
      });
      if (again) continue;
      shown.push_back(&pole);
      Runs runs;
      Append_Plane(runs, pole.plane, fig.fourIndex);
      const Offset o = at(pole.x, pole.y);
      p.Text(o.x + 1.6 * rp, o.y - 0.8 * rp, 0.7 * L.fontPt, Anchor::Start, runs);
    }
  }

  // Each contour's level written on it, where no other label is.
  if (d.paper.labelLevels && !fig.contours.empty()) {
    std::vector<PaperTextBox> placed;
    const double sizePt = 0.6 * L.fontPt, sizeMm = sizePt * MmPerPt;
    for (const ContourLine& line : fig.contours) {
      if (line.points.size() < 8) continue;
      const std::string text = Paper_Number(line.level * fig.shown);
      const double w = p.Width(sizePt, {{text}});
      // The labels sit at the line's point farthest along the turned first axis, or failing
      // room there, at its middle.
      for (size_t pick : {line.points.size() / 2, size_t{0}, line.points.size() / 4}) {
        const FieldPoint q = line.points[pick];
        if (fig.rangeRadius > 0 && std::hypot(q.x, q.y) > fig.rangeRadius) continue;
        const Offset o = at(q.x, q.y);
        PaperTextBox box{text, o.x - 0.5 * w - 0.15 * sizeMm, o.y - 0.5 * sizeMm,
                         o.x + 0.5 * w + 0.15 * sizeMm, o.y + 0.5 * sizeMm};
        const bool clash = std::any_of(placed.begin(), placed.end(), [&](const PaperTextBox& b) {
          return box.x0 < b.x1 && b.x0 < box.x1 && box.y0 < b.y1 && b.y0 < box.y1;
        });
        if (clash || std::hypot(o.x - cx, o.y - cy) + 0.5 * w > R) continue;
        placed.push_back(box);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
        cairo_fill(cr);
        p.Text(o.x, o.y + 0.36 * sizeMm, sizePt, Anchor::Middle, {{text}});
        break;
      }
    }
  }

  // Family and, on a measured figure, the plane the file names, above; the RP of a recalculated
  // figure below.
  Runs label;
  Append_Family(label, {fig.familyHkl.h, fig.familyHkl.k, fig.familyHkl.l}, fig.fourIndex);
  if (!fig.label.empty() && d.paper.kind == PaperKind::Measured) {
    // The plane the file names, in brackets even where the file writes it bare ("001").
    const bool bracketed = std::string_view("([{").find(fig.label.front()) != std::string::npos;
    label.push_back({"  " + (bracketed ? fig.label : "(" + fig.label + ")")});
  }
  const double cellW = L.cellW;
  // Within the figure's share of the width, a little short of its edges.
  const double labelW = 1.9 * std::min(cx - L.cellX[f], L.cellX[f] + cellW - cx);
  p.Text(cx, L.labelY[f], L.fontPt, Anchor::Middle, label, labelW);
  if (std::isfinite(fig.rp)) {
    char rpText[48];
    std::snprintf(rpText, sizeof rpText, "RP %.1f %%", fig.rp);
    p.Text(cx, cy + R + 2.4 * em + 0.9 * em, 0.85 * L.fontPt, Anchor::Middle, {{rpText}}, labelW);
  }

  // A bar of its own, when each figure has its own scale.
  if (L.figureBars && fig.loaded) {
    const double bx = cx + R + 2.2 * em, bw = std::min(L.barW, 1.2 * em);
    const double by = cy - 0.8 * R, bh = 1.6 * R;
    const double lo = fig.bottom * fig.shown, hi = fig.top * fig.shown;
    const bool raw = d.paper.raw;
    std::vector<double> levels;
    for (double l : fig.levels) levels.push_back(raw ? l / fig.top : l * fig.shown);
    DrawBar(cr, d, bx, by, bw, bh, levels, raw ? 0 : lo, raw ? 1 : hi);
    const double right = L.cellX[f] + cellW;
    DrawTicks(p, d, bx + bw, by, bh, raw ? 0 : lo, raw ? 1 : hi, {}, false, false, 0.7 * L.fontPt,
              std::max(1.0, right - bx - bw - 0.6 * em));
  }
}

// The legend: the shared bar with its ticks and units, the levels, each figure's range, the
// projection and the sample's normal.
void DrawLegend(Painter& p, const Drawing& d) {
  cairo_t* cr = p.cr();
  const PaperLayout& L = d.scene.layout;
  const PaperScene& S = d.scene;
  const double em = L.fontPt * MmPerPt;
  const double tickPt = 0.85 * L.fontPt;
  const double lineH = 1.3 * tickPt * MmPerPt;
  const double right = L.width - 0.015 * L.width;
  const bool own = d.paper.raw || d.paper.scaleEach;
  if (!own) {
    DrawBar(cr, d, L.barX, L.barY, L.barW, L.barH, S.levels, S.scaleMin, S.scaleMax);
    DrawTicks(p, d, L.barX + L.barW, L.barY, L.barH, S.scaleMin, S.scaleMax,
              d.paper.levelsAt.empty() ? std::vector<double>{} : S.levels, S.clippedLow,
              S.clippedHigh, tickPt, std::max(1.0, right - L.barX - L.barW - 0.6 * em));
    p.Text(L.barX, L.barY - 0.8 * em, L.fontPt, Anchor::Start, {{S.units, true}}, right - L.barX);
  } else {
    p.Text(L.barX, L.barY - 0.8 * em, L.fontPt, Anchor::Start, {{S.units, true}}, right - L.barX);
  }
  double ty = own ? L.barY + 0.4 * em : L.legendY;
  const double x = own ? L.barX : L.textX;
  const double width = right - x;
  auto line = [&](const Runs& runs) {
    p.Text(x, ty, tickPt, Anchor::Start, runs, width);
    ty += lineH;
  };
  if (d.settings.mode == DisplayMode::Contours && !S.levels.empty() && !own) {
    std::string text = "levels (" + S.units + "):";
    for (double l : S.levels) text += " " + Paper_Number(l);
    line({{text}});
  }
  if (own) line({{d.paper.raw ? "raw: of each figure's maximum" : "each figure on its own scale"}});
  bool any = false;
  for (const PaperFigure& fig : S.figures) {
    if (!fig.loaded) continue;
    if (!any) {
      line({{"min \u2013 max", true}});
      any = true;
    }
    Runs runs;
    Append_Family(runs, {fig.familyHkl.h, fig.familyHkl.k, fig.familyHkl.l}, fig.fourIndex);
    runs.push_back({"  " + Paper_Number(fig.min * fig.shown) + " \u2013 " +
                    Paper_Number(fig.max * fig.shown)});
    line(runs);
  }
  line({{S.projection == Projection::EqualArea ? "equal-area, upper hemisphere"
                                               : "stereographic, upper hemisphere"}});
  line({{d.paper.axes[2] + " at the centre"}});
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// cairo names the SVG's surfaces and images by numbers counted over the whole process; they are
// numbered again here in order of appearance, so the same figure gives the same file.
void StableSvgIds(std::vector<uint8_t>& svg) {
  std::string text(svg.begin(), svg.end()), out;
  std::map<std::string, int> renamed;
  size_t at = 0;
  while (at < text.size()) {
    size_t next = std::string::npos, prefixLength = 0;
    for (const char* prefix :
         {"id=\"surface", "#surface", "id=\"image", "#image", "id=\"source", "#source"}) {
      const size_t found = text.find(prefix, at);
      if (found < next) {
        next = found;
        prefixLength = std::strlen(prefix);
      }
    }
    if (next == std::string::npos) break;
    size_t end = next + prefixLength;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    out.append(text, at, next + prefixLength - at);
    if (end > next + prefixLength) {
      const std::string kind = text.substr(next, prefixLength);
      const std::string name = kind.substr(kind.find_first_not_of("id=\"#")) +
                               text.substr(next + prefixLength, end - next - prefixLength);
      const auto found = renamed.emplace(name, static_cast<int>(renamed.size()) + 1).first;
      out += std::to_string(found->second);
    }
    at = end;
  }
  out.append(text, at, std::string::npos);
  svg.assign(out.begin(), out.end());
}

// The texts kept aside for an SVG, as text elements before its end: searchable, selectable and
// editable, where cairo would draw every glyph as an outline.
void InsertSvgTexts(std::vector<uint8_t>& svg, const std::vector<TextItem>& texts) {
  std::string add;
  for (const TextItem& t : texts) {
    const char* anchor = t.anchor == Anchor::Start    ? "start"
                         : t.anchor == Anchor::Middle ? "middle"
                                                      : "end";
    char head[256];
    std::snprintf(head, sizeof head,
                  "<text x=\"%.3f\" y=\"%.3f\" font-family=\"DejaVu Sans\" font-size=\"%.3f\" "
                  "text-anchor=\"%s\" xml:space=\"preserve\">",
                  t.x / MmPerPt, t.y / MmPerPt, t.sizePt, anchor);
    add += head + SvgTspans(t.runs) + "</text>\n";
  }
  const std::string end = "</svg>";
  const auto at = std::search(svg.rbegin(), svg.rend(), end.rbegin(), end.rend());
  const size_t pos = at == svg.rend() ? svg.size() : svg.rend() - at - end.size();
  svg.insert(svg.begin() + static_cast<std::ptrdiff_t>(pos), add.begin(), add.end());
}

}  // namespace

bool Draw_Paper_Scene(PaperFormat format, const PoleFigureStore* /*store*/,
                      const ComposeSettings& settings, const PaperScene& scene,
                      const PaperSettings& paper, PaperOutput& out, std::string& error) {
  ColorMap map;
  if (!Color_Map_By_Name(paper.colorMap, paper.reverse, map)) {
    error = "unknown colour map '" + paper.colorMap + "'";
    return false;
  }
  // A signed difference diverges from 0: blue below, red above, white at no difference.
  if (paper.kind == PaperKind::Difference) Color_Map_By_Name(Diverging_Color_Map, false, map);
  if (!(paper.widthMm >= 20 && paper.widthMm <= 2000) || paper.dpi < 10 || paper.dpi > 2400) {
    error = "the picture's size is out of range";
    return false;
  }
  std::string why;
  // An SVG keeps its texts as text, but they are measured like the others where the fonts are.
  const bool fonts = Paper_Fonts_Ready(why);
  if (format != PaperFormat::Svg && !fonts) {
    error = "the picture could not be drawn: " + why;
    return false;
  }
  const std::string title = Shown_Name(paper.title);  // as the page shows it
  const PaperLayout& L = scene.layout;
  out = {};
  cairo_surface_t* surface = nullptr;
  double unit = 1;  // device units per millimetre
  switch (format) {
    case PaperFormat::Png: {
      unit = paper.dpi / 25.4;
      out.width = static_cast<int>(std::ceil(L.width * unit));
      out.height = static_cast<int>(std::ceil(L.height * unit));
      surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, out.width, out.height);
      break;
    }
    case PaperFormat::Svg:
      unit = 1 / MmPerPt;
      surface = cairo_svg_surface_create_for_stream(AppendBytes, &out.bytes, L.width * unit,
                                                    L.height * unit);
      break;
    case PaperFormat::Pdf:
      unit = 1 / MmPerPt;
      surface = cairo_pdf_surface_create_for_stream(AppendBytes, &out.bytes, L.width * unit,
                                                    L.height * unit);
      // The same figure gives the same file: no date of making.
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "");
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "pole-figures");
      if (!title.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
      break;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, unit, unit);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  std::vector<TextItem> svgTexts;
  std::vector<cairo_pattern_t*> groups;
  {
    Painter painter(cr, format == PaperFormat::Svg, fonts);
    const Drawing d{settings, paper, scene, map, &groups};
    for (size_t f = 0; f < scene.figures.size() && !d.Stopped(); ++f)
      DrawFigure(painter, d, static_cast<int>(f));
    const bool anyLoaded = std::any_of(scene.figures.begin(), scene.figures.end(),
                                       [](const PaperFigure& fig) { return fig.loaded; });
    if (L.bar && anyLoaded) DrawLegend(painter, d);
    const double inside = L.width - 2 * 0.015 * L.width;
    if (!title.empty())
      painter.Text(L.width / 2, L.titleY, 1.3 * L.fontPt, Anchor::Middle, {{title, true}}, inside);
    if (paper.kind != PaperKind::Measured) {
      const char* kind = paper.kind == PaperKind::Recalculated ? "recalculated from the ODF"
                         : paper.kind == PaperKind::Difference
                             ? "difference: measured \u2212 recalculated"
                             : "difference: |measured \u2212 recalculated|";
      painter.Text(L.width / 2, L.kindY, L.fontPt, Anchor::Middle, {{kind}}, inside);
    }
    if (!scene.caption.empty())
      painter.Text(L.width / 2, L.captionY, 0.9 * L.fontPt, Anchor::Middle, scene.caption, inside);
    svgTexts = painter.Texts();
    out.texts = painter.Boxes();
  }
  const bool stopped = paper.stop && paper.stop->load() != 0;
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  if (format == PaperFormat::Png && status == CAIRO_STATUS_SUCCESS && !stopped) {
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    uint8_t* dst = out.rgb.data();
    for (int y = 0; y < out.height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(stride) * y);
      for (int x = 0; x < out.width; ++x) {
        *dst++ = static_cast<uint8_t>(row[x] >> 16);
        *dst++ = static_cast<uint8_t>(row[x] >> 8);
        *dst++ = static_cast<uint8_t>(row[x]);
      }
    }
  }
  cairo_surface_finish(surface);
  // Each group's recording is finished as well as let go: a vector page keeps a snapshot of a
  // group it painted, and the snapshot and the recording hold each other, so letting the pattern go
  // alone would keep every command the figure was drawn with. Finishing frees them.
  for (cairo_pattern_t* group : groups) {
    cairo_surface_t* recording = nullptr;
    if (cairo_pattern_get_surface(group, &recording) == CAIRO_STATUS_SUCCESS)
      cairo_surface_finish(recording);
    cairo_pattern_destroy(group);
  }
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (stopped) {
    error = "stopped";
    out = {};
    return false;
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    error = std::string("the picture could not be drawn: ") + cairo_status_to_string(status);
    out = {};
    return false;
  }
  if (format == PaperFormat::Svg) {
    StableSvgIds(out.bytes);
    InsertSvgTexts(out.bytes, svgTexts);
  }
  return true;
}

bool Draw_Paper_Figure(PaperFormat format, const PoleFigureStore* store,
                       const ComposeSettings& settings, const std::vector<PlottedPole>& poles,
                       const PaperSettings& paper, PaperOutput& out, std::string& error) {
  return Draw_Paper_Scene(format, store, settings, Build_Paper_Scene(store, settings, poles, paper),
                          paper, out, error);
}
