#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/FileBytes.h"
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

// Every figure of a file's bytes as its layout's reader gives it, whatever the layout (popLA when
// no other matches): families without a circle and repeated families too, in file order. layout,
// when given, gets the name of the layout the bytes were read as.
RawReadResult Read_Raw_Figures(const uint8_t* data, size_t size, std::string* layout = nullptr);

// The same for the file at path, read under the guarded rules of Read_PF_File_Bytes.
struct RawFileRead {
  PFFileRead file;     // whether the file itself was read, and why not
  std::string layout;  // what it was read as, when it was
  RawReadResult raw;   // its figures; raw.error says why there are none
};
RawFileRead Read_Raw_Figure_File(const std::string& path);
