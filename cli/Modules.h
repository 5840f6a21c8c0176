#pragma once

#include <string>

// Where one of the program's own modules is: beside the program in the build tree, under the
// library folder once installed. Found from the program's own file, never from the current folder
// or the environment, so no other code can be slipped in. Empty, with errno set, when the
// program's file is unknown.
std::string Own_Module_Path(const char* file);
