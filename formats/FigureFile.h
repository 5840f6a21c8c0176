#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/FileBytes.h"
#include "measured/LoadNote.h"
#include "measured/PoleFigureStore.h"

// Loading measured pole figures from a file of any layout: what every front end calls. The
// layout is recognised by content (popLA when no other matches), each figure goes into the
// circle of its plane family, and the note says where each went.

// What a load did.
struct FigureLoad {
  bool opened = false;  // the file (every file, when several) was read
  // Why nothing is shown, for the user; empty when figures were loaded. Concerns errorFile when
  // that is set ("FILE: reason"); otherwise it names the files itself.
  std::string error;
  std::string errorFile;
  PFRefusal refusal = PFRefusal::None;  // when the file itself was refused
  int errorNumber = 0;                  // the system's error number (errno) for a SystemError
  long long fileSize = 0;
  std::string layout;            // what the (last) file was read as: "popLA", "XRDML", ...
  bool needsFamily = false;      // refused only because a figure's family is named nowhere
  bool nothingDrawable = false;  // read, but no figure of it can be drawn
  PFLoadNote note;               // where each figure went
};

// No family given: a figure whose file names no (hkl) is refused with needsFamily set.
inline constexpr int kNoFamily = -1;

// Reads the pole figures of the file at path into the store, under the popLA reader's rules for
// the file itself (a regular file within the size limit). Every slot's flag is cleared first, and
// a file that fails leaves none set. A figure's family comes from its (hkl) in the file, else
// from the file name ("_111", "-200", "220."), else from family (a slot 0 to 2).
FigureLoad Load_Figure_File(PoleFigureStore& store, const std::string& path,
                            int family = kNoFamily);

// The same for bytes already in memory; path names the file for its (hkl).
FigureLoad Load_Figure_Bytes(PoleFigureStore& store, const uint8_t* data, size_t size,
                             const std::string& path, int family = kNoFamily);

// Several files into one picture, each figure in its family's circle; two files for one circle
// are an error naming both. One file alone loads as Load_Figure_File does.
FigureLoad Load_Figure_Files(PoleFigureStore& store, const std::vector<std::string>& paths,
                             int family = kNoFamily);

// The reflection a file name states, as "(111)": three digits after '_', '-' or a blank, or at
// the start, and before '.', '_', '-', a blank or the end ("a_111.xrdml", "Cu-200.uxd",
// "220.asc"). The last such group counts; "" when there is none.
std::string Hkl_From_File_Name(std::string_view path);

// The slot a family option names: "111", "110", "100" (or any label of those families); -1 else.
int Family_Option_Slot(std::string_view option);
