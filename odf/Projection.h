#pragma once

// Which cells of orientation space put a pole (h k l) near which point of a pole figure, with
// weights: the linear map from an ODF to the pole figures it gives, computed once per family and
// used in every iteration of the reconstruction.

#include <array>
#include <cstdint>
#include <vector>

#include "odf/Odf.h"

// The points a figure is compared at: tilt k * step (k = 0 .. 90 / step) and azimuth j * step.
struct PoleGrid {
  double step = 5;
  int nTilt = 19, nAz = 72;
  size_t Nodes() const { return size_t(nTilt) * nAz; }
  size_t Node(int k, int j) const { return size_t(k) * nAz + j; }
  static PoleGrid For(const OrientationGrid& grid);
};

struct Projection {
  // For cell c, entries start[c] .. start[c + 1]: the share of the cell's poles that fall on each
  // node (bilinear between the nodes), summing to 1 over the figure.
  std::vector<uint32_t> start;
  std::vector<uint32_t> node;
  std::vector<float> share;
  // Per node, the figure of the random texture before normalisation: the sum over cells of weight
  // times share. Dividing by it makes a random ODF give exactly 1 mrd at every node, so the grid's
  // sampling of the sphere leaves no pattern of its own in the figures.
  std::vector<double> random;

  // The figure of the ODF f in mrd at every node.
  void Apply(const OrientationGrid& grid, const std::vector<double>& f,
             std::vector<double>& out) const;
  // Adds to each cell's logSum the share-weighted sum of logRatio over its measured nodes, and the
  // shares to wSum, both divided by the cell's measured share so that each figure counts once.
  void Accumulate_Log(const std::vector<double>& logRatio, const std::vector<uint8_t>& measured,
                      std::vector<double>& logSum, std::vector<double>& wSum) const;
};

// The projection of the poles `normals` (unit vectors in Cartesian crystal axes, one of each
// antipodal pair: a family's Family_Normals) of every cell onto the figure's points. Every
// figure's map, for the reconstruction and the recalculated figures alike, is made here.
Projection Project(const OrientationGrid& grid, const PoleGrid& poles,
                   const std::vector<std::array<double, 3>>& normals);
