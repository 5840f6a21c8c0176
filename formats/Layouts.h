#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/RawFigure.h"

// The layouts other than popLA's, each recognised by its first bytes; popLA is what a file is
// read as when none of them matches.
struct PFLayout {
  const char* name;    // for the user: "XRDML", "LaboTex EPF", ...
  const char* filter;  // the file dialog's filter, "Name (*.ext ...)"
  bool (*looks)(const uint8_t* data, size_t size);
  RawReadResult (*read)(const uint8_t* data, size_t size);
};

// In the order they are tried.
const std::vector<PFLayout>& PF_Layouts();

// The layout whose content the bytes match, or nullptr for popLA.
const PFLayout* PF_Layout_Of(const uint8_t* data, size_t size);

// "popLA, LaboTex EPF, XRDML, ..." : every layout a file is tried as, for messages.
std::string PF_Layout_Names();
