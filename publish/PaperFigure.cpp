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

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Decimals enough to tell values of this size apart on a scale.
int DecimalsFor(double span) {
  if (!(span > 0)) return 2;
  if (span >= 100) return 0;
  if (span >= 10) return 1;
  if (span >= 1) return 2;
  return 3;
}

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
  Painter(cairo_t* cr, bool svgText) : cr_(cr), svgText_(svgText) {}

  cairo_t* cr() { return cr_; }
  const std::vector<TextItem>& Texts() const { return texts_; }

  // Text with its baseline at y.
  void Text(double x, double y, double sizePt, Anchor anchor, Runs runs) {
    // A title is the user's bytes and a label the file's: text that is not UTF-8 would make the
    // SVG no XML and stop cairo, so odd bytes are written as \xHH, as in the messages.
    for (Run& run : runs) run.text = Shown_Name(run.text);
    if (svgText_) {
      texts_.push_back({x, y, sizePt, anchor, std::move(runs)});
      return;
    }
    cairo_set_source_rgb(cr_, 0, 0, 0);
    const double align = anchor == Anchor::Start ? 0 : anchor == Anchor::Middle ? 0.5 : 1;
    Show_Text(cr_, x, y, sizePt * MmPerPt, align, runs);
  }

 private:
  cairo_t* cr_;
  bool svgText_;
  std::vector<TextItem> texts_;
};

void SetColor(cairo_t* cr, const Rgb& c) {
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

void CirclePath(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * Pi);
  cairo_close_path(cr);
}

// Steps of 1, 2 or 5 times a power of ten, about four of them up to max.
double TickStep(double max) {
  if (!(max > 0)) return 1;
  const double raw = max / 4;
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
  const PoleFigureStore* store;
  const ComposeSettings& settings;
  const PaperSettings& paper;
  const PaperScene& scene;
  const ColorMap& map;

  bool Stopped() const { return paper.stop && paper.stop->load(std::memory_order_relaxed) != 0; }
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
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(img);
  return true;
}

void DrawFigure(Painter& p, const Drawing& d, int f) {
  cairo_t* cr = p.cr();
  const PaperLayout& L = d.scene.layout;
  const PaperFigure& fig = d.scene.figures[f];
  const double cx = L.cx[f], cy = L.cy[f], R = L.radius, k = R / RimRadius;
  const double em = L.fontPt * MmPerPt;
  const double hair = 0.25 * L.width / 170.0;

  // The figure is drawn as a group and put onto the page through one clip to its disc: an SVG
  // then holds one clip path a figure instead of one for every cell.
  cairo_push_group(cr);
  CirclePath(cr, cx, cy, R);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  const PoleFigureStore* store = d.store;
  const double top = fig.top;  // in the file's units
  if (fig.loaded && store) {
    switch (d.settings.mode) {
      case DisplayMode::Cells: {
        int nA = 0, nB = 0;
        if (!CellsDrawable(*store, f, nA, nB)) break;
        const double aStep = store->AlphaStep[f], bStep = store->BetaStep[f];
        // Where the cells are finer than a reader can tell apart at this size, they are one
        // image clipped to the disc: the picture's cost then follows its size, not the file's.
        // Only the rings with a band this side of the equator count.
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
          const double outer = StereoRadius(PF_Ring_Band(aStep, nA).to);
          const auto& rings = store->PFData[f];
          PaintImage(cr, d, cx, cy, k, outer, outer, [&](double x, double y) {
            const StereoAngles a = StereoAnglesAt(x, y);
            const int i = std::clamp(static_cast<int>(std::floor(a.alpha / aStep + 0.5)), 0, nA);
            double t = a.beta + 0.5 * bStep;
            if (t >= 360.0) t -= 360.0;
            const int j = static_cast<int>(t / bStep);
            if (j >= nB) return 0u;
            return Argb(d.map.At(rings[i][j] / top));
          });
          break;
        }
        // Each sector reaches a little under the next one in azimuth and the next ring outward,
        // which are drawn after it: no hairline of the ground shows between neighbours where a
        // viewer smooths the edges.
        const double under = 0.15 * L.width / 170.0;  // millimetres
        // The cells of the window: each centred on its own tilt and azimuth, none past the rim.
        for (int i = 0; i <= nA && !d.Stopped(); ++i) {
          const PFBand band = PF_Ring_Band(aStep, i);
          if (!(band.from < band.to)) continue;
          const double rIn = StereoRadius(band.from) * k;
          const double rOut = StereoRadius(band.to) * k + (i < nA && band.to < 90 ? under : 0);
          const double dTheta = std::min(under / rOut, 0.2 * bStep * Pi / 180);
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
            SetColor(cr, d.map.At(store->PFData[f][i][j] / top));
            cairo_fill(cr);
          }
        }
        break;
      }
      case DisplayMode::Shaded: {
        FigureField field;
        if (!field.Build(*store, f)) break;
        const double outer = field.OuterRadius();
        PaintImage(cr, d, cx, cy, k, outer, outer, [&](double x, double y) {
          const double v = field.At(x, y);
          return std::isnan(v) ? 0u : Argb(d.map.At(v / top));
        });
        break;
      }
      case DisplayMode::Contours:
        break;
    }
  }
  cairo_pop_group_to_source(cr);
  cairo_save(cr);
  CirclePath(cr, cx, cy, R);
  cairo_clip(cr);
  cairo_paint(cr);
  cairo_restore(cr);

  // Contour lines, cut at the end of the measured range.
  if (!fig.contours.empty()) {
    cairo_push_group(cr);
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
        SetColor(cr, d.map.At(line.level / top));
      cairo_stroke(cr);
    }
    cairo_pop_group_to_source(cr);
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
  cairo_move_to(cr, cx, cy + R);
  cairo_line_to(cr, cx, cy + R + tick);
  cairo_move_to(cr, cx + R, cy);
  cairo_line_to(cr, cx + R + tick, cy);
  cairo_stroke(cr);
  const double axisPt = 0.9 * L.fontPt;
  p.Text(cx, cy + R + tick + 1.0 * em, axisPt, Anchor::Middle, {{"X"}});
  p.Text(cx + R + tick + 0.25 * em, cy + 0.35 * em, axisPt, Anchor::Start, {{"Y"}});

  // The simulated poles.
  const double rp = 0.55 * L.width / 170.0;
  if (d.scene.mirror) {
    cairo_set_source_rgb(cr, 0, 128 / 255.0, 0);
    cairo_set_line_width(cr, 0.6 * hair);
    for (const PlottedPole& pole : fig.poles)
      for (auto [sx, sy] : {std::pair{1, -1}, std::pair{-1, -1}, std::pair{-1, 1}}) {
        CirclePath(cr, cx + sx * pole.x * k, cy + sy * pole.y * k, 1.5 * rp);
        cairo_stroke(cr);
      }
  }
  cairo_set_source_rgb(cr, 1, 0, 0);
  for (const PlottedPole& pole : fig.poles) CirclePath(cr, cx + pole.x * k, cy + pole.y * k, rp);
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
      p.Text(cx + pole.x * k + 1.6 * rp, cy + pole.y * k - 0.8 * rp, 0.7 * L.fontPt, Anchor::Start,
             runs);
    }
  }

  // Family and the plane the file names, above; the levels below.
  Runs label{{fig.family, true}};
  if (!fig.label.empty()) label.push_back({"  " + fig.label});
  p.Text(cx, L.labelY, L.fontPt, Anchor::Middle, label);
  if (!fig.levels.empty()) {
    const int dec = DecimalsFor(top * fig.shown);
    std::string text = "levels";
    double y = cy + R + 2.9 * em;
    for (size_t k = 0; k < fig.levels.size(); ++k) {
      if (k == 0 || k % PaperLevelsALine != 0) text += ' ';  // a new line starts bare
      text += Fixed(fig.levels[k] * fig.shown, dec);
      if ((k + 1) % PaperLevelsALine == 0 || k + 1 == fig.levels.size()) {
        p.Text(cx, y, 0.8 * L.fontPt, Anchor::Middle, {{text}});
        text.clear();
        y += 1.0 * em;
      }
    }
  }
}

void DrawScale(Painter& p, const Drawing& d) {
  cairo_t* cr = p.cr();
  const PaperLayout& L = d.scene.layout;
  const double em = L.fontPt * MmPerPt;
  const double hair = 0.25 * L.width / 170.0;
  const double top = d.scene.scaleMax;
  const bool contours = d.settings.mode == DisplayMode::Contours;
  const double x = L.barX, y = L.barY, w = L.barW, h = L.barH;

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

  // Each figure's contour levels across the bar.
  cairo_set_line_width(cr, 0.8 * hair);
  for (const PaperFigure& fig : d.scene.figures)
    for (double v : fig.levels) {
      const double ly = y + h - h * std::clamp(v / fig.top, 0.0, 1.0);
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

  // Ticks in mrd, or in fractions of each figure's own maximum.
  const double step = TickStep(top);
  const int dec = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
  const double tickPt = 0.85 * L.fontPt;
  for (int i = 0;; ++i) {
    const double v = i * step;
    if (v > top * (1 + 1e-9)) break;
    const double ty = y + h - h * v / top;
    cairo_move_to(cr, x + w, ty);
    cairo_line_to(cr, x + w + 0.35 * em, ty);
    cairo_stroke(cr);
    p.Text(x + w + 0.6 * em, ty + 0.3 * em, tickPt, Anchor::Start, {{Fixed(v, dec)}});
  }
  p.Text(x, L.labelY, L.fontPt, Anchor::Start, {{d.scene.units, true}});

  // The range of each loaded figure.
  double ty = y + h + 2.0 * em;
  if (d.paper.raw) {
    p.Text(x, ty, tickPt, Anchor::Start, {{"raw: of each figure's maximum"}});
    ty += 1.3 * tickPt * MmPerPt;
  }
  bool any = false;
  for (int f = 0; f < 3; ++f) {
    const PaperFigure& fig = d.scene.figures[f];
    if (!fig.loaded) continue;
    if (!any) {
      p.Text(x, ty, tickPt, Anchor::Start, {{"min \u2013 max", true}});
      ty += 1.3 * tickPt * MmPerPt;
      any = true;
    }
    const int mdec = DecimalsFor(fig.max * fig.shown);
    p.Text(x, ty, tickPt, Anchor::Start,
           {{fig.family, true},
            {"  " + Fixed(fig.min * fig.shown, mdec) + " \u2013 " +
             Fixed(fig.max * fig.shown, mdec)}});
    ty += 1.3 * tickPt * MmPerPt;
  }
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

bool Draw_Paper_Scene(PaperFormat format, const PoleFigureStore* store,
                      const ComposeSettings& settings, const PaperScene& scene,
                      const PaperSettings& paper, PaperOutput& out, std::string& error) {
  ColorMap map;
  if (!Color_Map_By_Name(paper.colorMap, paper.reverse, map)) {
    error = "unknown colour map '" + paper.colorMap + "'";
    return false;
  }
  if (!(paper.widthMm >= 20 && paper.widthMm <= 2000) || paper.dpi < 10 || paper.dpi > 2400) {
    error = "the picture's size is out of range";
    return false;
  }
  std::string why;
  if (format != PaperFormat::Svg && !Paper_Fonts_Ready(why)) {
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
  {
    Painter painter(cr, format == PaperFormat::Svg);
    const Drawing d{store, settings, paper, scene, map};
    for (int f = 0; f < 3 && !d.Stopped(); ++f) DrawFigure(painter, d, f);
    if (L.bar && store) DrawScale(painter, d);
    if (!title.empty())
      painter.Text(L.width / 2, L.titleY, 1.3 * L.fontPt, Anchor::Middle, {{title, true}});
    if (!scene.caption.empty())
      painter.Text(L.width / 2, L.captionY, 0.9 * L.fontPt, Anchor::Middle, scene.caption);
    svgTexts = painter.Texts();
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
