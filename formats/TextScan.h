#pragma once

// Small helpers the text layouts share: lines of a byte buffer with any line end, and numbers
// read from them without the locale.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The next line of data from pos (its end not included), pos moved past its line end (LF, CR LF
// or CR alone). False at the end of the data.
bool Next_Line(const uint8_t* data, size_t size, size_t& pos, std::string_view& line);

// Whitespace-separated words of a line.
std::vector<std::string_view> Words(std::string_view line);

// A whole word as a finite number ("46.3", "-1", "1e3"); false for anything else.
bool Parse_Number(std::string_view word, double& value);

// The first bytes of data as text, for content sniffs: at most limit bytes.
std::string_view Head(const uint8_t* data, size_t size, size_t limit);
