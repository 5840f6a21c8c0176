// Inverse pole figures through cairo.

#include "publish/InversePolePaper.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "publish/ColorMap.h"
#include "publish/PaperPage.h"
#include "publish/PaperText.h"

namespace {

constexpr double kMmPerPt = 25.4 / 72.0;
// Page lengths are in millimetres: 8 pt is about 2.82 mm.
constexpr double kFontMm = 8 * kMmPerPt;

void Label(cairo_t* cr, double x, double y, double align, const std::string& s,
           double size = kFontMm) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  Show_Text(cr, x, y, size, align, {{s, false}});
}

// The panel's shading as an image of its raster, colour by colour, transparent outside the sector.
using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
// One pixel per raster value, top row first as in p.f. Values below 0 or above top take the map's
// end colours, because At holds its argument to 0 .. 1.
Surface Shading(const IpfPanel& p, double top, const ColorMap& map) {
  Surface image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.nx, p.ny),
                &cairo_surface_destroy);
  // Cairo asks for a flush before its pixels are written directly and for mark_dirty afterwards;
  // without them it may draw from stale contents.
  cairo_surface_flush(image.get());
  uint8_t* data = cairo_image_surface_get_data(image.get());
  const int stride = cairo_image_surface_get_stride(image.get());
  for (int j = 0; j < p.ny; ++j) {
    // Rows are stepped by the stride in bytes, which cairo may make longer than nx pixels.
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(stride) * j);
    for (int i = 0; i < p.nx; ++i) {
      const double v = p.f[size_t(j) * p.nx + i];
      if (!std::isfinite(v)) {
        row[i] = 0;
        continue;
      }
      const Rgb c = map.At(v / top);
      // ARGB32 holds colours premultiplied by alpha; at full alpha they go in unchanged. The
      // colour (1, 0.5, 0) becomes 0xffff8000.
      row[i] = 0xff000000u | uint32_t(std::lround(c.r * 255)) << 16 |
               uint32_t(std::lround(c.g * 255)) << 8 | uint32_t(std::lround(c.b * 255));
    }
  }
  cairo_surface_mark_dirty(image.get());
  return image;
}

}  // namespace

// Checks the scene and fixes the layout first, then draws everything in the callback, which
// captures the layout by reference. A failed check sets error and returns before any page is
// started.
bool Draw_Inverse_Pole_Figures(PaperFormat format, const IpfScene& scene, PaperOutput& out,
                               std::string& error) {
  ColorMap map;
  if (!Color_Map_By_Name(scene.colorMap, false, map)) {
    error = "unknown colour map '" + scene.colorMap + "'";
    return false;
  }
  const size_t n = scene.panels.size();
  if (n == 0) {
    error = "no inverse pole figure to draw";
    return false;
  }
  // Shading indexes f by nx and ny, and the layout divides by the box's width, so both are checked
  // here.
  for (const IpfPanel& p : scene.panels)
    if (p.nx < 1 || p.ny < 1 || p.f.size() != size_t(p.nx) * p.ny || p.x1 <= p.x0 || p.y1 <= p.y0) {
      error = "an inverse pole figure without values";
      return false;
    }
  const double W = scene.widthMm, left = 8, right = 24, top = 10, gap = 14;
  // Each panel scaled into a box of equal width, its height as the sector's shape asks.
  const double boxW = (W - left - right - gap * double(n - 1)) / double(n);
  // The widest panel sets one scale for all, so the unit disc has the same size in each.
  double scale = 1e300;
  for (const IpfPanel& p : scene.panels) scale = std::min(scale, boxW / (p.x1 - p.x0));
  double boxH = 0;
  for (const IpfPanel& p : scene.panels) boxH = std::max(boxH, scale * (p.y1 - p.y0));
  // boxH / scale is the tallest panel's height in disc units. With a height of 1 and a scale of
  // 73.3 the panel would be 73.3 mm tall, so the scale drops to 70. boxH is then measured anew.
  scale = std::min(scale, 70 / std::max(boxH / scale, 1e-9));  // no taller than 70 mm
  boxH = 0;
  for (const IpfPanel& p : scene.panels) boxH = std::max(boxH, scale * (p.y1 - p.y0));
  // The 14 mm below the boxes take the lower corner labels and the caption.
  const double height = top + boxH + 14;

  return Draw_Paper_Page(format, W, height, scene.dpi, out, error, [&](cairo_t* cr) {
    for (size_t k = 0; k < n; ++k) {
      const IpfPanel& p = scene.panels[k];
      const double bx = left + double(k) * (boxW + gap);
      // Page position of a point of the unit disc (y up), the panel centred in its box.
      const double ox = bx + (boxW - scale * (p.x1 - p.x0)) / 2 - scale * p.x0;
      // The page's y runs down, so y1 lands on the box's top edge and smaller y below it.
      const double oy = top + scale * p.y1;
      auto X = [&](double x) { return ox + scale * x; };
      auto Y = [&](double y) { return oy - scale * y; };
      auto outline = [&] {
        cairo_new_path(cr);
        for (size_t i = 0; i < p.outline.size(); ++i) {
          const double x = X(p.outline[i].first), y = Y(p.outline[i].second);
          if (i == 0)
            cairo_move_to(cr, x, y);
          else
            cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
      };
      // The shading, clipped to the sector.
      cairo_save(cr);
      // The clip is set in page millimetres, before the transformation to image pixels; the
      // restore below undoes both.
      outline();
      cairo_clip(cr);
      Surface image = Shading(p, scene.scaleMax, map);
      cairo_translate(cr, X(p.x0), Y(p.y1));
      cairo_scale(cr, scale * (p.x1 - p.x0) / p.nx, scale * (p.y1 - p.y0) / p.ny);
      cairo_set_source_surface(cr, image.get(), 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
      // Repeats the border pixels outwards, so the bilinear filter does not fade the image's edge
      // into transparency.
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_set_line_width(cr, 0.25);
      // Clipping used up the path, so it is traced again; stroked after the restore, the line
      // keeps its full width.
      outline();
      cairo_stroke(cr);
      for (const IpfCorner& c : p.corners) {
        // cairo_arc joins its start to a current point if there is one, so the path is cleared
        // first.
        cairo_new_path(cr);
        cairo_arc(cr, X(c.x), Y(c.y), 0.35, 0, 2 * M_PI);
        cairo_fill(cr);
        // Under a point on the box's lower edge, over one elsewhere; flush with the box's side at
        // its ends, so that neighbouring panels' labels stay apart.
        const double span = p.x1 - p.x0, at = (c.x - p.x0) / span;
        const double align = at < 0.1 ? 0 : at > 0.9 ? 1 : 0.5;
        // Positive is down the page: corners in the lowest 5 % of the box's height get their label
        // below the point.
        const double dy = c.y - p.y0 < 0.05 * (p.y1 - p.y0) ? 3.4 : -1.4;
        Label(cr, X(c.x), Y(c.y) + dy, align, c.label, 0.85 * kFontMm);
      }
      Label(cr, bx + boxW / 2, top - 3.5, 0.5, p.title);
    }
    // The colour bar, 0 to the shared top, in mrd.
    const double barX = W - right + 6, barW = 4, barH = std::max(boxH, 25.0);
    const int steps = 128;
    for (int i = 0; i < steps; ++i) {
      // Each strip takes the colour at its middle, the first at the bottom of the bar. The extra
      // 0.01 mm overlaps neighbouring strips so that no hairline shows between them.
      const Rgb c = map.At((i + 0.5) / steps);
      cairo_set_source_rgb(cr, c.r, c.g, c.b);
      cairo_rectangle(cr, barX, top + barH * (1 - double(i + 1) / steps), barW,
                      barH / steps + 0.01);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.2);
    cairo_rectangle(cr, barX, top, barW, barH);
    cairo_stroke(cr);
    char text[32];
    for (int i = 0; i <= 4; ++i) {
      // Five ticks from the bottom up: a scaleMax of 3 gives 0, 0.75, 1.5, 2.25 and 3.
      const double v = scene.scaleMax * i / 4, y = top + barH * (1 - i / 4.0);
      cairo_move_to(cr, barX + barW, y);
      cairo_line_to(cr, barX + barW + 0.8, y);
      cairo_stroke(cr);
      std::snprintf(text, sizeof text, "%.3g", v);
      Label(cr, barX + barW + 1.3, y + 1, 0, text, 0.85 * kFontMm);
    }
    Label(cr, barX + barW / 2, top - 3.5, 0.5, "mrd", 0.85 * kFontMm);
    if (!scene.caption.empty()) Label(cr, left, height - 3, 0, scene.caption, 0.8 * kFontMm);
  });
}
