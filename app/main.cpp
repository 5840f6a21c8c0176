#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "cli/FitMain.h"
#include "cli/RenderMain.h"

namespace fs = std::filesystem;

namespace {

// The window module: beside the program in the build tree, under the library folder once
// installed. Found from the program's own file, never from the current folder or the
// environment, so no other code can be slipped in. Empty when the program's file is unknown.
std::string Window_Module() {
  std::string self(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
  if (n <= 0) return "";
  if (static_cast<size_t>(n) >= self.size()) {
    errno = ENAMETOOLONG;
    return "";
  }
  const fs::path dir = fs::path(self.substr(0, static_cast<size_t>(n))).parent_path();
  const fs::path beside = dir / POLE_WINDOW_MODULE;
  std::error_code ec;
  if (fs::exists(beside, ec)) return beside.string();
  return (dir / POLE_WINDOW_MODULE_DIR / POLE_WINDOW_MODULE).lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "render") == 0) return RenderMain(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "fit") == 0) return FitMain(argc, argv);
  const std::string path = Window_Module();
  if (path.empty()) {
    std::fprintf(stderr, "pole-figures: cannot find the program's own file: %s\n",
                 std::strerror(errno));
    return 1;
  }
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto* entry =
      module ? reinterpret_cast<int (*)(int, char**)>(::dlsym(module, "pole_figures_window_main"))
             : nullptr;
  if (!entry) {
    const char* why = ::dlerror();
    std::fprintf(stderr, "pole-figures: cannot load the window from %s: %s\n", path.c_str(),
                 why ? why : "no entry point");
    return 1;
  }
  return entry(argc, argv);
}
