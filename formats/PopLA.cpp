// Reader of the popLA-style fixed-column pole-figure file: per figure a title line, a 45-column
// header line, data lines of 18 four-column intensities and an empty line.

#include "formats/PopLA.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "geometry/PlaneFamily.h"

namespace {

constexpr int kEnd = -1;  // what Read_Byte gives at the end of the file
constexpr int kCR = 13;
constexpr int kLF = 10;
constexpr int kFieldsPerLine = 18;

// The open file: its bytes, the read position, and whether a read has run into the end.
struct PFFile {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  size_t pos = 0;
  bool hitEnd = false;
  // Where the last search for a plane label's '(' stopped: at the '(' found, or at the end when
  // there was none. Searches never scan the same bytes twice, so a file of many short figures
  // (or none) costs one pass.
  size_t parenAt = 0;
  bool parenSearched = false;
  // Set by a number column holding text (a letter, a point, a '*' of an overflowed field) rather
  // than a digit, a blank or a minus sign: the column rule reads "nan" as a large count and
  // " 1e-9" as 63.9. Such a header is damaged; such counts are read but named in the note.
  bool notNumber = false;
  // Why the file is refused as a whole: a figure's data lines disagree with its header.
  std::string refused;
};

inline int Read_Byte(PFFile& f) {
  if (f.pos < f.size) return f.bytes[f.pos++];
  f.hitEnd = true;
  return kEnd;
}

inline size_t Tell(const PFFile& f) {
  return f.pos;
}

// One column of a field: a blank counts 0, any other byte its distance from '0' as a signed
// byte, so a minus sign counts -3 and no sign is honoured. A column beyond the end counts 0; the
// figure it belongs to is dropped anyway.
inline int Digit(int b) {
  if (b == ' ' || b == kEnd) return 0;
  return static_cast<int8_t>(static_cast<uint8_t>(b - '0'));
}

// The same, noting a column that holds no part of a number.
inline int Checked_Digit(PFFile& f, int b) {
  if (!((b >= '0' && b <= '9') || b == ' ' || b == '-' || b == kEnd)) f.notNumber = true;
  return Digit(b);
}

// Whether b ends a line: a LF, or a CR, which takes a LF right after it along (CR LF). A CR
// alone ends a line too, as in files from old Macintosh programs.
inline bool Line_End(PFFile& f, int b) {
  if (b == kLF) return true;
  if (b != kCR) return false;
  if (f.pos < f.size && f.bytes[f.pos] == kLF) ++f.pos;
  return true;
}

// Consumes bytes up to and including the next line end.
void Skip_Line(PFFile& f) {
  for (;;) {
    const int b = Read_Byte(f);
    if (b == kEnd || Line_End(f, b)) return;
  }
}

// The label columns as text for the user: blanks around it trimmed, bytes kept as they are.
std::string Label_Text(const uint8_t* label, size_t columns) {
  std::string text(reinterpret_cast<const char*>(label), columns);
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Whether the line after the one at the read position starts with a plane label in its five
// label columns, with or without parentheses: the header of a figure whose title line is next.
bool Label_Follows(const PFFile& f) {
  size_t p = f.pos;
  while (p < f.size && f.bytes[p] != kLF && f.bytes[p] != kCR) ++p;
  if (p < f.size && f.bytes[p] == kCR) ++p;
  if (p < f.size && f.bytes[p] == kLF) ++p;
  return p + 5 <= f.size && Read_Plane_Label(Label_Text(f.bytes + p, 5)).has_value();
}

// Whether another figure follows: its header line carries a plane label ("001", "(110)"), or a
// '(' of one lies anywhere further on. The position is left where it was, at the start of the
// next title line when one does.
bool Find_Next_PF(PFFile& f) {
  if (Label_Follows(f)) return true;
  if (f.parenSearched && f.parenAt >= f.pos) return f.parenAt < f.size;
  const void* hit = std::memchr(f.bytes + f.pos, '(', f.size - f.pos);
  f.parenSearched = true;
  f.parenAt = hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - f.bytes) : f.size;
  return hit != nullptr;
}

// Consumes bytes through the empty line that closes a figure: a line end directly followed by
// another.
bool Find_Empty_Line(PFFile& f) {
  bool afterLineEnd = false;
  for (;;) {
    const int b = Read_Byte(f);
    if (b == kEnd) return false;
    if (Line_End(f, b)) {
      if (afterLineEnd) return true;
      afterLineEnd = true;
    } else {
      afterLineEnd = false;
    }
  }
}

// Real field ddd.d; the decimal point column is skipped unseen.
double Read_F51(PFFile& f) {
  const int d1 = Checked_Digit(f, Read_Byte(f));
  const int d2 = Checked_Digit(f, Read_Byte(f));
  const int d3 = Checked_Digit(f, Read_Byte(f));
  Read_Byte(f);
  const int d5 = Checked_Digit(f, Read_Byte(f));
  return 100.0 * d1 + 10.0 * d2 + d3 + 0.1 * d5;
}

// Integer field, first column highest; leading blanks read as zeros.
int32_t Read_Integer(PFFile& f, int columns) {
  int32_t value = 0;
  for (int c = 0; c < columns; ++c) value = 10 * value + Digit(Read_Byte(f));
  return value;
}

int32_t Read_I2(PFFile& f) {
  return Read_Integer(f, 2);
}
// A count: four columns, each a digit, a blank or a minus sign.
int32_t Read_Count(PFFile& f) {
  int32_t value = 0;
  for (int c = 0; c < 4; ++c) value = 10 * value + Checked_Digit(f, Read_Byte(f));
  return value;
}
int32_t Read_I5(PFFile& f) {
  return Read_Integer(f, 5);
}

// A figure's header after its five label columns.
struct PFHeader {
  double alphaStep = 0, alphaMax = 0, betaStep = 0, betaMax = 0;
  int32_t divisor = 0;
};

PFHeader Read_PF_Header(PFFile& f) {
  PFHeader h;
  h.alphaStep = Read_F51(f);
  h.alphaMax = Read_F51(f);
  h.betaStep = Read_F51(f);
  h.betaMax = Read_F51(f);
  for (int n = 0; n < 5; ++n) Read_I2(f);  // print and symmetry flags: the label names the plane
  h.divisor = Read_I5(f);
  Read_I5(f);
  return h;
}

// Ring and value counts of a header, or false when it describes no figure the renderers can draw
// (or the divisor would divide by zero): such a figure is passed over.
bool Figure_Size(const PFHeader& h, long long& nA, long long& nB) {
  if (h.divisor == 0 || !PF_Header_Drawable(h.alphaStep, h.alphaMax, h.betaStep, h.betaMax))
    return false;
  nA = PF_Steps(h.alphaMax, h.alphaStep);
  nB = PF_Steps(h.betaMax, h.betaStep);
  return true;
}

// Fills rings (nA + 2 rings of nB + 1 values, as the store keeps them) from the data lines and
// returns how many complete rings were read before the file ended (nA + 1 for a whole figure);
// figureMax is the largest value of a whole figure. Each data line is taken from column 2 for as
// many fields as the ring still needs (at most 18); whatever follows on the line, such as the
// ring total some instruments write in a 19th field, is passed over with the line end.
long long Read_PF_Data(PFFile& f, std::vector<std::vector<double>>& rings, long long nA,
                       long long nB, double divisor, double& figureMax) {
  rings.assign(static_cast<size_t>(nA + 2), std::vector<double>(static_cast<size_t>(nB + 1), 0.0));
  double largest = 0.0;
  for (long long i = 0; i <= nA; ++i) {
    double* ring = rings[static_cast<size_t>(i)].data();
    for (long long k = 0; k < nB;) {
      Skip_Line(f);
      Read_Byte(f);  // column 1
      const long long fields = std::min<long long>(kFieldsPerLine, nB - k);
      for (long long n = 0; n < fields; ++n) {
        const int32_t field = Read_Count(f);
        if (f.hitEnd) return i;  // the file ends inside the figure: not loaded
        const double v = field / divisor;
        ring[k++] = v;
        if (v > largest) largest = v;
      }
    }
  }
  Find_Empty_Line(f);  // a file may end without the closing empty line; the figure is complete
  figureMax = largest;
  return nA + 1;
}

// 1-based number of the line that holds position pos: line ends counted as Line_End counts them.
size_t Line_Number(const uint8_t* bytes, size_t pos) {
  size_t number = 1;
  for (size_t p = 0; p < pos; ++p)
    if (bytes[p] == kLF || (bytes[p] == kCR && !(p + 1 < pos && bytes[p + 1] == kLF))) ++number;
  return number;
}

// Why the data lines of a figure disagree with its header, or "" when they agree. The read
// position is inside the header line; the data lines run from the next line to the empty line
// (or a line of blanks) that closes the block. A ring of nB values takes ceil(nB / 18) lines, and
// a block holds the header's nA + 1 rings, or the rings of the whole hemisphere (to 90 degrees),
// as popLA writes them whatever tilt its figure was measured to. A field beyond a line's counts
// (the ring total popLA writes) may stand only on a ring's last line. One line missing or extra
// would otherwise shift every later ring by 18 values, a quarter turn of a 5-degree ring, without
// a trace. A block the file ends inside is a cut-off figure, which the reading names itself.
std::string Block_Problem(const PFFile& f, double alphaStep, long long nA, long long nB) {
  const uint8_t* b = f.bytes;
  const size_t n = f.size;
  auto line_end = [&](size_t p) {  // the first CR or LF from p, or n
    const void* lf = std::memchr(b + p, kLF, n - p);
    const size_t end = lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - b) : n;
    const void* cr = std::memchr(b + p, kCR, end - p);
    return cr ? static_cast<size_t>(static_cast<const uint8_t*>(cr) - b) : end;
  };
  auto next_line = [&](size_t end) {
    if (end < n && b[end] == kCR && end + 1 < n && b[end + 1] == kLF) return end + 2;
    return end < n ? end + 1 : n;
  };
  auto blank = [&](size_t from, size_t to) {
    for (size_t p = from; p < to; ++p)
      if (b[p] != ' ' && b[p] != '\t') return false;
    return true;
  };
  const long long linesPerRing = (nB + kFieldsPerLine - 1) / kFieldsPerLine;
  const long long byHeader = (nA + 1) * linesPerRing;
  const long long toEquator = (std::max(nA, PF_Steps(90.0, alphaStep)) + 1) * linesPerRing;
  size_t p = next_line(line_end(f.pos));
  const size_t first = p;
  long long count = 0;
  while (p < n) {
    const size_t end = line_end(p);
    if (blank(p, end)) break;
    if (count < toEquator) {
      const long long k = count % linesPerRing;
      const long long fields = std::min<long long>(kFieldsPerLine, nB - k * kFieldsPerLine);
      const size_t counts = p + 1 + 4 * static_cast<size_t>(fields);
      if (k + 1 < linesPerRing && counts < end && !blank(counts, end))
        return "line " + std::to_string(Line_Number(b, p)) + ": a field after the counts (a ring " +
               "total) on line " + std::to_string(k + 1) + " of the " +
               std::to_string(linesPerRing) + " lines of ring " +
               std::to_string(count / linesPerRing + 1) + "; a data line is missing or extra " +
               "before it";
    }
    ++count;
    p = next_line(end);
  }
  if (count == byHeader || count == toEquator || (p >= n && count < byHeader)) return {};
  const size_t from = Line_Number(b, first);
  const std::string lines =
      count == 0 ? "no data line at line " + std::to_string(from)
                 : std::to_string(count) + " data lines (lines " + std::to_string(from) + " to " +
                       std::to_string(from + static_cast<size_t>(count) - 1) + ")";
  auto rings = [&](long long total) {
    return std::to_string(total) + " (" + std::to_string(total / linesPerRing) + " rings of " +
           std::to_string(linesPerRing) + (linesPerRing == 1 ? " line)" : " lines)");
  };
  return lines + ", its header gives " + rings(byHeader) +
         (toEquator != byHeader ? ", or " + rings(toEquator) + " to 90°" : std::string());
}

// The last ring of nA + 1 that lies within the hemisphere (at most 90 degrees of tilt), and the
// note for the rings beyond it, which a reflection pole figure cannot have measured: "" when
// there are none.
long long Last_Ring_Within_90(double alphaStep, double alphaMax, long long nA, std::string& note) {
  const long long last = std::min(nA, PF_Steps(90.0, alphaStep));
  note.clear();
  if (last < nA) {
    char text[96];
    std::snprintf(text, sizeof text, "rings past 90° dropped (its tilts run to %g°)", alphaMax);
    note = text;
  }
  return last;
}

// Slot of a label that cannot be read as indices, by the columns the plane's zero falls in: a '0'
// in column 3 is a {100} plane, else a '0' in column 4 a {110} plane, anything else {111}.
int Slot_By_Columns(const uint8_t* label) {
  if (label[2] == '0') return 2;
  return label[3] == '0' ? 1 : 0;
}

// A figure's label columns and header, read from the start of its header line.
struct PFHead {
  const uint8_t* columns = nullptr;  // the five label columns in the file
  std::string text;                  // the label as the user is shown it
  std::optional<PlaneHkl> plane;     // none when the label names no plane
  bool fourIndex = false;            // written (h k i l)
  PFHeader h;
  bool headerText = false;  // a step or range written as no fixed-column number: damage
};

// Reads a figure's label and header; false when the file ends inside the label.
bool Read_PF_Head(PFFile& f, PFHead& head) {
  const size_t labelStart = Tell(f);
  for (int c = 0; c < 5; ++c) Read_Byte(f);
  if (f.hitEnd) return false;  // the file ends inside the label: no figure is named
  head.columns = f.bytes + labelStart;
  head.text = Label_Text(head.columns, 5);
  head.plane = Read_Plane_Label(head.text);
  head.fourIndex = Four_Index_Label(head.text);
  f.notNumber = false;
  head.h = Read_PF_Header(f);
  head.headerText = f.notNumber;
  return true;
}

// Runs through the figures of the file, handing each one's header to read(f, head, number) with
// the position at its data lines; read consumes the figure.
template <class ReadFigure>
void For_Each_PF_Figure(PFFile& f, ReadFigure read) {
  Skip_Line(f);  // title of the first figure
  for (int number = 1;; ++number) {
    if (number > 1) {
      if (!Find_Next_PF(f)) break;
      Skip_Line(f);
    }
    PFHead head;
    if (!Read_PF_Head(f, head)) break;
    long long nA = 0, nB = 0;
    if (!f.hitEnd && !head.headerText && Figure_Size(head.h, nA, nB)) {
      const std::string why = Block_Problem(f, head.h.alphaStep, nA, nB);
      if (!why.empty()) {
        f.refused = "figure " + std::to_string(number) +
                    (head.text.empty() ? std::string() : " " + head.text) + ": " + why;
        break;
      }
    }
    read(f, head, number);
    if (f.hitEnd) break;
  }
}

// Whether the figure whose data start here is whole: a drawable header and every ring present.
// The file is left where it was; the rings read are thrown away.
bool Whole_Figure(const PFFile& f, const PFHead& head, std::vector<std::vector<double>>& scratch) {
  long long nA = 0, nB = 0;
  if (f.hitEnd || head.headerText || !Figure_Size(head.h, nA, nB)) return false;
  PFFile ahead = f;
  double largest = 0.0;
  return Read_PF_Data(ahead, scratch, nA, nB, head.h.divisor, largest) > nA;
}

// Reads one figure from its data lines on. Its label's family picks the slot; the first figure
// of a family fills it, and any other is read past and named in the note. The plane of a whole
// figure goes into whole, when given, drawn or not.
void Read_PF_Figure(PFFile& f, const PFHead& head, PoleFigureStore& store, PFLoadNote& note,
                    int number, const UnitCell& cell, std::vector<PlaneHkl>* whole,
                    std::vector<std::vector<double>>& scratch) {
  const std::string label = PF_Note_Label(head.text, number);
  if (head.plane && head.fourIndex && !Uses_Four_Indices(cell)) {
    note.fourIndex.push_back(label);
    Find_Empty_Line(f);
    return;
  }
  // A label that names no plane is placed by the columns its zero falls in, a rule of the
  // circles {111}, {110}, {100} alone.
  const int slot = head.plane ? Family_Circle(*head.plane, store.SlotFamily, cell)
                   : store.SlotFamily == kDefaultCircleFamilies ? Slot_By_Columns(head.columns)
                                                                : -1;
  const PFHeader& h = head.h;
  if (slot < 0 || note.filled[slot]) {
    if (slot < 0)
      note.No_Circle(label, head.plane);
    else
      note.repeated.push_back({label, slot});
    // A figure left out still tells which families the file holds, when it is whole.
    if (whole && head.plane && Whole_Figure(f, head, scratch)) whole->push_back(*head.plane);
    Find_Empty_Line(f);
    return;
  }
  std::vector<std::vector<double>>().swap(store.PFData[slot]);  // release the old rings
  if (f.hitEnd) {
    // Only a label that names a plane makes a figure worth naming; a line of words that runs
    // into the end of a file of another kind is none.
    if (head.plane) note.cutOff.push_back({label, -1, 0});
    return;
  }
  long long nA = 0, nB = 0;
  if (head.headerText || !Figure_Size(h, nA, nB)) {
    note.damaged.push_back(label);
    Find_Empty_Line(f);  // pass over the damaged figure so the next one is still found
    return;
  }
  store.AlphaStep[slot] = h.alphaStep;
  store.AlphaMax[slot] = h.alphaMax;
  store.BetaStep[slot] = h.betaStep;
  store.BetaMax[slot] = h.betaMax;
  store.PFDivisor[slot] = h.divisor;
  f.notNumber = false;
  const long long ringsRead =
      Read_PF_Data(f, store.PFData[slot], nA, nB, store.PFDivisor[slot], store.PFMax[slot]);
  if (ringsRead <= nA) {
    std::vector<std::vector<double>>().swap(store.PFData[slot]);
    note.cutOff.push_back({label, ringsRead, nA + 1});
    return;
  }
  std::string beyond;
  const long long last = Last_Ring_Within_90(h.alphaStep, h.alphaMax, nA, beyond);
  if (!beyond.empty()) {
    // The rings kept and the spare one after them; the grey scale is that of the rings drawn.
    auto& rings = store.PFData[slot];
    rings.resize(static_cast<size_t>(last + 2));
    std::fill(rings.back().begin(), rings.back().end(), 0.0);
    store.AlphaMax[slot] = static_cast<double>(last) * h.alphaStep;
    double largest = 0.0;
    for (size_t i = 0; i + 1 < rings.size(); ++i)
      for (double v : rings[i]) largest = std::max(largest, v);
    store.PFMax[slot] = largest;
    note.remarks.push_back(label + ": " + beyond);
  }
  // Read by the column rule as ever, but not without a word: "nan" would be a large count.
  if (f.notNumber) note.notNumbers.push_back(label);
  if (whole && head.plane) whole->push_back(*head.plane);
  store.PFLoaded[slot] = 1;
  store.PFLabel[slot] = head.text;
  note.Place(slot, label);
}

void Clear_Flags(PoleFigureStore& store) {
  store.PFLoaded.fill(0);
  store.PFMax.fill(0.0);
  for (auto& label : store.PFLabel) label.clear();
  store.PFNormalisation.fill(PFNormalise::Range);  // a new load is normalised by its range
  store.PFMrdScale.fill(0.0);
}

}  // namespace

PFLoadNote Load_PF_Bytes(PoleFigureStore& store, const uint8_t* data, size_t size,
                         const UnitCell& cell, std::vector<PlaneHkl>* wholeFamilies) {
  Clear_Flags(store);
  PFLoadNote note;
  note.families = store.SlotFamily;
  note.cell = cell;
  PFFile f;
  f.bytes = data;
  f.size = data ? size : 0;
  std::vector<std::vector<double>> scratch;
  For_Each_PF_Figure(f, [&](PFFile& file, const PFHead& head, int number) {
    Read_PF_Figure(file, head, store, note, number, cell, wholeFamilies, scratch);
  });
  if (!f.refused.empty()) {
    // A block that disagrees with its header shifts the rings read after it: nothing is drawn.
    Clear_Flags(store);
    note = PFLoadNote{};
    note.families = store.SlotFamily;
    note.cell = cell;
    note.refused = f.refused;
    if (wholeFamilies) wholeFamilies->clear();
  }
  return note;
}

RawReadResult Read_PopLA(const uint8_t* data, size_t size) {
  RawReadResult result;
  PFFile f;
  f.bytes = data;
  f.size = data ? size : 0;
  For_Each_PF_Figure(f, [&](PFFile& file, const PFHead& head, int number) {
    // A figure left out is named, as the picture's note names it; a line of words that runs into
    // the end of a file of another kind is no figure.
    const std::string label = PF_Note_Label(head.text, number);
    long long nA = 0, nB = 0;
    if (file.hitEnd) {
      if (head.plane) result.notes.push_back(label + ": cut off in its header; left out");
      return;
    }
    if (head.headerText || !Figure_Size(head.h, nA, nB)) {
      result.notes.push_back(label + ": no drawable figure in the header; left out");
      Find_Empty_Line(file);
      return;
    }
    RawFigure fig;
    double figureMax = 0.0;
    if (const long long rings = Read_PF_Data(file, fig.values, nA, nB, head.h.divisor, figureMax);
        rings <= nA) {
      result.notes.push_back(label + ": cut off after ring " + std::to_string(rings) + " of " +
                             std::to_string(nA + 1) + "; left out");
      return;
    }
    // The store's spare ring and value are no part of what the file measured.
    fig.values.pop_back();
    for (auto& ring : fig.values) ring.pop_back();
    fig.label = head.text;
    std::string beyond;
    const long long last = Last_Ring_Within_90(head.h.alphaStep, head.h.alphaMax, nA, beyond);
    if (!beyond.empty()) {
      fig.values.resize(static_cast<size_t>(last + 1));
      fig.notes.push_back(beyond);
      nA = last;
    }
    for (long long i = 0; i <= nA; ++i)
      fig.tilts.push_back(static_cast<double>(i) * head.h.alphaStep);
    for (long long k = 0; k < nB; ++k)
      fig.azimuths.push_back(static_cast<double>(k) * head.h.betaStep);
    result.figures.push_back(std::move(fig));
  });
  if (!f.refused.empty()) {
    result.figures.clear();
    result.error = f.refused;
  } else if (result.figures.empty()) {
    result.error = "no pole figure could be read";
  }
  return result;
}

PFLoadResult Load_PF_File(PoleFigureStore& store, const std::string& path) {
  Clear_Flags(store);  // even a file that cannot be read must leave no figure shown
  std::vector<uint8_t> bytes;
  PFLoadResult result;
  static_cast<PFFileRead&>(result) = Read_PF_File_Bytes(path, bytes);
  if (result.opened) result.note = Load_PF_Bytes(store, bytes.data(), bytes.size());
  return result;
}
