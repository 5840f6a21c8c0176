#pragma once

#include <QString>
#include <array>

#include "app/ActionHost.h"
#include "app/Platform.h"
#include "app/Rooms.h"

struct WindowActions;
class OdfComputation;
class OdfSettingsMenu;
class QObject;
class QProgressBar;
class QWidget;
class WindowDocument;

// The texture entries of the menus on the window's side: "Fit orientation", "Compute ODF" and the
// switch between the measured figures and the ones recalculated from the ODF. What the actions
// need of the window they reach through ActionHost.
class TextureActions : private ActionHost {
 public:
  TextureActions(PlatformServices& platform, WindowActions& actions, WindowDocument& doc,
                 CellSource& cells, PictureCycle& cycle, QProgressBar* gauge, QWidget* owner);

  OdfComputation* Odf_Work() const { return odfWork_; }
  // The ODF's settings in the texture menu.
  OdfSettingsMenu* Odf_Settings() const { return settings_; }
  // Whether the actions can run: measured figures are shown, no ODF is being computed.
  void Update_Actions();
  void FitOrientationClick(QObject* Sender);
  void ComputeOdfClick(QObject* Sender);
  void ShowRecalculatedClick(QObject* Sender);
  // One of the normalisation entries chosen; a refusal says why and keeps the choice as it was.
  void NormaliseClick(QObject* Sender);

 private:
  QWidget* Action_Owner() override { return owner_; }
  PlatformServices& Action_Platform() override { return platform_; }
  bool Action_English() const override;
  const PoleFigureStore& Action_Store() const override;
  CellOrientation Action_Cell() override;
  void Action_Show_Orientation(const std::array<int, 3>& degrees) override;
  QString Action_Indices() const override;

  PlatformServices& platform_;
  WindowActions& actions_;
  WindowDocument& doc_;
  CellSource& cells_;
  PictureCycle& cycle_;
  QWidget* owner_;
  OdfComputation* odfWork_;
  OdfSettingsMenu* settings_;
};
