#pragma once

// Colour maps of the paper figures: a value from 0 (no intensity) to 1 (the scale's top) becomes
// a colour. "grey" is the window's scale (white for nothing, black for the maximum); the others are
// the perceptually uniform maps of matplotlib, from their published 256-entry tables.

#include <array>
#include <string>
#include <vector>

struct Rgb {
  double r = 0, g = 0, b = 0;  // 0 .. 1
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct ColorMap {
  std::string name;
  std::array<Rgb, 256> table{};  // lowest value first
  // The entry nearest to t; t is held to 0 .. 1, NaN counts as 0.
  Rgb At(double t) const;
};

// The map of signed differences (blue, white at the middle, red), not one --colormap offers.
inline constexpr const char* Diverging_Color_Map = "rdbu";

// The names --colormap takes, the default first.
const std::vector<std::string>& Color_Map_Names();

// The map of that name, turned end for end when reverse is set; false for an unknown name.
bool Color_Map_By_Name(const std::string& name, bool reverse, ColorMap& out);
