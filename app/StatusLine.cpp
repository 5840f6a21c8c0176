// The status bar: files, cell, corrections and where the figures come from.

#include "app/StatusLine.h"

#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QToolButton>

#include "app/Document.h"
#include "app/Legend.h"
#include "app/Rooms.h"

namespace {

// The object name lets the label be found with findChild or addressed in a style sheet.
QLabel* Named(QLabel* l, const char* name) {
  l->setObjectName(QLatin1String(name));
  return l;
}

}  // namespace

// The Laue class the cell carries comes before the table's: a cubic cell without one reads "cubic
// m-3m". A system not in the table gives an empty string.
QString System_Text(const UnitCell& cell, bool english) {
  struct Name {
    CrystalSystem system;
    const char *polish, *english, *laue;
  };
  // Laue classes of the holohedries (International Tables A), unless the cell chose another.
  static const Name names[] = {
      {CrystalSystem::Triclinic, "trójskośny", "triclinic", "-1"},
      {CrystalSystem::Monoclinic, "jednoskośny", "monoclinic", "2/m"},
      {CrystalSystem::Orthorhombic, "rombowy", "orthorhombic", "mmm"},
      {CrystalSystem::Tetragonal, "tetragonalny", "tetragonal", "4/mmm"},
      {CrystalSystem::Trigonal, "trygonalny", "trigonal", "-3m"},
      {CrystalSystem::Hexagonal, "heksagonalny", "hexagonal", "6/mmm"},
      {CrystalSystem::Cubic, "regularny", "cubic", "m-3m"},
  };
  const CrystalSystem system = Crystal_System_Of(cell);
  for (const Name& n : names)
    if (n.system == system)
      return QString::fromUtf8(english ? n.english : n.polish) + QLatin1Char(' ') +
             QString::fromUtf8(cell.laue ? Laue_Class_Name(*cell.laue) : n.laue);
  return {};
}

// The widgets and this object are all children of the bar, which deletes them. The closing Update
// reads the document and the cell, so both must be able to answer by the time this runs.
StatusLine::StatusLine(PlatformServices& platform, QStatusBar* bar, WindowDocument& doc,
                       CellSource& cells, FileOpener& files, QWidget* owner)
    : QObject(bar), platform_(platform), doc_(doc), cells_(cells), files_(files), owner_(owner) {
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->setSizeGripEnabled(true);
  Files = Named(new QLabel(bar), "StatusFiles");
  Cell = Named(new QLabel(bar), "StatusCell");
  Recalculated = Named(new QLabel(bar), "StatusRecalculated");
  Uncorrected = Named(new QLabel(bar), "StatusUncorrected");
  Normalisation = Named(new QLabel(bar), "StatusNormalisation");
  Uncorrected->setStyleSheet(QStringLiteral("color: #a00000"));
  Background = new QToolButton(bar);
  Background->setObjectName(QStringLiteral("StatusBackground"));
  Defocusing = new QToolButton(bar);
  Defocusing->setObjectName(QStringLiteral("StatusDefocusing"));
  for (QToolButton* b : {Background, Defocusing}) b->setAutoRaise(true);
  bar->addWidget(Files);
  bar->addWidget(Cell);
  bar->addWidget(Recalculated);
  bar->addWidget(Normalisation);
  bar->addWidget(Uncorrected);
  bar->addPermanentWidget(Background);
  bar->addPermanentWidget(Defocusing);
  // Works on a copy and resets only the background part, so a defocusing correction stays in
  // force. The value and path are cleared too, leaving nothing behind from the old choice.
  // Set_Corrections loads the files again and may throw HandlerError, which Entry turns into a
  // message box.
  connect(Background, &QToolButton::clicked, this, [this] {
    PFCorrections c = doc_.Corrections();
    c.background = PFCorrections::Background::FromFile;
    c.backgroundValue = 0;
    c.backgroundPath.clear();
    Entry(platform_, owner_, [&] { files_.Set_Corrections(Background, c); });
  });
  // The mirror of the handler above: an empty path means no defocusing correction, and the
  // background is left alone.
  connect(Defocusing, &QToolButton::clicked, this, [this] {
    PFCorrections c = doc_.Corrections();
    c.defocusPath.clear();
    Entry(platform_, owner_, [&] { files_.Set_Corrections(Defocusing, c); });
  });
  // Whatever changes the document brings the whole bar up to date, including the buttons'
  // disappearance after a click has turned a correction off.
  connect(&doc, &WindowDocument::Changed, this, &StatusLine::Update);
  Update();
}

void StatusLine::Set_Language(bool english) {
  english_ = english;
  Update();
}

// Rebuilds every text from the current state instead of tracking what changed, so it can be called
// at any time and as often as needed.
void StatusLine::Update() {
  const bool en = english_;
  const auto u = [](const char* s) { return QString::fromUtf8(s); };
  const WindowDocument::Files& shown = doc_.Shown();
  Files->setText(shown.names.isEmpty() ? (en ? u("No file shown") : u("Brak pliku"))
                                       : (en ? u("Files: %1") : u("Pliki: %1")).arg(shown.names));
  // Window_Cell and not Read_Cell: this runs while the user may be halfway through typing an edge,
  // and Read_Cell would end the handler there, while Window_Cell takes such an edge as 1.
  const UnitCell cell = cells_.Window_Cell();
  const QLocale locale;
  // Six significant digits with the locale's decimal sign: 2.950812 shows as 2.95081, or 2,95081
  // where a comma is used.
  const auto edge = [&](double v) { return locale.toString(v, 'g', 6); };
  // The three edges go in through one arg call, which fills %1 to %3 together; the later calls
  // each fill the lowest number still left.
  Cell->setText(u("a=%1 b=%2 c=%3 α=%4° β=%5° γ=%6°: %7")
                    .arg(edge(cell.a), edge(cell.b), edge(cell.c))
                    .arg(cell.alpha)
                    .arg(cell.beta)
                    .arg(cell.gamma)
                    .arg(System_Text(cell, en)));
  Recalculated->setText(en ? u("Recalculated from the ODF") : u("Przeliczone z ODF"));
  // Cleared unless the recalculated figures are the ones shown, so the label stays in the bar but
  // is empty.
  if (!doc_.Recalculated()) Recalculated->clear();
  Normalisation->setText(Normalisation_Words(doc_.Normalisation(), en));
  // Whole, however the bar shares its width: the words say what the numbers mean.
  Normalisation->setMinimumWidth(
      Normalisation->fontMetrics().horizontalAdvance(Normalisation->text()) +
      2 * Normalisation->margin());
  // Why, in the tip: a reason can be long.
  Uncorrected->setText(shown.uncorrectedBecause.isEmpty()
                           ? QString()
                           : (en ? u("Shown uncorrected") : u("Pokazane bez korekcji")));
  // Set even when the reason is empty, which removes the tip of an earlier load.
  Uncorrected->setToolTip(shown.uncorrectedBecause);

  const PFCorrections& c = doc_.Corrections();
  QString background;
  switch (c.background) {
    // Nothing was chosen for the session, so the text stays empty and the button is hidden below:
    // there is no correction for a click to turn off.
    case PFCorrections::Background::FromFile:
      break;
    case PFCorrections::Background::Value:
      background = (en ? u("Background: %1 ✕") : u("Tło: %1 ✕"))
                       .arg(locale.toString(c.backgroundValue, 'g', 6));
      break;
    case PFCorrections::Background::Figure:
      // Only the file name is shown, without its folder, to keep the button short.
      background = (en ? u("Background: %1 ✕") : u("Tło: %1 ✕"))
                       .arg(QFileInfo(QString::fromStdString(c.backgroundPath)).fileName());
      break;
  }
  Background->setText(background);
  Background->setVisible(!background.isEmpty());
  Background->setToolTip(en ? u("The background correction of the session: a click turns it off")
                            : u("Korekcja tła w tej sesji: kliknięcie ją wyłącza"));
  // The path "auto" is a keyword and not a file, so it gets words of its own; another path is
  // shown by its file name.
  const QString defocus = c.defocusPath == "auto"
                              ? (en ? u("beside each file") : u("obok każdego pliku"))
                              : QFileInfo(QString::fromStdString(c.defocusPath)).fileName();
  // An empty path clears the text, and the button is hidden with it.
  Defocusing->setText(c.defocusPath.empty()
                          ? QString()
                          : (en ? u("Defocusing: %1 ✕") : u("Rozogniskowanie: %1 ✕")).arg(defocus));
  Defocusing->setVisible(!c.defocusPath.empty());
  // Whole, however long: the window grows rather than cut a word of its state.
  for (QLabel* l : {Files, Cell, Recalculated, Uncorrected})
    l->setMinimumWidth(l->sizeHint().width());
  Defocusing->setToolTip(en ? u("The defocusing correction of the session: a click turns it off")
                            : u("Korekcja rozogniskowania w tej sesji: kliknięcie ją wyłącza"));
}
