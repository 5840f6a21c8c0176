#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "geometry/Crystal.h"

// What a load did with each figure of a file: which circle it went into or why it was left out.
// Every front end tells the user this after a load (the command as one line on stderr, the window
// as its tooltip and, when figures were left out, a message), so a figure of a family without a
// circle or a cut-off figure is never dropped silently.
struct PFLoadNote {
  // The circles' families and the cell the figures were placed by, to name the circles with.
  CircleFamilies families = kDefaultCircleFamilies;
  UnitCell cell;
  // The label of the figure drawn in each slot, empty for an empty slot.
  std::array<std::string, 3> placed;
  std::array<bool, 3> filled{};
  // Figures of a family without a circle ((103), (112) ...), in file order.
  std::vector<std::string> otherFamily;
  // Their families, each once, in file order: what a circle would have to show to draw them.
  std::vector<PlaneHkl> noCircle;
  // Figures labelled with the four indices of hexagonal axes while the cell is not hexagonal.
  std::vector<std::string> fourIndex;
  // Figures the file names no plane for, indexed by their 2-theta against a lattice.
  struct Indexed {
    std::string label;  // "figure 2"
    double twoTheta = 0;
    std::string plane;  // "(0002)"
  };
  std::vector<Indexed> indexed;
  // Figures of a 2-theta that no family was indexed for, given the family the user named.
  std::vector<Indexed> given;
  // The (hkl) a file name gave that the family the user named replaced, and that family.
  std::string nameReplaced, familyGiven;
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
  // Figures drawn though their count columns hold text ("nan", "inf", "****") where digits
  // belong, each column read by the file's column rule.
  std::vector<std::string> notNumbers;
  // What the reading changed in a figure, or what its placing doubted, each "label: what":
  // "(110): rings past 90° dropped", "(111): 2θ 44.80° (d 2.021 Å) is not {111} ...".
  std::vector<std::string> remarks;
  // Why the whole file was refused (a block of data lines that disagrees with its header), empty
  // when it was read; no figure of a refused file is drawn.
  std::string refused;

  // Whether any figure of the file was left out or drawn from doubtful counts, for which the
  // window says so in a message.
  bool Left_Out() const {
    return !otherFamily.empty() || !fourIndex.empty() || !repeated.empty() || !cutOff.empty() ||
           !damaged.empty() || !notNumbers.empty();
  }
  // A figure of a family no circle shows: named, and its family kept once for the note.
  void No_Circle(const std::string& label, const std::optional<PlaneHkl>& plane);
  void Keep_No_Circle(PlaneHkl plane);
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
  const char* showFamilies =
      ": give a circle the family (--families, or the menu of a circle's label)";
  const char* fourIndex =
      ": four indices of hexagonal axes, but the cell is not hexagonal (a = b, gamma 120)";
  const char* twoTheta = " (2θ ";
  const char* degreesIs = "°) is ";
  const char* asGiven = ", the family given";
  const char* nameReplaced = " of the file name replaced by the given family ";
  const char* alreadyShows = " already shows ";
  const char* notDrawn = "; not drawn";
  const char* cutOffInHeader = "cut off in its header";
  const char* cutOffAfterRing = "cut off after ring ";
  const char* ringOf = " of ";
  const char* damaged = ": no drawable figure in the header";
  const char* notNumbers = ": text among the counts, read column by column";
  const char* empty = " empty";
  const char* coincides = " shares its d-spacing with ";
  const char* orWord = " or ";
  const char* cubicByLabel = " in a cubic crystal; placed by its label";
  const char* andMore = " and ";
  const char* more = " more";
};

// The note as one line for the user (circles named by their families under the note's cell), once
// for each placed figure that a cubic crystal's other reflections coincide with ("(333) shares its
// d-spacing with (511) in a cubic crystal; placed by its label"), e.g. "popla.epf: (110) in {110},
// (200) in {100}; not drawn: (103), (112) (no circle for these families); {111} empty". name is how
// the file is named to the user.
std::string PF_Load_Note_Text(const std::string& name, const PFLoadNote& note,
                              const PFNoteWords& words = PFNoteWords{});

// The label a figure is named by in a note: the file's own, or "figure N" (1 = the file's first)
// when the file gives none.
std::string PF_Note_Label(const std::string& label, int number);
