#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/FileBytes.h"
#include "formats/Corrections.h"
#include "geometry/Materials.h"
#include "measured/LoadNote.h"
#include "measured/PoleFigureStore.h"

// Loading measured pole figures from a file of any layout: what every front end calls. The
// layout is recognised by content (popLA when no other matches), each figure goes into the
// circle of its plane family, and the note says where each went.

// What a load did.
struct FigureLoad {
  bool opened = false;  // the file (every file, when several) was read
  // Why nothing is shown, for the user; empty when figures were loaded. Concerns errorFile when
  // that is set ("FILE: reason"); otherwise it names the files itself.
  std::string error;
  std::string errorFile;
  PFRefusal refusal = PFRefusal::None;  // when the file itself was refused
  int errorNumber = 0;                  // the system's error number (errno) for a SystemError
  long long fileSize = 0;
  std::string layout;            // what the (last) file was read as: "popLA", "XRDML", ...
  bool needsFamily = false;      // refused only because a figure's family is named nowhere
  bool nothingDrawable = false;  // read, but no figure of it can be drawn
  // Read, and every figure named a family, but no circle shows any of them: no error, the note
  // names the families and how to show them.
  bool noCircle = false;
  PFLoadNote note;  // where each figure went
  // Every family the files' figures were given, each once, in file order: what "--families auto"
  // and the circles' menu offer.
  std::vector<PlaneHkl> familiesHeld;
  // The figures no family could be found for (with needsFamily), for the question to the user.
  struct Unnamed {
    int number = 0;         // 1 = the file's first figure
    double twoTheta = 0.0;  // 0 where the file states none
    double d = 0.0;         // its d-spacing in Angstrom, 0 without a 2-theta
    // With a lattice to index by: the family of the lattice whose d-spacing comes nearest, as
    // --family takes it ("10-10", empty without a lattice or a 2-theta), that spacing, and how
    // far the figure's is from it, relative to the figure's (0.036 for 3.6 %).
    std::string nearest;
    double nearestD = 0.0, mismatch = 0.0;
  };
  std::vector<Unnamed> unnamed;
  // The lattice 2-theta was indexed against as the user gave it ("Mg", "a = 3.21 Å"), empty when
  // none was given.
  std::string lattice;
  // The cubic structure the unnamed figures' d-spacings suggest, with a family for each.
  std::optional<CubicSuggestion> suggestion;
  // What was corrected in each figure read from an instrument's layout, one line a figure:
  // "(111): background from file, per second, defocusing from random_111.nja".
  std::vector<std::string> corrected;
};

// How figures are placed into the circles: the families the circles show, the cell whose crystal
// system decides which planes are one family, and what names a figure its file does not.
struct PFPlacing {
  CircleFamilies families = kDefaultCircleFamilies;
  UnitCell cell;
  // The family of every figure whose file names none; it replaces a (hkl) of the file name.
  std::optional<PlaneHkl> family;
  // A lattice to index a figure by its 2-theta when neither the file nor the user names its
  // family: a material of the table, or else edges a (cubic) or a and c (hexagonal) in Angstrom.
  const Material* material = nullptr;
  double latticeA = 0.0, latticeC = 0.0;
  // The cell was given by the user: a cubic or hexagonal one of edges from 1.5 to 50 Angstrom is
  // the lattice when neither a material nor a lattice is.
  bool cellGiven = false;
};

// How far a figure's d-spacing may be from a family's to be that family (0.5 %).
inline constexpr double kIndexTolerance = 0.005;

// Reads the pole figures of the file at path into the store, under the popLA reader's rules for
// the file itself (a regular file within the size limit). Every slot's flag is cleared first, and
// a file that fails leaves none set. The store's circles take placing's families. A figure's
// family comes from its (hkl) in the file, else from its 2-theta indexed against placing's
// lattice, else from placing.family, else from the file name ("_111", "-200", "220."); a figure
// still without one refuses the load with needsFamily set.
// The figures of an instrument's layout are corrected first (background, counting time,
// defocusing: see Corrections.h); a popLA file's only when corrections are asked of it (popLA's
// raw figures, .raw, with background and defocusing files of any layout), and stays as it is
// otherwise.
FigureLoad Load_Figure_File(PoleFigureStore& store, const std::string& path,
                            const PFPlacing& placing = {}, const PFCorrections& corrections = {});

// The same for bytes already in memory; path names the file for its (hkl).
FigureLoad Load_Figure_Bytes(PoleFigureStore& store, const uint8_t* data, size_t size,
                             const std::string& path, const PFPlacing& placing = {},
                             const PFCorrections& corrections = {});

// Several files into one picture, each figure in its family's circle; two files for one circle
// are an error naming both. One file alone loads as Load_Figure_File does.
FigureLoad Load_Figure_Files(PoleFigureStore& store, const std::vector<std::string>& paths,
                             const PFPlacing& placing = {}, const PFCorrections& corrections = {});

// Every figure of the files, as the ODF and the export take them: each file's layout read, its
// figures corrected as Load_Figure_File corrects them, and every figure given its family as
// Load_Figure_File gives it (its (hkl), checked against its 2-theta; its 2-theta against placing's
// lattice; placing.family; the file name), its label then naming that family. Figures of families
// no circle shows are included. The load says what was done (note.indexed, note.remarks, corrected:
// "FILE: (111):
// ..."); on a failure, error and errorFile say why (needsFamily and unnamed as for a picture),
// and figures holds what the files before it gave.
FigureLoad Read_Placed_Figures(const std::vector<std::string>& paths, const PFPlacing& placing,
                               const PFCorrections& corrections, std::vector<RawFigure>& figures);

// Whether a file's values are the figure's own mrd (times the scale its header states): a popLA
// file's are, unless it is named .raw, popLA's name for raw counts; no other layout's are.
bool Holds_Own_Mrd(const std::string& path, const std::string& layout);

// The first of the files whose values are raw counts, not mrd of their own (Holds_Own_Mrd), with
// its layout as it reads ("popLA .raw" for popLA's raw counts); "" when every one holds its own.
std::string First_Raw_Count_File(const std::vector<std::string>& paths, std::string& layout);

// Whether corrections ask for anything beyond the file's own background.
bool Corrections_Asked(const PFCorrections& corrections);

// The reflection a file name states, as "(111)": three digits after '_', '-' or a blank, or at
// the start, and before '.', '_', '-', a blank or the end ("a_111.xrdml", "Cu-200.uxd",
// "220.asc"). The last such group counts; "" when there is none.
std::string Hkl_From_File_Name(std::string_view path);

// The family a figure of 2-theta (degrees) at a wavelength (Angstrom) is indexed as against
// placing's lattice, and the cell that lattice has; none without a lattice or a match.
std::optional<PlaneHkl> Index_Figure(const PFPlacing& placing, double twoTheta, double wavelength,
                                     UnitCell* latticeCell = nullptr);
