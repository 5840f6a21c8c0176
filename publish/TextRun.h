#pragma once

#include <array>
#include <string>
#include <vector>

// A paper figure's texts: runs of plain and bold characters.
struct TextRun {
  std::string text;  // UTF-8
  bool bold = false;
};
using TextRuns = std::vector<TextRun>;

// (hkl) or [uvw] with a bar over negative indices, as crystallographers write them; indices of
// more than one digit are spaced.
void Append_Indices(TextRuns& runs, const std::array<int, 3>& indices, char open, char close);

// Four indices (h k i l) or [u v t w] the same way.
void Append_Indices4(TextRuns& runs, const std::array<int, 4>& indices, char open, char close);

// A plane (h k l) as Append_Indices writes it in parentheses, or as (h k i l) with i = -(h + k).
void Append_Plane(TextRuns& runs, const std::array<int, 3>& plane, bool fourIndex);

// A family {h k l}, or {h k i l}, in bold, as a figure is titled.
void Append_Family(TextRuns& runs, const std::array<int, 3>& family, bool fourIndex);
