/*
 * Straightens and softens the black contour lines inside one square of the picture.
 * Smooth_Contours copies the square into the integer grid of ContourWork, whitens surplus corner
 * cells, runs the 4 x 4 straightening rules twice and finally paints grey beside the diagonal
 * steps. The corner and pattern passes match on the grid and write each change to both grid and
 * picture, so the two stay in step; the diagonal pass paints only the picture. The rules are kept
 * as text and turned once, on first use, into lookup tables that Smooth_Patterns indexes by the 16
 * black-or-white cells of a block.
 */
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "measured/Contour.h"

namespace {

// The grid holds 32-bit values, so these are too; a cell with any value other than these two
// matches no rule and is left as it is.
constexpr int32_t Black = 0;
constexpr int32_t White = 255;
// Goes into the picture only, after the last copy into the grid, so no rule meets it during a
// Smooth_Contours run.
constexpr uint8_t Grey = 216;

// The straightening rules of the pattern pass, tested in this order at every position.
constexpr std::array<SmoothRule, SmoothRuleCount> Rules{{
    {"..../..#./#.#./....", "..../..../###./....", "(2,1) white; (1,2) black"},               // 1
    {"..../..##/#.../....", "..../..##/##../....", "(1,2) black"},                            // 2
    {"..#./..#./#.../....", "..#./.#../#.../....", "(2,1) white; (1,1) black"},               // 3
    {"..../#.#./.#../....", "..../###./..../....", "(1,2) white; (1,1) black"},               // 4
    {"..../#.##/.#../....", "..../####/..../....", "(1,2) white; (1,1) black"},               // 5
    {"..../...#/#.#./....", "..../...#/###./....", "(1,2) black"},                            // 6
    {"..../#.#./..../....", "..../###./..../....", "(1,1) black"},                            // 7
    {"..../..#./#..#/....", "..../..../####/....", "(2,1) white; (1,2) black; (2,2) black"},  // 8
    {"...#/#.#./.#../....", "...#/###./..../....", "(1,2) white; (1,1) black"},               // 9
    {"..../#..#/.#../....", "..../####/..../....", "(1,2) white; (1,1) black; (2,1) black"},  // 10
    {"...#/..#./#.../....", "...#/..#./##../....", "(1,2) black"},                            // 11
    {"..../#.##/..../....", "..../####/..../....", "(1,1) black"},                            // 12
    {"..../...#/##../....", "..../...#/###./....", "(2,2) black"},                            // 13
    {"..../.##./#..#/....", "..../..../####/....",
     "(1,1) white; (2,1) white; (1,2) black; (2,2) black"},                                   // 14
    {"...#/..#./.#../..#.", "...#/..#./..#./..#.", "(1,2) white; (2,2) black"},               // 15
    {"..../#..#/..#./....", "..../####/..../....", "(2,2) white; (1,1) black; (2,1) black"},  // 16
    {"..../..#./#.../....", "..../..#./##../....", "(1,2) black"},                            // 17
    {"...#/..#./..../#...", "...#/..#./.#../#...", "(1,2) black"},                            // 18
    {"..../##../..#./.#..", "..../#.../.#../.#..", "(1,1) white; (2,2) white; (1,2) black"},  // 19
    {"#.../.#../..#./#...", "#.../.#../.#../#...", "(2,2) white; (1,2) black"},               // 20
    {"..#./..#./.#.#/....", "..#./..#./...#/....", "(1,2) white"},                            // 21
    {"#.../#.##/..../....", "#.../.###/..../....", "(0,1) white; (1,1) black"},               // 22
    {"..../..##/.#../.#..", "..../...#/..#./.#..", "(2,1) white; (1,2) white; (2,2) black"},  // 23
    {"..../##../..#./..#.", "..../#.../.#../..#.", "(1,1) white; (2,2) white; (1,2) black"},  // 24
    {".#../.#../..##/....", ".#../..#./...#/....", "(1,1) white; (2,2) white; (2,1) black"},  // 25
    {"..#./..#./##../....", "..#./.#../#.../....", "(2,1) white; (1,2) white; (1,1) black"},  // 26
    {"..../##../..../..#.", "..../#.../.#../..#.", "(1,1) white; (1,2) black"},               // 27
    {"..../..##/..../....", "..../.###/..../....", "(1,1) black"},                            // 28
    {"..#./..#./.#../..##", "..#./..#./..#./...#", "(1,2) white; (2,3) white; (2,2) black"},  // 29
    {"..../#.#./.#.#/....", "..../#.../.###/....", "(2,1) white; (2,2) black"},               // 30
    {"..../#.#./.#../#...", "..../#.../.#../#...", "(2,1) white"},                            // 31
    {"..#./.#../..#./..#.", "..#./..#./..#./..#.", "(1,1) white; (2,1) black"},               // 32
    {"..../#.../..#./...#", "..../##../..#./...#", "(1,1) black"},                            // 33
    {"..#./.#../..#./...#", "..#./..#./..#./...#", "(1,1) white; (2,1) black"},               // 34
    {"...#/..#./.#../..##", "...#/..#./..#./...#", "(1,2) white; (2,3) white; (2,2) black"},  // 35
    {"..../##../...#/....", "..../##../..##/....", "(2,2) black"},                            // 36
    {"..../.#../#.#./..#.", "..../..../##../..#.", "(1,1) white; (2,2) white; (1,2) black"},  // 37
    {".#../.#../..#./.#..", ".#../.#../.#../.#..", "(2,2) white; (1,2) black"},               // 38
    {"..../####/.#../....", "..../####/..../....", "(1,2) white"},                            // 39
    {"..#./..../.#../#...", "..#./..#./.#../#...", "(2,1) black"},                            // 40
    {"...#/..#./..../##..", "...#/..#./.#../#...", "(1,3) white; (1,2) black"},               // 41
    {"..../..#./##.#/...#", "..../..../###./...#", "(2,1) white; (3,2) white; (2,2) black"},  // 42
    {"#.../#.../.#../...#", "#.../#.../.#../..##", "(2,3) black"},                            // 43
    {"..#./..#./..../##..", "..#./..#./.#../#...", "(1,3) white; (1,2) black"},               // 44
    {"...#/..#./..../.#..", "...#/..#./.#../.#..", "(1,2) black"},                            // 45
    {"#.../.#.#/.#../....", "#.../.###/..../....", "(1,2) white; (2,1) black"},               // 46
    {"...#/..../.##./...#", "...#/..#./..#./...#", "(1,2) white; (2,1) black"},               // 47
    {"..../#.../..#./.#..", "..../#.../.#../.#..", "(2,2) white; (1,2) black"},               // 48
    {"..#./.#../..../.#..", "..#./.#../.#../.#..", "(1,2) black"},                            // 49
    {"..#./.#../..#./.#..", "..#./..#./.#../.#..",
     "(1,1) white; (2,2) white; (2,1) black; (1,2) black"},                      // 50
    {"..../.#../#.##/....", "..../..../####/....", "(1,1) white; (1,2) black"},  // 51
    {"#.../.#../..#./.#..", "#.../.#../.#../.#..", "(2,2) white; (1,2) black"},  // 52
    {".#../..#./#.../#...", ".#../.#../#.../#...", "(2,1) white; (1,1) black"},  // 53
    {"..../..#./#..#/...#", "..../..../###./...#",
     "(2,1) white; (3,2) white; (1,2) black; (2,2) black"},                      // 54
    {"..../..#./#.#./...#", "..../..../###./...#", "(2,1) white; (1,2) black"},  // 55
    {".#.#/#..#/#.../####", ".##./#..#/#..#/.##.",
     "(3,0) white; (0,3) white; (3,3) white; (2,0) black; (3,2) black"},                      // 56
    {"..../..../...#/##..", "..../..../..##/##..", "(2,2) black"},                            // 57
    {"..../.#.#/#.../....", "..../..##/##../....", "(1,1) white; (2,1) black; (1,2) black"},  // 58
    {"..../..#./####/....", "..../..../####/....", "(2,1) white"},                            // 59
    {"..../.#../####/....", "..../..../####/....", "(1,1) white"},                            // 60
    {"..../#..#/.###/....", "..../#..#/.##./....", "(3,2) white"},                            // 61
    {"..../..##/###./....", "..../..##/##../....", "(2,2) white"},                            // 62
    {"..../.###/##../....", "..../..##/##../....", "(1,1) white"},                            // 63
    {"...#/.#../#.../....", "...#/.##./#.../....", "(2,1) black"},                            // 64
    {".#../.#../..../..#.", ".#../.#../..#./..#.", "(2,2) black"},                            // 65
}};

// The corner rules: three black cells and one white, the black cell opposite the white one turns
// white. Written as 2 x 2 blocks, rows separated by '/'.
struct CornerRule {
  // In the first rule, "#./##", the white cell is (1,0), so the opposite cell (0,1) turns white
  // and a bare diagonal step remains.
  const char* before;
  const char* after;
};
constexpr std::array<CornerRule, 4> CornerRules{{
    {"#./##", "#./.#"},
    {"##/.#", "#./.#"},
    {".#/##", ".#/#."},
    {"##/#.", ".#/#."},
}};

// Grid values of a k x k pattern, index dx * k + dy (column by column, like the grid).
template <int K>
bool Parse_Block(const char* pattern, std::array<int32_t, K * K>& cells) {
  // dx counts the cells seen in the current row and dy the finished rows. A false return may leave
  // cells partly filled.
  int dx = 0, dy = 0;
  for (const char* p = pattern; *p; ++p) {
    if (*p == '/') {
      // A row must have exactly K cells before its separator.
      if (dx != K) return false;
      dx = 0;
      ++dy;
    } else if (*p == '#' || *p == '.') {
      // Tested before the write, so an overlong row or an extra row cannot index past the array.
      if (dx >= K || dy >= K) return false;
      // The text runs row by row but the array column by column: in a 4 x 4 pattern the third
      // character of the second row is dx 2, dy 1 and goes to index 9.
      cells[dx * K + dy] = *p == '#' ? Black : White;
      ++dx;
    } else {
      return false;
    }
  }
  // The last row has no separator after it, so a complete pattern ends with dx at K and dy at K -
  // 1; an empty string or a trailing '/' fails here.
  return dx == K && dy == K - 1;
}

// Writes the same value to all three bytes of the pixel. The coordinates are not checked here;
// pattern passes reach up to three pixels right of and below a block's position, and those must
// exist too.
void Paint(Picture& pic, int x, int y, int32_t value) {
  uint8_t* p = pic.ScanLines[y] + 3 * x;
  p[0] = p[1] = p[2] = static_cast<uint8_t>(value);
}

// One change of a rule: cell index dx * 4 + dy and its new value.
struct CellChange {
  // Cell 9, for example, is dx 2, dy 1, recovered as cell / 4 and cell % 4.
  uint8_t cell;
  int32_t value;
};

// One parsed rule as Smooth_Patterns_By_Rules uses it: the pattern to compare, and only the cells
// that differ afterwards.
struct RuleCells {
  std::array<int32_t, 16> before{};
  std::vector<CellChange> changes;  // derived from before and after, cell order
};

struct CornerCells {
  std::array<int32_t, 4> before{};
  // Index dx * 2 + dy, so 2 is the top right cell.
  int cell = 0;  // the one cell that turns white
};

// Result of the whole rule sequence on a clean block (all cells black or white).
struct BlockOutcome {
  // One bit per cell, bit dx * 4 + dy, set for black.
  uint16_t after = 0;
  // The cells that some matching rule changed, in the same bit order. Their final colour is read
  // from after, so each is painted once even when several rules touched it.
  uint16_t painted = 0;
};

struct SmoothTables {
  std::vector<RuleCells> rules;
  std::array<CornerCells, 4> corners{};
  // For each 16-bit block: 0 if no rule matches, else 1 + index into outcomes.
  std::vector<uint8_t> outcomeOf = std::vector<uint8_t>(1 << 16, 0);
  // An entry is named by an 8-bit number counted from 1, so there can be at most 255; there is no
  // more than one per rule.
  std::vector<BlockOutcome> outcomes;
};

// Builds both forms of the rules: the parsed cells for the rule-by-rule pass and the block lookup
// for the fast pass. Both keep the table's order, on which the result may depend.
SmoothTables Build_Tables() {
  SmoothTables t;
  std::vector<uint16_t> befores, afters;
  for (const SmoothRule& r : Rules) {
    RuleCells cells;
    std::array<int32_t, 16> after{};
    const bool ok = Parse_Block<4>(r.before, cells.before) && Parse_Block<4>(r.after, after);
    if (!ok) continue;  // a malformed rule never matches; the rule-table test reports it
    for (uint8_t i = 0; i < 16; ++i)
      if (cells.before[i] != after[i]) cells.changes.push_back({i, after[i]});
    t.rules.push_back(cells);
    // The cast loses nothing: the pattern has just parsed, so Block_Bits gives 0 .. 65535 and not
    // its -1.
    befores.push_back(static_cast<uint16_t>(Block_Bits(r.before)));
    afters.push_back(static_cast<uint16_t>(Block_Bits(r.after)));
  }
  for (size_t c = 0; c < CornerRules.size(); ++c) {
    std::array<int32_t, 4> after{};
    Parse_Block<2>(CornerRules[c].before, t.corners[c].before);
    Parse_Block<2>(CornerRules[c].after, after);
    // Each corner rule changes exactly one cell, so the single index found here describes it
    // fully.
    for (int i = 0; i < 4; ++i)
      if (t.corners[c].before[i] != after[i]) t.corners[c].cell = i;
  }
  // Only a block equal to some rule's pattern can start a match; run the whole sequence on it so
  // that the lookup reproduces the rule loop even if one rule's result fed a later rule.
  for (uint16_t start : befores) {
    // Rules with the same starting pattern share one outcome, since the sweep below already tries
    // every rule.
    if (t.outcomeOf[start] != 0) continue;
    BlockOutcome out{start, 0};
    // One sweep in table order: a rule's result can feed a later rule but not an earlier one. For
    // rule 1 the block starts as 1540 (bits 2, 9, 10) and ends as 1092 (bits 2, 6, 10), so painted
    // is 576, bits 6 and 9.
    for (size_t r = 0; r < befores.size(); ++r) {
      if (out.after == befores[r]) {
        out.painted |= static_cast<uint16_t>(befores[r] ^ afters[r]);
        out.after = afters[r];
      }
    }
    t.outcomes.push_back(out);
    // The size after the push is the new entry's index plus one, which keeps 0 free for "no rule
    // matches".
    t.outcomeOf[start] = static_cast<uint8_t>(t.outcomes.size());
  }
  return t;
}

const SmoothTables& Tables() {
  // A function-local static is built on the first call, and the language makes that safe when
  // threads arrive together; afterwards the tables are only read.
  static const SmoothTables tables = Build_Tables();
  return tables;
}

// A column of the grid as bits, one per row (220 rows in four words).
struct ColumnBits {
  // Room for rows 0 .. 255. Set, Clear and Nibble do not check y.
  uint64_t w[4] = {0, 0, 0, 0};
  // Row 70, for example, is bit 6 of word 1.
  void Set(int y) { w[y >> 6] |= uint64_t{1} << (y & 63); }
  void Clear(int y) { w[y >> 6] &= ~(uint64_t{1} << (y & 63)); }
  // Bits y .. y + 3 as a nibble.
  unsigned Nibble(int y) const {
    const int i = y >> 6, s = y & 63;
    uint64_t v = w[i] >> s;
    // Past bit 60 the four rows straddle two words: for y = 62 the shift leaves rows 62 and 63 in
    // bits 0 and 1, and the next word moved up by 2 supplies rows 64 and 65. The condition also
    // keeps the shift count below 64, as a shift by 64 is undefined.
    if (s > 60 && i < 3) v |= w[i + 1] << (64 - s);
    return static_cast<unsigned>(v & 15);
  }
  ColumnBits Down(int s) const {  // bit y of the result = bit y + s, 1 <= s < 64
    ColumnBits r;
    // Each word takes its missing high bits from the next one. With s = 0 the left shift would be
    // by 64, hence the range above.
    for (int i = 0; i < 3; ++i) r.w[i] = (w[i] >> s) | (w[i + 1] << (64 - s));
    // Nothing lies beyond row 255, so zeros come in from the top.
    r.w[3] = w[3] >> s;
    return r;
  }
  ColumnBits operator&(const ColumnBits& o) const {
    ColumnBits r;
    for (int i = 0; i < 4; ++i) r.w[i] = w[i] & o.w[i];
    return r;
  }
  ColumnBits operator|(const ColumnBits& o) const {
    ColumnBits r;
    for (int i = 0; i < 4; ++i) r.w[i] = w[i] | o.w[i];
    return r;
  }
  // The first set bit at or after y, or -1.
  int Next(int y) const {
    for (int i = y >> 6; i < 4; ++i) {
      uint64_t v = w[i];
      // Drops the rows before y, in the first word only. A y of 256 skips the loop altogether and
      // gives -1.
      if (i == (y >> 6)) v &= ~uint64_t{0} << (y & 63);
      if (v) return i * 64 + std::countr_zero(v);
    }
    return -1;
  }
};

// Rows y whose block of four rows in the four columns holds a black cell.
ColumnBits Black_Blocks(const ColumnBits* black) {
  // Reads four consecutive columns, so the caller's array must hold three more after the one
  // passed.
  const ColumnBits b = black[0] | black[1] | black[2] | black[3];
  // A block at y covers rows y .. y + 3, so a black cell in row 10 marks positions 7, 8, 9 and 10.
  return b | b.Down(1) | b.Down(2) | b.Down(3);
}

}  // namespace

const std::array<SmoothRule, SmoothRuleCount>& Smooth_Rules() {
  return Rules;
}

// Packs a pattern into the key that Smooth_Patterns builds from the grid: column dx fills bits 4 *
// dx .. 4 * dx + 3, top row lowest. A malformed pattern gives -1, which no valid one can.
int Block_Bits(const char* pattern) {
  std::array<int32_t, 16> cells{};
  if (!Parse_Block<4>(pattern, cells)) return -1;
  int bits = 0;
  for (int i = 0; i < 16; ++i)
    if (cells[i] == Black) bits |= 1 << i;
  return bits;
}

// Reads a rule's written list of changes into bit masks laid out as in Block_Bits. "(2,1) white;
// (1,2) black" gives cells 576 (bits 9 and 6) and black 64 (bit 6). After an early return the
// masks hold only what was read so far, so they count only when ok is set.
ListedChanges Parse_Changes(const char* changes) {
  ListedChanges out;
  const char* p = changes;
  for (;;) {
    int dx = 0, dy = 0;
    // The tests run left to right and stop at the first mismatch, so a string that ends early is
    // not read past its terminator.
    if (p[0] != '(' || p[1] < '0' || p[1] > '3' || p[2] != ',' || p[3] < '0' || p[3] > '3' ||
        p[4] != ')' || p[5] != ' ')
      return out;
    dx = p[1] - '0';
    dy = p[3] - '0';
    p += 6;
    const uint16_t bit = static_cast<uint16_t>(1u << (dx * 4 + dy));
    if (out.cells & bit) return out;  // a cell listed twice
    out.cells |= bit;
    if (std::strncmp(p, "black", 5) == 0) {
      out.black |= bit;
    } else if (std::strncmp(p, "white", 5) != 0) {
      return out;
    }
    // Both colour words have five letters.
    p += 5;
    if (*p == '\0') break;
    // After "; " another entry must follow: a trailing separator makes the next round fail at its
    // first test.
    if (p[0] != ';' || p[1] != ' ') return out;
    p += 2;
  }
  out.ok = true;
  return out;
}

// Takes the first byte of each pixel as its value and fills the square only; grid cells to the
// right of it and below it keep what they held.
void Smooth_Copy(const Picture& pic, ContourWork& work, int left, int top, int right, int bottom) {
  if (!Contour_Square_Fits(pic, left, top, right, bottom)) return;
  for (int x = left; x < right; ++x) {
    int32_t* column = &work.Grid(x, 0);
    for (int y = top; y < bottom; ++y) column[y] = pic.ScanLines[y][3 * x];
  }
}

// Works in place, column by column from the top, so a cell turned white is already white for the
// blocks that follow. The blocks at the last column and row also read grid column right and row
// bottom, which Smooth_Copy does not fill.
void Smooth_Corners(Picture& pic, ContourWork& work, int left, int top, int right, int bottom) {
  if (!Contour_Square_Fits(pic, left, top, right, bottom)) return;
  const auto& corners = Tables().corners;
  for (int x = left; x < right; ++x) {
    int32_t* c0 = &work.Grid(x, 0);
    int32_t* c1 = &work.Grid(x + 1, 0);
    for (int y = top; y < bottom; ++y) {
      if (c0[y] != Black && c1[y] != Black) continue;  // every corner pattern has a black top cell
      // Pointers into the grid, so the write through the matching rule's cell changes the grid
      // itself.
      int32_t* cell[4] = {&c0[y], &c0[y + 1], &c1[y], &c1[y + 1]};  // index dx * 2 + dy
      for (const CornerCells& rule : corners) {
        if (*cell[0] == rule.before[0] && *cell[1] == rule.before[1] &&
            *cell[2] == rule.before[2] && *cell[3] == rule.before[3]) {
          *cell[rule.cell] = White;
          Paint(pic, x + rule.cell / 2, y + rule.cell % 2, White);
          break;  // the four patterns are distinct
        }
      }
    }
  }
}

// The direct form of the pattern pass: every rule is compared at every position. Smooth_Patterns
// must give the same result, so a change to the matching order here has to be made in Build_Tables
// too.
void Smooth_Patterns_By_Rules(Picture& pic, ContourWork& work, int left, int top, int right,
                              int bottom) {
  if (!Contour_Square_Fits(pic, left, top, right, bottom)) return;
  const auto& rules = Tables().rules;
  for (int x = left; x < right; ++x) {
    for (int y = top; y < bottom; ++y) {
      int32_t block[16];
      for (int i = 0; i < 16; ++i) block[i] = work.Grid(x + i / 4, y + i % 4);
      for (const RuleCells& rule : rules) {
        // There is no break after a match: the following rules are compared with the block as
        // already changed.
        if (!std::equal(rule.before.begin(), rule.before.end(), block)) continue;
        for (const CellChange& c : rule.changes) {
          block[c.cell] = c.value;
          Paint(pic, x + c.cell / 4, y + c.cell % 4, c.value);
        }
      }
      // Written back before the next position, whose block overlaps this one by twelve cells.
      for (int i = 0; i < 16; ++i) work.Grid(x + i / 4, y + i % 4) = block[i];
    }
  }
}

// The fast form of the pattern pass. It keeps the grid's black cells as column bit sets, finds the
// positions worth testing with whole-word operations and replaces the rule loop by one table
// lookup.
void Smooth_Patterns(Picture& pic, ContourWork& work, int left, int top, int right, int bottom) {
  if (!Contour_Square_Fits(pic, left, top, right, bottom)) return;
  const SmoothTables& t = Tables();

  // Bit images of the grid over the square and the three columns and rows beyond it: which cells
  // are black, and which are black or white at all (no other value ever matches).
  const int columns = right - left + 3;
  // Sets the limits on the square: right - left + 3 must not exceed 680, and row bottom + 2 must
  // fit in the 256 bits of a column.
  std::array<ColumnBits, 680> black, clean;
  for (int c = 0; c < columns; ++c) {
    const int32_t* column = &work.Grid(left + c, 0);
    // Only the words holding rows top .. bottom + 2 are built; for rows 0 .. 219 that is words 0
    // .. 3, the last one stopping at row 222. All other bits stay 0.
    for (int i = top >> 6; i <= (bottom + 2) >> 6; ++i) {
      uint64_t b = 0, w = 0;
      const int y1 = std::min(bottom + 3, 64 * i + 64);
      for (int y = std::max(top, 64 * i); y < y1; ++y) {
        const uint64_t bit = uint64_t{1} << (y & 63);
        b |= column[y] == Black ? bit : 0;
        w |= column[y] == White ? bit : 0;
      }
      black[c].w[i] = b;
      clean[c].w[i] = b | w;
    }
  }
  // Blocks may reach beyond the square but must start inside it, so this mask limits the starting
  // rows.
  ColumnBits rows;  // the positions of the square in a column
  for (int y = top; y < bottom; ++y) rows.Set(y);

  for (int x = left; x < right; ++x) {
    const int c = x - left;
    // Only a block of black and white cells with at least one black cell can match: no rule's
    // pattern is all white.
    const ColumnBits row = clean[c] & clean[c + 1] & clean[c + 2] & clean[c + 3];
    // A bit survives only if all sixteen cells of its block are black or white. Rules write
    // nothing but those two values, so this stays true for the whole column and clean needs no
    // update.
    const ColumnBits cleanBlocks = row & row.Down(1) & row.Down(2) & row.Down(3) & rows;
    ColumnBits candidates = cleanBlocks & Black_Blocks(&black[c]);
    // Goes strictly downwards: a change that creates a match at or above y is not revisited in
    // this pass, just as in the rule-by-rule form.
    for (int y = candidates.Next(top); y >= 0; y = candidates.Next(y + 1)) {
      // Column dx goes to bits 4 * dx and up, the order of Block_Bits; any other order would look
      // up the wrong block.
      const unsigned key = black[c].Nibble(y) | black[c + 1].Nibble(y) << 4 |
                           black[c + 2].Nibble(y) << 8 | black[c + 3].Nibble(y) << 12;
      const uint8_t hit = t.outcomeOf[key];
      if (hit == 0) continue;
      const BlockOutcome& out = t.outcomes[hit - 1];
      // Takes the set bits one by one, lowest first; m & (m - 1) clears the one just handled. For
      // painted 576 these are cell 6, (1,2), and cell 9, (2,1).
      for (unsigned m = out.painted; m != 0; m &= m - 1) {
        const int i = std::countr_zero(m);
        const int dx = i >> 2, dy = i & 3;
        const bool isBlack = (out.after >> i) & 1;
        const int32_t value = isBlack ? Black : White;
        // Grid, picture and the black bits must change together: the next key comes from the bits,
        // while later passes read the grid or copy the picture.
        work.Grid(x + dx, y + dy) = value;
        Paint(pic, x + dx, y + dy, value);
        if (isBlack) {
          black[c + dx].Set(y + dy);
        } else {
          black[c + dx].Clear(y + dy);
        }
      }
      // The changes may make later blocks of this column match.
      candidates = cleanBlocks & Black_Blocks(&black[c]);
    }
  }
}

// Softens each diagonal step by greying the two white cells beside it. It tests the grid and
// paints only the picture, so grey pixels do not disturb the tests of neighbouring steps and no
// cell that is black in the grid is painted over.
void Smooth_Diagonals(Picture& pic, ContourWork& work, int left, int top, int right, int bottom) {
  if (!Contour_Square_Fits(pic, left, top, right, bottom)) return;
  // Stops one short of the edge, here and in y, so the 2 x 2 block stays within the square that
  // was copied.
  for (int x = left; x < right - 1; ++x) {
    const int32_t* c0 = &work.Grid(x, 0);
    const int32_t* c1 = &work.Grid(x + 1, 0);
    for (int y = top; y < bottom - 1; ++y) {
      const int32_t a = c0[y], b = c1[y];
      if (a != Black && b != Black) continue;  // both steps have a black top cell
      const int32_t c = c0[y + 1], d = c1[y + 1];
      if (a == Black && b == White && c == White && d == Black) {
        Paint(pic, x + 1, y, Grey);
        Paint(pic, x, y + 1, Grey);
      } else if (a == White && b == Black && c == Black && d == White) {
        Paint(pic, x, y, Grey);
        Paint(pic, x + 1, y + 1, Grey);
      }
    }
  }
}

// The order matters. The corner pass needs the fresh copy, the second pattern run can catch
// matches that the first created at positions it had already passed, and the diagonals come last
// because grey cells would match no rule. A square that fails the check leaves picture and grid
// untouched.
void Smooth_Contours(Picture& pic, ContourWork& work, int left, int top, int right, int bottom) {
  if (!Contour_Square_Fits(pic, left, top, right, bottom)) return;
  Smooth_Copy(pic, work, left, top, right, bottom);
  Smooth_Corners(pic, work, left, top, right, bottom);
  Smooth_Patterns(pic, work, left, top, right, bottom);
  Smooth_Copy(pic, work, left, top, right, bottom);
  Smooth_Patterns(pic, work, left, top, right, bottom);
  Smooth_Copy(pic, work, left, top, right, bottom);
  Smooth_Diagonals(pic, work, left, top, right, bottom);
}
