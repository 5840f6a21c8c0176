#include "files/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

void Refuse(PFFileRead& result, PFRefusal why) {
  result.refusal = why;
  result.error = PF_Refusal_Text(why, result.fileSize);
}

void Refuse_System(PFFileRead& result, int error) {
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

PFFileRead Read_PF_File_Bytes(const std::string& path, std::vector<uint8_t>& bytes) {
  PFFileRead result;
  bytes.clear();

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
    bytes.resize(static_cast<size_t>(st.st_size));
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
    bytes.resize(got);
    if (readErrno != 0) {
      bytes.clear();
      Refuse_System(result, readErrno);
    } else {
      result.opened = true;
    }
  }
  ::close(fd);
  return result;
}
