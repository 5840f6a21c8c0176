#pragma once

// What the commands share in reading their arguments and their files.

#include <optional>
#include <string>
#include <vector>

#include "compose/Compose.h"
#include "formats/Corrections.h"
#include "formats/FigureFile.h"
#include "measured/Normalise.h"
#include "measured/PoleFigureStore.h"

// A refused command line: thrown by the helpers below, caught once by each command's parser.
struct Usage {
  std::string error;
};

// The whole text must be the number; a leading '+' is allowed as in the window's edits.
bool Parse_Number(const std::string& text, int& value);
bool Parse_Number(const std::string& text, double& value);

std::vector<std::string> Split_Commas(const std::string& text);

// `count` finite reals separated by commas, or Usage naming the option.
std::vector<double> Parse_Reals(const std::string& option, const std::string& text, size_t count);

// Bunge angles PHI1,PHI,PHI2 in degrees: finite, phi1 and phi2 within one turn either way (-360 to
// 360), Phi from 0 to 180; or Usage naming the option.
EulerAngles Parse_Euler(const std::string& option, const std::string& text);

// A whole number lo .. hi, or Usage naming the option.
int Parse_Whole(const std::string& option, const std::string& text, int lo, int hi);

// --cell A,B,C,ALPHA,BETA,GAMMA: each edge a positive length in digits and one decimal point, of
// any length as crystallographers write them (2.8665), each angle a whole degree from 1 to 90 as
// the window's scroll bar holds it (gamma 120 with a = b for a hexagonal cell); the orientation
// is left at 0.
CellOrientation Parse_Cell(const std::string& text);

// The options that say which circle each figure goes into, shared by the commands.
struct PlacingArgs {
  PFPlacing placing;
  bool familiesAuto = false;  // --families auto
  bool familiesGiven = false;
  bool cellGiven = false;  // --cell given: --material then only indexes
  // --families as given, 1 to 12 of them; the three circles take the first three, and the
  // families they leave open keep the circles' own.
  std::vector<PlaneHkl> familyList;
  // The families given in four indices, as "--families 10-10", checked against the cell.
  std::vector<std::string> fourIndexGiven;
};

// The most families --families takes.
inline constexpr size_t kMaxFamilies = 12;

// Takes --family, --families, --material and --lattice into args, or Usage; false for another
// option.
bool Parse_Placing_Option(const std::string& option, const std::string& value, PlacingArgs& args);

// After every option: a cell from --cell (cellGiven) or, without one, from --material. A family
// given in four indices under a cell that is not hexagonal is refused (Usage), as are more
// families than the command has circles for (maxCircles).
void Finish_Placing(PlacingArgs& args, const std::optional<UnitCell>& cell, size_t maxCircles = 3);

// Loads files as Load_Figure_Files does; with --families auto, the circles take the first three
// families the files hold (the default circles' families fill up the rest), and args.familyList
// all of them.
FigureLoad Load_Placed(PoleFigureStore& store, const std::vector<std::string>& paths,
                       PlacingArgs& args, const PFCorrections& corrections);

// The help lines of those options.
const char* Placing_Help();

// The options of every command that reads measured figures (render, fit, odf, export), read by
// one parser so that the commands take them alike: the cell and which circle each figure goes
// into (--cell, --family, --families, --material, --lattice), the corrections of an instrument's
// counts (--background, --defocus), whether the files make one measurement (--combine), and how
// the values become mrd (--normalise).
struct FigureOptions {
  PlacingArgs placing;
  PFCorrections corrections;
  std::optional<CellOrientation> cell;  // --cell as given
  bool combine = false;
  PFNormalise normalise = PFNormalise::Range;
  std::string normaliseGiven;  // the option as given ("--normalise odf"), empty when not given
  std::optional<LaueClass> crystalClass;  // --laue, where the command's parser takes it
};

// Whether name ("--cell") is one of those options and takes a value; --combine takes none.
bool Figure_Option_Takes_Value(const std::string& name);

// Takes one of those options into options: a value option with its value, --combine with an
// empty one. False for any other option; Usage for a value that is refused.
bool Parse_Figure_Option(const std::string& name, const std::string& value, FigureOptions& options);

// --laue CLASS: the crystal's Laue class among those of its lattice (the cell's system decides
// which). Usage for a name that is no class.
void Parse_Laue_Option(const std::string& value, FigureOptions& options);

// After every option: the cell from --cell, or from --material or --lattice without it, and the
// circles' families for that cell (Finish_Placing), of at most maxCircles circles. A --laue class
// goes with the cell, which decides the families, the fit's poles and the ODF; a class of another
// lattice than the cell's is refused (Usage).
void Finish_Figure_Options(FigureOptions& options, size_t maxCircles = 3);

// The help lines of --cell, --normalise, --laue and --combine, for the commands' help beside
// Placing_Help and Corrections_Help.
const char* Cell_Help();
const char* Normalise_Help();
const char* Laue_Help();
const char* Combine_Help();

// Every figure of inputs as the ODF and the export take them (Read_Placed_Figures): false with the
// message for the user ("FILE: reason", and what would name a figure's family). notes gets a
// line for each figure indexed by its 2-theta and each remark of the placing ("(111): 2θ ...");
// corrected a line for each figure corrected ("FILE: (111): background from file, ...").
bool Read_Figures(const std::vector<std::string>& inputs, const FigureOptions& options,
                  std::vector<RawFigure>& figures, std::string& error,
                  std::vector<std::string>& notes, std::vector<std::string>& corrected);

// Why --normalise file cannot take the files' own values as mrd: the first that is not a popLA
// file (raw counts have no mrd of their own), as "FILE: reason"; "" when every one is.
std::string File_Normalisation_Problem(const std::vector<std::string>& inputs);

// Sets the loaded store's normalisation as options ask: "file" takes a popLA file's values as
// its mrd (refused for any other layout: raw counts have no mrd of their own), "odf" each
// figure's factor from the ODF of every figure of inputs (a cubic cell). False with the reason;
// notes gets a line naming what was done ("normalised by the ODF: (111) 0.0123, ...").
bool Normalise_Figures(PoleFigureStore& store, const std::vector<std::string>& inputs,
                       const FigureOptions& options, std::string& error,
                       std::vector<std::string>& notes);

// A plane family however its label is written ("111", "(1 1 0)", "10-11"), or Usage naming the
// option. With a cell, a label of four indices (hexagonal axes) under a cell that is not
// hexagonal is refused, naming the label and the cell: "10-10" would otherwise be read as (100).
PlaneHkl Parse_Family(const std::string& option, const std::string& text,
                      const UnitCell* cell = nullptr);

// Why a load refused a file whose figures name no family, with what would name them.
std::string Needs_Family_Text(const FigureLoad& load);

// --background VALUE|FILE and --defocus FILE|auto into corrections, or Usage naming the option.
void Parse_Correction(const std::string& option, const std::string& value,
                      PFCorrections& corrections);

// The help lines of those two options.
const char* Corrections_Help();

// One key per file however it is reached: the device and inode of a file that exists (so a
// symbolic or hard link to it has the same key), the normalised absolute path of one that does
// not exist yet.
std::string File_Key(const std::string& path);

// A file a command will write, and the option that names it ("-o", "--export").
struct OutputPath {
  std::string option;
  std::string path;
};

// Refuses (Usage) an output that is one of the inputs, directly or through a link, or that another
// output names too; "-" (standard output) and "" (none asked for) are no file.
void Check_Outputs_Apart(const std::vector<std::string>& inputs,
                         const std::vector<OutputPath>& outputs);

// Why nothing could be written at path, checked before any work: a folder, a path whose folder is
// missing, or what Output_Refusal refuses; "" when the path can take a file.
std::string Output_Path_Problem(const std::string& path);
