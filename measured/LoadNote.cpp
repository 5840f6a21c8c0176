/*
 * Condenses the record of one file's load into a single line of text, and keeps the list of
 * families without a circle free of duplicates while that record is filled. The text grows part by
 * part in a fixed order, starting with what was drawn. A list with no entries adds no part, and
 * the file's name goes in front last.
 */
#include "measured/LoadNote.h"

#include <cstdio>

#include "geometry/PlaneFamily.h"

namespace {

void Add_Part(std::string& text, const std::string& part) {
  if (!text.empty()) text += "; ";
  text += part;
}

// A damaged file can name thousands of figures; the line names the first few and counts the rest.
constexpr size_t kListed = 8;

// Counts against the whole list: 10 entries give " and 2 more", 8 or fewer give an empty string.
std::string More(size_t count, const PFNoteWords& w) {
  return count > kListed ? w.andMore + std::to_string(count - kListed) + w.more : "";
}

std::string Joined(const std::vector<std::string>& labels, const PFNoteWords& w) {
  std::string out;
  for (size_t n = 0; n < labels.size() && n < kListed; ++n)
    out += (out.empty() ? "" : ", ") + labels[n];
  return out + More(labels.size(), w);
}

}  // namespace

// The label is listed even when no plane is known, so otherFamily can be longer than noCircle.
void PFLoadNote::No_Circle(const std::string& label, const std::optional<PlaneHkl>& plane) {
  otherFamily.push_back(label);
  if (plane) Keep_No_Circle(*plane);
}

// Sameness is judged under the cell the note holds at this moment, so the cell has to be set
// before the first call; setting it later does not merge what is already listed.
void PFLoadNote::Keep_No_Circle(PlaneHkl plane) {
  const CrystalSymmetry symmetry = CrystalSymmetry::Of(cell);
  for (const PlaneHkl& f : noCircle)
    if (Same_Family(f, plane, symmetry)) return;
  noCircle.push_back(plane);
}

std::string PF_Note_Label(const std::string& label, int number) {
  return label.empty() ? "figure " + std::to_string(number) : label;
}

std::string PF_Load_Note_Text(const std::string& name, const PFLoadNote& note,
                              const PFNoteWords& w) {
  std::string kFamily[3];
  for (int s = 0; s < 3; ++s) kFamily[s] = Family_Text(note.families[s], note.cell);
  std::string text, placed;
  for (int s = 0; s < 3; ++s)
    if (note.filled[s]) placed += (placed.empty() ? "" : ", ") + note.placed[s] + w.in + kFamily[s];
  // Text is never empty after this step, so every later part follows a separator.
  Add_Part(text, placed.empty() ? w.nothingDrawn : placed);
  if (!note.nameReplaced.empty())
    Add_Part(text, note.nameReplaced + w.nameReplaced + note.familyGiven);
  for (const auto& x : note.indexed) {
    char angle[32];
    std::snprintf(angle, sizeof angle, "%.2f", x.twoTheta);
    Add_Part(text, x.label + w.twoTheta + angle + w.degreesIs + x.plane);
  }
  for (const auto& x : note.given) {
    char angle[32];
    std::snprintf(angle, sizeof angle, "%.2f", x.twoTheta);
    Add_Part(text, x.label + w.twoTheta + angle + w.degreesIs + x.plane + w.asGiven);
  }
  // A figure such as (333) holds (511) as well: it is drawn where its label says, and the reader
  // is told the two coincide. Only a cubic crystal's d-spacings coincide so.
  const bool cubic = Crystal_System_Of(note.cell) == CrystalSystem::Cubic;
  // The comparison goes by the label in the slot, not by the circle's family, because the label
  // decides where the figure was drawn.
  for (int s = 0; s < 3 && cubic; ++s) {
    if (!note.filled[s]) continue;
    const std::vector<std::string> others = Coinciding_Reflections(note.placed[s]);
    if (others.empty()) continue;
    std::string list;
    // The last of several names is joined by the "or" word: three names read "a, b or c", two read
    // "a or b".
    for (size_t k = 0; k < others.size(); ++k)
      list += (k == 0 ? "" : k + 1 == others.size() ? w.orWord : ", ") + others[k];
    Add_Part(text, note.placed[s] + w.coincides + list + w.cubicByLabel);
  }
  if (!note.otherFamily.empty())
    Add_Part(text, w.notDrawnList + Joined(note.otherFamily, w) +
                       (note.otherFamily.size() == 1 ? w.noCircleOne : w.noCircleMany));
  if (!note.noCircle.empty()) {
    std::vector<std::string> names;
    for (const PlaneHkl& f : note.noCircle) names.push_back(Family_Text(f, note.cell));
    Add_Part(text, Joined(names, w) + w.showFamilies);
  }
  if (!note.fourIndex.empty()) Add_Part(text, Joined(note.fourIndex, w) + w.fourIndex + w.notDrawn);
  // Joined does not serve here because each repeat names its own circle. The count of the rest is
  // hung on the eighth entry, so with 10 repeats that one ends in " and 2 more".
  for (size_t n = 0; n < note.repeated.size() && n < kListed; ++n) {
    const auto& r = note.repeated[n];
    Add_Part(text, r.label + ": " + kFamily[r.slot] + w.alreadyShows + note.placed[r.slot] +
                       w.notDrawn + (n + 1 == kListed ? More(note.repeated.size(), w) : ""));
  }
  for (const auto& c : note.cutOff)
    Add_Part(text, c.label + ": " +
                       (c.ringsRead < 0 ? std::string(w.cutOffInHeader)
                                        : w.cutOffAfterRing + std::to_string(c.ringsRead) +
                                              w.ringOf + std::to_string(c.rings)) +
                       w.notDrawn);
  if (!note.damaged.empty()) Add_Part(text, Joined(note.damaged, w) + w.damaged + w.notDrawn);
  if (!note.notNumbers.empty()) Add_Part(text, Joined(note.notNumbers, w) + w.notNumbers);
  std::string empty;
  for (int s = 0; s < 3; ++s)
    if (!note.filled[s]) empty += (empty.empty() ? "" : ", ") + std::string(kFamily[s]);
  // With nothing placed, "nothing drawn" already covers the empty circles.
  if (!empty.empty() && !placed.empty()) Add_Part(text, empty + w.empty);
  return name + ": " + text;
}
