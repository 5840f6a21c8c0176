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
  const OdfSection& first = scene.sections.front();
  const double xRange = (first.nx - 1) * first.step, yRange = (first.ny - 1) * first.step;
  const bool square = std::fabs(xRange - yRange) < 1e-9;
  // Maps side by side when square (phi1 0-90), one under another when phi1 runs round (0-360).
  const double left = 12, right = 24, top = 14, gap = 9, W = scene.widthMm;
  double mapW, mapH, height;
  if (square) {
    mapW = std::min(60.0, (W - left - right - gap * double(n - 1)) / double(n));
    mapH = mapW;
    height = top + mapH + 18;
  } else {
    mapW = W - left - right;
    mapH = mapW * yRange / xRange;
    height = top + double(n) * (mapH + gap + 6) + 10;
  }
  const double barH = std::max(square ? mapH : std::min(height - top - 16, 80.0), 30.0);
  return Draw_Paper_Page(format, W, height, scene.dpi, out, error, [&](cairo_t* cr) {
    for (size_t s = 0; s < n; ++s) {
      const OdfSection& sec = scene.sections[s];
      const double x0 = square ? left + double(s) * (mapW + gap) : left;
      const double y0 = square ? top : top + double(s) * (mapH + gap + 6);
      const double kx = mapW / xRange, ky = mapH / yRange;
      // Shading: each grid point's band over the patch around it, clipped to the map.
      cairo_save(cr);
      cairo_rectangle(cr, x0, y0, mapW, mapH);
      cairo_clip(cr);
      for (int j = 0; j < sec.ny; ++j)
        for (int i = 0; i < sec.nx; ++i) {
          const int b = Band(sec.f[size_t(j) * sec.nx + i], scene.levels);
          if (b == 0) continue;
          const Rgb c = Band_Colour(b, scene.levels.size(), map);
          cairo_set_source_rgb(cr, c.r, c.g, c.b);
          cairo_rectangle(cr, x0 + (i - 0.5) * sec.step * kx, y0 + (j - 0.5) * sec.step * ky,
                          sec.step * kx + 0.02, sec.step * ky + 0.02);
          cairo_fill(cr);
        }
      // Contour lines.
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_set_line_width(cr, 0.18);
      for (const ContourLine& line : sec.contours) {
        if (line.points.size() < 2) continue;
        cairo_move_to(cr, x0 + line.points[0].x * kx, y0 + line.points[0].y * ky);
        for (size_t p = 1; p < line.points.size(); ++p)
          cairo_line_to(cr, x0 + line.points[p].x * kx, y0 + line.points[p].y * ky);
      }
      cairo_stroke(cr);
      cairo_restore(cr);
      cairo_new_path(cr);
      // Frame, ticks and labels: phi1 across the top, Phi down the left side.
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_set_line_width(cr, 0.25);
      cairo_rectangle(cr, x0, y0, mapW, mapH);
      cairo_stroke(cr);
      const double tickX = xRange > 100 ? 90 : 30;
      for (double v = 0; v <= xRange + 1e-9; v += tickX) {
        cairo_move_to(cr, x0 + v * kx, y0);
        cairo_line_to(cr, x0 + v * kx, y0 - 1);
        cairo_stroke(cr);
        Text(cr, x0 + v * kx, y0 - 1.8, 0.5, Number(v), 0.85 * kFontMm);
      }
      for (double v = 0; v <= yRange + 1e-9; v += 30) {
        cairo_move_to(cr, x0, y0 + v * ky);
        cairo_line_to(cr, x0 - 1, y0 + v * ky);
        cairo_stroke(cr);
        Text(cr, x0 - 1.6, y0 + v * ky + 1, 1, Number(v), 0.85 * kFontMm);
      }
      Text(cr, x0 + mapW / 2, y0 - 5.5, 0.5, "φ1 (°)", 0.9 * kFontMm);
      if (s == 0 || !square) Text(cr, x0 - 7.5, y0 + mapH / 2 + 1, 0.5, "Φ", 0.9 * kFontMm);
      if (square)
        Text(cr, x0 + mapW / 2, y0 + mapH + 5, 0.5, "φ2 = " + Number(sec.phi2) + "°");
      else
        Text(cr, x0, y0 - 5.5, 0, "φ2 = " + Number(sec.phi2) + "°");
      // Named components: a small ring at each place, the name beside the first of them.
      std::vector<std::string> named;
      for (const OdfSectionMarker& m : sec.markers) {
        const double mx = x0 + m.phi1 * kx, my = y0 + m.Phi * ky;
        cairo_new_path(cr);
        cairo_arc(cr, mx, my, 0.9, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 0.5);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgb(cr, 0.85, 0, 0);
        cairo_set_line_width(cr, 0.25);
        cairo_stroke(cr);
        if (std::find(named.begin(), named.end(), m.name) != named.end()) continue;
        named.push_back(m.name);
        const bool atRight = m.phi1 > 0.8 * xRange;
        Text(cr, mx + (atRight ? -1.4 : 1.4), my - 1.1, atRight ? 1 : 0, m.name, 0.7 * kFontMm);
        cairo_new_path(cr);
      }
    }
    // The colour bar: one box a band, labelled with the levels in mrd.
    const size_t nl = scene.levels.size();
    const double bx = W - right + 5, bw = 4, by = top;
    const double bh = barH / double(nl + 1);
    for (size_t b = 0; b <= nl; ++b) {
      const Rgb c = Band_Colour(int(b), nl, map);
      cairo_set_source_rgb(cr, c.r, c.g, c.b);
      cairo_rectangle(cr, bx, by + barH - double(b + 1) * bh, bw, bh);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.2);
    cairo_rectangle(cr, bx, by, bw, barH);
    cairo_stroke(cr);
    for (size_t b = 0; b < nl; ++b) {
      const double y = by + barH - double(b + 1) * bh;
      cairo_move_to(cr, bx, y);
      cairo_line_to(cr, bx + bw + 0.8, y);
      cairo_stroke(cr);
      Text(cr, bx + bw + 1.3, y + 1, 0, Number(scene.levels[b]), 0.85 * kFontMm);
    }
    Text(cr, bx + bw / 2, by - 2, 0.5, "mrd", 0.85 * kFontMm);
    if (!scene.caption.empty()) Text(cr, left, height - 3, 0, scene.caption, 0.8 * kFontMm);
  });
}

bool Draw_Odf_Fibres(PaperFormat format, const OdfFibresScene& scene, PaperOutput& out,
                     std::string& error) {
  const size_t n = scene.curves.size();
  if (n == 0) {
    error = "no fibre to draw";
    return false;
  }
  const double W = scene.widthMm, left = 14, gap = 10, top = 9, plotH = 40;
  const double plotW = (W - left - 4 - gap * double(n - 1)) / double(n);
  const double height = top + plotH + 15;
  double fMax = 1;
  for (const OdfFibreCurve& c : scene.curves)
    for (const auto& p : c.points) fMax = std::max(fMax, std::isfinite(p.second) ? p.second : 0);
  const std::vector<double> yTicks = Ticks(0, fMax * 1.05, 5);
  const double yTop = std::max(fMax * 1.05, yTicks.empty() ? 1.0 : yTicks.back());
  return Draw_Paper_Page(format, W, height, scene.dpi, out, error, [&](cairo_t* cr) {
    for (size_t k = 0; k < n; ++k) {
      const OdfFibreCurve& c = scene.curves[k];
      const double x0 = left + double(k) * (plotW + gap), y0 = top;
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
        Text(cr, X(v), y0 + plotH + 4, 0.5, Number(v), 0.85 * kFontMm);
      }
      for (double v : yTicks) {
        cairo_move_to(cr, x0, Y(v));
        cairo_line_to(cr, x0 - 1, Y(v));
        cairo_stroke(cr);
        Text(cr, x0 - 1.6, Y(v) + 1, 1, Number(v), 0.85 * kFontMm);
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
      Text(cr, x0 + plotW / 2, y0 - 2.5, 0.5, c.title);
      Text(cr, x0 + plotW / 2, y0 + plotH + 9, 0.5, c.axis, 0.9 * kFontMm);
    }
    cairo_save(cr);
    cairo_move_to(cr, 0, 0);
    cairo_translate(cr, 4.5, top + plotH / 2);
    cairo_rotate(cr, -M_PI / 2);
    Text(cr, 0, 0, 0.5, "f (mrd)", 0.9 * kFontMm);
    cairo_restore(cr);
  });
}
