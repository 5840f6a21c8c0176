#include "compose/ScaledPicture.h"

#include <algorithm>
#include <cmath>

#include "compose/Readout.h"
#include "geometry/Stereo.h"
#include "measured/Render.h"
#include "poles/Figures.h"
#include "raster/Canvas.h"

namespace {

constexpr Color Ground{191, 191, 191}, White{255, 255, 255}, Black{0, 0, 0}, Blue{0, 0, 255},
    Red{255, 0, 0}, Mirror{0, 128, 0};
constexpr double kPi = 3.14159265358979323846;
constexpr double kRimRadius = 100.0;  // the drawn rim of every figure

int Scaled(double v, double s) {
  return static_cast<int>(std::lround(v * s));
}

// One loaded figure's measured values as greys: 255 for nothing, 0 for its maximum, as the
// renderers take them.
struct Greys {
  bool usable = false;
  int nA = 0, nB = 0, columns = 0;
  double aStep = 0, bStep = 0;
  std::vector<double> grey;
  Projection projection = Projection::Stereographic;  // whose radius the shading is linear in
  double G(int i, int j) const { return grey[static_cast<size_t>(i) * nB + j]; }
};

Greys Greys_Of(const PoleFigureStore& store, int f) {
  Greys g;
  if (store.PFLoaded[f] != 1 || !render_detail::HeaderUsable(store, f)) return g;
  g.aStep = store.AlphaStep[f];
  g.bStep = store.BetaStep[f];
  g.nA = PF_Last_Ring(store, f);
  g.nB = PF_Ring_Values(store, f);
  const auto& rings = store.PFData[f];
  if (g.nA < 0 || g.nB <= 0 || rings.size() < static_cast<size_t>(g.nA) + 1) return g;
  for (int i = 0; i <= g.nA; ++i)
    if (rings[i].size() < static_cast<size_t>(g.nB)) return g;
  const double max = store.PFMax[f];
  const double s = (max > 0 && std::isfinite(max)) ? 255.0 / max : 0.0;
  g.grey.resize(static_cast<size_t>(g.nA + 1) * g.nB);
  for (int i = 0; i <= g.nA; ++i)
    for (int j = 0; j < g.nB; ++j)
      g.grey[static_cast<size_t>(i) * g.nB + j] = render_detail::SafeGrey(255.0 - rings[i][j] * s);
  // Between the last azimuth and the first the ring closes only when measured round a turn.
  const bool wraps = store.BetaMax[f] >= 360.0 - 1e-6 || g.nB * g.bStep >= 360.0 - 1e-6;
  g.columns = wraps ? g.nB : g.nB - 1;
  g.usable = true;
  return g;
}

// The shading's grey at a tilt and azimuth: bilinear in projected radius and azimuth between the
// four measured values around it; beyond the last ring's tilt that ring's values out to the edge
// of its band. False where nothing is shaded.
bool Shaded(const Greys& g, double alpha, double beta, double& grey) {
  if (!g.usable || !(alpha >= 0) || alpha > 90.0) return false;
  int i = static_cast<int>(std::floor(alpha / g.aStep));
  double t = 0;
  int outer = i + 1;
  if (i >= g.nA) {
    if (alpha > PF_Ring_Band(g.aStep, g.nA).to) return false;
    i = outer = g.nA;
  } else {
    const double r0 = ProjectedRadius(i * g.aStep, g.projection);
    const double r1 = ProjectedRadius((i + 1) * g.aStep, g.projection);
    t = r1 > r0 ? (ProjectedRadius(alpha, g.projection) - r0) / (r1 - r0) : 0;
  }
  const int j = static_cast<int>(std::floor(beta / g.bStep));
  if (j < 0 || j >= g.columns) return false;
  const int next = j + 1 < g.nB ? j + 1 : 0;
  const double b0 = j * g.bStep, b1 = j + 1 < g.nB ? (j + 1) * g.bStep : 360.0;
  const double u = b1 > b0 ? (beta - b0) / (b1 - b0) : 0;
  grey = (1 - t) * ((1 - u) * g.G(i, j) + u * g.G(i, next)) +
         t * ((1 - u) * g.G(outer, j) + u * g.G(outer, next));
  return true;
}

// Which band between the contour levels a grey falls in.
int Band(const std::vector<float>& levels, double grey) {
  int band = 0;
  for (float l : levels) band += l < grey;
  return band;
}

void Fill(Picture& pic, int x0, int y0, int x1, int y1, Color c) {
  for (int y = std::max(0, y0); y < std::min(pic.Height(), y1); ++y)
    for (int x = std::max(0, x0); x < std::min(pic.Width(), x1); ++x) pic.SetPixel(x, y, c);
}

// One figure, its square of the picture: ground, disc with the measured figure, rim, diameters
// and the dotted end of the measured range.
void Figure(Picture& pic, double s, int f, const PoleFigureStore* store,
            const ComposeSettings& settings) {
  const int w = std::max(1, static_cast<int>(std::lround(s)));
  const double cx = FigureCentre[f].x, cy = FigureCentre[f].y;
  const int x0 = Scaled(220 * f, s), x1 = Scaled(220 * (f + 1), s), y1 = Scaled(220, s);
  const bool loaded = store && store->PFLoaded[f] == 1;
  Greys greys = loaded ? Greys_Of(*store, f) : Greys{};
  greys.projection = settings.projection;
  const bool contours = loaded && settings.mode == DisplayMode::Contours;
  // The contour plot's square, as at 100 %.
  if (contours)
    Fill(pic, Scaled(FigureLeft[f], s), Scaled(10, s), Scaled(FigureLeft[f] + 200, s),
         Scaled(210, s), settings.menuColor);
  const std::vector<float> levels =
      contours ? Window_Contour_Levels(*store, f, settings.levels) : std::vector<float>{};
  const int width = x1 - x0;
  // The contour band of each pixel, -1 where nothing is shaded.
  std::vector<int> band(contours ? static_cast<size_t>(width) * y1 : 0, -1);
  const double rim = kRimRadius * s;
  for (int v = 0; v < y1; ++v)
    for (int u = x0; u < x1; ++u) {
      const double dx = (u + 0.5) / s - cx, dy = (v + 0.5) / s - cy;
      const double d = std::hypot(dx, dy) * s;
      if (d >= rim) continue;
      if (d >= rim - w) {
        pic.SetPixel(u, v, Black);
        continue;
      }
      Color c = White;
      if (loaded) {
        const StereoAngles a = ProjectedAnglesAt(dx, dy, settings.projection);
        if (settings.mode == DisplayMode::Cells) {
          int ring = 0, value = 0;
          if (FindMeasuredCell(*store, f, a.alpha, a.beta, ring, value) && greys.usable) {
            const uint8_t g = render_detail::LowByte(greys.G(ring, value));
            c = {g, g, g};
          }
        } else {
          double g = 0;
          if (Shaded(greys, a.alpha, a.beta, g)) {
            if (contours) {
              band[static_cast<size_t>(v) * width + (u - x0)] = Band(levels, g);
            } else {
              const uint8_t b = render_detail::LowByte(g);
              c = {b, b, b};
            }
          }
        }
      }
      pic.SetPixel(u, v, c);
    }
  if (contours) {
    // A line where the band changes toward the right or below, w pixels wide.
    for (int v = 0; v < y1; ++v)
      for (int u = 0; u < width; ++u) {
        const int here = band[static_cast<size_t>(v) * width + u];
        if (here < 0) continue;
        bool edge = false;
        for (int k = 1; k <= w && !edge; ++k) {
          const int right = u + k < width ? band[static_cast<size_t>(v) * width + u + k] : -1;
          const int below = v + k < y1 ? band[static_cast<size_t>(v + k) * width + u] : -1;
          edge = (right >= 0 && right != here) || (below >= 0 && below != here);
        }
        if (edge) pic.SetPixel(x0 + u, v, Black);
      }
  }
  // The diameters over the figure.
  Fill(pic, Scaled(cx, s), Scaled(10, s), Scaled(cx, s) + w, Scaled(210, s), Black);
  Fill(pic, Scaled(cx - 100, s), Scaled(cy, s), Scaled(cx + 100, s), Scaled(cy, s) + w, Black);
  // The end of the measured range, dotted.
  if (!loaded) return;
  const double edge = PF_Measured_Edge(*store, f);
  if (!(edge < 90)) return;
  const double r = ProjectedRadius(edge, settings.projection) * s;
  if (!std::isfinite(r)) return;
  for (int v = 0; v < y1; ++v)
    for (int u = x0; u < x1; ++u) {
      const double dx = u + 0.5 - cx * s, dy = v + 0.5 - cy * s;
      if (std::abs(std::hypot(dx, dy) - r) >= 0.5 * w) continue;
      const double along = (std::atan2(dy, dx) + kPi) * r;
      if (static_cast<long long>(along / w) % 2 == 0) pic.SetPixel(u, v, Blue);
    }
}

}  // namespace

void Compose_Scaled_Figures(Picture& pic, double scale, const PoleFigureStore* store,
                            const ComposeSettings& settings) {
  const double s = std::clamp(scale, kMinPictureScale, kMaxPictureScale);
  pic.SetSize(Scaled(PictureWidth, s), Scaled(PictureHeight, s));
  Fill(pic, 0, 0, pic.Width(), pic.Height(), Ground);  // beyond the three squares too
  for (int f = 0; f < 3; ++f) Figure(pic, s, f, store, settings);
}

void Plot_Scaled_Poles(Picture& pic, double scale, const std::vector<PlottedPole>& poles,
                       bool mirror) {
  const double s = std::clamp(scale, kMinPictureScale, kMaxPictureScale);
  const int w = std::max(1, static_cast<int>(std::lround(s)));
  // Each disc and marker centred on the pole's own point, its size at 100 % scaled: on the
  // peak the pole stands for, whatever the scale.
  const auto box = [&](Canvas& canvas, double x, double y, int half) {
    canvas.Ellipse(Scaled(x - half, s), Scaled(y - half, s), Scaled(x + half, s),
                   Scaled(y + half, s));
  };
  Canvas canvas(pic);
  for (const PlottedPole& p : poles) {
    canvas.pen = Pen{Red, 1, PenStyle::Solid};
    canvas.brush = Brush{Red, BrushStyle::Solid};
    box(canvas, p.x, p.y, 2);
    if (!mirror) continue;
    // Mirror images in the horizontal diameter, the centre and the vertical diameter.
    const double cx = FigureCentre[p.figure].x, cy = FigureCentre[p.figure].y;
    const double xm = cx + (cx - p.x), ym = cy + (cy - p.y);
    canvas.pen = Pen{Mirror, w, PenStyle::Solid};
    canvas.brush.style = BrushStyle::Clear;
    box(canvas, p.x, ym, 3);
    box(canvas, xm, ym, 3);
    box(canvas, xm, p.y, 3);
  }
}
