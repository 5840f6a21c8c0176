#pragma once

// Corrections of a measured figure between reading it and putting it on the store's grid, the
// way a texture laboratory corrects raw counts before anything else, in this order:
//   1. counts per counting time, where the file states the times;
//   2. background: the file's own (a value measured beside each point, or background scans on
//      either side of the peak, interpolated in 2-theta to the peak), or one the user gives (a
//      constant, or a figure measured off the peak on any grid, interpolated at each point);
//      a value that would go below zero is set to zero and counted;
//   3. defocusing: each tilt ring divided by the mean of that ring of a measurement of a random
//      sample (same reflection, same geometry), normalised to 1 at tilt 0, so the falloff of
//      intensity at high tilt that the geometry causes is taken out.
// Normalisation to mrd follows when the figure is put on the store's grid.

#include <string>
#include <vector>

#include "formats/RawFigure.h"

// What the user asked for; by default the file's own background and no defocusing correction.
struct PFCorrections {
  enum class Background { FromFile, Value, Figure };
  Background background = Background::FromFile;
  double backgroundValue = 0.0;  // counts over the figure's counting time
  std::string backgroundPath;    // a figure measured off the peak
  // A random sample's measurement; "auto" takes, for each figure, a file beside it whose name
  // says "defocus" or "random" and whose 2-theta matches. Empty: no defocusing correction.
  std::string defocusPath;
};

// 2-theta of a defocusing measurement may differ from the figure's by this much, in degrees.
inline constexpr double kDefocusTwoThetaTolerance = 0.5;
// A background figure is measured beside the peak, at most this far from its 2-theta (degrees).
inline constexpr double kBackgroundTwoThetaTolerance = 3.0;

// Counting times an instrument can have, in seconds; a time outside is damage, not a time.
inline constexpr double kShortestCount = 1e-6, kLongestCount = 1e9;

// A figure's value at any tilt and azimuth (degrees): linear between its scans and between the
// points of a scan, around the turn; tilts beyond its first or last scan take that scan's.
double Value_At(const RawFigure& figure, double tilt, double azimuth);

// Step 1: values (and the file's background) divided by their counting times. Without a
// counting time of the values, nothing is divided: counts and background stay on one scale.
void Per_Counting_Time(RawFigure& figure);

// Step 2 with the figure's own background (column or scans), or with offPeak when given (read
// at each point of the figure, tilt and azimuth interpolated linearly, azimuth around the turn),
// or with a constant (useConstant). Both figures already per counting time. Returns how many
// values went below zero and were set to zero; "" in what when nothing was subtracted.
long long Subtract_Background(RawFigure& figure, const RawFigure* offPeak, bool useConstant,
                              double constant, std::string& what);

// The defocusing factor of each tilt of figure from a random sample's measurement: the random
// figure's ring means, interpolated to figure's tilts, divided by its mean at tilt 0 (its first
// ring). Refused, with the reason, for a 2-theta more than kDefocusTwoThetaTolerance away (where
// both state one), a tilt range that ends before the figure's or starts after it, or a ring
// without intensity.
std::string Defocus_Factors(const RawFigure& figure, const RawFigure& random,
                            std::vector<double>& factors);

// Step 3: each ring divided by its factor.
void Divide_Rings(RawFigure& figure, const std::vector<double>& factors);

// The whole correction of the figures one file gave (path names that file, for "auto" and for
// messages): every step applied to each figure; applied gets one line per figure saying what
// was done ("(111): background from file, defocusing from random_111.nja"). Returns why a
// correction could not be made, or "".
std::string Correct_Figures(std::vector<RawFigure>& figures, const std::string& path,
                            const PFCorrections& corrections, std::vector<std::string>& applied);
