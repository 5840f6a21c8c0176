#pragma once

#include <array>
#include <string>
#include <vector>

// What a load did with each figure of a file: which circle it went into or why it was left out.
// Every front end tells the user this after a load (the command as one line on stderr, the window
// as its tooltip and, when figures were left out, a message), so a figure of a family without a
// circle or a cut-off figure is never dropped silently.
struct PFLoadNote {
  // The label of the figure drawn in each slot ({111}, {110}, {100}), empty for an empty slot.
  std::array<std::string, 3> placed;
  std::array<bool, 3> filled{};
  // Figures of a family without a circle ((103), (112) ...), in file order.
  std::vector<std::string> otherFamily;
  // Figures of a family whose circle an earlier figure of the file already fills.
  struct Repeat {
    std::string label;
    int slot = 0;
  };
  std::vector<Repeat> repeated;
  // Figures whose data end before the rings their header announces; ringsRead complete rings
  // (-1 when the file ends inside the header itself).
  struct CutOff {
    std::string label;
    long long ringsRead = 0, rings = 0;
  };
  std::vector<CutOff> cutOff;
  // Figures whose header describes nothing drawable (zero steps, absurd sizes, divisor 0).
  std::vector<std::string> damaged;

  // Whether any figure of the file was left out, for which the window says so in a message.
  bool Left_Out() const {
    return !otherFamily.empty() || !repeated.empty() || !cutOff.empty() || !damaged.empty();
  }
  void Place(int slot, const std::string& label) {
    placed[slot] = label;
    filled[slot] = true;
  }
};

// The words of a note, so that the window can say it in its own language (UTF-8).
struct PFNoteWords {
  const char* in = " in ";
  const char* nothingDrawn = "nothing drawn";
  const char* notDrawnList = "not drawn: ";
  const char* noCircleOne = " (no circle for this family)";
  const char* noCircleMany = " (no circle for these families)";
  const char* alreadyShows = " already shows ";
  const char* notDrawn = "; not drawn";
  const char* cutOffInHeader = "cut off in its header";
  const char* cutOffAfterRing = "cut off after ring ";
  const char* ringOf = " of ";
  const char* damaged = ": no drawable figure in the header";
  const char* empty = " empty";
  const char* coincides = " shares its d-spacing with ";
  const char* orWord = " or ";
  const char* cubicByLabel = " in a cubic crystal; placed by its label";
  const char* andMore = " and ";
  const char* more = " more";
};

// The note as one line for the user, once for each placed figure that a cubic crystal's other
// reflections coincide with ("(333) shares its d-spacing with (511) in a cubic crystal; placed by
// its label"), e.g.
// "popla.epf: (110) in {110}, (200) in {100}; not drawn: (103), (112) (no circle for these
// families); {111} empty". name is how the file is named to the user.
std::string PF_Load_Note_Text(const std::string& name, const PFLoadNote& note,
                              const PFNoteWords& words = PFNoteWords{});

// The label a figure is named by in a note: the file's own, or "figure N" (1 = the file's first)
// when the file gives none.
std::string PF_Note_Label(const std::string& label, int number);
