#include "files/PictureFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Reason(int code) {
  return std::error_code(code, std::generic_category()).message();
}

// What an existing file that is no picture is, in a user's words.
const char* Kind_Of(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISCHR(mode)) return "is a character device";
  if (S_ISBLK(mode)) return "is a block device";
  if (S_ISFIFO(mode)) return "is a named pipe (FIFO)";
  if (S_ISSOCK(mode)) return "is a socket";
  return "is not a regular file";
}

bool Write_All(int fd, const uint8_t* data, size_t size, int& code) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      code = n < 0 ? errno : EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

const char kTempMark[] = ".part-";

// The hidden name a picture has for the moment between being linked into its folder and being
// renamed over its real name (or the whole time, where there are no unnamed files).
fs::path Temporary_Name(const fs::path& target) {
  static std::atomic<unsigned> serial{0};
  return target.parent_path() / ("." + target.filename().string() + kTempMark +
                                 std::to_string(::getpid()) + "-" + std::to_string(serial++));
}

// Clears the folder of dead writers' temporaries, once per folder and process.
void Clean_Once(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> done;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!done.insert(folder).second) return;
  }
  Remove_Stale_Temporaries(folder);
}

// How far a write came: the file could not be created, or it was and then could not be written.
struct Attempt {
  bool opened = false;  // a file exists (unnamed or not); a failure after this is a write error
  bool named = false;   // the file has the temporary name, to be renamed or removed
  int code = 0;         // the system's error; 0 with nothing opened: this way is not available
};

// The unnamed way: an O_TMPFILE in the folder, linked under the temporary name just before the
// rename.
bool Write_Unnamed(const fs::path& folder, const fs::path& temp, const uint8_t* data, size_t size,
                   mode_t keepMode, Attempt& a) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    a.code = (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) ? 0 : errno;
    return false;
  }
  a.opened = true;
  bool ok = Write_All(fd, data, size, a.code);
  if (ok && keepMode != 0 && ::fchmod(fd, keepMode) != 0) ok = false, a.code = errno;
  if (ok) {
    // Linking an open file by its descriptor needs a privilege; the process's own view of its
    // descriptors does not.
    if (::linkat(fd, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0) {
      a.named = true;
    } else {
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        a.named = true;
      } else {
        a = Attempt{};  // no way to give it a name: write it again the named way
        ok = false;
      }
    }
  }
  ::close(fd);
  return ok;
}

// The named way: the temporary under its hidden name from the start.
bool Write_Named(const fs::path& temp, const uint8_t* data, size_t size, mode_t keepMode,
                 Attempt& a) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    a.code = errno;
    return false;
  }
  a.opened = a.named = true;
  bool ok = Write_All(fd, data, size, a.code);
  if (ok && keepMode != 0 && ::fchmod(fd, keepMode) != 0) ok = false, a.code = errno;
  if (::close(fd) != 0 && ok) ok = false, a.code = errno;
  return ok;
}

// A link that names nothing (a dangling link, or a loop of links) at the output: writing there
// would put a regular file in the link's place.
const char kLinkToNowhere[] = "a link that leads nowhere; not replaced";

bool Is_Link(const std::string& path) {
  struct stat lst;
  return ::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
}

}  // namespace

std::string Output_Refusal(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Is_Link(path) ? kLinkToNowhere : "";
  if (S_ISREG(st.st_mode)) return "";
  return std::string(Kind_Of(st.st_mode)) + "; not replaced";
}

bool Write_Picture_File(const std::string& path, const uint8_t* data, size_t size,
                        std::string& error) {
  if (path == "-") {
    int code = 0;
    if (Write_All(STDOUT_FILENO, data, size, code)) return true;
    error = "cannot write to standard output: " + Reason(code);
    return false;
  }
  fs::path target(path);
  mode_t keepMode = 0;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      error = std::string(Kind_Of(st.st_mode)) + "; not replaced";
      return false;
    }
    keepMode = st.st_mode & 07777;
    // Through a link the picture replaces the file the link names, and the link stays.
    struct stat lst;
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
      if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
      }
    }
  } else if (Is_Link(path)) {
    error = kLinkToNowhere;
    return false;
  }
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  Clean_Once(folder.string());
  const fs::path temp = Temporary_Name(target);

  Attempt a;
  bool ok = Write_Unnamed(folder, temp, data, size, keepMode, a);
  if (!ok && !a.opened && a.code == 0) ok = Write_Named(temp, data, size, keepMode, a);
  if (!ok) {
    if (a.named) ::unlink(temp.c_str());
    error = a.opened ? "cannot write " + path + ": " + Reason(a.code)
                     : "cannot create a file in " + folder.string() + ": " + Reason(a.code);
    return false;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int code = errno;
    ::unlink(temp.c_str());
    error = "cannot write " + path + ": " + Reason(code);
    return false;
  }
  return true;
}

bool Is_Picture_Temporary(const std::string& name, long& pid) {
  if (name.size() < 2 || name[0] != '.') return false;
  const size_t mark = name.rfind(kTempMark);
  if (mark == std::string::npos || mark == 0) return false;
  const std::string tail = name.substr(mark + sizeof kTempMark - 1);
  const size_t dash = tail.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == tail.size()) return false;
  for (size_t k = 0; k < tail.size(); ++k)
    if (k != dash && (tail[k] < '0' || tail[k] > '9')) return false;
  if (dash > 9) return false;  // no process number is that long
  pid = std::stol(tail.substr(0, dash));
  return pid > 0;
}

void Remove_Stale_Temporaries(const std::string& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    long pid = 0;
    if (!Is_Picture_Temporary(it->path().filename().string(), pid)) continue;
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    // Gone means gone: a process that exists but is not ours (EPERM) may still be writing.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlink(it->path().c_str());
  }
}

bool Make_Folders(const std::string& folder, std::string& error) {
  fs::path prefix;
  for (const fs::path& part : fs::path(folder)) {
    prefix /= part;
    if (part.empty() || part == "/" || part == "." || part == "..") continue;
    if (::mkdir(prefix.c_str(), 0777) == 0) continue;
    int code = errno;
    struct stat st;
    if (code == EEXIST) {
      if (::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
      code = ENOTDIR;
    }
    error = Reason(code);
    return false;
  }
  return true;
}
