// The ODF window's figures and tables, drawn for the screen or written for other programs.

#include "app/OdfPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "publish/InversePolePaper.h"
#include "publish/OdfFibreScene.h"
#include "publish/OdfSections.h"
#include "raster/PngEncoder.h"

OdfViews Odf_Views(const Odf& odf) {
  OdfViews v;
  v.components = Odf_Components(odf, {});
  v.fibres = Odf_Fibres(odf, {});
  v.ipf = Inverse_Pole_Figures(odf);
  return v;
}

PaperDrawing Sections_Drawing(const Odf& odf, const std::vector<double>& phi2,
                              const std::vector<double>& levels, double widthMm) {
  OdfSectionsScene scene = Odf_Sections_Scene(odf, phi2, levels);
  scene.widthMm = widthMm;
  return [scene](PaperFormat format, int dpi, PaperOutput& out, std::string& error) mutable {
    scene.dpi = dpi;
    return Draw_Odf_Sections(format, scene, out, error);
  };
}

PaperDrawing Fibres_Drawing(const std::vector<FibreProfile>& fibres) {
  if (fibres.empty()) return {};
  OdfFibresScene scene = Odf_Fibres_Scene(fibres);
  return [scene](PaperFormat format, int dpi, PaperOutput& out, std::string& error) mutable {
    scene.dpi = dpi;
    return Draw_Odf_Fibres(format, scene, out, error);
  };
}

PaperDrawing Ipf_Drawing(const std::vector<InversePoleFigure>& ipf, const UnitCell& cell) {
  if (ipf.empty()) return {};
  IpfScene scene = Inverse_Pole_Scene(ipf, cell);
  return [scene](PaperFormat format, int dpi, PaperOutput& out, std::string& error) mutable {
    scene.dpi = dpi;
    return Draw_Inverse_Pole_Figures(format, scene, out, error);
  };
}

std::vector<double> Grid_Sections(const Odf& odf) {
  const double range = Odf_Ranges(odf.grid).phi2;
  const double step = 5 * std::max(1.0, std::ceil(range / 90 - 1e-9));
  std::vector<double> phi2;
  for (double v = 0; v <= range + 1e-9; v += step) phi2.push_back(v);
  return phi2;
}

bool Paper_Image(const PaperDrawing& draw, int dpi, QImage& image, std::string& error) {
  PaperOutput out;
  if (!draw || !draw(PaperFormat::Png, dpi, out, error)) return false;
  image = QImage(out.width, out.height, QImage::Format_RGB888);
  for (int y = 0; y < out.height; ++y)
    std::copy_n(out.rgb.data() + size_t(y) * out.width * 3, size_t(out.width) * 3,
                image.scanLine(y));
  return true;
}

bool Paper_Bytes(const PaperDrawing& draw, PaperFormat format, QByteArray& bytes,
                 std::string& error) {
  PaperOutput out;
  return draw && draw(format, 300, out, error) && Paper_File_Bytes(format, out, bytes, error);
}

bool Paper_File_Bytes(PaperFormat format, PaperOutput& out, QByteArray& bytes, std::string& error) {
  if (format != PaperFormat::Png) {
    bytes = QByteArray(reinterpret_cast<const char*>(out.bytes.data()),
                       static_cast<qsizetype>(out.bytes.size()));
    return true;
  }
  PngImage png;
  png.width = out.width;
  png.height = out.height;
  png.pixels = std::move(out.rgb);
  std::vector<uint8_t> encoded;
  if (!Encode_Png(png, encoded, error)) return false;
  bytes = QByteArray(reinterpret_cast<const char*>(encoded.data()),
                     static_cast<qsizetype>(encoded.size()));
  return true;
}

namespace {

QByteArray Quoted(const std::string& text) {
  QByteArray q = QByteArray::fromStdString(text);
  q.replace('"', "\"\"");
  return '"' + q + '"';
}

QByteArray Num(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, std::isfinite(v) ? v : 0.0);
  return text;
}

}  // namespace

QByteArray Odf_Tables_Csv(const OdfResult& r, const std::vector<OdfComponentRow>& components) {
  QByteArray out = "figure,measured_to_deg,normalisation_mrd_per_unit,rp_percent\n";
  for (const OdfFigureUsed& f : r.figures)
    out += Quoted(f.label) + ',' + Num(f.maxTilt, 1) + ',' + Num(f.normalisation, 6) + ',' +
           Num(f.rp, 2) + '\n';
  out += "\ncomponent,miller,phi1_deg,Phi_deg,phi2_deg,volume_within_15deg_percent\n";
  for (const OdfComponentRow& c : components) {
    const bool angles = !c.fibre;
    out += Quoted(c.name) + ',' + Quoted(c.miller) + ',' + (angles ? Num(c.at.phi1, 1) : "") + ',' +
           (angles ? Num(c.at.Phi, 1) : "") + ',' + (angles ? Num(c.at.phi2, 1) : "") + ',' +
           Num(100 * c.fraction, 2) + '\n';
  }
  return out;
}
