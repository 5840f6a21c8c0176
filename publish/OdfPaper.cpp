// The ODF's paper figures through cairo: sections and fibres.

#include "publish/OdfPaper.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "publish/ColorMap.h"
#include "publish/PaperPage.h"
#include "publish/PaperText.h"

namespace {

constexpr double kMmPerPt = 25.4 / 72.0;
constexpr double kFontMm = 8 * kMmPerPt;

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

void Text(cairo_t* cr, double x, double y, double align, const std::string& s,
          double size = kFontMm) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  Show_Text(cr, x, y, size, align, {{s, false}});
}

// The band of f among the levels: 0 below the first, n at or above the last.
int Band(double f, const std::vector<double>& levels) {
  int b = 0;
  while (b < int(levels.size()) && f >= levels[size_t(b)]) ++b;
  return b;
}

Rgb Band_Colour(int band, size_t n, const ColorMap& map) {
  if (band == 0) return {1, 1, 1};
  return map.At(n > 1 ? 0.15 + 0.85 * double(band - 1) / double(n - 1) : 0.6);
}

// Tick values from lo to hi, about `count` of them, at 1, 2 or 5 times a power of ten.
std::vector<double> Ticks(double lo, double hi, int count) {
  const double raw = (hi - lo) / std::max(1, count);
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  double step = p;
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= raw) {
      step = m * p;
      break;
    }
  std::vector<double> t;
  for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + 1e-9 * step; v += step)
    t.push_back(std::fabs(v) < 1e-12 ? 0 : v);
  return t;
}

}  // namespace

namespace {

// Texts set through cairo, each box kept for the picture's record.
class Texts {
 public:
  explicit Texts(std::vector<PaperTextBox>& boxes) : boxes_(boxes) {}
  // Text at baseline y, starting at x (align 0), centred on it (0.5) or ending at it (1); set
  // smaller where it would be wider than maxWidth (0 for no limit).
  PaperTextBox Put(cairo_t* cr, double x, double y, double align, const std::string& s, double size,
                   double maxWidth = 0) {
    const TextRuns runs{{s, false}};
    double w = Text_Width(cr, size, runs);
    if (maxWidth > 0 && w > maxWidth) {
      size *= maxWidth / w;
      w = Text_Width(cr, size, runs);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    Show_Text(cr, x, y, size, align, runs);
    PaperTextBox box{s, x - align * w, y - 0.76 * size, x - align * w + w, y + 0.24 * size};
    boxes_.push_back(box);
    return box;
  }
  double Width(cairo_t* cr, const std::string& s, double size) const {
    return Text_Width(cr, size, {{s, false}});
  }

 private:
  std::vector<PaperTextBox>& boxes_;
};

bool Overlaps(const PaperTextBox& a, const PaperTextBox& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

}  // namespace

bool Draw_Odf_Sections(PaperFormat format, const OdfSectionsScene& scene, PaperOutput& out,
                       std::string& error) {
  ColorMap map;
  if (!Color_Map_By_Name(scene.colorMap, false, map)) {
    error = "unknown colour map '" + scene.colorMap + "'";
    return false;
  }
  const size_t n = scene.sections.size();
  if (n == 0) {
    error = "no section to draw";
    return false;
  }
  if (n > OdfMaxSections) {
    error = "at most " + std::to_string(OdfMaxSections) + " sections fit one figure, not " +
            std::to_string(n);
    return false;
  }
  const OdfSection& first = scene.sections.front();
  const double xRange = (first.nx - 1) * first.step, yRange = (first.ny - 1) * first.step;
  if (!(xRange > 0 && yRange > 0)) {
    error = "the sections hold no area to draw";
    return false;
  }
  const double W = scene.widthMm;
  const double fontPt = std::clamp(8.0 * W / 170.0, 5.0, 12.0);
  const double font = fontPt * kMmPerPt, small = 0.85 * font, tiny = 0.7 * font;
  // The components drawn, numbered in the order they first appear; their names go in the key.
  std::vector<std::string> named;
  if (scene.components)
    for (const OdfSection& sec : scene.sections)
      for (const OdfSectionMarker& m : sec.markers)
        if (std::find(named.begin(), named.end(), m.name) == named.end()) named.push_back(m.name);
  // The legend beside the grid: the bar with its levels, then the key.
  size_t widest = 4;
  for (const std::string& name : named) widest = std::max(widest, name.size() + 3);
  for (double l : scene.levels) widest = std::max(widest, Number(l).size() + 4);
  const double legendW = std::clamp(0.62 * small * double(widest) + 2, 0.14 * W, 0.3 * W);
  const double margin = 0.02 * W;
  const double left = margin + 2.6 * font;  // the Phi ticks and name
  const double gapX = 1.2 * font, gapY = 1.6 * font;
  const double gridW = W - left - legendW - margin;
  // As many maps to a row as leave each a readable size: 30 mm for a square map, the width for
  // a long strip (phi1 round the whole turn).
  const double ratio = yRange / xRange;
  int columns = scene.columns > 0 ? std::min<int>(scene.columns, int(n)) : int(n);
  const double minW = ratio < 0.5 ? 100.0 : 25.0;
  if (scene.columns <= 0)
    while (columns > 1 && (gridW - gapX * (columns - 1)) / columns < std::min(minW, gridW))
      --columns;
  const int rows = (int(n) + columns - 1) / columns;
  // A map is at most 60 mm high: a figure of a few sections stays the size of a journal's.
  const double mapW = std::min((gridW - gapX * (columns - 1)) / columns, 60.0 / ratio);
  const double mapH = mapW * ratio;
  const double top = margin + 3.2 * font;  // the phi1 name and ticks above the first row
  const double rowH = mapH + 1.6 * font + gapY;
  const double legendX = left + columns * mapW + (columns - 1) * gapX + 1.5 * font;
  const double barH = std::max(std::min(rows * rowH - gapY, 60.0), 25.0);
  const size_t nl = scene.levels.size();
  const double keyTop = top + barH + 2.5 * font;
  const size_t keyLines = scene.components ? std::max(named.size(), scene.keyRoom) : 0;
  const double keyH = keyLines == 0 ? 0 : (double(keyLines) + 1) * 1.25 * small;
  const double gridBottom = top + rows * rowH - gapY;
  double height = std::max(gridBottom, keyTop + keyH) + margin;
  if (!scene.caption.empty()) height += 1.6 * font;
  std::vector<PaperTextBox> boxes;
  const bool ok = Draw_Paper_Page(format, W, height, scene.dpi, out, error, [&](cairo_t* cr) {
    Texts texts(boxes);
    for (size_t s = 0; s < n; ++s) {
      const OdfSection& sec = scene.sections[s];
      const int row = int(s) / columns, col = int(s) % columns;
      const double x0 = left + col * (mapW + gapX);
      const double y0 = top + row * rowH;
      const double kx = mapW / xRange, ky = mapH / yRange;
      // Shading: each grid point's band over the patch around it, clipped to the map; as one
      // image where the points are finer than a reader can tell apart.
      cairo_save(cr);
      cairo_rectangle(cr, x0, y0, mapW, mapH);
      cairo_clip(cr);
      const double pointsPerMm2 = double(sec.nx) * sec.ny / (mapW * mapH);
      if (pointsPerMm2 > PaperVectorCellsPerMm2) {
        const int px = std::clamp(int(std::ceil(mapW / 25.4 * scene.dpi)), 2, 4000);
        const int py = std::clamp(int(std::ceil(mapH / 25.4 * scene.dpi)), 2, 4000);
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, px, py);
        cairo_surface_flush(img);
        uint8_t* data = cairo_image_surface_get_data(img);
        const int stride = cairo_image_surface_get_stride(img);
        for (int y = 0; y < py; ++y) {
          auto* line = reinterpret_cast<uint32_t*>(data + size_t(stride) * y);
          const int j =
              std::clamp(int(std::lround((y + 0.5) / py * yRange / sec.step)), 0, sec.ny - 1);
          for (int x = 0; x < px; ++x) {
            const int i =
                std::clamp(int(std::lround((x + 0.5) / px * xRange / sec.step)), 0, sec.nx - 1);
            const Rgb c = Band_Colour(Band(sec.f[size_t(j) * sec.nx + i], scene.levels), nl, map);
            line[x] = uint32_t(std::lround(c.r * 255)) << 16 |
                      uint32_t(std::lround(c.g * 255)) << 8 | uint32_t(std::lround(c.b * 255));
          }
        }
        cairo_surface_mark_dirty(img);
        cairo_translate(cr, x0, y0);
        cairo_scale(cr, mapW / px, mapH / py);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_surface_destroy(img);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_rectangle(cr, x0, y0, mapW, mapH);
        cairo_clip(cr);
      } else {
        for (int j = 0; j < sec.ny; ++j)
          for (int i = 0; i < sec.nx; ++i) {
            const int b = Band(sec.f[size_t(j) * sec.nx + i], scene.levels);
            if (b == 0) continue;
            const Rgb c = Band_Colour(b, nl, map);
            cairo_set_source_rgb(cr, c.r, c.g, c.b);
            cairo_rectangle(cr, x0 + (i - 0.5) * sec.step * kx, y0 + (j - 0.5) * sec.step * ky,
                            sec.step * kx + 0.02, sec.step * ky + 0.02);
            cairo_fill(cr);
          }
      }
      // Contour lines.
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_set_line_width(cr, 0.18 * W / 170);
      for (const ContourLine& line : sec.contours) {
        if (line.points.size() < 2) continue;
        cairo_move_to(cr, x0 + line.points[0].x * kx, y0 + line.points[0].y * ky);
        for (size_t p = 1; p < line.points.size(); ++p)
          cairo_line_to(cr, x0 + line.points[p].x * kx, y0 + line.points[p].y * ky);
      }
      cairo_stroke(cr);
      cairo_restore(cr);
      cairo_new_path(cr);
      // Frame and ticks on every map; the numbers and the angles' names once a column (above the
      // first row) and once a row (left of the first column).
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_set_line_width(cr, 0.25 * W / 170);
      cairo_rectangle(cr, x0, y0, mapW, mapH);
      cairo_stroke(cr);
      const double tickX = xRange > 100 ? 90 : 30;
      for (double v = 0; v <= xRange + 1e-9; v += tickX) {
        cairo_move_to(cr, x0 + v * kx, y0);
        cairo_line_to(cr, x0 + v * kx, y0 - 0.35 * font);
        cairo_stroke(cr);
        if (row == 0) texts.Put(cr, x0 + v * kx, y0 - 0.6 * font, 0.5, Number(v), tiny);
      }
      for (double v = 0; v <= yRange + 1e-9; v += 30) {
        cairo_move_to(cr, x0, y0 + v * ky);
        cairo_line_to(cr, x0 - 0.35 * font, y0 + v * ky);
        cairo_stroke(cr);
        if (col == 0) texts.Put(cr, x0 - 0.5 * font, y0 + v * ky + 0.3 * tiny, 1, Number(v), tiny);
      }
      if (row == 0)
        texts.Put(cr, x0 + mapW / 2, y0 - 0.7 * font - 1.1 * tiny, 0.5, scene.across + " (°)",
                  small, mapW);
      if (col == 0)
        texts.Put(cr, x0 - 0.6 * font - 2.2 * tiny, y0 + mapH / 2 + 0.3 * small, 1, "\u03a6",
                  small);
      texts.Put(cr, x0 + mapW / 2, y0 + mapH + 1.2 * font, 0.5,
                scene.held + " = " + Number(sec.phi2) + "°", small, mapW + gapX * 0.8);
      // Named components: a small ring at each place with its number beside it where no other
      // number lies; the names are in the key.
      if (!scene.components) continue;
      std::vector<PaperTextBox> placed;
      const double ring = 0.3 * font;
      for (const OdfSectionMarker& m : sec.markers) {
        const double mx = x0 + m.phi1 * kx, my = y0 + m.Phi * ky;
        cairo_new_path(cr);
        cairo_arc(cr, mx, my, ring, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 0.5 * W / 170);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgb(cr, 0.85, 0, 0);
        cairo_set_line_width(cr, 0.25 * W / 170);
        cairo_stroke(cr);
        cairo_new_path(cr);
        const std::string number =
            std::to_string(std::find(named.begin(), named.end(), m.name) - named.begin() + 1);
        const double w = texts.Width(cr, number, tiny);
        // Right and above, left and above, right and below, left and below.
        for (auto [sx, sy] :
             {std::pair{1, -1}, std::pair{-1, -1}, std::pair{1, 1}, std::pair{-1, 1}}) {
          const double bx = sx > 0 ? mx + 1.2 * ring : mx - 1.2 * ring - w;
          const double base = sy < 0 ? my - 1.1 * ring : my + 1.1 * ring + 0.76 * tiny;
          const PaperTextBox box{number, bx, base - 0.76 * tiny, bx + w, base + 0.24 * tiny};
          if (box.x0 < x0 || box.x1 > x0 + mapW || box.y0 < y0 || box.y1 > y0 + mapH) continue;
          if (std::any_of(placed.begin(), placed.end(),
                          [&](const PaperTextBox& b) { return Overlaps(b, box); }))
            continue;
          placed.push_back(texts.Put(cr, bx, base, 0, number, tiny));
          break;
        }
      }
    }
    // The colour bar: one box a band, labelled with the levels in mrd.
    const double bx = legendX, bw = 0.9 * font, by = top;
    const double bh = barH / double(nl + 1);
    for (size_t b = 0; b <= nl; ++b) {
      const Rgb c = Band_Colour(int(b), nl, map);
      cairo_set_source_rgb(cr, c.r, c.g, c.b);
      cairo_rectangle(cr, bx, by + barH - double(b + 1) * bh, bw, bh);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.2 * W / 170);
    cairo_rectangle(cr, bx, by, bw, barH);
    cairo_stroke(cr);
    const double labelW = W - margin - (bx + bw + 0.5 * font);
    for (size_t b = 0; b < nl; ++b) {
      const double y = by + barH - double(b + 1) * bh;
      cairo_move_to(cr, bx, y);
      cairo_line_to(cr, bx + bw + 0.3 * font, y);
      cairo_stroke(cr);
      // Levels closer than their text's height keep every other label.
      if (bh < 1.05 * small && b % 2 == 1) continue;
      texts.Put(cr, bx + bw + 0.5 * font, y + 0.3 * small, 0, Number(scene.levels[b]), small,
                labelW);
    }
    texts.Put(cr, bx, by - 0.8 * font, 0, "mrd", small, W - margin - bx);
    // The key of the components' numbers.
    double ky = keyTop;
    for (size_t k = 0; k < named.size(); ++k) {
      texts.Put(cr, bx, ky, 0, std::to_string(k + 1) + "  " + named[k], small, W - margin - bx);
      ky += 1.25 * small;
    }
    if (!scene.caption.empty())
      texts.Put(cr, margin, height - margin - 0.3 * font, 0, scene.caption, 0.8 * font,
                W - 2 * margin);
  });
  if (ok) out.texts = std::move(boxes);
  return ok;
}

bool Draw_Odf_Fibres(PaperFormat format, const OdfFibresScene& scene, PaperOutput& out,
                     std::string& error) {
  const size_t n = scene.curves.size();
  if (n == 0) {
    error = "no fibre to draw";
    return false;
  }
  // Plots in rows: as many a row as leave each one at least 45 mm wide (or as asked), each titled
  // in two lines (its name, then what it is), its axis named under it.
  const double W = scene.widthMm, left = 14, gap = 10, top = 12, plotH = 40, below = 15;
  const double room = W - left - 4;
  size_t columns = scene.columns > 0 ? size_t(scene.columns)
                                     : size_t(std::max(1.0, std::floor((room + gap) / (45 + gap))));
  columns = std::clamp<size_t>(columns, 1, n);
  const size_t rows = (n + columns - 1) / columns;
  const double plotW = (room - gap * double(columns - 1)) / double(columns);
  const double rowH = top + plotH + below;
  const double height = rowH * double(rows);
  double fMax = 1;
  for (const OdfFibreCurve& c : scene.curves)
    for (const auto& p : c.points) fMax = std::max(fMax, std::isfinite(p.second) ? p.second : 0);
  const std::vector<double> yTicks = Ticks(0, fMax * 1.05, 5);
  const double yTop = std::max(fMax * 1.05, yTicks.empty() ? 1.0 : yTicks.back());
  std::vector<PaperTextBox> boxes;
  const bool ok = Draw_Paper_Page(format, W, height, scene.dpi, out, error, [&](cairo_t* cr) {
    Texts texts(boxes);
    for (size_t k = 0; k < n; ++k) {
      const OdfFibreCurve& c = scene.curves[k];
      const double x0 = left + double(k % columns) * (plotW + gap),
                   y0 = top + rowH * double(k / columns);
      double lo = 0, hi = 90;
      if (!c.points.empty()) {
        lo = c.points.front().first;
        hi = c.points.back().first;
      }
      if (hi <= lo) hi = lo + 1;
      auto X = [&](double v) { return x0 + (v - lo) / (hi - lo) * plotW; };
      auto Y = [&](double v) { return y0 + plotH - v / yTop * plotH; };
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_set_line_width(cr, 0.25);
      cairo_rectangle(cr, x0, y0, plotW, plotH);
      cairo_stroke(cr);
      for (double v : Ticks(lo, hi, 4)) {
        cairo_move_to(cr, X(v), y0 + plotH);
        cairo_line_to(cr, X(v), y0 + plotH + 1);
        cairo_stroke(cr);
        texts.Put(cr, X(v), y0 + plotH + 4, 0.5, Number(v), 0.85 * kFontMm);
      }
      for (double v : yTicks) {
        cairo_move_to(cr, x0, Y(v));
        cairo_line_to(cr, x0 - 1, Y(v));
        cairo_stroke(cr);
        texts.Put(cr, x0 - 1.6, Y(v) + 1, 1, Number(v), 0.85 * kFontMm);
      }
      // 1 mrd, the random level.
      cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
      cairo_set_line_width(cr, 0.15);
      cairo_move_to(cr, x0, Y(1));
      cairo_line_to(cr, x0 + plotW, Y(1));
      cairo_stroke(cr);
      cairo_set_source_rgb(cr, 0.1, 0.2, 0.7);
      cairo_set_line_width(cr, 0.4);
      for (size_t p = 0; p < c.points.size(); ++p) {
        const double v = std::isfinite(c.points[p].second) ? c.points[p].second : 0;
        if (p == 0)
          cairo_move_to(cr, X(c.points[p].first), Y(v));
        else
          cairo_line_to(cr, X(c.points[p].first), Y(v));
      }
      cairo_stroke(cr);
      // The named components along the fibre: a tick at the top with the name, turned upright
      // where names would crowd.
      cairo_set_source_rgb(cr, 0.85, 0, 0);
      cairo_set_line_width(cr, 0.2);
      double lastX = -1e9;
      for (const OdfFibreMark& m : c.marks) {
        if (m.at < lo - 1e-9 || m.at > hi + 1e-9) continue;
        cairo_move_to(cr, X(m.at), y0);
        cairo_line_to(cr, X(m.at), y0 + plotH);
        cairo_save(cr);
        const double dash[2] = {0.6, 0.6};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_stroke(cr);
        cairo_restore(cr);
        if (X(m.at) - lastX < 2.2) continue;
        lastX = X(m.at);
        cairo_save(cr);
        cairo_translate(cr, X(m.at) + 0.7, y0 + 1);
        cairo_rotate(cr, M_PI / 2);
        Show_Text(cr, 0, 0, 0.6 * kFontMm, 0, {{m.name, false}});
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 0.85, 0, 0);
      }
      // Titles as wide as the plot and its share of the gaps, and within the page, set smaller
      // where longer.
      const double centre = x0 + plotW / 2;
      const double wide = std::min(plotW + gap - 1, 2 * std::min(centre - 1, W - 1 - centre));
      if (c.definition.empty()) {
        texts.Put(cr, centre, y0 - 2.5, 0.5, c.title, kFontMm, wide);
      } else {
        texts.Put(cr, centre, y0 - 6, 0.5, c.title, kFontMm, wide);
        texts.Put(cr, centre, y0 - 2.2, 0.5, c.definition, 0.8 * kFontMm, wide);
      }
      texts.Put(cr, centre, y0 + plotH + 9, 0.5, c.axis, 0.9 * kFontMm, wide);
    }
    for (size_t r = 0; r < rows; ++r) {
      cairo_save(cr);
      cairo_move_to(cr, 0, 0);
      cairo_translate(cr, 4.5, top + rowH * double(r) + plotH / 2);
      cairo_rotate(cr, -M_PI / 2);
      Text(cr, 0, 0, 0.5, "f (mrd)", 0.9 * kFontMm);
      cairo_restore(cr);
    }
  });
  if (ok) out.texts = std::move(boxes);
  return ok;
}
