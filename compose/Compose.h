#pragma once

// The whole 680 x 220 picture of the three figures from plain settings: the empty frames, the
// measured figures in a display mode with their contours, frames and range circles, and the
// simulated poles of one oriented cell on top. The window and the batch renderer both compose
// through here, so the two cannot draw different pictures for the same settings.

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/CrystalState.h"
#include "geometry/Miller.h"
#include "geometry/Stereo.h"
#include "measured/Contour.h"
#include "measured/Gauge.h"
#include "measured/PoleFigureStore.h"
#include "poles/Poles.h"
#include "raster/Picture.h"

enum class DisplayMode { Cells, Shaded, Contours };

// The background colour of menus as Qt's default style reports it (the same under the offscreen
// and the X11 platform): the ground of the contour squares when no desktop is asked.
inline constexpr Color DefaultMenuColor{239, 239, 239};

// Projection radius of the simulated poles, in pixels: the measured figures' equator, so poles
// and data share one projection.
inline constexpr double PoleProjectionRadius = kStereoEquator;

// One pixel rule for everything drawn at a point X of the picture: the canvas's box rule, by
// which a disc of half size h around X covers the pixels trunc(X - h) .. trunc(X + h) - 1 (the
// poles' discs, h = 2). A single sample of the cells and the shading is the box of half size
// 1/2 round it, the pixel trunc(X - 1/2): the data renderers are centred this much above and left
// of each figure's centre, so that a sharp peak lies within a pixel of its pole's disc. (Drawn
// at trunc(X), as a lone pixel would be, the data sat half a pixel right of and below the discs.)
inline constexpr double DataPixelShift = 0.5;

// The unit cell and its orientation as the window's edits and scroll bars give them.
struct CellOrientation {
  double a = 1, b = 1, c = 1;                // edge lengths
  double alpha = 90, beta = 90, gamma = 90;  // cell angles, degrees
  double phi1 = 0, Phi = 0, phi2 = 0;        // Bunge Euler angles, degrees
};

// The simulated poles drawn over the figures.
struct PoleSettings {
  CellOrientation cell;
  bool lowerHemisphere = false;  // plot the poles of the lower half of the sphere as well
  bool mirror = false;           // add the three mirror images of every pole
  CircleFamilies families = kDefaultCircleFamilies;  // the family each circle shows
};

struct ComposeSettings {
  DisplayMode mode = DisplayMode::Cells;
  int levels = 5;       // contour levels
  bool smooth = false;  // smoothing of the contour lines
  Color menuColor = DefaultMenuColor;
  std::optional<PoleSettings> poles;  // none: the figures alone
  // Of every element: cells, shading, contours, poles and range circles.
  Projection projection = Projection::Stereographic;
};

// The empty frames: sizes the picture to 680 x 220 and draws the grey ground, the three discs and
// their diameters.
void Compose_Frames(Picture& pic);

// The loaded figures of the store in the settings' mode over the empty frames already in `pic`,
// then the frames, diameters and range circles over them. Sets the gauge's range and advances it.
// `work` is the contour grid: its margins carry over from one composition to the next, so a
// caller that must match another one's pixels keeps its own for the same sequence of pictures.
void Compose_Measured_Figures(Picture& pic, const PoleFigureStore& store,
                              const ComposeSettings& settings, ContourWork& work, Gauge& gauge);

// The n grey levels the contour mode draws for one loaded figure, as contour_plot sets them from
// the figure's shaded square (its frame and ground included): 0 is the figure's maximum, 255 no
// intensity. Empty when the figure is not loaded or n is outside 2 .. 20.
std::vector<float> Window_Contour_Levels(const PoleFigureStore& store, int figure, int n);

// Builds the cell (a hexagonal one with x along a1 and z along c) and turns it into its
// orientation, ready for projection at the poles' radius; sets the cell's crystal system and
// leaves the circles' families as the state holds them.
void Orient_Crystal(CrystalState& state, const CellOrientation& cell);

// Plots the poles of the oriented cell over the picture (which must already have its size);
// returns the poles drawn, for the readout under the pointer.
std::vector<PlottedPole> Plot_Simulated_Poles(Picture& pic, CrystalState& state,
                                              bool lowerHemisphere, bool mirror);

// The whole picture: the empty frames, or the measured figures when a store is given, and the
// poles when the settings ask for them. What the window shows after loading the same file,
// composing in the same mode and one recomputation of the poles with a clean picture.
void Compose_Picture(Picture& pic, const PoleFigureStore* store, const ComposeSettings& settings,
                     ContourWork& work, Gauge& gauge);

// The whole degrees an Euler angle from the Miller conversion is shown in: angles within 0.001 of
// zero count as zero, the rest are rounded and a full turn is 0.
int Whole_Euler_Degrees(double angle);

// (hkl)[uvw] to the orientation the window takes from "<-- Euler": the status of HKLUVW_To_Euler
// (0, or -3 for a pair that is not perpendicular and is still used; -1 and -2 give no angles) and
// the angles in whole degrees as the scroll bars hold them.
int Miller_Orientation(const int32_t hklUvw[6], EulerAngles& wholeDegrees);
