#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/OdfPictures.h"
#include "app/Platform.h"
#include "odf/Odf.h"

class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;
class QTableWidget;

// The second window of "Compute ODF": the settings it was computed with and what the reader
// should be warned of, the ODF as views (one phi2 section chosen by a slider, all sections at
// once as a grid, the fibres, the inverse pole figures), RP per figure, J and the maximum, the
// volume fractions of the named components (cells can be selected and copied), "Save..." for the
// sections figure `odf -o` writes and "Export..." for the grid as text, the tables as CSV and each
// view's figure. It stays above the main window (transient).
class OdfWindow : public QWidget {
  Q_OBJECT
 public:
  OdfWindow(PlatformServices& platform, QWidget* owner);

  // Shows an ODF with its views; suggestedPath is where the save dialogs start.
  void Show_Result(std::shared_ptr<const OdfResult> result, OdfViews views,
                   const QString& suggestedPath, bool english);
  void Show_Result(std::shared_ptr<const OdfResult> result, const QString& suggestedPath,
                   bool english);
  void Set_Language(bool english);
  const OdfResult* Result() const { return result_.get(); }

  QLabel *LPhi2, *Section, *Summary, *Warnings, *Grid, *Fibres, *Ipf;
  QSlider* SectionPhi2;
  QTabWidget* Views;
  QTableWidget *Components, *Figures;
  QPushButton *BSave, *BExport;

  // The views as drawn.
  const QImage& SectionImage() const { return sectionImage_; }
  const QImage& GridImage() const { return gridImage_; }
  const QImage& FibresImage() const { return fibresImage_; }
  const QImage& IpfImage() const { return ipfImage_; }
  void SaveClick();
  void ExportClick();
  // The selected cells of the table on the clipboard, tab-separated, a line a row: the tables'
  // "Copy" (Ctrl+C and their context menu).
  void Copy_Cells(QTableWidget* table);

  // The phi2 of the sections figure saved: the sections texture papers print for cubic metals.
  static const std::vector<double>& Saved_Sections();

 private:
  void DrawSection();
  void DrawViews();
  void FillTables();
  // Writes bytes to the path through the never-destroy path; a message names a failure.
  void Write(const QString& path, const QByteArray& bytes, const std::string& drawError);

  PlatformServices& platform_;
  std::shared_ptr<const OdfResult> result_;
  OdfViews views_;
  std::vector<double> levels_;  // the same contour levels for every section
  QImage sectionImage_, gridImage_, fibresImage_, ipfImage_;
  QString suggestedPath_;
  bool english_ = false;
};
