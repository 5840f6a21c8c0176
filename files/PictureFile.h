#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writing a finished picture file (PNG, and any later kind) where the user asked for it. Every
// front end writes its pictures through Write_Picture_File, so none of them can replace a device,
// a pipe or a folder, or leave half a picture or a temporary behind.

// Why nothing may be written at path, or "" when a picture may go there: a missing path or a
// regular file, also through symbolic links. Anything else is refused with its kind, e.g.
// "is a character device; not replaced"; a link that names nothing (dangling, or a loop) is
// "a link that leads nowhere; not replaced".
std::string Output_Refusal(const std::string& path);

// Writes the bytes as the file at path, "-" being standard output. A path is checked as by
// Output_Refusal; an existing file keeps its permissions, and a symbolic link keeps pointing at
// the file it names, which gets the new picture. The bytes go to an unnamed file in the target's
// folder, given a name only just before it is renamed over the target, so a reader sees the old
// file or the new one whole, and a killed process leaves no file in sight; where the folder's file
// system has no unnamed files, a hidden name that holds the writer's process number stands in for
// it, and the next writer into that folder removes such a file once its process is gone. False
// with the reason when nothing was written, e.g. "cannot create a file in /dev: Permission denied".
bool Write_Picture_File(const std::string& path, const uint8_t* data, size_t size,
                        std::string& error);

// Whether name (a file name without folder) is the hidden temporary of a picture being written,
// and if so, by which process.
bool Is_Picture_Temporary(const std::string& name, long& pid);

// Removes the temporaries that writers since gone left in folder; done by Write_Picture_File the
// first time a process writes into a folder.
void Remove_Stale_Temporaries(const std::string& folder);

// Creates the folder and any missing folders above it. False with the system's reason when it
// could not ("Read-only file system"); an existing non-folder in the way is "Not a directory".
bool Make_Folders(const std::string& folder, std::string& error);
