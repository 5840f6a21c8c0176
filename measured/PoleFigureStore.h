#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "measured/FigureHeader.h"
#include "measured/LoadNote.h"

// The measured pole figures, three slots indexed by figure: 0 = {111}, 1 = {110}, 2 = {100}.
// PFData of a slot holds nA + 2 rings of nB + 1 values (nA = PF_Last_Ring, nB = PF_Ring_Values);
// the reader fills rings 0 .. nA and values 0 .. nB - 1.
struct PoleFigureStore {
  std::array<uint8_t, 3> PFLoaded{};
  std::array<double, 3> AlphaStep{};
  std::array<double, 3> AlphaMax{};
  std::array<double, 3> BetaStep{};
  std::array<double, 3> BetaMax{};
  std::array<int32_t, 3> PFDivisor{};
  std::array<double, 3> PFMax{};
  std::array<std::vector<std::vector<double>>, 3> PFData;
  // The plane label the file gives the slot's figure, as written there ("(200)"), blanks trimmed;
  // what the user is told a circle shows. Set together with PFLoaded.
  std::array<std::string, 3> PFLabel;
};

// The index of a slot's last measured ring and the number of values in each ring, counted once
// for every reader, renderer, the readout, the fit and the normalisation. Meaningful for a slot
// whose header is drawable (PF_Header_Drawable).
inline int PF_Last_Ring(const PoleFigureStore& store, int slot) {
  return static_cast<int>(PF_Steps(store.AlphaMax[slot], store.AlphaStep[slot]));
}
inline int PF_Ring_Values(const PoleFigureStore& store, int slot) {
  return static_cast<int>(PF_Steps(store.BetaMax[slot], store.BetaStep[slot]));
}

// The tilt up to which a slot's figure was measured: the outer edge of its last ring's band
// (PF_Ring_Band), never beyond 90 degrees.
inline double PF_Measured_Edge(const PoleFigureStore& store, int slot) {
  return PF_Ring_Band(store.AlphaStep[slot], PF_Last_Ring(store, slot)).to;
}

// Largest file Load_PF_File reads. A real popLA file of three figures at one-degree steps is well
// under 1 MiB; anything much larger is not a pole-figure file and would only cost time and memory.
inline constexpr long long kPFMaxFileBytes = 16LL * 1024 * 1024;

// Why a file was not read.
enum class PFRefusal {
  None,
  Directory,
  NamedPipe,
  CharacterDevice,
  BlockDevice,
  Socket,
  NotRegular,   // any other kind of file that is not a regular one
  TooLarge,     // a regular file over kPFMaxFileBytes
  SystemError,  // the system refused to open or read it; error holds its reason
};

// What a load found out about the file itself; the figures read are in the store's flags.
struct PFLoadResult {
  bool opened = false;
  std::string error;  // why the file was not read, for the user (empty when it was)
  PFRefusal refusal = PFRefusal::None;
  int errorNumber = 0;     // the system's error number (errno) for a SystemError, else 0
  long long fileSize = 0;  // bytes, when the file is a regular one
  PFLoadNote note;         // where each figure of the file went, when it was read
};

// Whether the last load left any figure to draw: a file that opens but gives none is reported as
// a failure by every front end, not shown as an empty picture.
inline bool Any_PF_Loaded(const PoleFigureStore& store) {
  return store.PFLoaded[0] == 1 || store.PFLoaded[1] == 1 || store.PFLoaded[2] == 1;
}

// The reason given for a refusal in PFLoadResult::error ("is a directory", "is 20.0 MiB ...").
std::string PF_Refusal_Text(PFRefusal why, long long size);

// Clears PFLoaded and PFMax of all three slots, then reads the figures of the file at path into
// their slots by family (see Load_PF_Bytes). Only a regular file of at most kPFMaxFileBytes is
// read; anything else (a directory, a named pipe, a device, a socket) is refused at once, without
// blocking.
PFLoadResult Load_PF_File(PoleFigureStore& store, const std::string& path);
