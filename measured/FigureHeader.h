#pragma once

// The one rule for a drawable measured figure, shared by the reader (which marks a figure loaded
// only when it holds) and by the renderers and the gauge (which draw and count only such figures).

// Largest number of doubles one figure may ask for ((nA + 2) rings of nB + 1 values); a header
// asking for more is taken as damaged and its figure is not loaded.
inline constexpr long long kPFMaxValuesPerFigure = 1000000;

// Whether a header describes a figure the renderers draw: finite, positive steps; tilts from 0 up
// to one full turn (steps too); at least one measured value per ring and azimuths up to two turns;
// no more values than kPFMaxValuesPerFigure. Whatever passes, nA = PF_Steps(AlphaMax, AlphaStep)
// and nB = PF_Steps(BetaMax, BetaStep) fit an int, nA >= 0 and nB >= 1.
bool PF_Header_Drawable(double alphaStep, double alphaMax, double betaStep, double betaMax);

// Whole steps in an extent, by the one rounding rule every reader, renderer, the readout, the fit
// and the normalisation use: a quotient within a millionth below a whole number is that number.
// A grid written as n steps of a step that has no exact binary form (81 / 2.7 gives
// 29.999999999999996) so keeps its last ring. For a drawable header (PF_Header_Drawable) it
// gives the index of the last measured ring from AlphaMax / AlphaStep and the number of values a
// ring holds from BetaMax / BetaStep.
long long PF_Steps(double extent, double step);

// The tilts a measured ring stands for, in degrees: ring i (at i * step) covers the band half a
// step to either side of it, ring 0 the disc of half a step around the centre, and no band
// reaches beyond the equator. A ring measured at or beyond 90 degrees plus half a step covers
// nothing (from >= to).
struct PFBand {
  double from = 0, to = 0;
};
PFBand PF_Ring_Band(double alphaStep, long long ring);
