#pragma once

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The whole of a file as bytes; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One figure in popLA's fixed columns, written by the test: a title line, the header (label,
// tilt step 5 up to lastTilt, azimuth step 5 over the turn, divisor), the values rounded to whole
// fields 18 to a line, ring after ring, and the closing empty line; CR LF line ends.
inline std::string Popla_Block(const std::string& label, double lastTilt, int divisor,
                               const std::vector<std::vector<double>>& rings) {
  std::string out = "written by the test " + label + "\r\n";
  char line[96];
  std::snprintf(line, sizeof line, "%-5s%5.1f%5.1f%5.1f%5.1f 1 1 2 1 3%5d    0\r\n", label.c_str(),
                5.0, lastTilt, 5.0, 360.0, divisor);
  out += line;
  for (const auto& ring : rings)
    for (size_t j = 0; j < ring.size(); j += 18) {
      out += ' ';
      for (size_t k = j; k < j + 18 && k < ring.size(); ++k) {
        std::snprintf(line, sizeof line, "%4ld", std::lround(ring[k]));
        out += line;
      }
      out += "\r\n";
    }
  return out + "\r\n";
}
