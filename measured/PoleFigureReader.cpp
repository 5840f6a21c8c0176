// Reader of the popLA-style fixed-column pole-figure file: per figure a title line, a 45-column
// header line, data lines of 18 four-column intensities and an empty line.

#include "measured/PoleFigureReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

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
};

inline int Read_Byte(PFFile& f) {
  if (f.pos < f.size) return f.bytes[f.pos++];
  f.hitEnd = true;
  return kEnd;
}

inline size_t Tell(const PFFile& f) {
  return f.pos;
}
inline void Seek_Back(PFFile& f, size_t pos) {
  f.pos = pos;
}

// One column of a field: a blank counts 0, any other byte its distance from '0' as a signed
// byte, so a minus sign counts -3 and no sign is honoured. A column beyond the end counts 0; the
// figure it belongs to is dropped anyway.
inline int Digit(int b) {
  if (b == ' ' || b == kEnd) return 0;
  return static_cast<int8_t>(static_cast<uint8_t>(b - '0'));
}

// Consumes bytes up to and including the next line end (CR LF or a bare LF).
void Skip_Line(PFFile& f) {
  for (;;) {
    const int b = Read_Byte(f);
    if (b == kEnd || b == kLF) return;
  }
}

// Whether another figure follows: its header carries the '(' of the plane label. The position
// is left at the start of the next title line when one does.
bool Find_Next_PF(PFFile& f) {
  const size_t mark = Tell(f);
  for (;;) {
    const int b = Read_Byte(f);
    if (b == kEnd) return false;
    if (b == '(') {
      Seek_Back(f, mark);
      return true;
    }
  }
}

// Consumes bytes through the empty line that closes a figure: a line end directly followed by
// another. A byte that breaks the pattern is not looked at again, and a CR counts only right
// after a line end, so on CR LF files this is the four-byte search CR LF CR LF.
bool Find_Empty_Line(PFFile& f) {
  int state = 0;  // 0 inside a line, 1 right after a line end, 2 after a line end and a CR
  for (;;) {
    const int b = Read_Byte(f);
    if (b == kEnd) return false;
    if (b == kLF) {
      if (state != 0) return true;
      state = 1;
    } else if (b == kCR && state == 1) {
      state = 2;
    } else {
      state = 0;
    }
  }
}

// Real field ddd.d; the decimal point column is skipped unseen.
double Read_F51(PFFile& f) {
  const int d1 = Digit(Read_Byte(f));
  const int d2 = Digit(Read_Byte(f));
  const int d3 = Digit(Read_Byte(f));
  Read_Byte(f);
  const int d5 = Digit(Read_Byte(f));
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
int32_t Read_I4(PFFile& f) {
  return Read_Integer(f, 4);
}
int32_t Read_I5(PFFile& f) {
  return Read_Integer(f, 5);
}

// The rest of the header line after the label columns that picked the slot.
void Read_PF_Header(PFFile& f, PoleFigureStore& store, int slot) {
  Read_Byte(f);
  if (slot == 2) Read_Byte(f);  // a {100} label was recognised one column earlier
  store.AlphaStep[slot] = Read_F51(f);
  store.AlphaMax[slot] = Read_F51(f);
  store.BetaStep[slot] = Read_F51(f);
  store.BetaMax[slot] = Read_F51(f);
  for (int n = 0; n < 5; ++n) Read_I2(f);  // the plane's indices: the label already said enough
  store.PFDivisor[slot] = Read_I5(f);
  Read_I5(f);
}

// Ring and value counts of a slot's header, or false when the header describes no figure the
// renderers can draw (or the divisor would divide by zero): such a figure is passed over.
bool Figure_Size(const PoleFigureStore& store, int slot, long long& nA, long long& nB) {
  const double alphaStep = store.AlphaStep[slot], alphaMax = store.AlphaMax[slot];
  const double betaStep = store.BetaStep[slot], betaMax = store.BetaMax[slot];
  if (store.PFDivisor[slot] == 0 || !PF_Header_Drawable(alphaStep, alphaMax, betaStep, betaMax))
    return false;
  nA = static_cast<long long>(alphaMax / alphaStep);
  nB = static_cast<long long>(betaMax / betaStep);
  return true;
}

// Fills the slot's rings from the data lines. Each data line is taken from column 2 for as many
// fields as the ring still needs (at most 18); whatever follows on the line, such as the ring
// total some instruments write in a 19th field, is passed over with the line end.
void Read_PF_Data(PFFile& f, PoleFigureStore& store, int slot) {
  store.PFLoaded[slot] = 0;
  std::vector<std::vector<double>>().swap(store.PFData[slot]);  // release the old rings

  long long nA = 0, nB = 0;
  if (f.hitEnd || !Figure_Size(store, slot, nA, nB)) {
    Find_Empty_Line(f);  // pass over the damaged figure so the next one is still found
    return;
  }

  auto& rings = store.PFData[slot];
  rings.assign(static_cast<size_t>(nA + 2), std::vector<double>(static_cast<size_t>(nB + 1), 0.0));
  const double divisor = store.PFDivisor[slot];
  double figureMax = store.PFMax[slot];  // a figure of the same family earlier in the file counts
  for (long long i = 0; i <= nA; ++i) {
    double* ring = rings[static_cast<size_t>(i)].data();
    for (long long k = 0; k < nB;) {
      Skip_Line(f);
      Read_Byte(f);  // column 1
      const long long fields = std::min<long long>(kFieldsPerLine, nB - k);
      for (long long n = 0; n < fields; ++n) {
        const int32_t field = Read_I4(f);
        if (f.hitEnd) return;  // the file ends inside the figure: not loaded
        const double v = field / divisor;
        ring[k++] = v;
        if (v > figureMax) figureMax = v;
      }
    }
  }
  Find_Empty_Line(f);  // a file may end without the closing empty line; the figure is complete
  store.PFMax[slot] = figureMax;
  store.PFLoaded[slot] = 1;
}

// The label columns as text for the user: blanks around it trimmed, bytes kept as they are.
std::string Label_Text(const uint8_t* label, size_t columns) {
  std::string text(reinterpret_cast<const char*>(label), columns);
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The plane label picks the slot: a '0' in column 3 is a {100} plane, else a '0' in column 4 a
// {110} plane, anything else {111}.
void Read_PF_Figure(PFFile& f, PoleFigureStore& store) {
  const size_t labelStart = Tell(f);
  Read_Byte(f);
  Read_Byte(f);
  int slot = 2;
  if (Read_Byte(f) != '0') slot = Read_Byte(f) == '0' ? 1 : 0;
  if (f.hitEnd) return;  // the file ends inside the label: no slot is named
  Read_PF_Header(f, store, slot);
  Read_PF_Data(f, store, slot);
  if (store.PFLoaded[slot]) store.PFLabel[slot] = Label_Text(f.bytes + labelStart, 5);
}

void Clear_Flags(PoleFigureStore& store) {
  store.PFLoaded.fill(0);
  store.PFMax.fill(0.0);
  for (auto& label : store.PFLabel) label.clear();
}

}  // namespace

void Load_PF_Bytes(PoleFigureStore& store, const uint8_t* data, size_t size) {
  Clear_Flags(store);
  PFFile f;
  f.bytes = data;
  f.size = data ? size : 0;
  Skip_Line(f);  // title of the first figure
  Read_PF_Figure(f, store);
  for (int n = 0; n < 2; ++n) {  // at most three figures; a fourth is ignored
    if (!Find_Next_PF(f)) continue;
    Skip_Line(f);
    Read_PF_Figure(f, store);
  }
}

namespace {

// What a file that is not a regular file is, for the user.
PFRefusal KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return PFRefusal::Directory;
  if (S_ISFIFO(mode)) return PFRefusal::NamedPipe;
  if (S_ISCHR(mode)) return PFRefusal::CharacterDevice;
  if (S_ISBLK(mode)) return PFRefusal::BlockDevice;
  if (S_ISSOCK(mode)) return PFRefusal::Socket;
  return PFRefusal::NotRegular;
}

void Refuse(PFLoadResult& result, PFRefusal why) {
  result.refusal = why;
  result.error = PF_Refusal_Text(why, result.fileSize);
}

void Refuse_System(PFLoadResult& result, int error) {
  result.refusal = PFRefusal::SystemError;
  result.errorNumber = error;
  result.error = std::strerror(error);
}

}  // namespace

std::string PF_Refusal_Text(PFRefusal why, long long size) {
  switch (why) {
    case PFRefusal::None:
      return {};
    case PFRefusal::Directory:
      return "is a directory";
    case PFRefusal::NamedPipe:
      return "is a named pipe (FIFO)";
    case PFRefusal::CharacterDevice:
      return "is a character device";
    case PFRefusal::BlockDevice:
      return "is a block device";
    case PFRefusal::Socket:
      return "is a socket";
    case PFRefusal::NotRegular:
      return "is not a regular file";
    case PFRefusal::TooLarge: {
      char text[96];
      std::snprintf(text, sizeof text, "is %.1f MiB (%lld bytes), larger than the %lld MiB limit",
                    static_cast<double>(size) / (1024.0 * 1024.0), size,
                    kPFMaxFileBytes / (1024 * 1024));
      return text;
    }
    case PFRefusal::SystemError:
      break;
  }
  return "cannot be read";
}

PFLoadResult Load_PF_File(PoleFigureStore& store, const std::string& path) {
  PFLoadResult result;
  Clear_Flags(store);  // even a file that cannot be read must leave no figure shown

  // Without O_NONBLOCK, opening a named pipe waits for a writer; with it the open returns at once
  // whatever the path names (also when a pipe is swapped in after any earlier look), and the
  // descriptor itself is then checked. O_NOCTTY keeps a terminal from becoming ours.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int openErrno = errno;
    struct stat st;  // a socket cannot be opened at all: still say what it is
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      Refuse(result, KindOf(st.st_mode));
    else
      Refuse_System(result, openErrno);
    return result;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    Refuse_System(result, errno);
  } else if (!S_ISREG(st.st_mode)) {
    Refuse(result, KindOf(st.st_mode));
  } else if (st.st_size > kPFMaxFileBytes) {
    result.fileSize = st.st_size;
    Refuse(result, PFRefusal::TooLarge);
  } else {
    // At most the size found now, read once into one buffer that the parser reads in place; a
    // file that shrinks meanwhile gives what it still has, one that grows is read only so far.
    // O_NONBLOCK changes nothing for the reads of a regular file, so it stays set.
    result.fileSize = st.st_size;
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t got = 0;
    int readErrno = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n > 0) {
        got += static_cast<size_t>(n);
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        readErrno = errno;
        break;
      }
    }
    if (readErrno != 0) {
      Refuse_System(result, readErrno);
    } else {
      result.opened = true;
      Load_PF_Bytes(store, bytes.data(), got);
    }
  }
  ::close(fd);
  return result;
}
