#pragma once

// The one rule for a drawable measured figure, shared by the reader (which marks a figure loaded
// only when it holds) and by the renderers and the gauge (which draw and count only such figures).

// Largest number of doubles one figure may ask for ((nA + 2) rings of nB + 1 values); a header
// asking for more is taken as damaged and its figure is not loaded.
inline constexpr long long kPFMaxValuesPerFigure = 1000000;

// Whether a header describes a figure the renderers draw: finite, positive steps; tilts from 0 up
// to one full turn (steps too); at least one measured value per ring and azimuths up to two turns;
// no more values than kPFMaxValuesPerFigure. Whatever passes, nA = trunc(AlphaMax / AlphaStep) and
// nB = trunc(BetaMax / BetaStep) fit an int, nA >= 0 and nB >= 1.
bool PF_Header_Drawable(double alphaStep, double alphaMax, double betaStep, double betaMax);
