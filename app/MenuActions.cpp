// The picture menu's actions on the window's side: when they may run, and what the window gives
// them through ActionHost.

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>

#include "app/ActionHost.h"
#include "app/AppState.h"
#include "app/CorrectionsDialog.h"
#include "app/MainWindow.h"

void TForm1::Update_Fit_Action() {
  FitOrientation->setEnabled(Process.MeasuredShown == 1 && Any_PF_Loaded(Process.Store));
  Update_Odf_Actions();
}

void TForm1::FitOrientationClick(QObject*) {
  Update_Fit_Action();
  if (!FitOrientation->isEnabled()) return;
  Fit_Orientation_Action(*this);
}

QWidget* TForm1::Action_Owner() {
  return this;
}

PlatformServices& TForm1::Action_Platform() {
  return platform_;
}

bool TForm1::Action_English() const {
  return Process.LanguageFlag == 1;
}

const PoleFigureStore& TForm1::Action_Store() const {
  return Process.Store;
}

CellOrientation TForm1::Action_Cell() {
  return Read_Cell();
}

void TForm1::Action_Show_Orientation(const std::array<int, 3>& degrees) {
  if (!SBfi1->isEnabled()) {
    End_Miller_Editing();
    CBSimply->show();
  }
  SBfi1->setValue(degrees[0]);
  SBFI->setValue(degrees[1]);
  SBfi2->setValue(degrees[2]);
  Process.MillerFromEuler = 1;
  Update_HLKUVW();  // also where a bar kept its value and raised no change
  Process.MillerFromEuler = 0;
  RedrawClick(FitOrientation);
}

void TForm1::DefocusCorrectionClick(QObject* Sender) {
  for (auto* open : findChildren<TCorrectionsDialog*>())
    if (open->isVisible()) {  // one at a time
      open->raise();
      return;
    }
  auto* dialog = new TCorrectionsDialog(platform_, Process.LanguageFlag == 1, corrections_, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Shown over the window without waiting for it, so the event loop goes on (and tests can answer
  // it); what it chose is applied when it is accepted.
  connect(dialog, &QDialog::accepted, this, [this, dialog, Sender] {
    Entry([&] {
      const PFCorrections& c = dialog->Chosen();
      const bool same = c.background == corrections_.background &&
                        c.backgroundValue == corrections_.backgroundValue &&
                        c.backgroundPath == corrections_.backgroundPath &&
                        c.defocusPath == corrections_.defocusPath;
      corrections_ = c;
      if (same || loaded_.isEmpty()) return;
      // The files shown, corrected the new way.
      placingHint_ = loadedPlacing_;
      placingHint_->cell = Window_Cell();  // the cell shown now decides the families' planes
      const QList<QByteArray> again = loaded_;
      try {
        Open_PF_Files(Sender, again);
      } catch (...) {
        placingHint_.reset();
        throw;
      }
      placingHint_.reset();
    });
  });
  dialog->open();
}
