#pragma once

// What the commands share in reading their arguments and their files.

#include <string>
#include <vector>

#include "compose/Compose.h"
#include "formats/Corrections.h"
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

// --family 111|110|100 as the slot of its circle (0, 1, 2), or Usage.
int Parse_Family(const std::string& text);

// Loads a pole-figure file for a command: false with the reason (for "FILE: reason") when the file
// cannot be read or holds no figure that can be drawn. family (a slot, -1 for none) is the circle
// of a figure whose file and name give no (hkl); without it such a file asks for --family. What was
// corrected in each figure goes to corrected, one line a figure.
bool Load_Figures(PoleFigureStore& store, const std::string& path, int family, std::string& error,
                  const PFCorrections& corrections = {},
                  std::vector<std::string>* corrected = nullptr);

// --background VALUE|FILE and --defocus FILE|auto into corrections, or Usage naming the option.
void Parse_Correction(const std::string& option, const std::string& value,
                      PFCorrections& corrections);

// The help lines of those two options.
const char* Corrections_Help();
