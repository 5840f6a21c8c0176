#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What the program's arguments ask for, worked out before any window exists, so that --help,
// --version and a mistyped option answer without a display.
struct CommandLine {
  bool exit = false;     // answer and stop instead of starting the window
  int exitCode = 0;      // 2 for a usage error
  QString out;           // text for standard output (help, version)
  QString err;           // one line for standard error
  QString file;          // a pole-figure file to open once the window is up; empty for none
  QByteArray fileBytes;  // the same as the system gave it (a name need not be valid UTF-8)
};

// arguments as QCoreApplication::arguments() gives them, the program's name first; raw, when
// given, the same arguments as the system's bytes.
CommandLine ParseCommandLine(const QStringList& arguments, const QList<QByteArray>& raw = {});
