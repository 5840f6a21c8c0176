#pragma once

// What the text readers of instrument layouts share: lines and fields of bytes in any encoding,
// numbers read the same way whatever the locale, and the last checks every figure goes through
// before a reader hands it on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/RawFigure.h"

namespace text_fields {

// The lines of a text, split at LF, CR LF or a lone CR, without their line ends. A UTF-8 byte
// order mark before the first line is skipped.
class Lines {
 public:
  Lines(const uint8_t* data, size_t size);
  bool Next(std::string_view& line);
  size_t Number() const { return number_; }  // 1-based number of the line Next gave last

 private:
  std::string_view text_;
  size_t pos_ = 0;
  size_t number_ = 0;
};

std::string_view Trim(std::string_view s);
bool Starts_With_No_Case(std::string_view s, std::string_view prefix);
bool Equal_No_Case(std::string_view a, std::string_view b);

// Fields separated by blanks and tabs, and by commas too when asked.
void Split_Fields(std::string_view line, std::vector<std::string_view>& fields, bool commas);
inline std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  Split_Fields(line, fields, false);
  return fields;
}

// The first bytes of data as text, for the sniffs: at most limit bytes.
inline std::string_view Head(const uint8_t* data, size_t size, size_t limit) {
  if (!data) return {};
  return std::string_view(reinterpret_cast<const char*>(data), size < limit ? size : limit);
}

// A whole field as a finite real number: an optional sign, digits with '.' as the decimal point
// (never the locale's), an optional exponent. NaN, infinities, numbers too large for a double
// and anything else are refused.
bool Parse_Real(std::string_view field, double& value);

// Every field of a line read as Parse_Real reads one, into values (emptied first), the fast way
// for the long tables of counts. False at the first field that is no number or one larger in
// size than largest, given in bad.
bool Parse_Reals(std::string_view line, std::vector<double>& values, std::string_view& bad,
                 bool commas, double largest);

// No count of an instrument comes near this; larger values are taken as damage, so sums over a
// figure stay far from overflow.
inline constexpr double kLargestValue = 1e12;
// Angles (tilts, azimuths, starts and ends of scans) beyond two turns are damage as well.
inline constexpr double kLargestAngle = 720.0;

// A field for a message: quoted, at most 20 characters, bytes that do not print shown as '?'.
std::string Quoted(std::string_view field);
// The shortest text that reads back as v ("2.5", "360").
std::string Real_Text(double v);

// K-alpha1 in Angstrom of an X-ray anode named by its element symbol ("Cu", "co", "Mo"), 0 for a
// name that is none of the usual anodes.
double Anode_K_Alpha1(std::string_view anode);

// A wavelength as a file may state it, in Angstrom: true when it is one an X-ray diffractometer
// uses (0.1 to 10 A).
inline bool Plausible_Wavelength(double v) {
  return v > 0.1 && v < 10.0;
}
// "(111)", "(1-11)", "(10 0 2)" for whole indices; empty for 0 0 0 or indices that are not whole
// numbers of a reasonable size.
std::string Hkl_Label(double h, double k, double l);

// Whether a figure of this many scans of this many values stays within the per-figure limit.
bool Within_Value_Limit(size_t scans, size_t valuesPerScan);

// Puts a figure read in the file's own order into the order RawFigure promises: scans sorted by
// tilt (two scans at one tilt are refused), azimuths ascending (a descending scan is reversed). A
// last azimuth one full turn after the first measures the first one again: the two are merged
// into the first (their mean), so the azimuths span less than a turn, and the figure's notes say
// so. Tilts must lie from 0 to 90 degrees. Returns why the
// figure cannot be used, or an empty text.
std::string Finish_Figure(RawFigure& figure);

}  // namespace text_fields
