#pragma once

// The orientation distribution function (ODF) of a cubic crystal, reconstructed from measured pole
// figures by WIMV: the multiplicative iteration of Matthies & Vinel (phys. stat. sol. (b) 112
// (1982) K111) on a regular grid of Bunge angles. Each figure's unknown normalisation factor is
// solved together with the ODF, so raw counts and mrd files are used alike.
//
// Orientation space is the box phi1 x Phi x phi2 = [0, 360 or 90) x [0, 90] x [0, 90): with the
// cube's 24 rotations it holds every orientation three times, with the orthorhombic sample
// symmetry (two-fold axes along RD, TD and ND) phi1 runs over 0 .. 90 only. Cells are centred on
// their angles and weighted by the volume they cover (the integral of sin Phi), so that the
// integral of f over orientation space is 1 and a random texture is 1 mrd everywhere.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/RawFigure.h"
#include "geometry/Miller.h"
#include "texture/Fit.h"
#include "texture/Orientation.h"

enum class SampleSymmetry { Triclinic, Orthorhombic };

// "triclinic" / "orthorhombic".
const char* Sample_Symmetry_Name(SampleSymmetry symmetry);

// The regular grid of Bunge angles the ODF lives on.
class OrientationGrid {
 public:
  // resolution in degrees: 2.5, 5, 7.5 or 10 (90 divided by a whole number of cells).
  OrientationGrid(double resolution, SampleSymmetry sample);

  double Resolution() const { return step_; }
  SampleSymmetry Sample() const { return sample_; }
  double Phi1_Range() const { return n1_ * step_; }  // 360 or 90
  int N1() const { return n1_; }
  int NPhi() const { return nPhi_; }
  int N2() const { return n2_; }
  size_t Size() const { return size_t(n1_) * nPhi_ * n2_; }

  // Cell (i1, iPhi, i2) is stored at index (i2 * NPhi + iPhi) * N1 + i1.
  size_t Index(int i1, int iPhi, int i2) const { return (size_t(i2) * nPhi_ + iPhi) * n1_ + i1; }
  EulerAngles Centre(size_t cell) const;
  // Share of orientation space the cell covers; the shares sum to 1.
  double Weight(size_t cell) const { return weightOfRow_[(cell / n1_) % nPhi_]; }

  // The rotations of the sample symmetry (in sample axes), the identity first.
  const std::vector<Matrix3>& Sample_Rotations() const { return sampleOps_; }

  // The cell of the box that holds the orientation or one equivalent to it by the crystal and
  // sample symmetry.
  size_t Cell_Of(const Matrix3& orientation) const;

 private:
  double step_;
  SampleSymmetry sample_;
  int n1_, nPhi_, n2_;
  std::vector<double> weightOfRow_;
  std::vector<Matrix3> sampleOps_;
};

// An ODF on its grid: f in multiples of a random distribution (mrd) per cell.
struct Odf {
  OrientationGrid grid{5, SampleSymmetry::Triclinic};
  std::vector<double> f;

  // f at any orientation, interpolated between the cell centres (trilinear in the Bunge angles).
  double At(double phi1, double Phi, double phi2) const;
};

struct OdfOptions {
  double resolution = 5;
  SampleSymmetry sample = SampleSymmetry::Triclinic;
  int maxIterations = 60;
  double stopChange = 0.1;  // percentage points of mean RP between two iterations
  // Called after each iteration with its number and the mean RP so far (for a progress line).
  std::function<void(int iteration, double rp)> progress;
};

struct OdfFigureUsed {
  std::string label;
  std::array<int, 3> hkl{};  // reduced by the common divisor
  double maxTilt = 0;        // degrees
  double normalisation = 0;  // mrd per unit of the file's values
  double rp = 0;             // per cent
};

struct OdfResult {
  std::string error;  // the reason no ODF was computed; empty when one was
  std::vector<OdfFigureUsed> figures;
  std::vector<std::string> notes;  // figures left out, and why
  Odf odf;
  int iterations = 0;
  double textureIndex = 0;  // J = integral of f squared
  double maxF = 0;
  EulerAngles maxAt;
};

// The (h k l) a figure's label names, reduced by the common divisor: "(111)", "{2 0 0}", "1-10",
// "(10,0,0)". Empty when the label names no three indices, or only zeros.
std::optional<std::array<int, 3>> Label_Indices(std::string_view label);

// The ODF from every figure whose label names a plane (hkl) of the cubic cell. Figures that name
// none, or hold no contrast (all zero or constant), are left out with a note.
OdfResult Compute_Odf(const std::vector<RawFigure>& figures, const UnitCell& cell,
                      const OdfOptions& options = {});

// The share of the volume whose orientation lies within `within` degrees of the orientation
// (phi1, Phi, phi2) or of any orientation equivalent to it by the cube's symmetry and by the
// rotations `sampleOps` (in sample axes; the identity alone for none).
double Volume_Fraction(const Odf& odf, const EulerAngles& at, const std::vector<Matrix3>& sampleOps,
                       double within = 15);

// The rotations of the orthorhombic sample symmetry of rolled sheet: the identity and the two-fold
// turns about RD, TD and ND. The variants of a named component {hkl}<uvw>.
const std::vector<Matrix3>& Orthorhombic_Rotations();

// f along the fibres of cubic metals, as [angle, f] pairs every `step` degrees:
// alpha (phi1 = 0, phi2 = 45, Phi 0 .. 90 across), gamma (Phi = 54.7, phi2 = 45, phi1 0 .. 90
// across), beta (the line of maxima from Brass through S to Copper, f at its maximum in each
// phi2 section, phi2 45 .. 90 across).
struct FibreProfile {
  std::string name;  // "alpha", "gamma", "beta"
  std::vector<std::pair<double, double>> points;
};
std::vector<FibreProfile> Fibre_Profiles(const Odf& odf, double step = 2.5);

// The pole figure of the plane family (h k l) the ODF gives, complete to 90 degrees of tilt, in
// mrd: rings every `step` degrees from 0 to 90, values every `step` degrees of azimuth from 0.
RawFigure Recalculated_Figure(const Odf& odf, const std::array<int, 3>& hkl);
