/*
 * Loads the paper drawing from a shared module the first time it is needed and forwards each
 * drawing call to it. Load keeps one result for the whole process, either the four entry points or
 * the reason there are none. Each drawing function asks Load first, then calls its entry with the
 * addresses of its arguments, or returns false with the stored reason.
 */
#include "cli/PaperModule.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>

#include "cli/Modules.h"

namespace {

// A null entry marks the whole module as unusable, whatever the other pointers hold; error is then
// set.
struct Loaded {
  Paper_Entry entry = nullptr;
  Odf_Sections_Entry sections = nullptr;
  Odf_Fibres_Entry fibres = nullptr;
  Ipf_Entry ipf = nullptr;
  std::string error;
};

// The static's initialiser runs once, even with several threads calling. A failure is kept too:
// later calls get the same error and do not try again.
const Loaded& Load() {
  static const Loaded loaded = [] {
    Loaded l;
    const std::string path = Own_Module_Path(POLE_PAPER_MODULE);
    if (path.empty()) {
      l.error = std::string("cannot find the program's own file: ") + std::strerror(errno);
      return l;
    }
    // Kept for the life of the process.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW makes unresolved functions fail at the load instead of in the middle of a drawing.
    if (module) {
      l.entry = reinterpret_cast<Paper_Entry>(::dlsym(module, POLE_PAPER_ENTRY));
      l.sections = reinterpret_cast<Odf_Sections_Entry>(::dlsym(module, POLE_ODF_SECTIONS_ENTRY));
      l.fibres = reinterpret_cast<Odf_Fibres_Entry>(::dlsym(module, POLE_ODF_FIBRES_ENTRY));
      l.ipf = reinterpret_cast<Ipf_Entry>(::dlsym(module, POLE_IPF_ENTRY));
    }
    // All or nothing: one missing entry point disables the others, so the callers need to test
    // entry alone.
    if (!l.entry || !l.sections || !l.fibres || !l.ipf) {
      l.entry = nullptr;
      // Read once into a variable, since dlerror clears its message when it is called.
      const char* why = ::dlerror();  // names the module's file
      l.error = "cannot load the paper drawing: " + (why ? why : path + ": no entry point");
    }
    return l;
  }();
  return loaded;
}

}  // namespace

// Does the loading ahead of the first drawing. A failure is not reported here but by the next
// drawing call.
void Load_Paper_Module() {
  Load();
}

bool Draw_Paper_In_Module(PaperFormat format, const PoleFigureStore* store,
                          const ComposeSettings& settings, const PaperScene& scene,
                          const PaperSettings& paper, PaperOutput& out, std::string& error) {
  const Loaded& module = Load();
  if (!module.entry) {
    error = module.error;
    return false;
  }
  return module.entry(format, store, &settings, &scene, &paper, &out, &error);
}

bool Draw_Odf_Sections_In_Module(PaperFormat format, const OdfSectionsScene& scene,
                                 PaperOutput& out, std::string& error) {
  const Loaded& module = Load();
  if (!module.entry) {
    error = module.error;
    return false;
  }
  return module.sections(format, &scene, &out, &error);
}

bool Draw_Odf_Fibres_In_Module(PaperFormat format, const OdfFibresScene& scene, PaperOutput& out,
                               std::string& error) {
  const Loaded& module = Load();
  if (!module.entry) {
    error = module.error;
    return false;
  }
  return module.fibres(format, &scene, &out, &error);
}

bool Draw_Inverse_Pole_Figures_In_Module(PaperFormat format, const IpfScene& scene,
                                         PaperOutput& out, std::string& error) {
  const Loaded& module = Load();
  if (!module.entry) {
    error = module.error;
    return false;
  }
  return module.ipf(format, &scene, &out, &error);
}
