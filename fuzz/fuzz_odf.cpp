// libFuzzer target for the ODF: the figures of any popLA bytes (a small set, as one file holds)
// through the reconstruction on 10 degree cells. Whatever the values, the work ends without a
// crash or a hang, and an ODF it gives is one: finite, never negative, of integral 1, with finite
// RP, J and normalisation factors.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "formats/PopLA.h"
#include "odf/Odf.h"

namespace {

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "ODF invariant broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const RawReadResult read = Read_PopLA(data + 1, size - 1);
  if (read.figures.size() < 2 || read.figures.size() > 6) return 0;
  OdfOptions options;
  options.resolution = 10;
  options.threads = 1;
  options.maxIterations = 8;
  // The first byte chooses the sample's symmetry and the cubic or a tetragonal cell.
  options.sample = SampleSymmetry(data[0] % 3);
  const UnitCell cell = data[0] & 4 ? UnitCell{3, 3, 4.5, 90, 90, 90} : UnitCell{};
  const OdfResult r = Compute_Odf(read.figures, cell, options);
  if (!r.error.empty()) {
    Require(r.odf.f.empty() || r.iterations == 0, "an error with an ODF");
    return 0;
  }
  Require(r.odf.f.size() == r.odf.grid.Size(), "one value a cell");
  double integral = 0;
  for (size_t c = 0; c < r.odf.f.size(); ++c) {
    Require(std::isfinite(r.odf.f[c]) && r.odf.f[c] >= 0, "f finite and not negative");
    integral += r.odf.grid.Weight(c) * r.odf.f[c];
  }
  Require(std::fabs(integral - 1) < 1e-6, "f integrates to 1");
  Require(std::isfinite(r.meanRp) && std::isfinite(r.randomRp), "finite RP");
  Require(std::isfinite(r.textureIndex) && r.textureIndex >= 1 - 1e-6, "J at least 1");
  for (const OdfFigureUsed& f : r.figures)
    Require(std::isfinite(f.rp) && std::isfinite(f.normalisation) && f.normalisation >= 0,
            "finite RP and factor of each figure");
  return 0;
}
