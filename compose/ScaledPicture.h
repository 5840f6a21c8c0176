#pragma once

// The picture of the three figures drawn again at a larger scale, for a window whose picture
// grows with it and for screens of more pixels per point: not the 680 x 220 picture stretched,
// but every pixel of the larger one given what the figures show at the point it stands for.
// Pixel (u, v) of the picture at scale s stands for the point ((u + 0.5) / s, (v + 0.5) / s) of
// the 680 x 220 picture, whose pixel x covers x .. x + 1: the rule of the readout, so what is
// under the pointer and what the picture shows agree at every scale. Lines and rims are
// round(s) pixels wide; a pole's disc, of its size at 100 % scaled, is centred on the pole.

#include <vector>

#include "compose/Compose.h"
#include "measured/PoleFigureStore.h"
#include "poles/Poles.h"
#include "raster/Picture.h"

// Scales the picture may be drawn at.
inline constexpr double kMinPictureScale = 1.0, kMaxPictureScale = 8.0;

// The frames and, when a store is given, its loaded figures in the settings' mode (cells,
// shading, or contour lines of settings.levels levels) and projection with the measured-range
// circles, at the scale: the picture is sized 680 s x 220 s (s clamped to kMinPictureScale ..
// kMaxPictureScale).
void Compose_Scaled_Figures(Picture& pic, double scale, const PoleFigureStore* store,
                            const ComposeSettings& settings);

// The discs of the poles (positions in the 680 x 220 picture's pixels) over the picture at the
// scale, with their mirror images when asked.
void Plot_Scaled_Poles(Picture& pic, double scale, const std::vector<PlottedPole>& poles,
                       bool mirror);
