/*
 * Builds the pole-figure picture in layers: empty frames, then the measured figures, then the
 * simulated poles, each drawn over what is already there. Compose_Picture runs that order and
 * skips a layer whose store or poles are absent. Window_Contour_Levels shades one figure on a
 * picture of its own and reads the pixels back, because contouring works from shaded pixels and
 * not from the store. The last two functions bring Euler angles to the whole degrees the scroll
 * bars can hold.
 */
#include "compose/Compose.h"

#include <algorithm>
#include <array>

#include "measured/Render.h"
#include "poles/Figures.h"
#include "poles/Frames.h"
#include "poles/Poles.h"
#include "raster/Canvas.h"

void Compose_Frames(Picture& pic) {
  pic.SetSize(PictureWidth, PictureHeight);
  Canvas canvas(pic);
  Paint_Clear(canvas);
}

void Compose_Measured_Figures(Picture& pic, const PoleFigureStore& store,
                              const ComposeSettings& settings, ContourWork& work, Gauge& gauge) {
  const bool contours = settings.mode == DisplayMode::Contours;
  Canvas canvas(pic);
  Setup_Progress_for_PF(store, contours, gauge);
  // Each figure is shaded and contoured before the next is shaded: the blank margin of one
  // contour square reaches into its neighbour's.
  for (int figure = 0; figure < 3; ++figure) {
    if (store.PFLoaded[figure] != 1) continue;
    const double cx = FigureCentre[figure].x - DataPixelShift;
    const double cy = FigureCentre[figure].y - DataPixelShift;
    switch (settings.mode) {
      case DisplayMode::Cells:
        Draw_NoInterpolated(pic, store, figure, cx, cy, gauge, settings.projection);
        break;
      case DisplayMode::Shaded:
        Draw_Interpolated(pic, store, figure, cx, cy, gauge, settings.projection);
        break;
      case DisplayMode::Contours: {
        Draw_Interpolated(pic, store, figure, cx, cy, gauge, settings.projection);
        const int left = FigureLeft[figure];
        contour_plot(pic, canvas, work, left, 10, left + 200, 210, settings.levels, settings.smooth,
                     settings.menuColor, gauge);
        break;
      }
    }
  }
  // A figure that is not loaded, or whose header is unusable, keeps its default entry, and
  // PF_Measured_Edge is not called for it. Paint_Clear2 runs once, after all figures are drawn,
  // since it takes the three ranges together.
  std::array<MeasuredRange, 3> ranges;
  for (int k = 0; k < 3; ++k)
    if (store.PFLoaded[k] == 1 && render_detail::HeaderUsable(store, k))
      ranges[k] = {true, PF_Measured_Edge(store, k), settings.projection};
  Paint_Clear2(canvas, ranges);
}

std::vector<float> Window_Contour_Levels(const PoleFigureStore& store, int figure, int n) {
  if (figure < 0 || figure > 2 || store.PFLoaded[figure] != 1 || n < 2 || n > 20) return {};
  // The field contour_plot reads: the figure shaded over the empty frames.
  Picture pic;
  Compose_Frames(pic);
  CountingGauge gauge;
  Draw_Interpolated(pic, store, figure, FigureCentre[figure].x - DataPixelShift,
                    FigureCentre[figure].y - DataPixelShift, gauge);
  // The scan covers the same 200 x 200 square that Compose_Measured_Figures hands to contour_plot,
  // and reads the first byte of each three-byte pixel.
  int lo = 1000000, hi = -1000000;
  const int left = FigureLeft[figure];
  for (int y = 10; y < 210; ++y) {
    const uint8_t* row = pic.ScanLines[y];
    for (int x = left; x < left + 200; ++x) {
      lo = std::min<int>(lo, row[3 * x]);
      hi = std::max<int>(hi, row[3 * x]);
    }
  }
  std::vector<float> levels(n);
  // The division is between integers, so levels are whole numbers and both ends are exact: lo 10,
  // hi 20 and n 4 give 10, 13, 16, 20. The check for n < 2 above keeps the divisor from being
  // zero.
  for (int k = 0; k < n; ++k) levels[k] = static_cast<float>(lo + ((hi - lo) * k) / (n - 1));
  return levels;
}

void Orient_Crystal(CrystalState& state, const CellOrientation& cell) {
  state.ProjectionRadius = PoleProjectionRadius;
  BuildCrystalCell(state, {cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma});
  OrientCell(state, cell.phi1, cell.Phi, cell.phi2);
}

std::vector<PlottedPole> Plot_Simulated_Poles(Picture& pic, CrystalState& state,
                                              bool lowerHemisphere, bool mirror) {
  Canvas canvas(pic);
  return PlotPoles(canvas, state, !lowerHemisphere, mirror);
}

void Compose_Picture(Picture& pic, const PoleFigureStore* store, const ComposeSettings& settings,
                     ContourWork& work, Gauge& gauge) {
  Compose_Frames(pic);
  if (store) Compose_Measured_Figures(pic, *store, settings, work, gauge);
  if (settings.poles) {
    // A fresh state for each picture, so no orientation or family carries over from an earlier
    // one.
    CrystalState crystal;
    crystal.Families = settings.poles->families;
    crystal.PoleProjection = settings.projection;
    Orient_Crystal(crystal, settings.poles->cell);
    Plot_Simulated_Poles(pic, crystal, settings.poles->lowerHemisphere, settings.poles->mirror);
  }
}

// Rounding can itself reach a full turn: 359.6 becomes 360 and then 0. A negative angle beyond the
// small band around zero stays negative here; Miller_Orientation clamps it.
int Whole_Euler_Degrees(double angle) {
  const double a = (angle > -0.001 && angle < 0.001) ? 0.0 : angle;
  int degrees = Round_Int(a);
  if (degrees >= 360) degrees -= 360;  // a full turn is the scroll bars' 0
  return degrees;
}

int Miller_Orientation(const int32_t hklUvw[6], EulerAngles& wholeDegrees) {
  EulerAngles exact;
  const int status =
      HKLUVW_To_Euler(hklUvw[0], hklUvw[1], hklUvw[2], hklUvw[3], hklUvw[4], hklUvw[5], exact);
  // Statuses 0 and -3 both go on to fill wholeDegrees, and -3 is still returned so the caller can
  // tell them apart. With any other status wholeDegrees is left untouched.
  if (status != 0 && status != -3) return status;
  // The scroll bars hold whole degrees from 0 to 359.
  auto held = [](double angle) { return std::clamp(Whole_Euler_Degrees(angle), 0, 359); };
  wholeDegrees = {static_cast<double>(held(exact.phi1)), static_cast<double>(held(exact.Phi)),
                  static_cast<double>(held(exact.phi2))};
  return status;
}
