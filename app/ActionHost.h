#pragma once

#include <QString>
#include <array>

#include "app/Platform.h"
#include "compose/Compose.h"
#include "measured/PoleFigureStore.h"

class QWidget;

// What the texture actions (the orientation fit, the ODF) need of the window: they reach it
// through this alone, never through the whole form.
class ActionHost {
 public:
  // The owner of the action's message boxes, and the desktop they are shown on.
  virtual QWidget* Action_Owner() = 0;
  virtual PlatformServices& Action_Platform() = 0;
  virtual bool Action_English() const = 0;
  // The measured figures shown.
  virtual const PoleFigureStore& Action_Store() const = 0;
  // The unit cell and orientation the controls hold; ends the handler when an edge is no number.
  virtual CellOrientation Action_Cell() = 0;
  // Puts an orientation (whole degrees) onto the Euler scroll bars as if the user had moved them:
  // labels, Miller indices and poles follow; typed Miller indices give way.
  virtual void Action_Show_Orientation(const std::array<int, 3>& degrees) = 0;
  // The indices the Miller edits show for the orientation on the bars, as the user reads them.
  virtual QString Action_Indices() const = 0;

 protected:
  ~ActionHost() = default;
};

// "Fit orientation": the orientation the measured figures show, put on the Euler scroll bars,
// and what was found said in a message.
void Fit_Orientation_Action(ActionHost& window);
