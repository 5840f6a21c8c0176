/*
 * Reads a pole figure stored as a picture in stereographic projection and turns it into a regular
 * grid of tilts and azimuths. The header is parsed twice, first for its own length and then whole;
 * its fields then locate the pixels, the overflow table and the centre of projection. Each
 * measured pixel adds to the sum and count of the nearest grid cell, and the means become rings,
 * with gaps filled along the ring. The figure is handed over only at the very end, so an error
 * comes without one.
 */
#include "formats/GaddsPole.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/TextFields.h"
#include "measured/FigureHeader.h"

using namespace text_fields;

namespace {

constexpr size_t kField = 80, kBlock = 512;
constexpr size_t kMaxSide = 8192;

using Header = std::multimap<std::string, std::string, std::less<>>;

// The header's fields from the first count blocks (all of the first block when count is 0).
Header Fields_Of(const uint8_t* data, size_t bytes) {
  Header header;
  // Fields run on across block borders: the first 512 bytes hold six whole ones and 32 bytes of
  // the seventh, which is seen only when more of the header is passed in.
  for (size_t at = 0; at + kField <= bytes; at += kField) {
    const std::string_view field(reinterpret_cast<const char*>(data) + at, kField);
    if (field[7] != ':') continue;
    header.emplace(std::string(Trim(field.substr(0, 7))), std::string(field.substr(8)));
  }
  return header;
}

// The view points into the header's own string and must not outlive it. A missing key gives an
// empty view, a blank field one of 72 spaces.
std::string_view First(const Header& h, std::string_view key) {
  const auto it = h.find(key);
  return it == h.end() ? std::string_view() : std::string_view(it->second);
}

// The first number of a field, or false.
bool Number(const Header& h, std::string_view key, double& v, size_t which = 0) {
  // which counts words from 0. The bound also turns away NaN, for which the comparison fails; by
  // then v may already be overwritten.
  const auto words = Fields(First(h, key));
  return words.size() > which && Parse_Real(words[which], v) && std::fabs(v) <= kLargestValue;
}

}  // namespace

bool Looks_Like_Gadds_Pole(const uint8_t* data, size_t size) {
  if (!data || size < kBlock) return false;
  if (std::string_view(reinterpret_cast<const char*>(data), 8) != "FORMAT :") return false;
  const Header header = Fields_Of(data, kBlock);
  return Starts_With_No_Case(Trim(First(header, "TYPE")), "POLE FIGURE");
}

RawReadResult Read_Gadds_Pole(const uint8_t* data, size_t size) {
  RawReadResult result;
  auto fail = [&](const std::string& why) {
    result.error = why;
    return result;
  };
  if (!data || size < kBlock) return fail("shorter than one header block");
  const Header first = Fields_Of(data, kBlock);
  // HDRBLKS has to stand in the first block, since nothing yet tells how far the header goes.
  double blocks = 0;
  if (!Number(first, "HDRBLKS", blocks) || blocks < 1 || blocks > 1000 ||
      blocks != std::floor(blocks))
    return fail("no HDRBLKS (the header's size in 512-byte blocks)");
  const size_t headerBytes = static_cast<size_t>(blocks) * kBlock;
  if (headerBytes > size)
    return fail("the header of " + Real_Text(blocks) + " blocks is cut short");
  const Header h = Fields_Of(data, headerBytes);
  if (!Starts_With_No_Case(Trim(First(h, "TYPE")), "POLE FIGURE"))
    return fail("not a pole figure (TYPE is " + Quoted(Trim(First(h, "TYPE"))) + ")");
  double rows = 0, cols = 0, depth = 0, overflows = 0;
  if (!Number(h, "NROWS", rows) || !Number(h, "NCOLS", cols) || rows < 2 || cols < 2 ||
      rows > kMaxSide || cols > kMaxSide || rows != std::floor(rows) || cols != std::floor(cols))
    return fail("NROWS and NCOLS give no picture");
  if (!Number(h, "NPIXELB", depth) || (depth != 1 && depth != 2 && depth != 4))
    return fail("NPIXELB is " + Quoted(Trim(First(h, "NPIXELB"))) + ", not 1, 2 or 4");
  if (Number(h, "NOVERFL", overflows) && (overflows < 0 || overflows > 1e7))
    return fail("NOVERFL is " + Real_Text(overflows));
  const size_t nr = static_cast<size_t>(rows), nc = static_cast<size_t>(cols);
  const size_t bytes = static_cast<size_t>(depth);
  const size_t pictureBytes = nr * nc * bytes;
  if (size - headerBytes < pictureBytes)
    return fail("the picture of " + std::to_string(nr) + " x " + std::to_string(nc) +
                " pixels is cut short");
  const uint8_t* pixels = data + headerBytes;
  // Counts that did not fit in the pixel's bytes, by pixel.
  std::unordered_map<size_t, double> overflow;
  // Four-byte pixels hold their counts directly, so an overflow table is ignored for them.
  if (overflows > 0 && depth < 4) {
    const size_t n = static_cast<size_t>(overflows);
    const size_t at = headerBytes + pictureBytes;
    if (size - at < n * 16)
      return fail("the overflow table of " + std::to_string(n) + " entries is cut short");
    for (size_t e = 0; e < n; ++e) {
      const std::string_view entry(reinterpret_cast<const char*>(data) + at + 16 * e, 16);
      double count, index;
      if (!Parse_Real(Trim(entry.substr(0, 9)), count) ||
          !Parse_Real(Trim(entry.substr(9, 7)), index) || index < 0 ||
          index >= static_cast<double>(nr * nc) || count < 0 || count > kLargestValue)
        return fail("overflow entry " + std::to_string(e + 1) + " is " + Quoted(entry));
      overflow[static_cast<size_t>(index)] = count;
    }
  }
  auto pixel = [&](size_t p) {
    if (!overflow.empty()) {
      const auto it = overflow.find(p);
      if (it != overflow.end()) return it->second;
    }
    uint32_t v = 0;
    // The lowest byte comes first in the file, so the loop starts from the highest: bytes 34 12
    // (hex) give 1234.
    for (size_t b = bytes; b-- > 0;) v = (v << 8) | pixels[p * bytes + b];
    return static_cast<double>(v);
  };

  // Pixels sit at whole coordinates, so 1024 columns have their middle at 511.5. This default
  // serves only a header without CENTER; a CENTER that cannot be read is refused.
  double cx = (cols - 1) / 2.0, cy = (rows - 1) / 2.0;
  if (First(h, "CENTER").size()) {
    if (!Number(h, "CENTER", cx, 0) || !Number(h, "CENTER", cy, 1) || cx < 0 || cy < 0 ||
        cx > cols - 1 || cy > rows - 1)
      return fail("CENTER is " + Quoted(Trim(First(h, "CENTER"))) + ", not within the picture");
  }
  const double radius = std::min(rows, cols) / 2.0;  // the equator, tilt 90
  // The header's step when it is one a figure can have; 5 degrees otherwise. Read into a value of
  // its own: a field that fails to parse may still have written to it.
  double step = 5.0, stated = 0.0;
  // The limits keep a ring between 12 and 720 cells. A stated 7 goes 51.43 times into the turn, so
  // the rounding below makes it 360 / 51, about 7.06.
  if (Number(h, "INCREME", stated) && stated >= 0.5 && stated <= 30.0) step = stated;
  // A step that divides the turn, so the azimuth cells close the circle.
  step = 360.0 / std::round(360.0 / step);

  RawFigure figure;
  const std::string_view title = First(h, "TITLE");
  const size_t mark = title.find("2theta:");
  double twoTheta;
  if (mark != std::string_view::npos) {
    const auto words = Fields(title.substr(mark + 7));
    if (!words.empty() && Parse_Real(words[0], twoTheta) && twoTheta > 0 && twoTheta < 180)
      figure.twoTheta = twoTheta;
  }
  // WAVELEN holds the mean K-alpha, K-alpha1, K-alpha2 and K-beta; TARGET names the anode.
  double wavelength = 0.0;
  if ((Number(h, "WAVELEN", wavelength, 1) && Plausible_Wavelength(wavelength)) ||
      (Number(h, "WAVELEN", wavelength, 0) && Plausible_Wavelength(wavelength)))
    figure.wavelength = wavelength;
  else
    figure.wavelength = Anode_K_Alpha1(First(h, "TARGET"));

  // Sums and counts of measured pixels per cell; ring 0 is one cell, the centre.
  const size_t nAz = static_cast<size_t>(std::llround(360.0 / step));
  const size_t nTilt = static_cast<size_t>(std::floor(90.0 / step)) + 1;
  std::vector<double> sum(nTilt * nAz, 0.0), count(nTilt * nAz, 0.0);
  constexpr double kDeg = 180.0 / std::numbers::pi;
  for (size_t r = 0; r < nr; ++r) {
    const double dy = static_cast<double>(r) - cy;
    for (size_t c = 0; c < nc; ++c) {
      const double v = pixel(r * nc + c);
      // Left out of both sum and count, so that unmeasured pixels do not pull a mean down.
      if (v == 0.0) continue;
      const double dx = static_cast<double>(c) - cx;
      const double rho = std::hypot(dx, dy) / radius;
      if (rho > 1.0) continue;  // beyond the equator: no pole of this hemisphere
      // rho is tan(tilt / 2): 1 gives 90 degrees, and 0.5 gives 53.13, which the rounding below
      // puts in ring 11 (tilt 55) at a step of 5.
      const double tilt = 2.0 * std::atan(rho) * kDeg;
      const double ring = std::floor(tilt / step + 0.5);
      // Happens when the step does not divide 90: at 7.06 the last ring is 12, but a tilt of 90
      // rounds to 13.
      if (ring >= static_cast<double>(nTilt)) continue;
      size_t cell = 0;
      if (ring > 0) {
        double az = std::atan2(dy, dx) * kDeg;
        if (az < 0) az += 360.0;
        // 358 degrees at a step of 5 rounds to cell 72, which wraps to cell 0.
        cell = static_cast<size_t>(std::floor(az / step + 0.5)) % nAz;
      }
      const size_t at = static_cast<size_t>(ring) * nAz + cell;
      sum[at] += v;
      count[at] += 1.0;
    }
  }
  // The centre has no neighbours along a ring to be interpolated from, so it must be measured.
  if (count[0] == 0.0) return fail("no measured pixel at the centre of the figure");
  figure.azimuths.resize(nAz);
  for (size_t j = 0; j < nAz; ++j) figure.azimuths[j] = step * static_cast<double>(j);
  figure.tilts.push_back(0.0);
  // The centre's one mean is repeated for each azimuth to keep the grid rectangular.
  figure.values.emplace_back(nAz, sum[0] / count[0]);
  for (size_t i = 1; i < nTilt; ++i) {
    std::vector<double> ring(nAz, 0.0);
    std::vector<size_t> measured;
    for (size_t j = 0; j < nAz; ++j)
      if (count[i * nAz + j] > 0) {
        ring[j] = sum[i * nAz + j] / count[i * nAz + j];
        measured.push_back(j);
      }
    // Ends the figure instead of skipping the ring, so that the tilts stay evenly spaced. As a
    // ring has at least 12 cells, six or more measured ones are left for the interpolation below.
    if (2 * measured.size() < nAz) break;
    // Empty cells: linear along the ring between the measured cells on either side.
    for (size_t m = 0; m < measured.size(); ++m) {
      const size_t a = measured[m], b = measured[(m + 1) % measured.size()];
      // Gaps may run across azimuth 0: with 72 cells, from cell 70 to cell 2 is a gap of 4, and
      // cell 71 takes 0.75 of the first and 0.25 of the second.
      const size_t gap = (b + nAz - a) % nAz;
      for (size_t g = 1; g < gap; ++g) {
        const double w = static_cast<double>(g) / static_cast<double>(gap);
        ring[(a + g) % nAz] = (1.0 - w) * ring[a] + w * ring[b];
      }
    }
    figure.tilts.push_back(step * static_cast<double>(i));
    figure.values.push_back(std::move(ring));
  }
  const std::string why = Finish_Figure(figure);
  if (!why.empty()) return fail(why);
  result.figures.push_back(std::move(figure));
  return result;
}
