/*
 * Turns values from 0 to 1 into colours through 256-entry tables. The grey ramp is computed on
 * request; the other maps are parsed from the embedded text once, at the first lookup that needs
 * them, and copied to the caller, so reversing one leaves the shared tables as they are.
 */
#include "publish/ColorMap.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "publish/ColorMapTables.h"  // kColorMapTables: the text of colormaps.txt

namespace {

// The tables of the data file, by name.
struct Tables {
  std::vector<ColorMap> maps;
  Tables() {
    std::istringstream in(kColorMapTables);
    std::string line;
    ColorMap* current = nullptr;
    size_t filled = 0;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      if (line.rfind("map ", 0) == 0) {
        maps.push_back({line.substr(4), {}});
        // Taken again after every push_back, which may move the maps.
        current = &maps.back();
        filled = 0;
        continue;
      }
      // Rows past the 256th are dropped; a shorter table stays black in its remaining entries.
      if (!current || filled >= current->table.size()) continue;
      std::istringstream row(line);
      Rgb c;
      row >> c.r >> c.g >> c.b;
      current->table[filled++] = c;
    }
  }
};

const Tables& Published() {
  static const Tables tables;
  return tables;
}

}  // namespace

Rgb ColorMap::At(double t) const {
  // Negated so that NaN, which fails every comparison, also becomes 0 before lround.
  if (!(t > 0)) t = 0;
  if (t > 1) t = 1;
  return table[static_cast<size_t>(std::lround(t * 255.0))];
}

const std::vector<std::string>& Color_Map_Names() {
  static const std::vector<std::string> names{"grey", "viridis", "magma", "cividis"};
  return names;
}

bool Color_Map_By_Name(const std::string& name, bool reverse, ColorMap& out) {
  if (name == "grey") {
    out.name = name;
    for (int k = 0; k < 256; ++k) {
      const double g = (255 - k) / 255.0;
      out.table[k] = {g, g, g};
    }
  } else {
    const auto& maps = Published().maps;
    const auto found =
        std::find_if(maps.begin(), maps.end(), [&](const ColorMap& m) { return m.name == name; });
    // An unknown name leaves out untouched.
    if (found == maps.end()) return false;
    out = *found;
  }
  if (reverse) std::reverse(out.table.begin(), out.table.end());
  return true;
}
