#pragma once

// The orientation distribution function (ODF) of a crystal of any Laue class, reconstructed from
// measured pole figures by WIMV: the multiplicative iteration of Matthies & Vinel (phys. stat.
// sol. (b) 112 (1982) K111) on a regular grid of Bunge angles. Each figure's unknown normalisation
// factor is solved together with the ODF, so raw counts and mrd files are used alike.
//
// Orientation space is the box phi1 x Phi x phi2 that the crystal and sample symmetries leave:
// phi2 runs over one turn of the crystal's n-fold axis along z (0 .. 360 / n), Phi over 0 .. 90
// where two-fold axes lie perpendicular to it (or the sheet's two-folds fold Phi over) and 0 .. 180
// otherwise, phi1 over 0 .. 360 for a triclinic sample, 0 .. 180 for a two-fold about ND, and 0 ..
// 90 or 180 for rolled sheet. The cube's box holds every orientation three times. Cells are
// centred on their angles and weighted by the volume they cover (the integral of sin Phi), so that
// the integral of f over orientation space is 1 and a random texture is 1 mrd everywhere.

#include <array>
#include <atomic>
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

// The sample's symmetry: none, a two-fold axis along ND (monoclinic), or the two-fold axes along
// RD, TD and ND of rolled sheet (orthorhombic).
enum class SampleSymmetry { Triclinic, Monoclinic, Orthorhombic };

// "triclinic" / "monoclinic" / "orthorhombic".
const char* Sample_Symmetry_Name(SampleSymmetry symmetry);

// The regular grid of Bunge angles the ODF lives on.
class OrientationGrid {
 public:
  // resolution in degrees: 2.5, 5, 7.5 or 10 (60 and 90 divided by a whole number of cells).
  OrientationGrid(double resolution, SampleSymmetry sample, const CrystalSymmetry& crystal = {});

  double Resolution() const { return step_; }
  SampleSymmetry Sample() const { return sample_; }
  const CrystalSymmetry& Crystal() const { return crystal_; }
  double Phi1_Range() const { return n1_ * step_; }   // 360, 180 or 90
  double Phi_Range() const { return nPhi_ * step_; }  // 90 or 180
  double Phi2_Range() const { return n2_ * step_; }   // 360 / n
  // Whether phi1 runs round whole turns of a rotation about ND (every sample symmetry but the
  // sheet's on a crystal with two-fold axes perpendicular to z, where the box's phi1 edge is a
  // mirror).
  bool Phi1_Periodic() const;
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
  // sample symmetry: the same cell for every equivalent.
  size_t Cell_Of(const Matrix3& orientation) const;

 private:
  double step_;
  SampleSymmetry sample_;
  CrystalSymmetry crystal_;
  int n1_, nPhi_, n2_;
  std::vector<double> weightOfRow_;
  std::vector<Matrix3> sampleOps_;
};

// An ODF on its grid: f in multiples of a random distribution (mrd) per cell, and the cell whose
// planes and directions it is read by.
struct Odf {
  OrientationGrid grid{5, SampleSymmetry::Triclinic};
  std::vector<double> f;
  UnitCell cell;

  // f at any orientation, interpolated between the cell centres (trilinear in the Bunge angles).
  double At(double phi1, double Phi, double phi2) const;
};

struct OdfOptions {
  double resolution = 5;
  SampleSymmetry sample = SampleSymmetry::Triclinic;
  int maxIterations = 60;
  // Converged: the mean RP fell by less than this (percentage points) in one iteration, at
  // iteration minIterations or later. A flat step on a rising RP is no convergence.
  double stopChange = 0.1;
  int minIterations = 5;
  // Called after each iteration with its number and the mean RP so far (for a progress line).
  std::function<void(int iteration, double rp)> progress;
  // Read while the tables are built and in every iteration: non-zero ends the work at once with
  // OdfResult::interrupted set and no ODF (a signal's number, or 1 for the window's Cancel).
  const std::atomic<int>* stop = nullptr;
  // Threads for the tables and the iteration (0: every core). The ODF is the same, to the last
  // bit, on any number.
  int threads = 0;
  // The work is refused, before it starts, when it would need more memory than this (megabytes;
  // 0: no bound). The refusal names the estimate and the finest cells that fit.
  double maxMemoryMb = 1024;
};

struct OdfFigureUsed {
  std::string label;
  std::array<int, 3> hkl{};  // reduced by the common divisor; (h k l) of (h k i l)
  double maxTilt = 0;        // degrees
  double normalisation = 0;  // mrd per unit of the file's values
  double rp = 0;             // per cent
};

struct OdfResult {
  std::string error;         // the reason no ODF was computed; empty when one was
  bool interrupted = false;  // stopped on request: error says "interrupted", nothing else holds
  std::vector<OdfFigureUsed> figures;
  std::vector<std::string> notes;  // figures left out, and why
  // What the reader of the result should know: figures sharper than the cells can hold.
  std::vector<std::string> warnings;
  Odf odf;
  int iterations = 0;
  // Why the iteration stopped: "converged" (the RP fell by less than the stop change) or
  // "iteration limit".
  std::string stopReason;
  double randomRp = 0;  // mean RP of the random ODF (f = 1 everywhere), per cent
  double meanRp = 0;    // of the final ODF
  // The final mean RP is above the random ODF's: the figures' peaks are narrower than a cell.
  bool coarseCells = false;
  double textureIndex = 0;  // J = integral of f squared
  // Bytes the work was estimated to need, before it started.
  double memoryEstimate = 0;
  double maxF = 0;
  EulerAngles maxAt;
};

// The (h k l) a figure's label names, reduced by the common divisor: "(111)", "{2 0 0}", "1-10",
// "(10,0,0)", and of four indices "(10-11)", "(0002)". Empty when the label names no plane.
std::optional<std::array<int, 3>> Label_Indices(std::string_view label);

// The ODF from every figure whose label names a plane of the cell, under the cell's Laue class
// (its chosen one, or the highest of its lattice). Figures that name none, hold no contrast (all
// zero or constant), or name a plane other than a figure already taken that the class cannot tell
// from it (one family under the class, as (10-11) and (01-11) under 6/mmm), are left out with a
// note.
OdfResult Compute_Odf(const std::vector<RawFigure>& figures, const UnitCell& cell,
                      const OdfOptions& options = {});

// The share of the volume whose orientation lies within `within` degrees of the orientation
// (phi1, Phi, phi2) or of any orientation equivalent to it by the crystal's symmetry and by the
// rotations `sampleOps` (in sample axes; the identity alone for none) or the grid's own sample
// symmetry, whichever holds more.
double Volume_Fraction(const Odf& odf, const EulerAngles& at, const std::vector<Matrix3>& sampleOps,
                       double within = 15);

// The share of the volume whose crystal direction `crystal` (Cartesian crystal axes, or any
// direction equivalent to it) lies within `within` degrees of the sample direction `sample` (or
// of its variants by the grid's sample symmetry, or by `sampleOps` where they hold more).
double Fibre_Volume(const Odf& odf, const Point3& crystal, const Point3& sample,
                    const std::vector<Matrix3>& sampleOps = {}, double within = 15);

// The rotations of the orthorhombic sample symmetry of rolled sheet: the identity and the two-fold
// turns about RD, TD and ND. The variants of a named component {hkl}<uvw>.
const std::vector<Matrix3>& Orthorhombic_Rotations();

// f along a fibre as [angle, f] pairs every `step` degrees. The fibres of cubic metals: alpha
// (phi1 = 0, phi2 = 45, Phi 0 .. 90 across), gamma (Phi = 54.7, phi2 = 45, phi1 0 .. 90 across),
// beta (the line of maxima from Brass through S to Copper, f at its maximum in each phi2 section,
// phi2 45 .. 90 across). Any fibre of a crystal direction parallel to a sample direction: f of
// the orientations that hold them parallel, by the turn about the sample direction.
struct FibreProfile {
  std::string name;   // "alpha", "gamma", "beta", or the fibre's own: "<0001>∥ND"
  std::string title;  // for a figure; empty for the cubic metals' three
  std::string axis;   // the angle across: "ω (°)" for the turn about a fibre's sample direction
  std::vector<std::pair<double, double>> points;
};
// The cubic metals' three for a cubic ODF, none for another.
std::vector<FibreProfile> Fibre_Profiles(const Odf& odf, double step = 2.5);
// A crystal direction (Cartesian crystal axes) along a sample direction: the turn about the
// sample direction from 0 to 360 degrees across.
FibreProfile Fibre_Profile(const Odf& odf, const std::string& name, const Point3& crystal,
                           const Point3& sample, double step = 5);

// The plane normals of the family of `plane` under the cell's Laue class, one of each antipodal
// pair, as unit vectors in Cartesian crystal axes.
std::vector<std::array<double, 3>> Family_Normals(PlaneHkl plane, const UnitCell& cell = {});

// The pole figure of the plane family (h k l) the ODF gives (of its cell and class), complete to
// 90 degrees of tilt, in mrd: rings every `step` degrees from 0 to 90, values every `step` degrees
// of azimuth from 0. Labelled as the cell writes the plane ("(111)", "(10-11)").
RawFigure Recalculated_Figure(const Odf& odf, const std::array<int, 3>& hkl);
