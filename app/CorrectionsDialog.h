#pragma once

// "Korekcja rozogniskowania..." / "Defocusing correction...": the corrections of an instrument's
// raw counts that every load of the session applies. Defocusing: none, a random sample's
// measurement chosen through the desktop's open dialog, or the file beside each figure named for
// it; background: the measurement's own, a constant count, or a figure measured off the peak.

#include <QDialog>

#include "app/Platform.h"
#include "formats/Corrections.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

class TCorrectionsDialog : public QDialog {
  Q_OBJECT
 public:
  // Shows current; its words in English or Polish.
  TCorrectionsDialog(PlatformServices& platform, bool english, const PFCorrections& current,
                     QWidget* parent);
  // What the controls ask for. Valid once the dialog was accepted.
  const PFCorrections& Chosen() const { return chosen_; }

  void accept() override;  // only with a file for each choice that needs one and a count >= 0

  QRadioButton *DefocusNone, *DefocusFile, *DefocusAuto;
  QLineEdit* DefocusPath;
  QPushButton* DefocusBrowse;
  QRadioButton *BackgroundFromFile, *BackgroundConstant, *BackgroundFigure;
  QLineEdit *BackgroundValue, *BackgroundPath;
  QPushButton* BackgroundBrowse;
  QPushButton *BOk, *BCancel;

 private:
  // The desktop's open dialog for one file; its name into path and choice selected.
  void Browse(QLineEdit* path, QRadioButton* choice);
  void Refuse(const QString& text);

  PlatformServices& platform_;
  bool english_;
  PFCorrections chosen_;
};
