/*
 * Decodes a little-endian binary pole figure whose header offset leads to a block of 16-bit
 * counts. Data_Start checks the layout for both the sniff and the reader, and the fixed header
 * fields may be read only after it succeeds. The reader then requires the stated scan and point
 * counts, the angle ranges and the block's length to agree before it builds the figure, which
 * Finish_Figure checks last.
 */
#include "formats/XpertBinary.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "formats/TextFields.h"

using namespace text_fields;

namespace {

constexpr size_t kTextStart = 2, kTextEnd = 42;
constexpr size_t kHeaderEnd = 0xc2;  // past the last field read

// Built from single bytes, so neither the host's byte order nor the alignment of p matters.
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

double F64(const uint8_t* p) {
  uint64_t bits = 0;
  // Goes from the highest byte down, so the first byte in the file ends up lowest.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::string_view Text(const uint8_t* data) {
  return {reinterpret_cast<const char*>(data) + kTextStart, kTextEnd - kTextStart};
}

// Where the counts start, or 0 when the bytes are no such file.
size_t Data_Start(const uint8_t* data, size_t size) {
  if (!data || size < kHeaderEnd) return 0;
  const size_t offset = U16(data);
  // The block must lie behind the header, and its four leading bytes inside the data, before the
  // byte count in them is read.
  if (offset < kHeaderEnd || offset + 4 > size) return 0;
  const size_t bytes = U16(data + offset + 2);
  // The counts must end exactly where the file does, which refuses both a cut file and one with
  // bytes added. A valid start is at least 0xc2 + 4 = 198, so 0 is free to mean failure.
  if (offset + 4 + bytes != size) return 0;
  return offset + 4;
}

}  // namespace

bool Looks_Like_Xpert_Binary(const uint8_t* data, size_t size) {
  // Must come first: Text reads up to byte 41 without looking at the size.
  if (!Data_Start(data, size)) return false;
  return Text(data).find("X'Pert") != std::string_view::npos;
}

RawReadResult Read_Xpert_Binary(const uint8_t* data, size_t size) {
  RawReadResult result;
  const size_t start = Data_Start(data, size);
  if (!start) {
    result.error = "no data block where the header points (the file is cut or no X'Pert raw file)";
    return result;
  }
  const size_t scans = U16(data + 0x60), points = U16(data + 0x62);
  double psi[3], phi[3];
  // Start, end and step lie 8 bytes apart, and land in elements 0, 1 and 2.
  for (int k = 0; k < 3; ++k) {
    psi[k] = F64(data + 0x64 + 8 * k);
    phi[k] = F64(data + 0x7c + 8 * k);
  }
  auto bad_range = [](const double* r) {
    // Any bit pattern can turn up in these doubles; written as negations, the tests refuse NaN
    // too.
    return !(r[2] > 0.0) || !(r[1] >= r[0]) || !(std::fabs(r[0]) <= kLargestAngle) ||
           !(std::fabs(r[1]) <= kLargestAngle);
  };
  if (bad_range(psi) || bad_range(phi)) {
    result.error = "the Psi or Phi range is no grid";
    return result;
  }
  const double psiSteps = std::round((psi[1] - psi[0]) / psi[2]) + 1.0;
  const double phiSteps = std::round((phi[1] - phi[0]) / phi[2]) + 1.0;
  // A scan over the whole turn may stop a step short of its end or measure the start again at
  // 360 (73 points of 0 to 360 by 5), as the header says; the repeat is merged with the start.
  const bool wholeTurn = std::fabs(phi[1] - phi[0] - 360.0) < 1e-6;
  // Compared as doubles, since a tiny step can give a number of positions that no integer type
  // holds.
  if (scans == 0 || points == 0 || static_cast<double>(scans) != psiSteps ||
      !(static_cast<double>(points) == phiSteps ||
        (wholeTurn && static_cast<double>(points) == phiSteps - 1.0))) {
    result.error = std::to_string(scans) + " scans of " + std::to_string(points) +
                   " counts, but Psi " + Real_Text(psi[0]) + " to " + Real_Text(psi[1]) + " by " +
                   Real_Text(psi[2]) + " and Phi " + Real_Text(phi[0]) + " to " +
                   Real_Text(phi[1]) + " by " + Real_Text(phi[2]);
    return result;
  }
  const size_t have = (size - start) / 2;
  if (have != scans * points || (size - start) % 2) {
    result.error = std::to_string(have) + " counts, " + std::to_string(scans * points) +
                   " expected for " + std::to_string(scans) + " scans of " + std::to_string(points);
    return result;
  }
  RawFigure figure;
  // "hkl:H K L" in the text.
  const std::string_view text = Text(data);
  const size_t hkl = text.find("hkl:");
  if (hkl != std::string_view::npos) {
    const auto words = Fields(text.substr(hkl + 4));
    double h, k, l;
    // The label is optional: with fewer than three numbers after "hkl:" it stays empty and the
    // figure is still read.
    if (words.size() >= 3 && Parse_Real(words[0], h) && Parse_Real(words[1], k) &&
        Parse_Real(words[2], l))
      figure.label = Hkl_Label(h, k, l);
  }
  const double twoTheta = F64(data + 0xba);
  if (twoTheta > 0.0 && twoTheta < 180.0) figure.twoTheta = twoTheta;
  for (size_t i = 0; i < scans; ++i) figure.tilts.push_back(psi[0] + psi[2] * i);
  // For 0 to 360 by 5, 72 points end at 355 and need no merging, while 73 include 360, which
  // Finish_Figure merges with 0.
  for (size_t j = 0; j < points; ++j) figure.azimuths.push_back(phi[0] + phi[2] * j);
  figure.values.assign(scans, std::vector<double>(points));
  // Each count takes two bytes: with 72 points a scan, scan 1, point 3 lies 2 * (72 + 3) = 150
  // bytes after start.
  for (size_t i = 0; i < scans; ++i)
    for (size_t j = 0; j < points; ++j)
      figure.values[i][j] = U16(data + start + 2 * (i * points + j));
  const std::string why = Finish_Figure(figure);
  if (!why.empty()) {
    result.error = why;
    return result;
  }
  result.figures.push_back(std::move(figure));
  return result;
}
