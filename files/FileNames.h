#pragma once

#include <string>
#include <string_view>

// A file name as the system gives it is bytes, not text: it need not be valid UTF-8. Such a name
// is opened by its bytes and shown to the user through this: valid UTF-8 stays as it is, every
// byte that is not part of a valid character, and every control character, becomes \xHH, so a
// message always prints and a terminal never takes a name for a command.
std::string Shown_Name(std::string_view bytes);
