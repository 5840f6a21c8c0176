#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "geometry/Stereo.h"
#include "measured/Gauge.h"
#include "measured/PoleFigureStore.h"
#include "raster/Picture.h"

// Cell and interpolated rendering of the measured pole figures into the picture.
//
// Tilt alpha maps to the radius of the stereographic projection the simulated poles share (the
// 90 degree circle at 99.5 pixels); azimuth beta runs from straight below the centre (beta 0) to
// its right (90 degrees). Every measured value is drawn at its own tilt and azimuth: a cell is
// centred on both (ring i covers PF_Ring_Band, value j the azimuths j * BetaStep -+ BetaStep / 2),
// and the shading's nodes are the values themselves. Nothing is drawn beyond the equator.
// Intensities become grey levels, 255 for zero and 0 for the figure's maximum. A figure whose
// maximum is not a positive number is drawn at zero intensity (white). A figure is clipped to its
// own 220 x 220 square of the picture, so a header reaching far beyond the equator cannot paint
// over the neighbouring figures; a figure whose header or rings cannot be drawn is left out.

// A box of picture pixels: columns left .. right - 1, rows top .. bottom - 1.
struct PixelBox {
  int left = 0, top = 0, right = INT_MAX, bottom = INT_MAX;
};
inline constexpr PixelBox kWholePicture{};  // whatever the picture holds
// The square of figure k: columns 220k .. 220k + 219, rows 0 .. 219.
inline constexpr PixelBox FigureSquare(int figure) {
  return {220 * figure, 0, 220 * figure + 220, 220};
}

// Range of the gauge for one composition; contourMode = the "Kontury" display mode is selected.
// Only loaded figures the renderers draw count, each with its last ring's index (PF_Last_Ring, no
// more than either renderer advances), so the gauge always fills.
void Setup_Progress_for_PF(const PoleFigureStore& store, bool contourMode, Gauge& gauge);

// One loaded figure as grey cells around (cx, cy): one annular sector per measured value, each
// tilt at its radius in the projection.
void Draw_NoInterpolated(Picture& pic, const PoleFigureStore& store, int figure, double cx,
                         double cy, Gauge& gauge, Projection projection);
// The same in the stereographic projection.
void Draw_NoInterpolated(Picture& pic, const PoleFigureStore& store, int figure, double cx,
                         double cy, Gauge& gauge);
// One cell, alpha and beta in degrees, filled with one grey level; nothing outside `clip`.
void Circle_Pole(Picture& pic, uint8_t grey, double alphaFrom, double alphaTo, double betaFrom,
                 double betaTo, double cx, double cy, const PixelBox& clip = kWholePicture);

// One loaded figure as a grey shading interpolated between the measured values: bilinear in
// projected radius and azimuth between neighbouring values, closing round the turn when the ring
// was measured round a whole turn; beyond the last ring's tilt its values out to the edge of its
// band.
void Draw_Interpolated(Picture& pic, const PoleFigureStore& store, int figure, double cx, double cy,
                       Gauge& gauge, Projection projection);
void Draw_Interpolated(Picture& pic, const PoleFigureStore& store, int figure, double cx, double cy,
                       Gauge& gauge);
// One patch shaded bilinearly in projected radius and azimuth between its corner greys:
// g1 at (alphaFrom, betaFrom), g2 at (alphaFrom, betaTo), g3 at (alphaTo, betaFrom),
// g4 at (alphaTo, betaTo). Nothing outside `clip` is written.
void Circle_Pole_Tex(Picture& pic, double alphaFrom, double alphaTo, double betaFrom, double betaTo,
                     double g1, double g2, double g3, double g4, double cx, double cy,
                     const PixelBox& clip = kWholePicture);

// Shared by the two renderers.
namespace render_detail {

inline constexpr double Deg = 0.017453292;
inline constexpr int FillRows = 5;  // distinct angular steps of the fill-step table

// One row of the fill-step table: radial step, angular step and which of the angular steps.
struct FillStep {
  double dr;
  double dtheta;
  int row;
};
FillStep FillStepFor(double r);

// Low 8 bits of trunc(v); 0 where v is NaN or beyond 64 bits (whose low 8 bits are 0 anyway).
inline uint8_t LowByte(double v) {
  if (v > -9.0e18 && v < 9.0e18) return static_cast<uint8_t>(static_cast<int64_t>(v));
  return 0;
}

// A corner grey made safe to interpolate: NaN as zero intensity (255), magnitudes held below
// 2^62 (beyond 2^61 every double is a multiple of 256, so the low 8 bits stay those of the value).
double SafeGrey(double g);

// Where the samples around one centre can land in the part of the picture drawn into. A sample
// (x, y) lands there when left < x < right and top < y < bottom: the bounds are set so that this
// holds exactly when (trunc(x), trunc(y)) is a pixel of the box.
struct Reach {
  double cx = 0, cy = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
  double rMin = 0;  // samples nearer the centre than this land outside the box
  double rMax = 0;  // and so do samples farther than this
  bool usable = false;
  Projection projection = Projection::Stereographic;  // of the tilts walked
};
// The box is taken within the picture.
Reach ReachOf(const Picture& pic, double cx, double cy, const PixelBox& box = kWholePicture);

// The radii at which one alpha band is sampled, from r(alphaFrom) while r <= r(alphaTo), each
// with its angular step and whether its whole circle lies in the picture. The same for every
// cell of a ring, so a figure walks each band once. Radii beyond the picture are left out.
struct RadialStep {
  double r;
  double dtheta;
  int row;
  bool inside;
};
struct RingWalk {
  double r0 = 0, rEnd = 0;  // r(alphaFrom), r(alphaTo)
  std::vector<RadialStep> steps;
};
void WalkRing(const Reach& reach, double alphaFrom, double alphaTo, RingWalk& walk);

// The sample angles of an arc from theta0 to theta1 (both included, theta stepped by repeated
// addition), as pairs of cosine and sine, one table per angular step, built in a shared pool when
// first used. An arc of the same beta range is the same in every ring, so a figure builds these
// once per beta column.
struct ArcAngles {
  double theta0 = 0, theta1 = 0;
  std::array<int, FillRows> start{-1, -1, -1, -1, -1};
  std::array<int, FillRows> count{};
};
struct AnglePool {
  std::vector<double> cs;
  // The cosine-sine pairs of the arc for one angular step (valid until the next Table call).
  const double* Table(ArcAngles& arc, const RadialStep& step, size_t& n);
};
ArcAngles ArcOf(double betaFrom, double betaTo);

// One cell or patch drawn on its own: where its samples can land, the radii of its band and the
// angles of its arc. False when the arguments describe no drawable arc.
struct SingleArc {
  Reach reach;
  RingWalk walk;
  ArcAngles arc;
  AnglePool pool;
};
bool PrepareSingleArc(const Picture& pic, double alphaFrom, double alphaTo, double betaFrom,
                      double betaTo, double cx, double cy, const PixelBox& clip, SingleArc& out);

// The cell fill: every sample of the band's arcs gets grey.
void FillCell(Picture& pic, const Reach& reach, const RingWalk& walk, ArcAngles& arc,
              AnglePool& pool, uint8_t grey);
// The interpolated fill of one patch; the arc's theta0 is the betaTo edge.
void FillPatch(Picture& pic, const Reach& reach, const RingWalk& walk, ArcAngles& arc,
               AnglePool& pool, double g1, double g2, double g3, double g4);

// A slot index and a header that pass the one rule for a drawable figure (PF_Header_Drawable),
// the same the reader applies before it marks a figure loaded.
bool HeaderUsable(const PoleFigureStore& store, int figure);

// Checks on the arguments of one cell or patch: finite angles, an arc of at most four turns.
bool ArcUsable(double alphaFrom, double alphaTo, double betaFrom, double betaTo);

}  // namespace render_detail
