#pragma once

#include <cstddef>
#include <string>

// Plain-text tables and JSON of the commands' answers.

// One number by a printf format ("%.1f").
std::string Format(const char* format, double v);

// Text padded on the left (Right) or the right (Left) to `width` characters, counting each UTF-8
// character once, so labels such as "φ₁" or a bar over an index keep the columns straight.
std::string Right(const std::string& text, size_t width);
std::string Left(const std::string& text, size_t width);

// A JSON string of text: quotes, backslashes and control characters escaped.
std::string Json_String(const std::string& text);
