#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "cli/ExportMain.h"
#include "cli/FitMain.h"
#include "cli/Modules.h"
#include "cli/OdfMain.h"
#include "cli/RenderMain.h"
#include "cli/StopSignal.h"

namespace {

// The headless commands: an allocation that fails anywhere ends the command with a message, never
// with an abort.
int Command(int (*run)(int, char**), int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "pole-figures %s: out of memory\n", argv[1]);
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string command = argv[1];
    // Commands that write files stop cleanly on a signal: before anything else, so a stop while
    // starting is still a stop.
    if (command == "render" || command == "odf" || command == "export") Install_Stop_Handlers();
    if (command == "render") return Command(RenderMain, argc, argv);
    if (command == "fit") return Command(FitMain, argc, argv);
    if (command == "odf") return Command(OdfMain, argc, argv);
    if (command == "export") return Command(ExportMain, argc, argv);
  }
  const std::string path = Own_Module_Path(POLE_WINDOW_MODULE);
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
