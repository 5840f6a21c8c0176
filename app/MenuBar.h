#pragma once

#include "app/Platform.h"

struct WindowActions;
class FileOpener;
class QMainWindow;
class QObject;

// The menu bar over the form and the picture's context menu: every action of the window, found
// by name in the window's language. The actions are made here; the window connects each to the
// room that does it.
class WindowMenus {
 public:
  WindowMenus(PlatformServices& platform, WindowActions& a, QMainWindow* window, FileOpener& files);
  void Set_Language(bool english);

 private:
  // The files opened lately, each a click away.
  void Fill_Recent();

  PlatformServices& platform_;
  WindowActions& a_;
  QMainWindow* window_;
  FileOpener& files_;
  bool english_ = false;
};
