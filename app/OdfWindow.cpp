// The ODF's own window: its settings and warnings, its views, the tables, the figures saved and
// the data exported.

#include "app/OdfWindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/StatusLine.h"
#include "files/PictureFile.h"
#include "odf/OdfGridText.h"
#include "publish/OdfSections.h"

namespace {

// The views on screen: the paper's figures at a screen's resolution.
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

QLabel* Picture_Label(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QScrollArea* Scrolled(QWidget* inside, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setWidget(inside);
  area->setWidgetResizable(true);
  return area;
}

// The format a figure's name asks for; false for a name of another ending.
bool Figure_Format(const QString& ext, PaperFormat& format) {
  if (ext == QLatin1String("pdf"))
    format = PaperFormat::Pdf;
  else if (ext == QLatin1String("svg"))
    format = PaperFormat::Svg;
  else if (ext == QLatin1String("png"))
    format = PaperFormat::Png;
  else
    return false;
  return true;
}

// Shows the drawing, or says why there is none.
void Show_Drawing(const PaperDrawing& draw, QLabel* label, QImage& image, const QString& none) {
  std::string error;
  if (!draw) {
    image = QImage();
    label->setText(none);
  } else if (!Paper_Image(draw, kScreenDpi, image, error)) {
    image = QImage();
    label->setText(QString::fromStdString(error));
  } else {
    label->setPixmap(QPixmap::fromImage(image));
  }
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
  Summary = new QLabel(this);
  Summary->setObjectName(QStringLiteral("Summary"));
  Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Warnings = new QLabel(this);
  Warnings->setObjectName(QStringLiteral("Warnings"));
  Warnings->setWordWrap(true);
  Warnings->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Warnings->setStyleSheet(QStringLiteral("color: #b00000"));

  Views = new QTabWidget(this);
  Views->setObjectName(QStringLiteral("Views"));
  auto* sectionPage = new QWidget(Views);
  auto* sectionGrid = new QGridLayout(sectionPage);
  LPhi2 = new QLabel(sectionPage);
  LPhi2->setObjectName(QStringLiteral("LPhi2"));
  SectionPhi2 = new QSlider(Qt::Horizontal, sectionPage);
  SectionPhi2->setObjectName(QStringLiteral("SectionPhi2"));
  SectionPhi2->setRange(0, 90);
  SectionPhi2->setSingleStep(5);
  SectionPhi2->setPageStep(15);
  SectionPhi2->setTickInterval(15);
  SectionPhi2->setTickPosition(QSlider::TicksBelow);
  SectionPhi2->setValue(45);
  Section = Picture_Label("Section", sectionPage);
  sectionGrid->addWidget(LPhi2, 0, 0);
  sectionGrid->addWidget(SectionPhi2, 0, 1);
  sectionGrid->addWidget(Section, 1, 0, 1, 2);
  sectionGrid->setRowStretch(1, 1);
  Views->addTab(sectionPage, QString());
  Grid = Picture_Label("Grid", Views);
  Fibres = Picture_Label("Fibres", Views);
  Ipf = Picture_Label("Ipf", Views);
  for (QLabel* view : {Grid, Fibres, Ipf}) Views->addTab(Scrolled(view, Views), QString());

  Figures = new QTableWidget(0, 3, this);
  Figures->setObjectName(QStringLiteral("Figures"));
  Components = new QTableWidget(0, 6, this);
  Components->setObjectName(QStringLiteral("Components"));
  for (QTableWidget* t : {Figures, Components}) {
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* copy = new QAction(t);
    copy->setObjectName(QStringLiteral("CopyCells"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    t->addAction(copy);
    t->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy, &QAction::triggered, this, [this, t] { Copy_Cells(t); });
  }
  BSave = new QPushButton(this);
  BSave->setObjectName(QStringLiteral("BSave"));
  BExport = new QPushButton(this);
  BExport->setObjectName(QStringLiteral("BExport"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BExport);
  buttons->addWidget(BSave);
  grid->addWidget(Summary, 0, 0);
  grid->addWidget(Warnings, 1, 0);
  grid->addWidget(Views, 2, 0);
  grid->addWidget(Figures, 3, 0);
  grid->addWidget(Components, 4, 0);
  grid->addLayout(buttons, 5, 0);
  grid->setRowStretch(2, 3);
  grid->setRowStretch(4, 1);
  connect(SectionPhi2, &QSlider::valueChanged, this, [this] { DrawSection(); });
  connect(BSave, &QPushButton::clicked, this, [this] { SaveClick(); });
  connect(BExport, &QPushButton::clicked, this, [this] { ExportClick(); });
  Set_Language(false);
  resize(780, 900);
}

void OdfWindow::Show_Result(std::shared_ptr<const OdfResult> result, const QString& suggestedPath,
                            bool english) {
  OdfViews views = Odf_Views(result->odf);
  Show_Result(std::move(result), std::move(views), suggestedPath, english);
}

void OdfWindow::Show_Result(std::shared_ptr<const OdfResult> result, OdfViews views,
                            const QString& suggestedPath, bool english) {
  result_ = std::move(result);
  views_ = std::move(views);
  suggestedPath_ = suggestedPath;
  levels_ = Odf_Levels(result_->odf, {});
  // The slider runs over the phi2 the ODF's box holds.
  SectionPhi2->setRange(0, int(std::lround(Odf_Ranges(result_->odf.grid).phi2)));
  english_ = !english;  // so that Set_Language fills everything
  Set_Language(english);
  DrawSection();
  DrawViews();
  show();
  raise();
  activateWindow();
}

void OdfWindow::Set_Language(bool english) {
  english_ = english;
  setWindowTitle(english ? QStringLiteral("ODF - orientation distribution function")
                         : QString::fromUtf8("ODF - funkcja rozkładu orientacji"));
  BSave->setText(english ? QStringLiteral("Save...") : QStringLiteral("Zapisz..."));
  BExport->setText(english ? QStringLiteral("Export...") : QStringLiteral("Eksportuj..."));
  const char* tabs[][2] = {{"Przekrój", "Section"},
                           {"Wszystkie przekroje", "All sections"},
                           {"Włókna", "Fibres"},
                           {"Odwrotne figury biegunowe", "Inverse pole figures"}};
  for (int k = 0; k < Views->count(); ++k)
    Views->setTabText(k, QString::fromUtf8(tabs[k][english ? 1 : 0]));
  for (QTableWidget* t : {Figures, Components})
    t->actions().first()->setText(english ? QStringLiteral("Copy") : QStringLiteral("Kopiuj"));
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
  const std::vector<OdfComponentRow>& rows = views_.components;
  Components->setRowCount(int(rows.size()));
  for (int k = 0; k < int(rows.size()); ++k) {
    const OdfComponentRow& c = rows[size_t(k)];
    Components->setItem(k, 0, Cell(QString::fromStdString(c.name), false));
    Components->setItem(k, 1, Cell(QString::fromStdString(c.miller), false));
    for (int a = 0; a < 3; ++a) {
      const double angle = a == 0 ? c.at.phi1 : a == 1 ? c.at.Phi : c.at.phi2;
      Components->setItem(k, 2 + a, Cell(c.fibre ? QString() : Number(angle, 1), true));
    }
    Components->setItem(k, 5, Cell(Number(100 * c.fraction, 1), true));
  }
  for (QTableWidget* t : {Figures, Components}) t->resizeColumnsToContents();
  // Every figure in sight; the components' table takes the rest of the height.
  int height = Figures->horizontalHeader()->height() + 2 * Figures->frameWidth();
  for (int k = 0; k < Figures->rowCount(); ++k) height += Figures->rowHeight(k);
  Figures->setFixedHeight(height);

  const bool en = english_;
  UnitCell crystal = r.odf.cell;
  crystal.laue = r.odf.grid.Crystal().Laue();
  const SampleSymmetry sample = r.odf.grid.Sample();
  const char* sampleName = sample == SampleSymmetry::Triclinic ? (en ? "triclinic" : "trójskośna")
                           : sample == SampleSymmetry::Monoclinic
                               ? (en ? "monoclinic" : "jednoskośna")
                               : (en ? "orthorhombic" : "rombowa");
  const QString stop =
      QString::fromUtf8(r.stopReason == "converged" ? (en ? "converged" : "zbieżność")
                                                    : (en ? "iteration limit" : "limit iteracji"));
  QStringList lines;
  lines << (en ? QString::fromUtf8("Crystal %1, sample %2, %3° cells, WIMV, %4 iterations (%5)")
               : QString::fromUtf8("Kryształ %1, próbka %2, komórki %3°, WIMV, iteracji: %4 (%5)"))
               .arg(System_Text(crystal, en), QString::fromUtf8(sampleName),
                    QLocale().toString(r.odf.grid.Resolution()), QString::number(r.iterations),
                    stop);
  lines << (en ? QString::fromUtf8("Texture index J = %1; maximum f = %2 mrd at φ1 = %3°, Φ = "
                                   "%4°, φ2 = %5°")
               : QString::fromUtf8("Wskaźnik tekstury J = %1; maksimum f = %2 mrd w φ1 = %3°, Φ "
                                   "= %4°, φ2 = %5°"))
               .arg(Number(r.textureIndex, 2), Number(r.maxF, 2), Number(r.maxAt.phi1, 1),
                    Number(r.maxAt.Phi, 1), Number(r.maxAt.phi2, 1));
  for (const std::string& note : r.notes) lines << QString::fromStdString(note);
  Summary->setText(lines.join(QLatin1Char('\n')));
  QStringList warnings;
  for (const std::string& w : r.warnings)
    warnings << (en ? QStringLiteral("Warning: ") : QStringLiteral("Uwaga: ")) +
                    QString::fromStdString(w);
  Warnings->setText(warnings.join(QLatin1Char('\n')));
  Warnings->setVisible(!warnings.isEmpty());
}

void OdfWindow::DrawSection() {
  LPhi2->setText(QString::fromUtf8("φ2 = %1°").arg(SectionPhi2->value()));
  if (!result_) return;
  // The whole phi1 turn is a long strip: a wider page keeps its height readable.
  const bool strip = result_->odf.grid.Phi1_Range() > 90;
  Show_Drawing(
      Sections_Drawing(result_->odf, {double(SectionPhi2->value())}, levels_, strip ? 170 : 140),
      Section, sectionImage_, QString());
}

void OdfWindow::DrawViews() {
  const Odf& odf = result_->odf;
  const QString none = english_ ? QStringLiteral("None for this crystal.")
                                : QString::fromUtf8("Brak dla tego kryształu.");
  Show_Drawing(Sections_Drawing(odf, Grid_Sections(odf), levels_), Grid, gridImage_, none);
  Show_Drawing(Fibres_Drawing(views_.fibres), Fibres, fibresImage_, none);
  Show_Drawing(Ipf_Drawing(views_.ipf, odf.cell), Ipf, ipfImage_, none);
}

void OdfWindow::Copy_Cells(QTableWidget* table) {
  const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
  if (ranges.isEmpty()) return;
  int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1;
  for (const QTableWidgetSelectionRange& r : ranges) {
    top = std::min(top, r.topRow());
    left = std::min(left, r.leftColumn());
    bottom = std::max(bottom, r.bottomRow());
    right = std::max(right, r.rightColumn());
  }
  // The rectangle round the selection; a cell inside it left unselected stays empty.
  QString text;
  for (int row = top; row <= bottom; ++row) {
    QStringList cells;
    for (int column = left; column <= right; ++column) {
      const QTableWidgetItem* item = table->item(row, column);
      cells << (item && item->isSelected() ? item->text() : QString());
    }
    text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
  }
  platform_.SetClipboardText(text);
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
  PaperFormat format = chosen == filters[1]   ? PaperFormat::Svg
                       : chosen == filters[2] ? PaperFormat::Png
                                              : PaperFormat::Pdf;
  Figure_Format(QFileInfo(path).suffix().toLower(), format);
  QByteArray bytes;
  std::string error;
  platform_.SetHourglass(true);
  Paper_Bytes(Sections_Drawing(result_->odf, Saved_Sections(), levels_), format, bytes, error);
  platform_.SetHourglass(false);
  Write(path, bytes, error);
}

void OdfWindow::ExportClick() {
  if (!result_) return;
  const bool en = english_;
  const QString figure = QStringLiteral(" (*.pdf *.svg *.png)");
  const QStringList filters{
      en ? QStringLiteral("ODF grid, text (*.txt)") : QStringLiteral("Siatka ODF, tekst (*.txt)"),
      en ? QStringLiteral("Tables, CSV (*.csv)") : QStringLiteral("Tabele, CSV (*.csv)"),
      (en ? QStringLiteral("All sections") : QStringLiteral("Wszystkie przekroje")) + figure,
      (en ? QStringLiteral("Fibres") : QString::fromUtf8("Włókna")) + figure,
      (en ? QStringLiteral("Inverse pole figures") : QStringLiteral("Odwrotne figury biegunowe")) +
          figure};
  const QFileInfo suggested(suggestedPath_);
  QString chosen;
  const QString path = platform_.SaveFileName(
      this, suggested.dir().filePath(suggested.completeBaseName() + QStringLiteral(".txt")),
      filters, QStringLiteral("txt"), chosen);
  if (path.isEmpty()) return;
  // The name's ending says what is written; a figure's name, which figure the chosen filter names
  // (all sections unless the fibres' or the inverse pole figures').
  const QString ext = QFileInfo(path).suffix().toLower();
  QByteArray bytes;
  std::string error;
  PaperFormat format;
  if (ext == QLatin1String("txt")) {
    bytes = QByteArray::fromStdString(Odf_Grid_Text(result_->odf));
  } else if (ext == QLatin1String("csv")) {
    bytes = Odf_Tables_Csv(*result_, views_.components);
  } else if (Figure_Format(ext, format)) {
    const int kind = int(filters.indexOf(chosen));
    const PaperDrawing draw =
        kind == 3   ? Fibres_Drawing(views_.fibres)
        : kind == 4 ? Ipf_Drawing(views_.ipf, result_->odf.cell)
                    : Sections_Drawing(result_->odf, Grid_Sections(result_->odf), levels_);
    platform_.SetHourglass(true);
    if (!draw)
      error = en ? "this crystal has no such figure" : "ten kryształ nie ma takiego rysunku";
    else
      Paper_Bytes(draw, format, bytes, error);
    platform_.SetHourglass(false);
  } else {
    error = en ? "the name must end in .txt (the grid), .csv (the tables), .pdf, .svg or .png"
               : "nazwa musi kończyć się na .txt (siatka), .csv (tabele), .pdf, .svg lub .png";
  }
  Write(path, bytes, error);
}

void OdfWindow::Write(const QString& path, const QByteArray& bytes, const std::string& drawError) {
  std::string error = drawError;
  if (error.empty()) {
    const QByteArray name = QFile::encodeName(path);
    if (Write_Picture_File(name.toStdString(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                           size_t(bytes.size()), error))
      return;
  }
  const QString text = english_ ? QStringLiteral("Cannot write \"%1\": %2")
                                : QString::fromUtf8("Nie można zapisać pliku \"%1\": %2");
  platform_.MessageBox(this, MsgIcon::Warning,
                       text.arg(QDir::toNativeSeparators(path), QString::fromUtf8(error.c_str())),
                       MsgButton::Ok);
}
