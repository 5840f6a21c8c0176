/*
 * Turns an ODF, its fibre profiles or its inverse pole figures into a picture file. Each public
 * writer takes the same path: the format is settled from the file name, a scene is built, the
 * paper module draws it into a PaperOutput, and Write puts that on disk. The first step that fails
 * ends the call with false and leaves its reason in error.
 */
#include "cli/OdfPaperOut.h"

#include <algorithm>
#include <cmath>

#include "cli/PaperModule.h"
#include "cli/RenderMain.h"
#include "files/PictureFile.h"
#include "publish/OdfFibreScene.h"

bool Paper_Format_Of(const std::string& path, PaperFormat& format, std::string& error) {
  std::string ext;
  const size_t dot = path.find_last_of('.');
  // A dot counts only when no slash follows it: "a/Fig.PDF" gives ".PDF", but "out.d/fig" leaves
  // ext empty and so is refused below.
  if (dot != std::string::npos && path.find('/', dot) == std::string::npos) ext = path.substr(dot);
  // The cast matters because tolower is undefined for negative char values, which UTF-8 bytes can
  // be.
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".pdf") {
    format = PaperFormat::Pdf;
  } else if (ext == ".svg") {
    format = PaperFormat::Svg;
  } else if (ext == ".png") {
    format = PaperFormat::Png;
  } else {
    error = "the file's name must end in .pdf, .svg or .png";
    return false;
  }
  return true;
}

namespace {

// PNG takes the pixels and the size from paper, the other formats its finished bytes. The pixels
// are moved out, so paper.rgb must not be used afterwards.
bool Write(const std::string& path, PaperFormat format, PaperOutput& paper, std::string& error) {
  if (format == PaperFormat::Png) {
    PngImage image;
    image.width = paper.width;
    image.height = paper.height;
    image.pixels = std::move(paper.rgb);
    return Write_Png(image, path, error);
  }
  return Write_Picture_File(path, paper.bytes.data(), paper.bytes.size(), error);
}

}  // namespace

bool Write_Odf_Sections(const std::string& path, const Odf& odf, const OdfSectionsRequest& request,
                        std::string& error) {
  // Unset until Paper_Format_Of returns true; asking first also means a wrong ending costs no
  // drawing.
  PaperFormat format;
  if (!Paper_Format_Of(path, format, error)) return false;
  OdfSectionsScene scene =
      Odf_Sections_Scene(odf, request.values, Odf_Levels(odf, request.levels), request.ofPhi1);
  scene.columns = request.columns;
  scene.widthMm = request.widthMm;
  scene.components = request.components;
  PaperOutput paper;
  if (!Draw_Odf_Sections_In_Module(format, scene, paper, error)) return false;
  return Write(path, format, paper, error);
}

bool Write_Odf_Fibres(const std::string& path, const std::vector<FibreProfile>& fibres,
                      std::string& error) {
  PaperFormat format;
  if (!Paper_Format_Of(path, format, error)) return false;
  const OdfFibresScene scene = Odf_Fibres_Scene(fibres);
  PaperOutput paper;
  if (!Draw_Odf_Fibres_In_Module(format, scene, paper, error)) return false;
  return Write(path, format, paper, error);
}

bool Write_Inverse_Pole_Figures(const std::string& path,
                                const std::vector<InversePoleFigure>& figures, const UnitCell& cell,
                                std::string& error) {
  PaperFormat format;
  if (!Paper_Format_Of(path, format, error)) return false;
  PaperOutput paper;
  // The temporary scene lives until the call returns, long enough for the module, which gets its
  // address.
  if (!Draw_Inverse_Pole_Figures_In_Module(format, Inverse_Pole_Scene(figures, cell), paper, error))
    return false;
  return Write(path, format, paper, error);
}
