#include "cli/Arguments.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "formats/FigureFile.h"

namespace {

template <class T>
bool ParseNumber(const std::string& text, T& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
  const auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last && first != last;
}

}  // namespace

bool Parse_Number(const std::string& text, int& value) {
  return ParseNumber(text, value);
}

bool Parse_Number(const std::string& text, double& value) {
  return ParseNumber(text, value);
}

std::vector<std::string> Split_Commas(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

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

int Parse_Whole(const std::string& option, const std::string& text, int lo, int hi) {
  int value = 0;
  if (!Parse_Number(text, value) || value < lo || value > hi)
    throw Usage{option + " needs a whole number from " + std::to_string(lo) + " to " +
                std::to_string(hi) + ", not '" + text + "'"};
  return value;
}

CellOrientation Parse_Cell(const std::string& text) {
  const std::vector<std::string> parts = Split_Commas(text);
  if (parts.size() != 6)
    throw Usage{"--cell needs six values A,B,C,ALPHA,BETA,GAMMA, not '" + text + "'"};
  double v[6];
  for (int k = 0; k < 3; ++k) {
    const std::string& edge = parts[k];
    const bool digits = !edge.empty() && edge.size() <= 4 &&
                        edge.find_first_not_of("0123456789.") == std::string::npos &&
                        edge.find('.') == edge.rfind('.');
    if (!digits || !Parse_Number(edge, v[k]) || !(v[k] > 0))
      throw Usage{
          "--cell edge lengths are positive numbers of at most 4 characters (digits and "
          "one '.', such as 1 or 2.85), not '" +
          edge + "'"};
  }
  for (int k = 3; k < 6; ++k) {
    int degrees = 0;
    if (!Parse_Number(parts[k], degrees) || degrees < 1 || degrees > 90)
      throw Usage{"--cell angles are whole degrees from 1 to 90, not '" + parts[k] + "'"};
    v[k] = degrees;
  }
  return CellOrientation{v[0], v[1], v[2], v[3], v[4], v[5]};
}

int Parse_Family(const std::string& text) {
  if (text == "111") return 0;
  if (text == "110") return 1;
  if (text == "100") return 2;
  throw Usage{"--family is 111, 110 or 100, not '" + text + "'"};
}

bool Load_Figures(PoleFigureStore& store, const std::string& path, int family, std::string& error,
                  const PFCorrections& corrections, std::vector<std::string>* corrected) {
  const FigureLoad loaded = Load_Figure_File(store, path, family, corrections);
  error = loaded.error;
  if (loaded.needsFamily) error += "; give --family";
  if (corrected) *corrected = loaded.corrected;
  return error.empty();
}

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
  if (ec == std::errc() && ptr == end) {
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
