// The number of measured rings: every grid a reader puts on the store keeps its last ring, and
// everything that reads the store (cells, shading, readout) finds that ring where it was measured.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "compose/Readout.h"
#include "formats/FigureFile.h"
#include "formats/Resample.h"
#include "measured/Gauge.h"
#include "measured/PoleFigureStore.h"
#include "measured/Render.h"
#include "raster/Picture.h"

namespace {

// A grid of tilts 0 .. n * step as a reader builds it (first + i * step), four azimuths; the last
// ring holds the largest value so that losing it shows.
RawFigure Grid(double step, int n, bool tiltsAsText) {
  RawFigure f;
  f.label = "(111)";
  f.azimuths = {0, 90, 180, 270};
  for (int i = 0; i <= n; ++i) {
    double t = i * step;
    if (tiltsAsText) {  // the tilt as a file writes it, read back
      char text[32];
      std::snprintf(text, sizeof text, "%.3f", t);
      t = std::stod(text);
    }
    f.tilts.push_back(t);
    f.values.push_back(std::vector<double>(4, i == n ? 1000.0 : 1.0 + i % 7));
  }
  return f;
}

// Tilt steps 0.1 .. 10 by 0.1 and every range from one step up to 90 degrees: the store holds
// each measured ring, its last ring is the last measured tilt, and the readout finds it there.
TEST(RingCount, NoRingLostForAnyStepAndRange) {
  int cases = 0, lost = 0;
  for (int tenths = 1; tenths <= 100; ++tenths) {
    const double step = tenths / 10.0;
    const int most = static_cast<int>(std::floor(90.0 / step + 1e-9));
    for (int n = 1; n <= most; ++n)
      for (bool asText : {false, true}) {
        PoleFigureStore store;
        std::string error;
        const RawFigure grid = Grid(step, n, asText);
        ASSERT_TRUE(Store_Raw_Figure(store, 0, grid, error)) << step << " " << n << ": " << error;
        ++cases;
        const int last = PF_Last_Ring(store, 0);
        if (last != n || store.PFData[0].size() != static_cast<size_t>(n) + 2 ||
            !(std::fabs(store.PFData[0][n][0] - 1000.0) < 1e-6)) {
          ADD_FAILURE() << "step " << step << " to " << grid.tilts.back() << ": last ring " << last
                        << " of " << n;
          if (++lost > 10) return;
          continue;
        }
      }
  }
  EXPECT_GT(cases, 8000);
}

// The counts themselves: a quotient a rounding below a whole number is that number, a real
// fraction is not rounded up.
TEST(RingCount, OneRoundingRule) {
  struct Case {
    double extent, step;
    long long steps;
  } const cases[] = {
      {81.0, 2.7, 30}, {90.0, 5.0, 18}, {72.0, 5.0, 14},   {0.3, 0.1, 3},    {0.0, 5.0, 0},
      {4.9, 5.0, 0},   {360, 5.0, 72},  {3 * 1.1, 1.1, 3}, {89.9, 0.1, 899}, {87.5, 2.5, 35},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PF_Steps(c.extent, c.step), c.steps) << c.extent << " / " << c.step;
}

// The gauge counts the rings the renderers draw, so it fills exactly with the last ring kept.
TEST(RingCount, GaugeAndRenderersAgreeOnTheLastRing) {
  PoleFigureStore store;
  std::string error;
  ASSERT_TRUE(Store_Raw_Figure(store, 1, Grid(2.7, 30, true), error)) << error;
  CountingGauge gauge;
  Setup_Progress_for_PF(store, false, gauge);
  EXPECT_EQ(gauge.MaxValue(), 30);
  Picture pic;
  pic.SetSize(680, 220);
  Draw_Interpolated(pic, store, 1, 340, 110, gauge);
  EXPECT_EQ(gauge.Progress(), 30);
}

// The LaboTex fuzz finding: a tilt range of 0 .. 75 by 5.9999 whose reader gave one ring more
// than the header's count. Read now, the slot holds exactly the rings its header states.
TEST(RingCount, LaboTexFuzzFindingKeepsItsRings) {
  const std::string bytes =
      ReadFile(std::string(POLE_TEST_DATA) + "/fuzz-found/labotex-ring-count.epf");
  ASSERT_FALSE(bytes.empty());
  PoleFigureStore store;
  const FigureLoad load = Load_Figure_Bytes(store, reinterpret_cast<const uint8_t*>(bytes.data()),
                                            bytes.size(), "labotex-ring-count.epf");
  for (int s = 0; s < 3; ++s) {
    if (store.PFLoaded[s] != 1) continue;
    const int last = PF_Last_Ring(store, s);
    EXPECT_EQ(store.PFData[s].size(), static_cast<size_t>(last) + 2) << s;
    EXPECT_LE(store.AlphaMax[s], 90.0);
  }
  EXPECT_TRUE(load.opened || !load.error.empty());
}

}  // namespace
