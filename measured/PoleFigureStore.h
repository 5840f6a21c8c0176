#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The measured pole figures, three slots indexed by figure: 0 = {111}, 1 = {110}, 2 = {100}.
// PFData of a slot holds nA + 2 rings of nB + 1 values (nA = trunc(AlphaMax / AlphaStep),
// nB = trunc(BetaMax / BetaStep)); the reader fills rings 0 .. nA and values 0 .. nB - 1.
struct PoleFigureStore {
  std::array<uint8_t, 3> PFLoaded{};
  std::array<double, 3> AlphaStep{};
  std::array<double, 3> AlphaMax{};
  std::array<double, 3> BetaStep{};
  std::array<double, 3> BetaMax{};
  std::array<int32_t, 3> PFDivisor{};
  std::array<double, 3> PFMax{};
  std::array<std::vector<std::vector<double>>, 3> PFData;
};

// What a load found out about the file itself; the figures read are in the store's flags.
struct PFLoadResult {
  bool opened = false;
  std::string error;  // why the file could not be opened (empty when it was)
};

// Clears PFLoaded and PFMax of all three slots, then reads up to three figures from the file at
// path into their slots.
PFLoadResult Load_PF_File(PoleFigureStore& store, const std::string& path);
