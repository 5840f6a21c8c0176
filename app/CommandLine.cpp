#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include "app/NativeNames.h"
#include "formats/Layouts.h"

CommandLine ParseCommandLine(const QStringList& arguments, const QList<QByteArray>& raw) {
  CommandLine result;
  const QString program =
      arguments.isEmpty() ? QStringLiteral("pole-figures") : QFileInfo(arguments[0]).fileName();

  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);  // -platform xcb
  // Every layout the readers know, from their table, so a new one is named here too.
  QStringList layouts{QStringLiteral("popLA (*.pf *.epf *.gpf)")};
  for (const PFLayout& layout : PF_Layouts()) layouts << QString::fromUtf8(layout.filter);
  parser.setApplicationDescription(
      QStringLiteral("Pole figures of the {111}, {110} and {100} planes in stereographic "
                     "projection: the poles of one crystal orientation, over measured pole figures "
                     "read from files of these layouts, recognised by their content: %2.\n"
                     "\n"
                     "  %1 render --help   draws pictures without a window: the window's picture "
                     "as PNG, paper figures as SVG, PDF or PNG\n"
                     "  %1 fit --help      finds the orientations the measured figures show\n"
                     "  %1 odf --help      the orientation distribution (ODF) the figures give")
          .arg(program, layouts.join(QStringLiteral(", "))));
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help and exit."));
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Show the version and exit."));
  parser.addOption(help);
  parser.addOption(version);
  // The toolkit's own options, passed on to it; accepted here so they are no usage error.
  for (const char* name : {"platform", "style", "display"}) {
    QCommandLineOption qt(QLatin1String(name), QString(), QStringLiteral("value"));
    qt.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(qt);
  }
  parser.addPositionalArgument(
      QStringLiteral("file"),
      QStringLiteral("A pole-figure file to show at start, as if opened with \"Wczytaj Plik\"."),
      QStringLiteral("[file]"));

  auto usage = [&](const QString& why) {
    result.exit = true;
    result.exitCode = 2;
    result.err = QStringLiteral("%1: %2 (try '%1 --help')").arg(program, why);
    return result;
  };
  if (!parser.parse(arguments)) {
    // The parser names an unknown option without its dashes; the user is shown what was typed.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
      for (const QString& arg : arguments.mid(1)) {
        if (arg == QLatin1String("--")) break;
        if (!arg.startsWith(QLatin1Char('-'))) continue;
        QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        name = name.left(name.indexOf(QLatin1Char('=')));
        if (name == unknown.first()) return usage(QStringLiteral("unknown option '%1'").arg(arg));
      }
    }
    return usage(parser.errorText());
  }
  if (parser.isSet(help)) {
    result.exit = true;
    // The usage line names the program alone, not the path it was started by.
    result.out = parser.helpText();
    const qsizetype end = result.out.indexOf(QLatin1String(" [options]"));
    if (result.out.startsWith(QLatin1String("Usage: ")) && end > 7)
      result.out.replace(7, end - 7, program);
    return result;
  }
  if (parser.isSet(version)) {
    result.exit = true;
    result.out = QStringLiteral("%1 %2\n").arg(program, QStringLiteral(POLE_VERSION));
    return result;
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1)
    return usage(QStringLiteral("one file at a time (got %1)").arg(files.size()));
  // "-" conventionally means standard input, which a window that loads named files cannot use.
  if (files == QStringList{QStringLiteral("-")} &&
      !arguments.mid(1, arguments.indexOf(QStringLiteral("-")) - 1).contains(QStringLiteral("--")))
    return usage(QStringLiteral(
        "-: reading standard input is not supported; name the file (./- for a file called -)"));
  if (!files.isEmpty()) {
    result.file = files.first();
    result.fileBytes = Argument_Bytes(raw, result.file);
  }
  return result;
}
