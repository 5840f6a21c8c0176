// The window as a module of its own, loaded by the program only when no picture is rendered
// headless: a `pole-figures render` never pays for loading Qt's widgets.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

#include "app/AboutWindow.h"
#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/Platform.h"

extern "C" __attribute__((visibility("default"))) int pole_figures_window_main(int argc,
                                                                               char** argv) {
  // The arguments are read before the window application exists, so --help, --version and a
  // usage error need no display.
  CommandLine command;
  {
    QCoreApplication core(argc, argv);
    QList<QByteArray> raw;
    for (int k = 0; k < argc; ++k) raw << QByteArray(argv[k]);
    command = ParseCommandLine(QCoreApplication::arguments(), raw);
  }
  if (command.exit) {
    std::fputs(command.out.toLocal8Bit().constData(), stdout);
    if (!command.err.isEmpty()) std::fprintf(stderr, "%s\n", command.err.toLocal8Bit().constData());
    return command.exitCode;
  }

  // FigureBitmap already exists, empty, as part of the process state.
  QApplication app(argc, argv);
  QtPlatform platform;
  TForm1 form1(platform);
  TForm2 form2(&form1);
  form1.SetAboutWindow(&form2);
  form1.show();  // the first paint sizes the picture and draws the empty frames
  if (!command.file.isEmpty()) form1.Open_PF_File(&form1, command.fileBytes);
  app.exec();
  return 0;
}
