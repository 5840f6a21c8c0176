#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/Platform.h"
#include "odf/Odf.h"

class QLabel;
class QPushButton;
class QSlider;
class QTableWidget;

// The second window of "Compute ODF": the phi2 sections of the ODF (a slider chooses phi2), the
// volume fractions of the named components, RP per figure, J and the maximum, and "Save..." for
// the sections figure, the one `odf -o` writes. It stays above the main window (transient).
class OdfWindow : public QWidget {
  Q_OBJECT
 public:
  OdfWindow(PlatformServices& platform, QWidget* owner);

  // Shows an ODF; suggestedPath is where the save dialog starts.
  void Show_Result(std::shared_ptr<const OdfResult> result, const QString& suggestedPath,
                   bool english);
  void Set_Language(bool english);
  const OdfResult* Result() const { return result_.get(); }

  QLabel *LPhi2, *Section, *Summary;
  QSlider* SectionPhi2;
  QTableWidget *Components, *Figures;
  QPushButton* BSave;

  // The section shown, as drawn.
  const QImage& SectionImage() const { return sectionImage_; }
  void SaveClick();

  // The phi2 of the sections figure saved: the sections texture papers print for cubic metals.
  static const std::vector<double>& Saved_Sections();

 private:
  void DrawSection();
  void FillTables();

  PlatformServices& platform_;
  std::shared_ptr<const OdfResult> result_;
  std::vector<double> levels_;  // the same contour levels for every section
  QImage sectionImage_;
  QString suggestedPath_;
  bool english_ = false;
};
