#pragma once

// The orientations a measured texture shows, found from its pole figures: the poles the window
// plots for an orientation are read off the measured figures, and the orientations whose poles
// sit on the strongest intensities are searched for over the whole of orientation space.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "geometry/Crystal.h"
#include "geometry/Miller.h"
#include "measured/PoleFigureStore.h"
#include "texture/Components.h"

struct FitOptions {
  int top = 3;                 // at most this many orientations
  double minScore = 1.5;       // an orientation scoring less is no texture component
  double separation = 15;      // degrees between two orientations reported apart
  double nameWithin = 10;      // degrees to a named component to carry its name
  double coarseStep = 5;       // degrees between the orientations first tried
  std::function<void()> poll;  // called now and then during the search (for a wait cursor)
};

struct FittedOrientation {
  EulerAngles angles;          // Bunge angles, degrees, to one decimal
  std::array<int, 3> whole{};  // the same in whole degrees 0 .. 359, as the scroll bars hold
  // The closest pair of small coprime indices to the angles, perpendicular to each other, and the
  // angle (degrees) by which that pair misses them.
  MillerTriple hkl, uvw;
  double millerMiss = 0;
  // For a hexagonal cell the same in four indices, (hkil)[uvtw] in the cell's own axes (x along
  // a1, z along c), which is how such an orientation is read; hkl and uvw above then take the
  // crystal frame as Cartesian and are kept only for callers that know no better.
  bool fourIndex = false;
  std::array<int32_t, 4> hkil{}, uvtw{};
  double hexMiss = 0;
  double score = 0;  // mean of the normalised figures at the poles
  // The nearest named component within nameWithin, or a variant of it by the sheet's symmetry, for
  // a cubic cell; its distance in degrees allows for the cube's symmetry. For a hexagonal cell
  // "basal" (Basal_Texture) when the c axis lies within 15 degrees of the sheet normal, the
  // distance being that tilt. None for other cells.
  const TextureComponent* component = nullptr;
  double componentDistance = 0;
};

// A turn of the crystal the measured figures cannot see: none; any turn at all (no pole inside the
// measured ranges); or the turn about one pole inside them, or about a sample direction along
// which the score runs as a ridge. alpha and beta (degrees) place the axis in the figure.
struct FreeTurn {
  enum Kind { None, Any, AboutPole, AboutAxis } kind = None;
  std::string label;  // the figure of the pole
  double alpha = 0, beta = 0;
};

struct FitResult {
  std::vector<FittedOrientation> orientations;  // best first; empty when none scores minScore
  std::vector<std::string> figuresUsed;         // labels of the figures compared, slot order
  double bestScore = 0;                         // of the best orientation found, listed or not
  bool cubic = false;      // the cell is cubic (the search is reduced by the symmetry of any cell)
  bool hexagonal = false;  // the cell is hexagonal: the orientations carry (hkil)[uvtw]
  // Not None: the poles inside the measured ranges cannot fix all three angles of the best
  // orientation, and no orientation is listed.
  FreeTurn free;
};

// "the turn about the (111) pole at α = 3.0°, β = 45.0° is free", and the like; empty for None.
std::string Free_Turn_Text(const FreeTurn& turn);

// Each loaded figure is normalised to mean 1 over its measured range, its rings weighted by the
// area they cover; an orientation scores the mean of the normalised figures at the poles the window
// plots for it (upper hemisphere and both ends of the equator's, no mirror images), read by cubic
// interpolation between the rings and values. A pole past the measured range reads what a random
// texture would, 1, after a fade of 5 degrees from the last ring. A random texture scores about 1.
// The search covers orientation space on a coarse grid and climbs from its strongest maxima to the
// score's own maxima; an orientation after the first is a component of its own only when its poles
// away from the stronger components' poles still score minScore. When the poles inside the
// measured ranges cannot fix the best orientation, the result says which turn is free instead.
FitResult Fit_Orientations(const PoleFigureStore& store, const UnitCell& cell,
                           const FitOptions& options = {});

// The score of one orientation (Bunge angles, degrees); 0 when no pole falls on a usable figure.
double Orientation_Score(const PoleFigureStore& store, const UnitCell& cell, double phi1,
                         double Phi, double phi2);
