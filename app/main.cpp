#include <QApplication>
#include <cstring>

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "app/Platform.h"
#include "cli/RenderMain.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "render") == 0) return RenderMain(argc, argv);
  // FigureBitmap already exists, empty, as part of the process state.
  QApplication app(argc, argv);
  QtPlatform platform;
  TForm1 form1(platform);
  TForm2 form2(&form1);
  form1.SetAboutWindow(&form2);
  form1.show();
  app.exec();
  return 0;
}
