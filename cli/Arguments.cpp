/*
 * Turns the text of command options into checked values, then loads and normalises pole figures by
 * them. Parsing has two stages: Parse_Figure_Option stores the options in whatever order they
 * come, and Finish_Figure_Options then settles what depends on several of them, namely the cell,
 * the families of the circles and the Laue class. Loading and normalising read the settled
 * placing, so they must come after it. An unfit option value throws Usage with a message naming
 * the option, while trouble met in the files comes back as text. The last functions check output
 * paths against the inputs and each other before anything is written.
 */
#include "cli/Arguments.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "cli/StopSignal.h"
#include "cli/TextOut.h"
#include "files/PictureFile.h"
#include "formats/FigureFile.h"
#include "formats/Layouts.h"
#include "geometry/PlaneFamily.h"
#include "odf/Odf.h"
#include "odf/OdfFigures.h"

namespace {

// Accepts the text only if the whole of it is one number, in the same way under every locale and
// without leading blanks. On false, value may still have changed: 12x stores 12 before the
// leftover x is noticed.
template <class T>
bool ParseNumber(const std::string& text, T& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars refuses a leading plus, so one is skipped here. A lone + and +- stay as they are
  // and fail below, which keeps +-5 from passing as -5.
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
  const auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last && first != last;
}

}  // namespace

// A fraction fails here: for 2.5 the parse stops at the point and leaves text over.
bool Parse_Number(const std::string& text, int& value) {
  return ParseNumber(text, value);
}

// The texts inf and nan count as numbers here, so callers that need a finite value must test for
// it.
bool Parse_Number(const std::string& text, double& value) {
  return ParseNumber(text, value);
}

// Keeps empty parts, so a missing value shows up as a wrong number rather than a shift of the
// others: 1,,2 gives three parts with an empty middle. Empty text gives one empty part, so the
// result has at least one element.
std::vector<std::string> Split_Commas(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // Without a further comma the length is far too large, and substr cuts it to the rest of the
    // text.
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// The number of parts must be exactly count, and each must be finite. Callers can therefore index
// the result up to count - 1 and compare ranges without thinking of nan.
std::vector<double> Parse_Reals(const std::string& option, const std::string& text, size_t count) {
  const std::vector<std::string> parts = Split_Commas(text);
  std::vector<double> values(parts.size());
  bool ok = parts.size() == count;
  for (size_t i = 0; ok && i < parts.size(); ++i)
    ok = Parse_Number(parts[i], values[i]) && std::isfinite(values[i]);
  if (!ok)
    throw Usage{option + " needs " + std::to_string(count) + " numbers separated by commas, not '" +
                text + "'"};
  return values;
}

// The limits are inclusive. Angles are returned as written, so -350 is not brought into 0 to 360.
EulerAngles Parse_Euler(const std::string& option, const std::string& text) {
  const std::vector<double> v = Parse_Reals(option, text, 3);
  if (std::fabs(v[0]) > 360 || std::fabs(v[2]) > 360 || v[1] < 0 || v[1] > 180)
    throw Usage{option + " takes phi1 and phi2 from -360 to 360 and Phi from 0 to 180 (degrees), " +
                "not '" + text + "'"};
  return {v[0], v[1], v[2]};
}

// Both limits belong to the range.
int Parse_Whole(const std::string& option, const std::string& text, int lo, int hi) {
  int value = 0;
  if (!Parse_Number(text, value) || value < lo || value > hi)
    throw Usage{option + " needs a whole number from " + std::to_string(lo) + " to " +
                std::to_string(hi) + ", not '" + text + "'"};
  return value;
}

// Reads the edges before the angles, because gamma 120 is accepted only after comparing a with b.
CellOrientation Parse_Cell(const std::string& text) {
  const std::vector<std::string> parts = Split_Commas(text);
  if (parts.size() != 6)
    throw Usage{"--cell needs six values A,B,C,ALPHA,BETA,GAMMA, not '" + text + "'"};
  double v[6];
  for (int k = 0; k < 3; ++k) {
    const std::string& edge = parts[k];
    // Stricter than Parse_Number: signs, exponents, inf and nan are refused by their characters,
    // so 2.85 passes and 2e1 does not. A lone point gets through this test but fails as a number.
    const bool digits = !edge.empty() &&
                        edge.find_first_not_of("0123456789.") == std::string::npos &&
                        edge.find('.') == edge.rfind('.');
    if (!digits || !Parse_Number(edge, v[k]) || !(v[k] > 0) || !std::isfinite(v[k]))
      throw Usage{
          "--cell edge lengths are positive numbers of digits and one '.' (such as 1, 2.85 or "
          "2.8665), not '" +
          edge + "'"};
  }
  // Only the exact text 120 in the last place means the hexagonal cell. Written as 120.0 it goes
  // on to the whole-number test and is refused, as is 120 for alpha or beta.
  for (int k = 3; k < 6; ++k) {
    // gamma 120 with a = b: the hexagonal cell.
    if (k == 5 && parts[k] == "120") {
      // The tolerance is a thousandth of a: with a = 3.209, b = 3.212 passes (0.003 against
      // 0.003209) and b = 3.213 does not.
      if (std::fabs(v[0] - v[1]) > 1e-3 * v[0])
        throw Usage{"--cell gamma 120 is the hexagonal cell, whose a and b are equal, not '" +
                    parts[0] + "' and '" + parts[1] + "'"};
      v[k] = 120;
      continue;
    }
    int degrees = 0;
    if (!Parse_Number(parts[k], degrees) || degrees < 1 || degrees > 90)
      throw Usage{
          "--cell angles are whole degrees from 1 to 90 (gamma 120 for a hexagonal cell), not '" +
          parts[k] + "'"};
    v[k] = degrees;
  }
  return CellOrientation{v[0], v[1], v[2], v[3], v[4], v[5]};
}

// With a null cell the four-index test is left out, since during option parsing the cell may still
// be to come. Finish_Placing calls this again with the settled cell.
PlaneHkl Parse_Family(const std::string& option, const std::string& text, const UnitCell* cell) {
  const std::optional<PlaneHkl> plane = Read_Plane_Label(text);
  if (!plane)
    throw Usage{option + " needs a plane family such as 111, 200, 112 or 10-11, not '" + text +
                "'"};
  if (cell && Plane_Label_Indices(text) == 4 && !Uses_Four_Indices(*cell))
    throw Usage{option + " " + text +
                ": four indices name a plane of hexagonal axes, but the cell is " +
                Crystal_System_Name(Crystal_System_Of(*cell)) +
                " (a hexagonal cell: --cell A,A,C,90,90,120, --lattice A,C or --material)"};
  return *plane;
}

// Returns the tail of an error message, starting with its own semicolon, so it is appended
// directly to the error text. The advice depends on whether a lattice was in use: with one, only
// the figures left unplaced need --family; without one, any of three options may help.
std::string Needs_Family_Text(const FigureLoad& load) {
  if (!load.lattice.empty()) {
    // --family names the figures the lattice left unplaced, the indexed ones keep their own: when
    // these come nearest one family, that is the one to try.
    std::string family;
    // Finds the one family that all unplaced figures come nearest to. Nearest 111 and 111 gives
    // 111; 111 and 200, or a figure with no nearest family, empties the name and the general
    // advice is given instead.
    for (const auto& u : load.unnamed) {
      if (u.nearest.empty() || (!family.empty() && u.nearest != family)) {
        family.clear();
        break;
      }
      family = u.nearest;
    }
    const std::string them = load.unnamed.size() == 1 ? "it" : "them";
    if (!family.empty())
      return "; --family " + family + " places " + them + " as that family (the figures indexed " +
             "keep theirs)";
    return "; --family F places " + them + " as family F (the figures indexed keep theirs)";
  }
  std::string text = "; give --family, --material NAME or --lattice A[,C]";
  if (!load.suggestion) return text;
  // The cubic structure the figures' d-spacings fit, as a hint.
  const CubicSuggestion& s = *load.suggestion;
  text += " (their d-spacings suggest " +
          std::string(s.structure == Structure::Bcc ? "bcc" : "fcc") +
          ", a = " + Format("%.3f", s.a) + " A:";
  // The suggested structures are cubic, so the planes are written for a default cell rather than
  // one from the options. A figure without a matching family keeps its place in the list as none.
  const UnitCell cubic{};
  for (size_t k = 0; k < s.families.size(); ++k)
    text += std::string(k ? ", " : " ") +
            (s.families[k] ? Plane_Text(*s.families[k], cubic) : std::string("none"));
  return text + ")";
}

// Returns false for an option that is not about placing, so the caller can try its other options;
// a known option with an unfit value throws. Nothing here compares one option with another,
// because later arguments may still change the picture. Finish_Placing does that.
bool Parse_Placing_Option(const std::string& option, const std::string& value, PlacingArgs& args) {
  PFPlacing& p = args.placing;
  if (option == "--family") {
    p.family = Parse_Family(option, value);
    // Whether four indices are allowed depends on the cell, so the option and its text are kept
    // for a second look.
    if (Plane_Label_Indices(value) == 4) args.fourIndexGiven.push_back(option + " " + value);
  } else if (option == "--families") {
    args.familiesGiven = true;
    args.familiesAuto = false;
    // A repeated --families replaces the earlier list instead of adding to it.
    args.familyList.clear();
    if (value == "auto") {
      // The list stays empty under auto until Load_Placed has seen which families the files hold.
      args.familiesAuto = true;
      return true;
    }
    const std::vector<std::string> parts = Split_Commas(value);
    if (parts.empty() || parts.size() > kMaxFamilies)
      throw Usage{
          "--families needs 1 to 12 families F1,F2,... (such as 111,200,220 or "
          "0002,10-10,10-11) or auto, not '" +
          value + "'"};
    for (const std::string& part : parts) {
      args.familyList.push_back(Parse_Family(option, part));
      if (Plane_Label_Indices(part) == 4) args.fourIndexGiven.push_back(option + " " + part);
    }
  } else if (option == "--material") {
    p.material = Find_Material(value);
    // The message lists the names from the material table itself, so a new material appears in it
    // without a change here.
    if (!p.material) {
      std::string names;
      for (const Material& m : Materials())
        names += (names.empty() ? "" : ", ") + std::string(m.name);
      throw Usage{"--material is one of " + names + ", not '" + value + "'"};
    }
  } else if (option == "--lattice") {
    const std::vector<std::string> parts = Split_Commas(value);
    // With a single value c stays 0, which Finish_Placing takes to mean that no hexagonal cell was
    // given.
    double a = 0, c = 0;
    const bool ok = (parts.size() == 1 || parts.size() == 2) && Parse_Number(parts[0], a) &&
                    a > 0.5 && a < 50 &&
                    (parts.size() == 1 || (Parse_Number(parts[1], c) && c > 0.5 && c < 50));
    if (!ok)
      throw Usage{"--lattice needs A (cubic) or A,C (hexagonal) in Angstrom, 0.5 to 50, not '" +
                  value + "'"};
    p.latticeA = a;
    p.latticeC = c;
  } else {
    return false;
  }
  return true;
}

// Settles the placing once all options are in: first the cell, then the checks and families that
// depend on it. Calling it earlier would judge four-index labels and choose the circles' own
// families by a cell that may still change.
void Finish_Placing(PlacingArgs& args, const std::optional<UnitCell>& cell, size_t maxCircles) {
  PFPlacing& p = args.placing;
  if (p.material && p.latticeA > 0)
    throw Usage{"--material and --lattice both give the lattice; use one"};
  args.cellGiven = cell.has_value();
  p.cellGiven = args.cellGiven;
  // An explicit --cell wins over --material, and that over a hexagonal --lattice. A cubic
  // --lattice leaves p.cell alone; its edge travels in latticeA.
  if (cell)
    p.cell = *cell;
  else if (p.material)
    p.cell = Material_Cell(*p.material);
  else if (p.latticeA > 0 && p.latticeC > 0)
    p.cell = {p.latticeA, p.latticeA, p.latticeC, 90, 90, 120};
  for (const std::string& given : args.fourIndexGiven) {
    // Each entry is option, blank, label, such as --family 10-11. The option has no blank in it,
    // so cutting at the first one leaves any blanks of the label intact.
    const size_t blank = given.find(' ');
    Parse_Family(given.substr(0, blank), given.substr(blank + 1), &p.cell);
  }
  // maxCircles is what the requested picture can show; a longer list is refused rather than cut.
  if (args.familyList.size() > maxCircles)
    throw Usage{"--families: " + std::to_string(args.familyList.size()) +
                " families are for paper figures (render --style paper, or an SVG or PDF); "
                "this picture has " +
                std::to_string(maxCircles) + " circles"};
  // A hexagonal cell shows the basal, prism and pyramidal planes unless told otherwise.
  const CircleFamilies own =
      Uses_Four_Indices(p.cell) ? kHexagonalCircleFamilies : kDefaultCircleFamilies;
  if (!args.familiesGiven) p.families = own;
  // The list is empty when --families was not given and also for auto, whose families are not
  // known before loading.
  if (args.familyList.empty()) return;
  // The circles take the families given, and those left open the circles' own not given.
  const CrystalSymmetry system = CrystalSymmetry::Of(p.cell);
  // Only three families fit the store's circles. A longer list stays whole in args.familyList.
  std::vector<PlaneHkl> circles(
      args.familyList.begin(),
      args.familyList.begin() +
          static_cast<std::ptrdiff_t>(std::min<size_t>(3, args.familyList.size())));
  // Fills the open circles in the order of own, skipping a family already given. With own 111,
  // 110, 100 and --families 110 the circles become 110, 111, 100.
  for (const PlaneHkl& f : own) {
    bool taken = false;
    for (const PlaneHkl& c : args.familyList) taken = taken || Same_Family(c, f, system);
    if (!taken && circles.size() < 3) circles.push_back(f);
  }
  for (size_t k = 0; k < 3 && k < circles.size(); ++k) p.families[k] = circles[k];
}

// Loads the files, and under --families auto may load them a second time, because the families to
// draw are known only from the first pass. It changes args: both the family list and the placing
// then describe what was really loaded, for later steps to use.
FigureLoad Load_Placed(PoleFigureStore& store, const std::vector<std::string>& paths,
                       PlacingArgs& args, const PFCorrections& corrections) {
  FigureLoad load = Load_Figure_Files(store, paths, args.placing, corrections);
  // A load that found figures but could draw none goes on, since choosing the families held may be
  // just what makes them drawable. Other errors would not be helped by that and are returned as
  // they are.
  if (!args.familiesAuto || !load.opened || (!load.error.empty() && !load.nothingDrawable))
    return load;
  // The first three families the files hold; the circles' own families fill up the rest.
  const CrystalSymmetry system = CrystalSymmetry::Of(args.placing.cell);
  std::vector<PlaneHkl> chosen;
  for (const PlaneHkl& f : load.familiesHeld)
    if (chosen.size() < 3) chosen.push_back(f);
  for (const PlaneHkl& f : args.placing.families) {
    bool taken = false;
    for (const PlaneHkl& c : chosen) taken = taken || Same_Family(c, f, system);
    if (!taken && chosen.size() < 3) chosen.push_back(f);
  }
  // The list receives all families held, not only the three chosen for circles.
  args.familyList = load.familiesHeld;
  CircleFamilies families = args.placing.families;
  for (size_t k = 0; k < 3 && k < chosen.size(); ++k) families[k] = chosen[k];
  // When the choice equals the families already used, the first load stands and the second reading
  // is saved.
  if (families == args.placing.families) return load;
  args.placing.families = families;
  return Load_Figure_Files(store, paths, args.placing, corrections);
}

// The limits and defaults in this text are typed by hand, so a change to the checks above, such as
// the number of families, needs one here too.
const char* Placing_Help() {
  return R"HELP(Which circle each figure goes into: the first figure of each circle's family,
from its (hkl) in the file (written "(111)", "111", "1 1 1", "(10-11)", ...),
else its 2-theta indexed against --material, --lattice or a cubic or hexagonal
--cell, else --family, else the (hkl) in the file name ("_111", "-200",
"220."). With a lattice, a label whose d-spacing is more than 0.5 % from its
2-theta's is replaced by the one family that fits the 2-theta (kept when none
or several do), with a note. The note line on stderr names every figure not
drawn and why.
  --families F1,F2,...|auto
                         the families of the circles (default 111,110,100;
                         0002,10-10,10-11 for a hexagonal cell), e.g.
                         111,200,220, 110,200,112 or 0002,10-10,10-11; auto
                         takes the families the files hold. Three circles,
                         the first ones given; paper figures of render take 1
                         to 12 (auto: every family held). Four indices are
                         refused under a cell that is not hexagonal
  --family HKL           the family of a figure whose file names no (hkl);
                         it replaces an (hkl) of the file name
  --material NAME        index figures without (hkl) by their 2-theta (and the
                         file's wavelength, else Cu K-alpha1 1.5406 A): Al, Cu,
                         Ni, Ag, Au, alpha-Fe, gamma-Fe, Cr, Mo, W, Nb, Ta, Mg,
                         Ti, Zn, Zr; also the cell, when --cell is not given
  --lattice A[,C]        the same for a cubic (A) or hexagonal (A,C) lattice in
                         Angstrom; a family matches within 0.5 % of d
)HELP";
}

// Tells whether the next argument belongs to this option. It must be kept in step with
// Parse_Figure_Option: an option added there with a value must be listed here. --combine is absent
// because it takes none.
bool Figure_Option_Takes_Value(const std::string& name) {
  static const char* const kValued[] = {"--cell",    "--family",     "--families", "--material",
                                        "--lattice", "--background", "--defocus",  "--normalise"};
  for (const char* v : kValued)
    if (name == v) return true;
  return false;
}

// Returns false for a name it does not know. The empty branch is deliberate: Parse_Placing_Option
// has already stored the value when its condition is true.
bool Parse_Figure_Option(const std::string& name, const std::string& value,
                         FigureOptions& options) {
  if (name == "--combine") {
    options.combine = true;
  } else if (Parse_Placing_Option(name, value, options.placing)) {
  } else if (name == "--cell") {
    options.cell = Parse_Cell(value);
  } else if (name == "--background" || name == "--defocus") {
    Parse_Correction(name, value, options.corrections);
  } else if (name == "--normalise") {
    const std::optional<PFNormalise> n = PF_Normalise_Named(value);
    if (!n) throw Usage{"--normalise is range, file or odf, not '" + value + "'"};
    options.normalise = *n;
    // Keeps the option as it was typed alongside the parsed choice.
    options.normaliseGiven = name + " " + value;
  } else {
    return false;
  }
  return true;
}

// Checks the name only. Whether the class suits the lattice is decided in Finish_Figure_Options,
// when the cell is known.
void Parse_Laue_Option(const std::string& value, FigureOptions& options) {
  options.crystalClass = Laue_Class_Named(value);
  if (!options.crystalClass)
    throw Usage{"--laue is one of -1, 2/m, mmm, 4/m, 4/mmm, -3, -3m, 6/m, 6/mmm, m-3, m-3m, not '" +
                value + "'"};
}

// Call once after the last option and before any loading. Without --laue the cell's class is left
// unset here.
void Finish_Figure_Options(FigureOptions& options, size_t maxCircles) {
  std::optional<UnitCell> cell;
  if (options.cell) {
    const CellOrientation& c = *options.cell;
    cell = UnitCell{c.a, c.b, c.c, c.alpha, c.beta, c.gamma};
  }
  // Must run before the Laue check, which reads the cell this call settles from --cell, --material
  // or --lattice.
  Finish_Placing(options.placing, cell, maxCircles);
  if (!options.crystalClass) return;
  UnitCell& u = options.placing.placing.cell;
  const CrystalSystem lattice = Crystal_System_Of(u);
  // A class is valid only for its own lattice: 6/m under a cubic cell is refused, and the message
  // lists the classes that cell allows.
  const std::vector<LaueClass> allowed = Laue_Classes_Of(lattice);
  if (std::find(allowed.begin(), allowed.end(), *options.crystalClass) == allowed.end()) {
    std::string list;
    for (LaueClass l : allowed)
      list += (list.empty() ? "" : ", ") + std::string(Laue_Class_Name(l));
    throw Usage{"--laue " + std::string(Laue_Class_Name(*options.crystalClass)) +
                " is not a class of a " + Crystal_System_Name(lattice) + " cell (" + list + ")"};
  }
  // u refers into options, so the class goes along with the cell wherever the placing is used.
  u.laue = options.crystalClass;
}

const char* Cell_Help() {
  return R"(  --cell A,B,C,ALPHA,BETA,GAMMA
                         the unit cell: edge lengths in Angstrom as written
                         (such as 1, 2.85 or 2.8665), angles in whole
                         degrees from 1 to 90, gamma 120 with a = b for a
                         hexagonal cell (default 1,1,1,90,90,90); a cubic or
                         hexagonal cell of edges from 1.5 to 50 Angstrom
                         also indexes figures by their 2-theta and checks
                         their labels against it
)";
}

const char* Laue_Help() {
  return R"(  --laue CLASS           the crystal's Laue class among its lattice's: m-3,
                         m-3m (cubic); -3, -3m, 6/m, 6/mmm (hexagonal axes;
                         -3m's two-fold axes along a1, a2, a3); 4/m, 4/mmm;
                         mmm; 2/m; -1. Default: the highest of the lattice.
                         It decides which figures are one family, the fit's
                         poles and the ODF's symmetry
)";
}

const char* Normalise_Help() {
  return R"(  --normalise range|file|odf
                         how each figure's values become mrd: range (the
                         default) divides by the figure's area-weighted mean
                         over its measured range; file takes a popLA file's
                         own values as mrd (refused for raw counts); odf
                         takes each figure's factor from the ODF of all the
                         figures (WIMV), true mrd for a figure cut short of
                         90 degrees
)";
}

const char* Combine_Help() {
  return R"(  --combine              all FILEs make one measurement (instrument software
                         writes one figure per file); two files for one
                         circle is an error
)";
}

// Reads all figures of the inputs as raw figures, not just those that have a circle in a store.
// Notes and corrections are appended, so earlier entries survive; on false they are untouched and
// error says which file failed and, where a family is missing, what to try.
bool Read_Figures(const std::vector<std::string>& inputs, const FigureOptions& options,
                  std::vector<RawFigure>& figures, std::string& error,
                  std::vector<std::string>& notes, std::vector<std::string>& corrected) {
  const FigureLoad read =
      Read_Placed_Figures(inputs, options.placing.placing, options.corrections, figures);
  if (!read.error.empty()) {
    error = (read.errorFile.empty() ? "" : read.errorFile + ": ") + read.error;
    if (read.needsFamily) error += Needs_Family_Text(read);
    return false;
  }
  for (const auto& x : read.note.indexed)
    notes.push_back(x.label + " (2θ " + Format("%.2f", x.twoTheta) + "°) is " + x.plane);
  for (const auto& x : read.note.given)
    notes.push_back(x.label + " (2θ " + Format("%.2f", x.twoTheta) + "°) is " + x.plane +
                    ", the family given");
  notes.insert(notes.end(), read.note.remarks.begin(), read.note.remarks.end());
  corrected.insert(corrected.end(), read.corrected.begin(), read.corrected.end());
  return true;
}

// Returns empty text when no input holds raw counts; otherwise the message names the first such
// file and its layout.
std::string File_Normalisation_Problem(const std::vector<std::string>& inputs) {
  std::string layout;
  const std::string input = First_Raw_Count_File(inputs, layout);
  if (input.empty()) return {};
  return input + ": --normalise file takes a popLA file's own mrd; a " + layout +
         " file holds raw counts (use --normalise range or odf)";
}

// Rescales a store that was already loaded from the same inputs and options. Range needs no work
// here. False with an empty error means the run was stopped, not that it failed, so callers must
// tell the two apart.
bool Normalise_Figures(PoleFigureStore& store, const std::vector<std::string>& inputs,
                       const FigureOptions& options, std::string& error,
                       std::vector<std::string>& notes) {
  if (options.normalise == PFNormalise::Range) return true;
  std::string names;
  for (const std::string& input : inputs) names += (names.empty() ? "" : ", ") + input;
  if (options.normalise == PFNormalise::File) {
    error = File_Normalisation_Problem(inputs);
    if (!error.empty()) return false;
    for (int slot = 0; slot < 3; ++slot)
      if (store.PFLoaded[slot]) PF_Normalise_By_File(store, slot, "popLA");
    notes.push_back(names + ": normalised as the file's own mrd");
    return true;
  }
  // The store has three slots, but the ODF should draw on every figure of the inputs, so they are
  // read again here. The notes of this reading go to unused and are dropped.
  std::vector<RawFigure> figures;
  std::vector<std::string> unused;
  if (!Read_Figures(inputs, options, figures, error, unused, unused)) return false;
  OdfOptions odfOptions;
  // Lets a stop request end the long computation, which then reports itself as interrupted.
  odfOptions.stop = &Stop_Signal();
  const OdfResult odf = Compute_Odf(figures, options.placing.placing.cell, odfOptions);
  if (odf.interrupted) return false;  // the command says it was stopped
  if (!odf.error.empty()) {
    error = names + ": --normalise odf: " + odf.error;
    return false;
  }
  // A non-empty result names a figure the ODF did not use. Without a factor it could not share a
  // scale with the others, so the whole normalisation fails.
  if (const std::string left = Normalise_By_Odf(store, odf); !left.empty()) {
    error = names + ": --normalise odf: " + left + " was left out of the ODF; it has no factor";
    return false;
  }
  std::string factors;
  for (int slot = 0; slot < 3; ++slot)
    if (store.PFLoaded[slot])
      factors += (factors.empty() ? "" : ", ") + store.PFLabel[slot] + " " +
                 Format("%.4g", store.PFMrdScale[slot]);
  notes.push_back(names +
                  ": normalised by the ODF's factors (mrd per unit of the file: " + factors + ")");
  return true;
}

// Stores the choice without opening a file. For --defocus the word auto is kept like any path and
// gets no special treatment here.
void Parse_Correction(const std::string& option, const std::string& value,
                      PFCorrections& corrections) {
  if (value.empty()) throw Usage{option + " needs a value"};
  if (option == "--defocus") {
    corrections.defocusPath = value;
    return;
  }
  // A number is a constant background; anything else names a figure measured off the peak.
  double constant = 0.0;
  const char* end = value.data() + value.size();
  const auto [ptr, ec] = std::from_chars(value.data(), end, constant);
  // The whole text must be a number to count as a constant: 12 is one, while 12.raw leaves raw
  // over and is taken as a file. A file really named 12 can be given as ./12.
  if (ec == std::errc() && ptr == end) {
    // Written as a negated range so that nan, which fails every comparison, is refused too.
    if (!(constant >= 0.0 && constant <= 1e12))
      throw Usage{"--background needs a count of 0 or more or a file, not '" + value + "'"};
    corrections.background = PFCorrections::Background::Value;
    corrections.backgroundValue = constant;
  } else {
    corrections.background = PFCorrections::Background::Figure;
    corrections.backgroundPath = value;
  }
}

const char* Corrections_Help() {
  return R"(Corrections of an instrument's raw counts, before normalisation (each figure:
counts per counting time, background, then defocusing; a note line for
each figure says what was applied):
  --background VALUE|FILE
                         the background under every count: a constant (counts
                         over the figure's counting time), or a figure
                         measured off the peak in FILE, on any grid. Without
                         it, the file's own background where it holds one.
                         Counts that would go below zero are set to zero and
                         counted in the note.
  --defocus FILE|auto    divide each tilt ring by that ring's mean in FILE, a
                         random sample measured with the same reflection and
                         geometry, normalised to 1 at tilt 0; refused for a
                         2-theta more than 0.5 degrees away or a shorter tilt
                         range. auto takes a file beside each figure whose
                         name says "defocus" or "random" and whose 2-theta
                         matches.
)";
}

// Gives two paths the same key when they lead to the same file. An existing file is known by
// device and inode, so links and different spellings agree; a file not yet there can only be known
// by its cleaned-up absolute path. The leading word keeps the two kinds of key apart.
std::string File_Key(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) p = fs::absolute(path, ec).lexically_normal();
  return "path " + p.string();
}

// Must run before the first output is opened, since opening could already empty an input. It
// refuses an output that is also an input and two outputs that are one file.
void Check_Outputs_Apart(const std::vector<std::string>& inputs,
                         const std::vector<OutputPath>& outputs) {
  std::map<std::string, std::string> inputOf;
  for (const std::string& input : inputs) inputOf.emplace(File_Key(input), input);
  std::map<std::string, const OutputPath*> written;
  for (const OutputPath& out : outputs) {
    // An empty path or - is passed over, so several outputs may use - without counting as a clash.
    if (out.path.empty() || out.path == "-") continue;
    const std::string key = File_Key(out.path);
    const auto input = inputOf.find(key);
    if (input != inputOf.end())
      throw Usage{out.option + " " + out.path + " would replace the input " + input->second};
    // emplace leaves an existing entry in place and returns it, which supplies the earlier option
    // and path for the message. The stored pointers refer into outputs, which outlives the map.
    const auto [other, added] = written.emplace(key, &out);
    if (!added)
      throw Usage{out.option + " " + out.path + " and " + other->second->option + " " +
                  other->second->path + " name the same file"};
  }
}

// Returns the reason a path cannot take an output, worded to follow the path in a message. The
// calls with ec do not throw; a folder that cannot be examined counts as not being one.
std::string Output_Path_Problem(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Must come first, because back() on an empty string is undefined.
  if (path.empty()) return "no file name";
  // A trailing slash means a folder even when nothing of that name exists.
  if (path.back() == '/' || fs::is_directory(path, ec)) return "is a folder";
  const fs::path folder = fs::path(path).parent_path();
  // A bare file name has an empty parent and means the current folder, so there is nothing to look
  // up.
  if (!folder.empty() && !fs::is_directory(folder, ec))
    return "the folder " + folder.string() + " does not exist";
  return Output_Refusal(path);
}
