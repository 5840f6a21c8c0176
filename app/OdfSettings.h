#pragma once

#include <QObject>
#include <optional>

#include "geometry/Crystal.h"

class CellSource;
class OdfComputation;
class QAction;
class QActionGroup;
class QMenu;

// The ODF's settings in the texture menu, chosen before "Compute ODF": the sample's symmetry, the
// size of the orientation cells and, where the cell's lattice allows more than one, its Laue
// class. The choices are those of the computation (OdfComputation::Options and Laue): the menu
// shows them as they stand each time it opens.
class OdfSettingsMenu : public QObject {
 public:
  OdfSettingsMenu(OdfComputation& work, CellSource& cells, QMenu* texture, QAction* before);

  // Captions in the window's language, the checks as the computation's settings stand, the Laue
  // classes of the cell's lattice.
  void Refresh();

  QMenu *SampleMenu, *CellsMenu, *LaueMenu;

 private:
  OdfComputation& work_;
  CellSource& cells_;
  QActionGroup *sample_, *cells_group_, *laue_;
};
