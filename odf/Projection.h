#pragma once

// Which cells of orientation space put a pole (h k l) near which point of a pole figure, with
// weights: the linear map from an ODF to the pole figures it gives, computed once per family and
// used in every iteration of the reconstruction.
//
// A turn by phi1 about the sample normal leaves every pole's tilt and moves its azimuth by phi1
// (by -phi1 after a two-fold turn about RD or TD), and phi1 moves on in whole steps of the
// figure's grid. So the map is kept for the first cell of each row of cells (one Phi, one phi2)
// alone, once per sample rotation, and the row's other cells read the same entries turned along
// the rings: the tables grow with the rows, not with the cells, and each entry serves a whole row
// in one pass over contiguous memory.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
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

// The cells of a row are taken a block at a time, their sums held in registers; a row's arrays are
// padded to whole blocks.
constexpr int kRowBlock = 8;
inline int Padded_Row(int n1) {
  return (n1 + kRowBlock - 1) / kRowBlock * kRowBlock;
}

struct Projection;

// A figure's values per node laid out twice round each ring (and a block further), so that the
// cells of a row read the ring from any start in one contiguous run. Single precision, as the
// tables' shares: a block of cells is then one vector register. For a projection whose poles come
// with their mirror images (below), each place holds the value at the node and at its mirror,
// summed.
struct RingValues {
  std::vector<float> forward;  // ring k at k * Stride: value (k, m mod nAz) [+ value (k, -m)]
  // The values on the nodes of p's figure grid, laid out for p's rows to read.
  void Set(const Projection& p, const std::vector<double>& perNode);
  static size_t Stride(int nAz) { return size_t(2) * nAz + kRowBlock; }
};

struct Projection {
  PoleGrid poles;
  int rows = 0;  // NPhi * N2 of the grid
  int n1 = 0;    // cells of a row
  // With the two-fold turns about RD and TD among the sample's rotations (orthorhombic sample
  // symmetry), every pole comes with its mirror image across RD, at azimuth -az: the tables hold
  // the poles of the turns that keep the azimuth's sense alone, and each of their shares counts at
  // the node and at its mirror.
  bool mirrored = false;
  // For row r, run r: the node (k, j) the row's first cell puts a share of its poles on, and cell
  // i1 of the row the same share on node (k, j + i1) round the ring. The node is kept as the place
  // the row's first cell reads in RingValues' rings, k * stride + j, in 16 bits (the finest grid's
  // rings, 37 of 296 places at 2.5 degrees, hold 10,952). The entries of a run are in order of
  // their place modulo a block. The shares of a cell sum to 1 (to 1/2 when mirrored: the mirror
  // images carry the other half).
  struct Run {
    std::vector<uint16_t> node;
    std::vector<float> share;
  };
  std::vector<Run> runs;
  // Per node, the figure of the random texture before normalisation: the sum over cells of weight
  // times share. Dividing by it makes a random ODF give exactly 1 mrd at every node, so the grid's
  // sampling of the sphere leaves no pattern of its own in the figures.
  std::vector<double> random;

  // The figure of the ODF f in mrd at every node.
  void Apply(const OrientationGrid& grid, const std::vector<double>& f,
             std::vector<double>& out) const;
  // For each cell of row r (n1 of them, from the row's first), the share-weighted sum of `value`
  // over the nodes its poles fall on, added to sum (of Padded_Row(n1) values). `value` is set for
  // this projection.
  void Correlate_Row(int r, const RingValues& value, double* sum) const;
};

// The projection of the poles `normals` (unit vectors in Cartesian crystal axes, one of each
// antipodal pair: a family's Family_Normals) of every cell onto the figure's points. Every
// figure's map, for the reconstruction and the recalculated figures alike, is made here. A stop
// asked for (non-zero) leaves the rows not yet made empty; the caller checks the flag.
Projection Project(const OrientationGrid& grid, const PoleGrid& poles,
                   const std::vector<std::array<double, 3>>& normals,
                   const std::atomic<int>* stop = nullptr, int threads = 1);

// The bytes Project's tables for these normals will hold, from a sample of the rows.
size_t Projection_Bytes_Estimate(const OrientationGrid& grid, const PoleGrid& poles,
                                 const std::vector<std::array<double, 3>>& normals);

// The largest |q . t| over the quaternions t whose components are w[i], x[i], y[i], z[i], i < n
// (n a multiple of 4; zeros for padding).
double Max_Abs_Dot(const std::array<double, 4>& q, const double* w, const double* x,
                   const double* y, const double* z, size_t n);

// Runs body(i) for i in 0 .. n - 1 on `threads` threads (1: on the caller's alone), each index
// once. Which thread runs an index never changes a result: each index writes only its own outputs.
// An exception thrown by a body (an allocation that failed) is rethrown on the caller's thread.
void Parallel_For(size_t n, int threads, const std::function<void(size_t)>& body);

// The threads to use for `threads` asked (0: every core).
int Threads_For(int threads);
