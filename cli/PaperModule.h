#pragma once

// Paper pictures are drawn by a module of the program's own, loaded the first time one is wanted:
// cairo, FreeType and fontconfig cost every other render their loading time.

#include <string>

#include "publish/InversePolePaper.h"
#include "publish/OdfPaper.h"
#include "publish/PaperFigure.h"

// Loads the module, once for the process; a thread may do it while the scene is being built.
void Load_Paper_Module();

// Draw_Paper_Scene, run in the module; false with the reason also when the module cannot be
// loaded. Safe to call from several threads at once.
bool Draw_Paper_In_Module(PaperFormat format, const PoleFigureStore* store,
                          const ComposeSettings& settings, const PaperScene& scene,
                          const PaperSettings& paper, PaperOutput& out, std::string& error);

// The module's one entry point, and its type.
#define POLE_PAPER_ENTRY "pole_figures_draw_paper"
using Paper_Entry = bool (*)(PaperFormat format, const PoleFigureStore* store,
                             const ComposeSettings* settings, const PaperScene* scene,
                             const PaperSettings* paper, PaperOutput* out, std::string* error);

// The ODF's sections and fibres, drawn in the same module.
bool Draw_Odf_Sections_In_Module(PaperFormat format, const OdfSectionsScene& scene,
                                 PaperOutput& out, std::string& error);
bool Draw_Odf_Fibres_In_Module(PaperFormat format, const OdfFibresScene& scene, PaperOutput& out,
                               std::string& error);
#define POLE_ODF_SECTIONS_ENTRY "pole_figures_draw_odf_sections"
#define POLE_ODF_FIBRES_ENTRY "pole_figures_draw_odf_fibres"
using Odf_Sections_Entry = bool (*)(PaperFormat format, const OdfSectionsScene* scene,
                                    PaperOutput* out, std::string* error);
using Odf_Fibres_Entry = bool (*)(PaperFormat format, const OdfFibresScene* scene, PaperOutput* out,
                                  std::string* error);

// The inverse pole figures, drawn in the same module.
bool Draw_Inverse_Pole_Figures_In_Module(PaperFormat format, const IpfScene& scene,
                                         PaperOutput& out, std::string& error);
#define POLE_IPF_ENTRY "pole_figures_draw_inverse_pole_figures"
using Ipf_Entry = bool (*)(PaperFormat format, const IpfScene* scene, PaperOutput* out,
                           std::string* error);
