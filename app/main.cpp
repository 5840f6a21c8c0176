#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/ExportMain.h"
#include "cli/FitMain.h"
#include "cli/Modules.h"
#include "cli/OdfMain.h"
#include "cli/RenderMain.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "render") == 0) {
    Install_Stop_Handlers();  // before anything else: a stop while starting is still a stop
    return RenderMain(argc, argv);
  }
  if (argc > 1 && std::strcmp(argv[1], "fit") == 0) return FitMain(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "odf") == 0) return OdfMain(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "export") == 0) return ExportMain(argc, argv);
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
