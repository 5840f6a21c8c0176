#pragma once

// Seifert .nja files of raw counts made by the tests: a figure's peak and background per second,
// counted for set times, the way the instrument writes them.

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace synth {

struct NjaFigure {
  int h = 1, k = 1, l = 1;
  double twoTheta = 38.47;
  double maxTilt = 70, step = 5;        // tilts 0 .. maxTilt and azimuths 0 .. 360 by step
  double time = 2, backgroundTime = 5;  // seconds counted at each point and for the background
  std::function<double(double, double)> peak;  // counts per second above the background
  // Counts per second under the peak, written as a background column of its own; none when empty.
  std::function<double(double, double)> under;
};

// The file, anode Cu: a value is (peak + under) counted for `time` seconds, the background column
// `under` counted for `backgroundTime` seconds.
inline std::string Seifert_Nja(const NjaFigure& f) {
  std::string s = "#MeasParameter\n&Anode=Cu\n\n#TextureParameter\n";
  char line[256];
  std::snprintf(line, sizeof line,
                "&H=%d\t&K=%d\t&L=%d\n&AlphaStart=0\t&AlphaEnd=%g\t&AlphaStep=%g\n"
                "&BetaStart=0\t&BetaEnd=360\t&BetaStep=%g\n&2Theta=%g\n&Time=%g\n&BGTime=%g\n"
                "\n#Values\n",
                f.h, f.k, f.l, f.maxTilt, f.step, f.step, f.twoTheta, f.time, f.backgroundTime);
  s += line;
  const int nt = int(std::lround(f.maxTilt / f.step)) + 1, na = int(std::lround(360 / f.step)) + 1;
  s += "&NoValues=" + std::to_string(nt * na) + "\n";
  for (int i = 0; i < nt; ++i)
    for (int j = 0; j < na; ++j) {
      const double t = i * f.step, a = j * f.step;
      const double under = f.under ? f.under(t, a) : 0;
      std::snprintf(line, sizeof line, "%g\t%g\t%.4f", t, a, (f.peak(t, a) + under) * f.time);
      s += line;
      if (f.under) {
        std::snprintf(line, sizeof line, "\t%.4f", under * f.backgroundTime);
        s += line;
      }
      s += "\n";
    }
  return s;
}

}  // namespace synth
