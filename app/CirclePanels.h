#pragma once

#include "app/Platform.h"
#include "app/Rooms.h"
#include "geometry/Crystal.h"

struct FormControls;
class QMenu;
class QObject;
class QWidget;
class WindowDocument;

// The families of the three circles: the menu of a circle's panel, the defaults each crystal
// system brings, and what follows a choice (captions, poles, measured figures placed anew).
class CirclePanels : public CellWatcher {
 public:
  CirclePanels(PlatformServices& platform, FormControls& fc, QMenu* familyMenu, WindowDocument& doc,
               CellSource& cells, FileOpener& files, PictureCycle& cycle, QWidget* owner);

  void PanelClick(int circle);
  void Set_Circle_Family(QObject* Sender, int circle, PlaneHkl family);
  // The circle's family typed by the user; a label that names no plane is refused.
  void Type_Circle_Family(QObject* Sender, int circle);
  // The cell changed: under another crystal system the circles take that system's families and
  // the files shown are placed anew by its equivalence; the Miller edits and their captions
  // follow the cell's indices.
  bool Cell_Changed(QObject* Sender) override;
  void Update_Panel_Captions();

 private:
  PlatformServices& platform_;
  FormControls& fc_;
  QMenu* familyMenu_;
  WindowDocument& doc_;
  CellSource& cells_;
  FileOpener& files_;
  PictureCycle& cycle_;
  QWidget* owner_;
  CrystalSystem system_ = CrystalSystem::Cubic;  // the system the circles' families are for
};
