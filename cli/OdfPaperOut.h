#pragma once

#include <string>
#include <vector>

#include "odf/Odf.h"
#include "publish/InversePolePaper.h"
#include "publish/OdfPaper.h"
#include "publish/OdfSections.h"

// The paper figures of `odf`: the scenes, and the files (PDF, SVG or PNG by the name's ending).

// The format a figure's file name asks for by its ending; false with the reason for another.
bool Paper_Format_Of(const std::string& path, PaperFormat& format, std::string& error);

// What a sections figure shows: the sections' angles (phi2, or phi1 with ofPhi1), the levels
// (empty: 1, 2, 4, 8, ... mrd), the columns (0: as many as fit), the width and the components.
struct OdfSectionsRequest {
  std::vector<double> values{0, 45, 65};
  std::vector<double> levels;
  bool ofPhi1 = false;
  int columns = 0;
  double widthMm = 170;
  bool components = true;
};

// False with the reason.
bool Write_Odf_Sections(const std::string& path, const Odf& odf, const OdfSectionsRequest& request,
                        std::string& error);
bool Write_Odf_Fibres(const std::string& path, const std::vector<FibreProfile>& fibres,
                      std::string& error);
// The inverse pole figures in the standard sector of the cell's class, indices as the cell writes
// them.
bool Write_Inverse_Pole_Figures(const std::string& path,
                                const std::vector<InversePoleFigure>& figures, const UnitCell& cell,
                                std::string& error);
