#pragma once

#include "app/Platform.h"

struct WindowActions;
class FileOpener;
class QMainWindow;
class QObject;

// The menu bar over the form and the picture's context menu: every action of the window, found
// by name; their captions come from the language's table (Apply_Captions). The actions are made
// here; the window connects each to the room that does it.
class WindowMenus {
 public:
  WindowMenus(PlatformServices& platform, WindowActions& a, QMainWindow* window, FileOpener& files);

 private:
  // The files opened lately, each a click away.
  void Fill_Recent();

  PlatformServices& platform_;
  WindowActions& a_;
  QMainWindow* window_;
  FileOpener& files_;
};
