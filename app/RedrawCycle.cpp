// The redraw cycle: the picture copied to the window, the poles recomputed over it, and the
// status panels that say whether the poles show the controls' values.

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <array>
#include <utility>

#include "app/AboutWindow.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/WindowShared.h"
#include "compose/Compose.h"
#include "poles/Poles.h"

TForm1::TForm1(PlatformServices& platform, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      platform_(platform),
      surfaceCanvas_(surface_) {
  surface_.SetSize(PictureWidth, PictureHeight);
  BuildControls();
  ConnectHandlers();
  Build_Odf_Menu();
  platform_.SetLanguage(Process.LanguageFlag == 1);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) {
    shown_ = true;
    Entry([this] { FormPaint(this); });
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (Form2 && Form2->isVisible()) {
    event->ignore();  // the About window is closed first, by its own button or frame
    return;
  }
  event->accept();
  if (Form2) Form2->hide();
  QCoreApplication::quit();
}

void TForm1::CopyPictureToWindow() {
  surfaceCanvas_.Draw(0, 0, Process.FigureBitmap);
  plotted_.clear();
  view_->update();
}

void TForm1::PanelRed(QObject*) {
  for (TPanel* p : {Panel1, Panel2, Panel3}) p->SetColour(Red);
}

void TForm1::PanelGreen() {
  for (TPanel* p : {Panel1, Panel2, Panel3}) p->SetColour(Lime);
}

void TForm1::ReCalc_FB() {
  const std::vector<PlottedPole> poles = Plot_Simulated_Poles(
      surface_, Process.Crystal, !CBAll->isChecked(), Process.ShowSymmetric == 1);
  plotted_.insert(plotted_.end(), poles.begin(), poles.end());
  view_->update();
}

void TForm1::FormPaint(QObject* Sender) {
  if (Process.FrameReady == 1) {
    CopyPictureToWindow();
    if (Process.ClearAlways == 0) RedrawClick(Sender);
    return;
  }
  if (Process.MeasuredShown == 0) {
    Compose_Frames(Process.FigureBitmap);
  } else {
    Compose_Measured(Sender);
  }
  CopyPictureToWindow();
  Process.FrameReady = 1;
}

CellOrientation TForm1::Read_Cell() {
  const std::array<std::pair<QLabel*, QLineEdit*>, 3> edges{{{La, Ea}, {Lb, Eb}, {Lc, Ec}}};
  for (auto [label, edit] : edges) {
    if (label->text() == QLatin1String("???")) {
      edit->setText(QStringLiteral("1"));
      label->setText(QStringLiteral("1"));
      FitCaption(label);
    }
  }
  double len[3];
  for (int i = 0; i < 3; ++i) {
    const QString text = edges[i].second->text();
    // The cell, the poles and the panels stay as they were, and so does whatever the handler
    // that asked for this recomputation had still to do.
    if (!TextToFloat(text, len[i])) throw HandlerError{NotAFloat(text)};
  }
  return {len[0],
          len[1],
          len[2],
          static_cast<double>(SBalfa->value()),
          static_cast<double>(SBbeta->value()),
          static_cast<double>(SBgamma->value()),
          static_cast<double>(SBfi1->value()),
          static_cast<double>(SBFI->value()),
          static_cast<double>(SBfi2->value())};
}

void TForm1::RedrawClick(QObject* Sender) {
  const CellOrientation cell = Read_Cell();
  // The poles of the families the circles show, under the symmetry of the cell.
  Process.Crystal.Families = Process.Store.SlotFamily;
  Orient_Crystal(Process.Crystal, cell);
  orientation_ = cell;
  if (Process.ClearAlways == 1) FormPaint(Sender);
  ReCalc_FB();
  PanelGreen();
}

void TForm1::BCleanClick(QObject* Sender) {
  FormPaint(Sender);
  PanelRed(Sender);
  if (Process.RedrawAlways == 1) RedrawClick(Sender);
}

void TForm1::CBCzyscClick(QObject* Sender) {
  if (CBCzysc->isChecked()) {
    BClean->setEnabled(false);
    Process.ClearAlways = 1;
    BCleanClick(Sender);
  } else {
    BClean->setEnabled(true);
    Process.ClearAlways = 0;
  }
}

void TForm1::CBPrzerysujClick(QObject* Sender) {
  if (CBPrzerysuj->isChecked()) {
    Redraw->setEnabled(false);
    Process.RedrawAlways = 1;
    RedrawClick(Sender);
  } else {
    Redraw->setEnabled(true);
    Process.RedrawAlways = 0;
  }
}

void TForm1::CBSymmetryClick(QObject* Sender) {
  Process.ShowSymmetric = CBSymmetry->isChecked() ? 1 : 0;
  RedrawClick(Sender);
}

void TForm1::CBAllClick(QObject* Sender) {
  RedrawClick(Sender);
}
