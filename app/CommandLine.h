#pragma once

#include <QString>
#include <QStringList>

// What the program's arguments ask for, worked out before any window exists, so that --help,
// --version and a mistyped option answer without a display.
struct CommandLine {
  bool exit = false;  // answer and stop instead of starting the window
  int exitCode = 0;   // 2 for a usage error
  QString out;        // text for standard output (help, version)
  QString err;        // one line for standard error
  QString file;       // a pole-figure file to open once the window is up; empty for none
};

// arguments as QCoreApplication::arguments() gives them, the program's name first.
CommandLine ParseCommandLine(const QStringList& arguments);
