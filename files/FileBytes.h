#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Guarded reading of a file's bytes, the one way every layout's reader gets a file: only a
// regular file within the size limit is read, in one go; a directory, a named pipe, a device or a
// socket is refused at once, without blocking.

// Largest file read. A real popLA file of three figures at one-degree steps is well under 1 MiB,
// and a diffractometer's file of one figure a few MiB; anything much larger is not a pole-figure
// file and would only cost time and memory.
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

// What reading found out about the file itself.
struct PFFileRead {
  bool opened = false;
  std::string error;  // why the file was not read, for the user (empty when it was)
  PFRefusal refusal = PFRefusal::None;
  int errorNumber = 0;     // the system's error number (errno) for a SystemError, else 0
  long long fileSize = 0;  // bytes, when the file is a regular one
};

// The reason given for a refusal in PFFileRead::error ("is a directory", "is 20.0 MiB ...").
std::string PF_Refusal_Text(PFRefusal why, long long size);

// Reads the whole file at path into bytes (a regular file of at most kPFMaxFileBytes, refused at
// once otherwise) without parsing it. opened is false, with the reason, when it was not read;
// bytes are then empty.
PFFileRead Read_PF_File_Bytes(const std::string& path, std::vector<uint8_t>& bytes);
