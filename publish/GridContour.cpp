#include <cmath>

#include "publish/OdfPaper.h"

std::vector<ContourLine> Grid_Contours(const std::vector<double>& values, int nx, int ny,
                                       double step, const std::vector<double>& levels) {
  std::vector<ContourLine> out;
  if (nx < 2 || ny < 2 || values.size() < size_t(nx) * ny) return out;
  auto v = [&](int i, int j) { return values[size_t(j) * nx + i]; };
  for (double level : levels) {
    for (int j = 0; j + 1 < ny; ++j)
      for (int i = 0; i + 1 < nx; ++i) {
        // Corners counter-clockwise from (i, j); the crossing on each edge where one corner is
        // at or above the level and the other below it.
        const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
        double c[4];
        for (int k = 0; k < 4; ++k) c[k] = v(ci[k], cj[k]);
        FieldPoint cross[4];
        int n = 0;
        for (int k = 0; k < 4; ++k) {
          const int l = (k + 1) % 4;
          const bool a = c[k] >= level, b = c[l] >= level;
          if (a == b) continue;
          const double t = (level - c[k]) / (c[l] - c[k]);
          cross[n++] = {(ci[k] + t * (ci[l] - ci[k])) * step, (cj[k] + t * (cj[l] - cj[k])) * step};
        }
        if (n == 2) {
          out.push_back({level, false, {cross[0], cross[1]}});
        } else if (n == 4) {
          // A saddle: the cell's mean decides which corners the line keeps apart.
          const double mid = 0.25 * (c[0] + c[1] + c[2] + c[3]);
          const bool joinFirst = (mid >= level) == (c[0] >= level);
          if (joinFirst) {
            out.push_back({level, false, {cross[0], cross[1]}});
            out.push_back({level, false, {cross[2], cross[3]}});
          } else {
            out.push_back({level, false, {cross[3], cross[0]}});
            out.push_back({level, false, {cross[1], cross[2]}});
          }
        }
      }
  }
  return out;
}
