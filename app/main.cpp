#include <QApplication>

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "app/Platform.h"

int main(int argc, char** argv) {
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
