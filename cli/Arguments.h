#pragma once

// What the commands share in reading their arguments and their files.

#include <optional>
#include <string>
#include <vector>

#include "compose/Compose.h"
#include "formats/Corrections.h"
#include "formats/FigureFile.h"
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

// A whole number lo .. hi, or Usage naming the option.
int Parse_Whole(const std::string& option, const std::string& text, int lo, int hi);

// --cell A,B,C,ALPHA,BETA,GAMMA as the window's controls take the cell: each edge as its edit
// accepts it (up to four characters of digits and one decimal point, a positive length), each
// angle a whole degree from 1 to 90 as its scroll bar holds it; the orientation is left at 0.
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

// A plane family however its label is written ("111", "(1 1 0)", "10-11"), or Usage naming the
// option. With a cell, a label of four indices (hexagonal axes) under a cell that is not
// hexagonal is refused, naming the label and the cell: "10-10" would otherwise be read as (100).
PlaneHkl Parse_Family(const std::string& option, const std::string& text,
                      const UnitCell* cell = nullptr);

// Why a load refused a file whose figures name no family, with what would name them.
std::string Needs_Family_Text(const FigureLoad& load);

// Loads a pole-figure file for a command: false with the reason (for "FILE: reason") when the file
// cannot be read or holds no figure that can be drawn. placing says which circle each figure goes
// into; a figure that nothing names a family for asks for --family, --material or --lattice. What
// was corrected in each figure goes to corrected, one line a figure.
bool Load_Figures(PoleFigureStore& store, const std::string& path, PlacingArgs& placing,
                  std::string& error, const PFCorrections& corrections = {},
                  std::vector<std::string>* corrected = nullptr);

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
