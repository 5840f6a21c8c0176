// The redraw cycle: the picture copied to the window, the poles recomputed over it, and the
// status panels that say whether the poles show the controls' values.

#include "app/RedrawCycle.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "app/AppState.h"
#include "app/Document.h"
#include "app/FormControls.h"
#include "app/ProgressGauge.h"
#include "app/Widgets.h"
#include "compose/ScaledPicture.h"
#include "poles/Frames.h"

namespace {

// Red: the poles on the picture may not match the controls. Lime: they were just recomputed from
// them.
constexpr Color Red{255, 0, 0}, Lime{0, 255, 0};

}  // namespace

// The canvas is bound to surface_, so surface_ has to stay declared before surfaceCanvas_ in the
// class.
RedrawCycle::RedrawCycle(PlatformServices& platform, FormControls& fc, WindowDocument& doc)
    : platform_(platform), fc_(fc), doc_(doc), surfaceCanvas_(surface_) {
  surface_.SetSize(PictureWidth, PictureHeight);
}

// The copy covers every disc drawn so far, on both surfaces, so plotted_ is emptied with it. It
// must list just what is on the surface, since Rescale redraws the discs from it.
void RedrawCycle::CopyPictureToWindow() {
  surfaceCanvas_.Draw(0, 0, Process.FigureBitmap);
  if (deviceScale_ != 1) scaledSurface_ = scaledBitmap_;
  plotted_.clear();
  if (view_) view_->update();
}

// Uses composed_, the settings of the last composition, and not the controls as they stand: a
// change of scale must not bring in a contour level the user has moved but not yet applied.
void RedrawCycle::Compose_Scaled() {
  if (deviceScale_ == 1) return;
  const bool measured = Process.MeasuredShown == 1 && Any_PF_Loaded(Process.Store);
  Compose_Scaled_Figures(scaledBitmap_, deviceScale_, measured ? &Process.Store : nullptr,
                         composed_);
}

// The view is given the address of one of two member pictures, and deviceScale_ decides which, so
// this has to run again after that value changes.
void RedrawCycle::Show_In_View() {
  if (view_) view_->Show(&Shown(), deviceScale_ == 1 ? 1.0 : devicePixelRatio_);
}

// A scale of 1.5 on a screen with 2 device pixels a pixel gives a device scale of 3. Before the
// first composition there is nothing to draw again; FormPaint composes at the new scale later.
void RedrawCycle::Rescale(double scale, double devicePixelRatio) {
  scale_ = scale;
  devicePixelRatio_ = devicePixelRatio;
  const double deviceScale = scale * devicePixelRatio;
  if (deviceScale == deviceScale_) return;
  deviceScale_ = deviceScale;
  if (deviceScale_ != 1 && Process.FrameReady == 1) {
    // The picture of now, and every disc on the surface (the trail included) over it.
    Compose_Scaled();
    scaledSurface_ = scaledBitmap_;
    Plot_Scaled_Poles(scaledSurface_, deviceScale_, plotted_, Process.ShowSymmetric == 1);
  }
  Show_In_View();
}

void RedrawCycle::Wipe_Poles() {
  CopyPictureToWindow();
}

void RedrawCycle::PanelRed(QObject*) {
  for (TPanel* p : {fc_.Panel1, fc_.Panel2, fc_.Panel3}) p->SetColour(Red);
}

void RedrawCycle::PanelGreen() {
  for (TPanel* p : {fc_.Panel1, fc_.Panel2, fc_.Panel3}) p->SetColour(Lime);
}

// Adds to plotted_ instead of replacing it, because without a wipe the earlier discs stay as a
// trail. The scaled surface already has those, so it gets only the new poles.
void RedrawCycle::ReCalc_FB() {
  const std::vector<PlottedPole> poles = Plot_Simulated_Poles(
      surface_, Process.Crystal, !fc_.CBAll->isChecked(), Process.ShowSymmetric == 1);
  plotted_.insert(plotted_.end(), poles.begin(), poles.end());
  if (deviceScale_ != 1)
    Plot_Scaled_Poles(scaledSurface_, deviceScale_, poles, Process.ShowSymmetric == 1);
  if (view_) view_->update();
}

// With FrameReady at 1 the finished picture is just copied; otherwise it is composed first, and no
// poles are plotted on that path. Handlers set FrameReady to 0 to force a new composition.
void RedrawCycle::FormPaint(QObject* Sender) {
  if (Process.FrameReady == 1) {
    CopyPictureToWindow();
    // The copy wiped the poles, so they are drawn again. With ClearAlways at 1 this must not
    // happen: RedrawClick calls FormPaint itself then, and the two would call each other without
    // end.
    if (Process.ClearAlways == 0) RedrawClick(Sender);
    return;
  }
  if (Process.MeasuredShown == 0) {
    Compose_Frames(Process.FigureBitmap);
  } else {
    Compose_Measured(Sender);
  }
  // Set before Compose_Scaled, which reads it.
  composed_ = Display_Settings();
  Compose_Scaled();
  CopyPictureToWindow();
  Process.FrameReady = 1;
  doc_.Touch();  // the legend follows what was composed
}

void RedrawCycle::RedrawClick(QObject* Sender) {
  // Read first, as it may throw HandlerError: the chain then ends with the crystal, the poles and
  // the panels untouched.
  const CellOrientation cell = cells_->Read_Cell();
  // The poles of the families the circles show, under the symmetry of the cell.
  Process.Crystal.Families = Process.Store.SlotFamily;
  Orient_Crystal(Process.Crystal, cell);
  doc_.Set_Orientation(cell);
  // The wipe has to come before ReCalc_FB, or it would cover the new poles.
  if (Process.ClearAlways == 1) FormPaint(Sender);
  ReCalc_FB();
  PanelGreen();
}

void RedrawCycle::BCleanClick(QObject* Sender) {
  FormPaint(Sender);
  PanelRed(Sender);
  if (Process.RedrawAlways == 1) RedrawClick(Sender);
}

// While the box is on, each redraw wipes first, so the button for it is disabled. ClearAlways is
// set before BCleanClick so that FormPaint already leaves the picture without poles.
void RedrawCycle::CBCzyscClick(QObject* Sender) {
  if (fc_.CBCzysc->isChecked()) {
    fc_.BClean->setEnabled(false);
    Process.ClearAlways = 1;
    BCleanClick(Sender);
  } else {
    fc_.BClean->setEnabled(true);
    Process.ClearAlways = 0;
  }
}

// Besides redrawing now, RedrawAlways makes the handlers that clean or recompose the picture end
// with RedrawClick, so the button is not needed meanwhile.
void RedrawCycle::CBPrzerysujClick(QObject* Sender) {
  if (fc_.CBPrzerysuj->isChecked()) {
    fc_.Redraw->setEnabled(false);
    Process.RedrawAlways = 1;
    RedrawClick(Sender);
  } else {
    fc_.Redraw->setEnabled(true);
    Process.RedrawAlways = 0;
  }
}

void RedrawCycle::CBSymmetryClick(QObject* Sender) {
  // Kept in Process because ReCalc_FB and Rescale read it there, not from the box.
  Process.ShowSymmetric = fc_.CBSymmetry->isChecked() ? 1 : 0;
  RedrawClick(Sender);
}

void RedrawCycle::CBAllClick(QObject* Sender) {
  RedrawClick(Sender);
}

ComposeSettings RedrawCycle::Display_Settings() const {
  ComposeSettings s;
  s.mode = fc_.RBShow1->isChecked()   ? DisplayMode::Cells
           : fc_.RBShow2->isChecked() ? DisplayMode::Shaded
                                      : DisplayMode::Contours;
  s.levels = fc_.TBContur->value();
  s.smooth = fc_.CBExact->isChecked();
  // The contour plot blanks its square: with the picture's own ground, so that no lighter box
  // stands behind a figure where the desktop's menus are of another grey.
  s.menuColor = PictureGround;
  return s;
}

// Leaves the figures in FigureBitmap only; FormPaint copies them to the window afterwards.
void RedrawCycle::Compose_Measured(QObject*) {
  Compose_Frames(Process.FigureBitmap);
  CopyPictureToWindow();  // the empty frames show while the figures are rendered
  platform_.SetHourglass(true);
  fc_.Progress->show();
  ProgressGauge gauge(*fc_.Progress);
  Compose_Measured_Figures(Process.FigureBitmap, Process.Store, Display_Settings(),
                           Process.Contours, gauge);
  fc_.Progress->hide();
  platform_.SetHourglass(false);
}

// Sets all three buttons by hand so that just the given one is on, then forces a new composition.
// That composition wipes the poles, and they return at once only with RedrawAlways.
void RedrawCycle::RBShowClick(QRadioButton* mode, QObject* Sender) {
  for (QRadioButton* rb : {fc_.RBShow1, fc_.RBShow2, fc_.RBShow3}) rb->setChecked(rb == mode);
  PanelRed(Sender);
  Process.FrameReady = 0;
  FormPaint(Sender);
  if (Process.RedrawAlways == 1) RedrawClick(Sender);
}

void RedrawCycle::RBShow1Click(QObject* Sender) {
  RBShowClick(fc_.RBShow1, Sender);
}
void RedrawCycle::RBShow2Click(QObject* Sender) {
  RBShowClick(fc_.RBShow2, Sender);
}
void RedrawCycle::RBShow3Click(QObject* Sender) {
  RBShowClick(fc_.RBShow3, Sender);
}

// Changes only the number shown; the picture keeps its levels until it is composed again, as by
// BRedrawConturClick.
void RedrawCycle::TBConturChange(QObject*) {
  fc_.EDContur->setText(QString::number(fc_.TBContur->value()));
}

void RedrawCycle::BRedrawConturClick(QObject* Sender) {
  Process.FrameReady = 0;
  FormPaint(Sender);
}

void RedrawCycle::Show_Store_Anew(QObject* Sender) {
  PanelRed(Sender);  // the figures change under the poles drawn over them
  Process.FrameReady = 0;
  FormPaint(Sender);
  if (Process.RedrawAlways == 1) RedrawClick(Sender);
}
