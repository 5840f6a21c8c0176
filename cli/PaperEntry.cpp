// The paper drawing as a module of its own (see PaperModule.h).
#include "cli/PaperModule.h"

// extern "C" keeps the name unmangled so that dlsym can find it by its plain string, and default
// visibility exports it even where the module is built with hidden symbols. Everything but store
// is dereferenced unchecked, so the caller must pass non-null pointers; store goes on as the
// pointer it is.
extern "C" __attribute__((visibility("default"))) bool pole_figures_draw_paper(
    PaperFormat format, const PoleFigureStore* store, const ComposeSettings* settings,
    const PaperScene* scene, const PaperSettings* paper, PaperOutput* out, std::string* error) {
  return Draw_Paper_Scene(format, store, *settings, *scene, *paper, *out, *error);
}

// The program and the module are built together: the entry's type is the program's.
[[maybe_unused]] static constexpr Paper_Entry kEntryType = &pole_figures_draw_paper;

extern "C" __attribute__((visibility("default"))) bool pole_figures_draw_odf_sections(
    PaperFormat format, const OdfSectionsScene* scene, PaperOutput* out, std::string* error) {
  return Draw_Odf_Sections(format, *scene, *out, *error);
}

extern "C" __attribute__((visibility("default"))) bool pole_figures_draw_odf_fibres(
    PaperFormat format, const OdfFibresScene* scene, PaperOutput* out, std::string* error) {
  return Draw_Odf_Fibres(format, *scene, *out, *error);
}

// dlsym's result is cast without a check of its type. These assignments make a signature that
// differs from the declared entry type a compile error here.
[[maybe_unused]] static constexpr Odf_Sections_Entry kSectionsType =
    &pole_figures_draw_odf_sections;
[[maybe_unused]] static constexpr Odf_Fibres_Entry kFibresType = &pole_figures_draw_odf_fibres;

extern "C" __attribute__((visibility("default"))) bool pole_figures_draw_inverse_pole_figures(
    PaperFormat format, const IpfScene* scene, PaperOutput* out, std::string* error) {
  return Draw_Inverse_Pole_Figures(format, *scene, *out, *error);
}
[[maybe_unused]] static constexpr Ipf_Entry kIpfType = &pole_figures_draw_inverse_pole_figures;
