#pragma once

#include <vector>

#include "app/Platform.h"
#include "app/Rooms.h"
#include "compose/Compose.h"
#include "poles/Poles.h"
#include "raster/Canvas.h"
#include "raster/Picture.h"

struct FormControls;
class FigureView;
class QObject;
class QRadioButton;
class WindowDocument;

// The redraw cycle and the status panels: when the picture is composed (display mode, contour
// levels) and copied to the window's surface, when the poles are recomputed over it, and the
// three panels that say whether the poles show the controls' values.
class RedrawCycle : public PictureCycle {
 public:
  RedrawCycle(PlatformServices& platform, FormControls& fc, WindowDocument& doc);
  void Set_View(FigureView* view) { view_ = view; }
  void Set_Cell_Source(CellSource* cells) { cells_ = cells; }

  void PanelRed(QObject* Sender) override;
  void PanelGreen();
  void ReCalc_FB();
  void FormPaint(QObject* Sender) override;
  void RedrawClick(QObject* Sender) override;
  void BCleanClick(QObject* Sender);
  void CBCzyscClick(QObject* Sender);
  void CBPrzerysujClick(QObject* Sender);
  void CBSymmetryClick(QObject* Sender);
  void CBAllClick(QObject* Sender);

  // Display modes and the composition of the measured figures.
  void Compose_Measured(QObject* Sender);
  void RBShow1Click(QObject* Sender);
  void RBShow2Click(QObject* Sender);
  void RBShow3Click(QObject* Sender);
  void TBConturChange(QObject* Sender);
  void BRedrawConturClick(QObject* Sender);

  void Show_Store_Anew(QObject* Sender) override;
  void Wipe_Poles() override;

  // What the display controls ask of a composition of the measured figures, and what the last
  // composition was made with.
  ComposeSettings Display_Settings() const;
  const ComposeSettings& Composed_Settings() const { return composed_; }
  // The picture drawn again at a scale (1 = the described 680 x 220 picture) for a screen of
  // devicePixelRatio device pixels a pixel, the poles shown with it.
  void Rescale(double scale, double devicePixelRatio);
  // What the view shows: the surface, or at another scale the surface drawn again at it.
  const Picture& Shown() const { return deviceScale_ == 1 ? surface_ : scaledSurface_; }
  // The window's own picture: copies of FigureBitmap with the poles drawn over them.
  const Picture& Surface() const { return surface_; }
  // The discs of the simulated poles on the surface (the trail included) until the next copy.
  const std::vector<PlottedPole>& Plotted() const { return plotted_; }

 private:
  void CopyPictureToWindow();
  // The composed picture drawn again at the device's scale, when that is not 1.
  void Compose_Scaled();
  void Show_In_View();
  void RBShowClick(QRadioButton* mode, QObject* Sender);

  PlatformServices& platform_;
  FormControls& fc_;
  WindowDocument& doc_;
  CellSource* cells_ = nullptr;
  FigureView* view_ = nullptr;
  Picture surface_;
  Canvas surfaceCanvas_;
  std::vector<PlottedPole> plotted_;
  ComposeSettings composed_;
  double scale_ = 1, devicePixelRatio_ = 1, deviceScale_ = 1;
  Picture scaledBitmap_, scaledSurface_;
};
