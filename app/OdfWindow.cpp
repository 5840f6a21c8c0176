// The ODF's own window: sections, volume fractions, RP and the sections figure saved.

#include "app/OdfWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <cmath>

#include "files/PictureFile.h"
#include "odf/OdfComponents.h"
#include "publish/OdfSections.h"
#include "raster/PngEncoder.h"

namespace {

// The section on screen: the paper's map of 6 cm (the whole phi1 turn a long strip) at a
// screen's resolution, on a page wide enough for its caption.
constexpr int kScreenDpi = 100;

QString Number(double v, int decimals) {
  return QLocale().toString(std::isfinite(v) ? v : 0.0, 'f', decimals);
}

QTableWidgetItem* Cell(const QString& text, bool number) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

bool Draw(PaperFormat format, const OdfSectionsScene& scene, QByteArray& bytes, QImage* image,
          std::string& error) {
  PaperOutput out;
  if (!Draw_Odf_Sections(format, scene, out, error)) return false;
  if (format != PaperFormat::Png) {
    bytes = QByteArray(reinterpret_cast<const char*>(out.bytes.data()),
                       static_cast<qsizetype>(out.bytes.size()));
    return true;
  }
  if (image) {
    *image = QImage(out.width, out.height, QImage::Format_RGB888);
    for (int y = 0; y < out.height; ++y)
      std::copy_n(out.rgb.data() + size_t(y) * out.width * 3, size_t(out.width) * 3,
                  image->scanLine(y));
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

}  // namespace

const std::vector<double>& OdfWindow::Saved_Sections() {
  static const std::vector<double> sections{0, 45, 65};
  return sections;
}

OdfWindow::OdfWindow(PlatformServices& platform, QWidget* owner)
    : QWidget(owner, Qt::Window), platform_(platform) {
  setObjectName(QStringLiteral("OdfWindow"));
  auto* grid = new QGridLayout(this);
  LPhi2 = new QLabel(this);
  LPhi2->setObjectName(QStringLiteral("LPhi2"));
  SectionPhi2 = new QSlider(Qt::Horizontal, this);
  SectionPhi2->setObjectName(QStringLiteral("SectionPhi2"));
  SectionPhi2->setRange(0, 90);
  SectionPhi2->setSingleStep(5);
  SectionPhi2->setPageStep(15);
  SectionPhi2->setTickInterval(15);
  SectionPhi2->setTickPosition(QSlider::TicksBelow);
  SectionPhi2->setValue(45);
  Section = new QLabel(this);
  Section->setObjectName(QStringLiteral("Section"));
  Section->setAlignment(Qt::AlignCenter);
  Summary = new QLabel(this);
  Summary->setObjectName(QStringLiteral("Summary"));
  Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Figures = new QTableWidget(0, 3, this);
  Figures->setObjectName(QStringLiteral("Figures"));
  Components = new QTableWidget(0, 6, this);
  Components->setObjectName(QStringLiteral("Components"));
  for (QTableWidget* t : {Figures, Components}) {
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  }
  BSave = new QPushButton(this);
  BSave->setObjectName(QStringLiteral("BSave"));
  grid->addWidget(LPhi2, 0, 0);
  grid->addWidget(SectionPhi2, 0, 1);
  grid->addWidget(Section, 1, 0, 1, 2);
  grid->addWidget(Summary, 2, 0, 1, 2);
  grid->addWidget(Figures, 3, 0, 1, 2);
  grid->addWidget(Components, 4, 0, 1, 2);
  grid->addWidget(BSave, 5, 1, Qt::AlignRight);
  grid->setRowStretch(4, 1);
  connect(SectionPhi2, &QSlider::valueChanged, this, [this] { DrawSection(); });
  connect(BSave, &QPushButton::clicked, this, [this] { SaveClick(); });
  Set_Language(false);
  resize(760, 820);
}

void OdfWindow::Show_Result(std::shared_ptr<const OdfResult> result, const QString& suggestedPath,
                            bool english) {
  result_ = std::move(result);
  suggestedPath_ = suggestedPath;
  levels_ = Odf_Levels(result_->odf, {});
  english_ = !english;  // so that Set_Language fills everything
  Set_Language(english);
  DrawSection();
  show();
  raise();
  activateWindow();
}

void OdfWindow::Set_Language(bool english) {
  english_ = english;
  setWindowTitle(english ? QStringLiteral("ODF - orientation distribution function")
                         : QString::fromUtf8("ODF - funkcja rozkładu orientacji"));
  BSave->setText(english ? QStringLiteral("Save...") : QStringLiteral("Zapisz..."));
  Figures->setHorizontalHeaderLabels(
      english ? QStringList{QStringLiteral("Figure"), QString::fromUtf8("Measured to α"),
                            QStringLiteral("RP (%)")}
              : QStringList{QStringLiteral("Figura"), QString::fromUtf8("Zmierzona do α"),
                            QStringLiteral("RP (%)")});
  Components->setHorizontalHeaderLabels(
      {english ? QStringLiteral("Component") : QString::fromUtf8("Składowa"),
       QStringLiteral("{hkl}<uvw>"), QString::fromUtf8("φ1"), QString::fromUtf8("Φ"),
       QString::fromUtf8("φ2"),
       english ? QString::fromUtf8("Volume within 15° (%)")
               : QString::fromUtf8("Udział w promieniu 15° (%)")});
  LPhi2->setText(QString::fromUtf8("φ2 = %1°").arg(SectionPhi2->value()));
  FillTables();
}

void OdfWindow::FillTables() {
  if (!result_) return;
  const OdfResult& r = *result_;
  Figures->setRowCount(int(r.figures.size()));
  for (int k = 0; k < int(r.figures.size()); ++k) {
    const OdfFigureUsed& f = r.figures[size_t(k)];
    Figures->setItem(k, 0, Cell(QString::fromStdString(f.label), false));
    Figures->setItem(k, 1, Cell(Number(f.maxTilt, 0) + QString::fromUtf8("°"), true));
    Figures->setItem(k, 2, Cell(Number(f.rp, 1), true));
  }
  const std::vector<OdfComponentRow> rows = Odf_Components(r.odf, {});
  Components->setRowCount(int(rows.size()));
  for (int k = 0; k < int(rows.size()); ++k) {
    const OdfComponentRow& c = rows[size_t(k)];
    Components->setItem(k, 0, Cell(QString::fromStdString(c.name), false));
    Components->setItem(k, 1, Cell(QString::fromStdString(c.miller), false));
    Components->setItem(k, 2, Cell(Number(c.at.phi1, 1), true));
    Components->setItem(k, 3, Cell(Number(c.at.Phi, 1), true));
    Components->setItem(k, 4, Cell(Number(c.at.phi2, 1), true));
    Components->setItem(k, 5, Cell(Number(100 * c.fraction, 1), true));
  }
  for (QTableWidget* t : {Figures, Components}) t->resizeColumnsToContents();
  // Every figure in sight; the components' table takes the rest of the height.
  int height = Figures->horizontalHeader()->height() + 2 * Figures->frameWidth();
  for (int k = 0; k < Figures->rowCount(); ++k) height += Figures->rowHeight(k);
  Figures->setFixedHeight(height);
  const bool en = english_;
  QStringList lines;
  lines << (en ? QString::fromUtf8("Cubic crystal, %1 sample, %2° cells, WIMV, %3 iterations")
               : QString::fromUtf8(
                     "Kryształ regularny, próbka %1, komórki %2°, WIMV, iteracji: %3"))
               .arg(QString::fromUtf8(r.odf.grid.Sample() == SampleSymmetry::Triclinic
                                          ? (en ? "triclinic" : "trójskośna")
                                          : (en ? "orthorhombic" : "rombowa")),
                    Number(r.odf.grid.Resolution(), 1), QString::number(r.iterations));
  lines << (en ? QString::fromUtf8("Texture index J = %1; maximum f = %2 mrd at φ1 = %3°, Φ = "
                                   "%4°, φ2 = %5°")
               : QString::fromUtf8("Wskaźnik tekstury J = %1; maksimum f = %2 mrd w φ1 = %3°, Φ "
                                   "= %4°, φ2 = %5°"))
               .arg(Number(r.textureIndex, 2), Number(r.maxF, 2), Number(r.maxAt.phi1, 1),
                    Number(r.maxAt.Phi, 1), Number(r.maxAt.phi2, 1));
  for (const std::string& note : r.notes) lines << QString::fromStdString(note);
  Summary->setText(lines.join(QLatin1Char('\n')));
}

void OdfWindow::DrawSection() {
  LPhi2->setText(QString::fromUtf8("φ2 = %1°").arg(SectionPhi2->value()));
  if (!result_) return;
  OdfSectionsScene scene =
      Odf_Sections_Scene(result_->odf, {double(SectionPhi2->value())}, levels_);
  const bool strip = result_->odf.grid.Phi1_Range() > 90;
  scene.widthMm = strip ? 170 : 140;
  scene.dpi = kScreenDpi;
  QByteArray unused;
  std::string error;
  if (!Draw(PaperFormat::Png, scene, unused, &sectionImage_, error)) {
    sectionImage_ = QImage();
    Section->setText(QString::fromStdString(error));
    return;
  }
  Section->setPixmap(QPixmap::fromImage(sectionImage_));
}

void OdfWindow::SaveClick() {
  if (!result_) return;
  const QStringList filters{QStringLiteral("PDF figure (*.pdf)"),
                            QStringLiteral("SVG figure (*.svg)"),
                            QStringLiteral("PNG for print (*.png)")};
  QString chosen;
  const QString path =
      platform_.SaveFileName(this, suggestedPath_, filters, QStringLiteral("pdf"), chosen);
  if (path.isEmpty()) return;
  // The typed extension decides; a name without a known one takes the chosen filter's.
  const QString ext = QFileInfo(path).suffix().toLower();
  PaperFormat format = chosen == filters[1]   ? PaperFormat::Svg
                       : chosen == filters[2] ? PaperFormat::Png
                                              : PaperFormat::Pdf;
  if (ext == QLatin1String("pdf"))
    format = PaperFormat::Pdf;
  else if (ext == QLatin1String("svg"))
    format = PaperFormat::Svg;
  else if (ext == QLatin1String("png"))
    format = PaperFormat::Png;
  const OdfSectionsScene scene = Odf_Sections_Scene(result_->odf, Saved_Sections(), levels_);
  QByteArray bytes;
  std::string error;
  platform_.SetHourglass(true);
  bool ok = Draw(format, scene, bytes, nullptr, error);
  platform_.SetHourglass(false);
  if (ok) {
    const QByteArray name = QFile::encodeName(path);
    ok = Write_Picture_File(name.toStdString(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                            size_t(bytes.size()), error);
  }
  if (ok) return;
  const QString text = english_
                           ? QStringLiteral("Cannot write the figure to \"%1\": %2")
                           : QString::fromUtf8("Nie można zapisać rysunku do pliku \"%1\": %2");
  platform_.MessageBox(this, MsgIcon::Warning,
                       text.arg(QDir::toNativeSeparators(path), QString::fromStdString(error)),
                       MsgButton::Ok);
}
