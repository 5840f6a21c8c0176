/*
 * Resolves a module's file name against the folder of the running program, which Linux gives
 * through /proc/self/exe.
 */
#include "cli/Modules.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

std::string Own_Module_Path(const char* file) {
  std::string self(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
  if (n <= 0) return "";
  // readlink cuts a long path without an error, so a full buffer may hold only part of it.
  if (static_cast<size_t>(n) >= self.size()) {
    errno = ENAMETOOLONG;
    return "";
  }
  const fs::path dir = fs::path(self.substr(0, static_cast<size_t>(n))).parent_path();
  const fs::path beside = dir / file;
  std::error_code ec;
  if (fs::exists(beside, ec)) return beside.string();
  return (dir / POLE_MODULE_DIR / file).lexically_normal().string();
}
