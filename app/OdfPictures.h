#pragma once

// What the ODF window shows and writes besides the ODF itself: its tables and fibres and inverse
// pole figures (computed with the ODF, off the window's thread), the paper figures drawn for the
// screen or for a file, and the tables as CSV.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "odf/InversePoleFigure.h"
#include "odf/Odf.h"
#include "odf/OdfComponents.h"
#include "publish/PaperFigure.h"

struct OdfViews {
  std::vector<OdfComponentRow> components;
  std::vector<FibreProfile> fibres;
  std::vector<InversePoleFigure> ipf;
};
OdfViews Odf_Views(const Odf& odf);

// A paper figure at a resolution: drawn in the format into `out`, false with the reason.
using PaperDrawing = std::function<bool(PaperFormat, int dpi, PaperOutput&, std::string&)>;

// The sections of constant phi2 at the angles, on the given levels.
PaperDrawing Sections_Drawing(const Odf& odf, const std::vector<double>& phi2,
                              const std::vector<double>& levels, double widthMm = 170);
// None when the ODF has no fibre to plot.
PaperDrawing Fibres_Drawing(const std::vector<FibreProfile>& fibres);
PaperDrawing Ipf_Drawing(const std::vector<InversePoleFigure>& ipf, const UnitCell& cell);

// The phi2 of the grid of all sections: over the grid's whole range by 5 degrees, by a wider
// step where that would make more than nineteen sections.
std::vector<double> Grid_Sections(const Odf& odf);

// Drawn at the dpi as a picture for the screen.
bool Paper_Image(const PaperDrawing& draw, int dpi, QImage& image, std::string& error);
// Drawn as a file's bytes (PNG at print resolution).
bool Paper_Bytes(const PaperDrawing& draw, PaperFormat format, QByteArray& bytes,
                 std::string& error);

// A drawn figure as its file's bytes: PDF and SVG as drawn, PNG encoded.
bool Paper_File_Bytes(PaperFormat format, PaperOutput& out, QByteArray& bytes, std::string& error);

// The figures' and the components' tables as CSV: one header line each, a blank line between
// them, numbers with a point.
QByteArray Odf_Tables_Csv(const OdfResult& r, const std::vector<OdfComponentRow>& components);
