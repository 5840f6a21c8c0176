/*
 * Turns XML pole-figure measurements into RawFigures. The raw bytes are first checked for nesting
 * depth, then pugixml builds the tree and the reader walks its measurements. Each scan is read and
 * checked on its own and appended to a group of consecutive scans with the same reflection label.
 * Once all scans of a measurement are in, each group is sorted by tilt, its columns are put in
 * ascending azimuth order, and Finish_Figure has the last word. Scan numbers and the running total
 * of values carry on from one measurement to the next.
 */
#include "formats/Xrdml.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "formats/TextFields.h"
#include "measured/FigureHeader.h"

namespace {

// The root's start tag has to appear within this many bytes for the file to be recognised.
constexpr size_t kSniffBytes = 2048;
// A real XRDML file nests about six elements deep; far deeper is a hostile file that would make
// any tree walk recurse for nothing.
constexpr int kMaxDepth = 64;

// How deep the elements of the document nest, from its bytes: start tags open, end tags and
// empty-element tags close; comments, declarations, processing instructions and CDATA sections
// are passed over. Stops counting once limit is passed.
int Nesting_Depth(const char* p, size_t size, int limit) {
  const char* const end = p + size;
  int depth = 0, deepest = 0;
  // Returns the position just past the mark, or end when the mark is absent, which finishes the
  // main loop. Callers start the search behind the opening characters so that these cannot serve
  // as part of the closing mark.
  auto skipTo = [&](const char* from, const char* mark) -> const char* {
    const char* hit = std::search(from, end, mark, mark + std::strlen(mark));
    return hit == end ? end : hit + std::strlen(mark);
  };
  while (p < end) {
    p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
    if (!p) break;
    // Comments and CDATA must be tested before the general "<!" case, which stops at the first '>'
    // and would take the rest of their text for markup.
    if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
      p = skipTo(p + 4, "-->");
    } else if (end - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) {
      p = skipTo(p + 9, "]]>");
    } else if (end - p >= 2 && (p[1] == '?' || p[1] == '!')) {
      p = skipTo(p + 2, ">");
    } else if (end - p >= 2 && p[1] == '/') {
      --depth;
      p = skipTo(p + 2, ">");
    } else {
      // A start tag: it closes itself when it ends in "/>"; quoted attribute values may hold '>'.
      const char* q = p + 1;
      // Holds the quote character that opened the value, so the other kind of quote inside it is
      // plain text and only the same one closes it.
      char quote = 0;
      while (q < end && (quote || *q != '>')) {
        if (quote && *q == quote)
          quote = 0;
        else if (!quote && (*q == '"' || *q == '\''))
          quote = *q;
        ++q;
      }
      const bool selfClosing = q < end && q[-1] == '/';
      // An empty-element tag leaves depth alone: <a><b/></a> goes to 1 at a, stays there at b,
      // returns to 0 at the end tag, and the result is 1.
      if (!selfClosing && ++depth > deepest) {
        deepest = depth;
        // The result is then limit + 1, not the true depth; it only serves for a comparison with
        // limit.
        if (deepest > limit) return deepest;
      }
      p = q < end ? q + 1 : end;
    }
  }
  return deepest;
}

// The view points into the document's own text, so it must not outlive the document.
std::string_view Name(const pugi::xml_node& n) {
  std::string_view name = n.name();
  const size_t colon = name.find(':');  // a namespace prefix, if the file uses one
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Looks at direct children only and returns the first match, or a null node. A null node has no
// children and empty text, so calls can be nested without checking each level.
pugi::xml_node Child(const pugi::xml_node& parent, std::string_view name) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && Name(c) == name) return c;
  return {};
}

// The text must be exactly one number. A missing element has empty text, hence no words, and gives
// false; v may then be unset, so callers must test the result.
bool Number_Of(const pugi::xml_node& n, double& v) {
  const auto words = text_fields::Fields(n.child_value());
  return words.size() == 1 && text_fields::Parse_Real(words[0], v);
}

// One axis of a scan in one of three forms: a single value for the whole scan (common is set,
// value holds it), a list of positions, or a start and end. When found is false the other fields
// mean nothing.
struct ScanAxis {
  bool found = false;
  bool common = false;
  double start = 0, end = 0, value = 0;
  std::vector<double> list;
};

// The <positions axis="name"> of a scan's dataPoints.
ScanAxis Axis(const pugi::xml_node& dataPoints, std::string_view axis) {
  ScanAxis a;
  for (pugi::xml_node p = dataPoints.first_child(); p; p = p.next_sibling()) {
    if (Name(p) != "positions" || axis != p.attribute("axis").value()) continue;
    a.found = true;
    if (pugi::xml_node c = Child(p, "commonPosition")) {
      a.common = Number_Of(c, a.value);
      a.found = a.common;
    } else if (pugi::xml_node l = Child(p, "listPositions")) {
      for (std::string_view w : text_fields::Fields(l.child_value())) {
        double v;
        if (!text_fields::Parse_Real(w, v)) {
          // One unreadable position discards the whole axis, though the entries before it stay in
          // the list.
          a.found = false;
          break;
        }
        a.list.push_back(v);
      }
    } else {
      a.found = Number_Of(Child(p, "startPosition"), a.start) &&
                Number_Of(Child(p, "endPosition"), a.end);
    }
    // Only the first positions element for the axis counts, readable or not.
    break;
  }
  return a;
}

// The label also serves as the key that groups scans. One-digit indices are run together, as in
// (111); if any has two digits all are separated, as in (10 1 0), since (1010) would be ambiguous.
// A missing or unreadable index gives an empty label.
std::string Hkl_Label(const pugi::xml_node& scan) {
  const pugi::xml_node hkl = Child(Child(scan, "reflection"), "hkl");
  if (!hkl) return "";
  double h, k, l;
  if (!Number_Of(Child(hkl, "h"), h) || !Number_Of(Child(hkl, "k"), k) ||
      !Number_Of(Child(hkl, "l"), l))
    return "";
  const bool compact = std::fabs(h) < 10 && std::fabs(k) < 10 && std::fabs(l) < 10;
  std::string out = "(";
  for (double v : {h, k, l}) {
    if (!compact && out.size() > 1) out += ' ';
    out += std::to_string(static_cast<long long>(v));
  }
  return out + ")";
}

// The wavelength of a measurement: its usedWavelength's K-alpha1 (in Angstrom, or nm where the
// file says so), else the K-alpha1 of the tube's anodeMaterial; 0 when it states neither.
double Measurement_Wavelength(const pugi::xml_node& m) {
  const pugi::xml_node k1 = Child(Child(m, "usedWavelength"), "kAlpha1");
  double v;
  if (Number_Of(k1, v)) {
    // Converted before the plausibility test, which works in Angstrom: 0.15406 nm becomes 1.5406.
    if (std::string_view(k1.attribute("unit").value()) == "nm") v *= 10.0;
    if (text_fields::Plausible_Wavelength(v)) return v;
  }
  const pugi::xml_node tube = Child(Child(m, "incidentBeamPath"), "xRayTube");
  return text_fields::Anode_K_Alpha1(Child(tube, "anodeMaterial").child_value());
}

// Azimuths and counts run in parallel, in the file's order; they are only reordered when the
// figure is built.
struct Scan {
  double tilt;
  double twoTheta = 0.0;  // the detector's 2-theta where the scan holds it fixed
  std::vector<double> azimuths, counts;
};

}  // namespace

bool Looks_Like_Xrdml(const uint8_t* data, size_t size) {
  std::string_view head = text_fields::Head(data, size, kSniffBytes);
  // A UTF-8 byte order mark would otherwise stand where the '<' is expected.
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  const size_t first = head.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || head[first] != '<') return false;
  return head.find("<xrdMeasurements") != std::string_view::npos;
}

RawReadResult Read_Xrdml(const uint8_t* data, size_t size) {
  RawReadResult result;
  // With a size of 0 the depth count never enters its loop, so a null pointer is not read.
  if (!data) size = 0;
  const char* text = reinterpret_cast<const char*>(data);
  // This has to come before parsing, as it is meant to keep a deeply nested tree from being built
  // at all.
  if (Nesting_Depth(text, size, kMaxDepth) > kMaxDepth) {
    result.error = "elements nested more than " + std::to_string(kMaxDepth) + " deep";
    return result;
  }
  pugi::xml_document doc;
  // No DOCTYPE and no entities beyond XML's five: a declared entity is never expanded.
  const pugi::xml_parse_result parsed =
      doc.load_buffer(data, size, pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_auto);
  if (!parsed) {
    result.error = std::string("not well-formed XML (") + parsed.description() + " at byte " +
                   std::to_string(parsed.offset) + ")";
    return result;
  }
  const pugi::xml_node root = doc.document_element();
  if (Name(root) != "xrdMeasurements") {
    result.error = "the root element is not xrdMeasurements";
    return result;
  }
  // Counts only scans inside pole-figure measurements, across the whole file; skipped measurements
  // do not advance it.
  int scanNumber = 0;
  // The last skipped measurement type, used only to explain a file that yields no figure.
  std::string otherType;
  size_t totalValues = 0;
  for (pugi::xml_node m = root.first_child(); m; m = m.next_sibling()) {
    if (Name(m) != "xrdMeasurement") continue;
    const std::string_view type = m.attribute("measurementType").value();
    if (type != "Texture pole figure" && type != "Pole figure") {
      otherType = std::string(type);
      continue;
    }
    std::vector<std::pair<std::string, std::vector<Scan>>> groups;  // by reflection, in order
    const double wavelength = Measurement_Wavelength(m);
    for (pugi::xml_node s = m.first_child(); s; s = s.next_sibling()) {
      if (Name(s) != "scan") continue;
      ++scanNumber;
      const std::string where = "scan " + std::to_string(scanNumber);
      const pugi::xml_node dp = Child(s, "dataPoints");
      pugi::xml_node counts = Child(dp, "intensities");
      if (!counts) counts = Child(dp, "counts");
      if (!counts) {
        result.error = where + " has no intensities";
        return result;
      }
      Scan scan;
      // Read field by field and refused at the first value beyond what one figure may hold: a
      // list of millions is not split, parsed and kept before it is found too long.
      const auto limit = static_cast<size_t>(kPFMaxValuesPerFigure);
      std::string_view list = counts.child_value();
      while (true) {
        const size_t from = list.find_first_not_of(" \t\r\n");
        if (from == std::string_view::npos) break;
        list.remove_prefix(from);
        // For the last word find_first_of returns npos, and substr then takes all that remains.
        const std::string_view w = list.substr(0, list.find_first_of(" \t\r\n"));
        list.remove_prefix(w.size());
        // Tested before the next value is parsed, so a list of exactly limit values still passes.
        if (scan.counts.size() == limit) {
          result.error = where + " has more than " + std::to_string(limit) + " intensities";
          return result;
        }
        double v;
        if (!text_fields::Parse_Real(w, v)) {
          // At most 20 characters are quoted, to keep the message short however long the word is.
          result.error = where + ": \"" + std::string(w.substr(0, std::min<size_t>(w.size(), 20))) +
                         "\" is not a number";
          return result;
        }
        scan.counts.push_back(v);
      }
      totalValues += scan.counts.size();
      // The total bounds the whole file at sixteen full figures, on top of the limit for each.
      // Refusing an empty scan here also guarantees n >= 1 below.
      if (scan.counts.empty() || totalValues > 16u * static_cast<size_t>(kPFMaxValuesPerFigure)) {
        result.error = where + (scan.counts.empty() ? " has no intensities" : " is one too many");
        return result;
      }
      ScanAxis tilt = Axis(dp, "Psi");
      if (!tilt.found) tilt = Axis(dp, "Chi");
      // A figure has one tilt per scan, so a tilt that is a list or a range will not do.
      if (!tilt.found || !tilt.common) {
        result.error = where + " has no single tilt (Psi)";
        return result;
      }
      scan.tilt = tilt.value;
      const ScanAxis twoTheta = Axis(dp, "2Theta");
      // A missing, moving or out-of-range 2-theta is no error: scan.twoTheta stays 0.0, which
      // means unknown when the figure is built.
      if (twoTheta.common && twoTheta.value > 0.0 && twoTheta.value < 180.0)
        scan.twoTheta = twoTheta.value;
      const ScanAxis phi = Axis(dp, "Phi");
      const size_t n = scan.counts.size();
      if (!phi.found || phi.common) {
        result.error = where + " is no azimuth (Phi) scan";
        return result;
      }
      if (!phi.list.empty()) {
        if (phi.list.size() != n) {
          result.error = where + " has " + std::to_string(n) + " intensities for " +
                         std::to_string(phi.list.size()) + " positions";
          return result;
        }
        scan.azimuths = phi.list;
      } else {
        // Spreads the values evenly with both ends included: 73 values from 0 to 360 lie 5 apart.
        // A lone value takes the start, since n - 1 would be a zero divisor.
        for (size_t j = 0; j < n; ++j)
          scan.azimuths.push_back(n == 1
                                      ? phi.start
                                      : phi.start + (phi.end - phi.start) * static_cast<double>(j) /
                                                        static_cast<double>(n - 1));
      }
      const std::string label = Hkl_Label(s);
      // Only the latest group is compared, so a change of label always opens a new one.
      if (groups.empty() || groups.back().first != label) {
        groups.emplace_back(label, std::vector<Scan>());
      } else {
        const Scan& first = groups.back().second.front();
        // All scans of a group must have equal length, because the column order worked out from
        // one of them later indexes the counts of all.
        if (n != first.counts.size()) {
          result.error = where + " has " + std::to_string(n) + " intensities, " +
                         std::to_string(first.counts.size()) + " expected";
          return result;
        }
        // The + 1 stands for the present scan, which is not in the group yet.
        if (!text_fields::Within_Value_Limit(groups.back().second.size() + 1, n)) {
          result.error = where + " gives its figure more than " +
                         std::to_string(kPFMaxValuesPerFigure) + " values";
          return result;
        }
      }
      // Every group receives a scan as soon as it is created, so front() is valid on each group
      // here and below.
      groups.back().second.push_back(std::move(scan));
    }
    for (auto& [label, scans] : groups) {
      // Besides giving ascending tilts, the sort brings equal ones together, so the duplicate
      // check below need only compare neighbours.
      std::stable_sort(scans.begin(), scans.end(),
                       [](const Scan& a, const Scan& b) { return a.tilt < b.tilt; });
      RawFigure fig;
      fig.label = label;
      fig.wavelength = wavelength;
      // Takes the first known 2-theta, going up from the lowest tilt.
      for (const Scan& scan : scans)
        if (scan.twoTheta > 0.0) {
          fig.twoTheta = scan.twoTheta;
          break;
        }
      // Azimuths as the first scan gives them, ascending; every scan is put in that order.
      std::vector<size_t> order(scans.front().azimuths.size());
      // Sorts indices instead of the azimuths themselves, so one permutation serves the azimuths
      // and each row of counts. Azimuths 20, 10, 0 give the order 2, 1, 0, and each scan's counts
      // are then picked in reverse.
      std::iota(order.begin(), order.end(), 0);
      const auto& az = scans.front().azimuths;
      std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return az[a] < az[b]; });
      for (size_t j : order) fig.azimuths.push_back(az[j]);
      for (size_t i = 0; i < scans.size(); ++i) {
        if (i > 0 && scans[i].tilt == scans[i - 1].tilt) {
          result.error = "two scans at tilt " + text_fields::Real_Text(scans[i].tilt);
          result.figures.clear();
          return result;
        }
        fig.tilts.push_back(scans[i].tilt);
        std::vector<double> row;
        row.reserve(order.size());
        for (size_t j : order) row.push_back(scans[i].counts[j]);
        fig.values.push_back(std::move(row));
      }
      // A scan from 0 to 360 inclusive measures its start twice: merged, as in every layout.
      if (const std::string why = text_fields::Finish_Figure(fig); !why.empty()) {
        result.error = (label.empty() ? std::string("a figure") : label) + ": " + why;
        result.figures.clear();
        return result;
      }
      result.figures.push_back(std::move(fig));
    }
  }
  // Other measurement types are passed over silently as long as the file yields at least one
  // figure; only otherwise does the message name what was found.
  if (result.figures.empty())
    result.error = otherType.empty()
                       ? "no pole-figure measurement"
                       : "a measurement of type \"" + otherType + "\", not a texture pole figure";
  return result;
}
