// The window's two languages: captions, title, About, and the words of its load messages.

#include "app/Language.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <cerrno>

#include "app/FormControls.h"
#include "app/FormView.h"
#include "app/Widgets.h"
#include "formats/FigureFile.h"

// Supplies the window's wording in Polish or English. The language comes in with each call and is
// not remembered here, so a switch takes effect on the captions only when Apply_Captions runs
// again. Messages about files take two routes: refusals and load notes are worded from codes and
// word tables, while lines about corrections arrive as finished English text and are translated by
// matching patterns. Polish literals are UTF-8 and go through fromUtf8 or QStringLiteral.
QString Window_Title(bool english) {
  return english ? QStringLiteral("Pole figures by O.P. (ver 1.0 Final)")
                 : QStringLiteral("Figury biegunowe - O.P. (ver 1.0 Final)");
}

// polish stays null wherever this function has no Polish words, and the text in result.error is
// then the answer. For the refused kinds of file the English window takes result.error as well;
// only the common system errors have English words here.
QString RefusalReason(const FigureLoad& result, bool english) {
  const char* polish = nullptr;
  switch (result.refusal) {
    case PFRefusal::Directory:
      polish = "jest katalogiem";
      break;
    case PFRefusal::NamedPipe:
      polish = "jest potokiem nazwanym (FIFO)";
      break;
    case PFRefusal::CharacterDevice:
      polish = "jest urządzeniem znakowym";
      break;
    case PFRefusal::BlockDevice:
      polish = "jest urządzeniem blokowym";
      break;
    case PFRefusal::Socket:
      polish = "jest gniazdem";
      break;
    case PFRefusal::NotRegular:
      polish = "nie jest zwykłym plikiem";
      break;
    // The Polish text is built from the numbers: a fileSize of 314572800 gives "ma 300.0 MiB
    // (314572800 bajtów)". The limit is divided as an integer, so it shows whole MiB. In English
    // the case falls through to result.error.
    case PFRefusal::TooLarge:
      if (!english)
        return QStringLiteral("ma %1 MiB (%2 bajtów), więcej niż limit %3 MiB")
            .arg(static_cast<double>(result.fileSize) / (1024.0 * 1024.0), 0, 'f', 1)
            .arg(result.fileSize)
            .arg(kPFMaxFileBytes / (1024 * 1024));
      break;
    case PFRefusal::SystemError:
      // The common answers of the system in the window's own words, whatever the locale.
      switch (result.errorNumber) {
        case ENOENT:
          return english ? QStringLiteral("no such file")
                         : QString::fromUtf8("nie ma takiego pliku");
        case EACCES:
        case EPERM:
          return english ? QStringLiteral("permission denied")
                         : QString::fromUtf8("brak uprawnień do odczytu");
        case ENOTDIR:
          return english ? QStringLiteral("a part of the path is not a folder")
                         : QString::fromUtf8("część ścieżki nie jest katalogiem");
        case ENAMETOOLONG:
          return english ? QStringLiteral("the name is too long")
                         : QString::fromUtf8("nazwa jest za długa");
        // Any other error number leaves polish null, so both languages show the text that came
        // with the result.
        default:
          break;
      }
      break;
    default:
      break;
  }
  // The two sources differ in encoding: the literals above are UTF-8, while the error text is
  // decoded by the locale's own encoding.
  if (!english && polish) return QString::fromUtf8(polish);
  return QString::fromLocal8Bit(result.error.c_str());
}

// Built once, on the first call, and kept until the program ends, so the reference may be held.
// The entries are fragments of sentences: their leading and trailing spaces, colons and brackets
// belong to them and must survive a rewording. A field not set here keeps the English default of
// PFNoteWords.
const PFNoteWords& PolishNoteWords() {
  static const PFNoteWords words = [] {
    PFNoteWords w;
    w.in = " w ";
    w.nothingDrawn = "nic nie narysowano";
    w.notDrawnList = "nie narysowano: ";
    w.noCircleOne = " (brak koła dla tej rodziny)";
    w.noCircleMany = " (brak koła dla tych rodzin)";
    w.showFamilies = ": nadaj kołu tę rodzinę (menu etykiety koła)";
    w.fourIndex =
        ": cztery wskaźniki osi heksagonalnych, a komórka nie jest heksagonalna "
        "(a = b, gamma 120)";
    w.twoTheta = " (2θ ";
    w.degreesIs = "°) to ";
    w.asGiven = ", rodzina podana";
    w.nameReplaced = " z nazwy pliku zastąpiona podaną rodziną ";
    w.alreadyShows = " pokazuje już ";
    w.notDrawn = "; nie narysowano";
    w.cutOffInHeader = "urwana w nagłówku";
    w.cutOffAfterRing = "urwana po pierścieniu ";
    w.ringOf = " z ";
    w.damaged = ": nagłówek nie opisuje figury do narysowania";
    w.notNumbers = ": tekst wśród zliczeń, czytany kolumnami";
    w.empty = " puste";
    w.coincides = " ma tę samą odległość międzypłaszczyznową co ";
    w.orWord = " lub ";
    w.cubicByLabel = " w krysztale regularnym; umieszczona według etykiety";
    w.andMore = " i ";
    w.more = " więcej";
    return w;
  }();
  return words;
}

// Only the hint on families differs from the defaults; every other field stays as PFNoteWords
// initialises it.
const PFNoteWords& EnglishNoteWords() {
  static const PFNoteWords words = [] {
    PFNoteWords w;
    w.showFamilies = ": give a circle the family (the menu of a circle's label)";
    return w;
  }();
  return words;
}

// Translates step by step: "(111): background from file, per second" becomes "(111): tło z pliku,
// zliczenia na sekundę". A step that no pattern matches stays in English, so a change in the
// wording of the corrections needs a change in the table too.
QString CorrectedLine(const std::string& line, bool english) {
  const QString text = QString::fromStdString(line);
  if (english) return text;
  // "FIGURE: step, step, ...", each step as the corrections word it.
  const qsizetype colon = text.indexOf(QStringLiteral(": "));
  if (colon < 0) return text;
  QString figure = text.left(colon);
  // Replaces just the six letters of the word, so "figure 2" becomes "figura 2" with its space and
  // number kept.
  if (figure.startsWith(QStringLiteral("figure "))) figure.replace(0, 6, QStringLiteral("figura"));
  struct Word {
    const char* pattern;
    const char* polish;
  };
  // The order matters: the special backgrounds stand before the general "background from ", which
  // would otherwise take them and leave their endings in English. The lookahead in the first
  // pattern demands that "file" ends the step or is followed by " (", so a file called "file2.nja"
  // falls to the general row and keeps its name.
  static const Word words[] = {
      {"^background from file(?= \\(|$)", "tło z pliku"},
      {"^background from the file's background scans", "tło ze skanów tła w pliku"},
      {"^background from a figure off the peak", "tło z figury zmierzonej obok piku"},
      {"^background from ", "tło z "},
      {"^background ", "tło "},
      {"\\((\\d+) values below it set to 0\\)$", "(\\1 wartości poniżej tła ustawiono na 0)"},
      {"^per second$", "zliczenia na sekundę"},
      {"^defocusing from ", "rozogniskowanie z "},
  };
  QStringList steps = text.mid(colon + 2).split(QStringLiteral(", "));
  for (QString& step : steps) {
    bool backgroundDone = false;
    for (const Word& w : words) {
      const QRegularExpression re(QString::fromUtf8(w.pattern));
      // A row counts as a background wording if its Polish text begins with "tło", so a new one
      // must begin that way. The row for values below the background begins with a bracket and
      // still applies afterwards: "background from file (12 values below it set to 0)" becomes
      // "tło z pliku (12 wartości poniżej tła ustawiono na 0)".
      const bool background = QString::fromUtf8(w.polish).startsWith(QString::fromUtf8("tło"));
      if (background && backgroundDone) continue;  // one wording of the background a step
      if (!step.contains(re)) continue;
      step.replace(re, QString::fromUtf8(w.polish));
      if (background) backgroundDone = true;
    }
  }
  return figure + QStringLiteral(": ") + steps.join(QStringLiteral(", "));
}

// One table serves labels, buttons, actions and menus alike, held as QObject pointers and told
// apart in the loop below. A new caption needs only a new row, as long as its control is of one of
// these kinds.
void Apply_Captions(const FormControls& fc, const WindowActions& a, bool english) {
  struct Caption {
    QObject* control;
    const char* polish;
    const char* english;
  };
  // Not static, since the pointers come from the arguments of this call. The rows of BLanguage and
  // SwitchLanguage look swapped on purpose of meaning: they name the language a click leads to, so
  // the Polish window offers "English".
  const Caption table[] = {
      {fc.Label1, "Parametry komórki elementarnej.", "Unit cell."},
      {fc.Label11, "Podaj kąty Eulera:", "Select Euler angles:"},
      {fc.Label18, "Wskaźniki Millera:", "Miller indices:"},
      {fc.Redraw, "Przerysuj", "Redraw"},
      {fc.BClean, "Czyść", "Clear"},
      {fc.BLoad, "Wczytaj Plik", "Load File"},
      {fc.BRedrawContur, "<- Przerysuj", "<- Redraw"},
      {fc.CBPrzerysuj, "Zawsze", "Always"},
      {fc.CBCzysc, "Zawsze", "Always"},
      {fc.CBAll, "Nie pokazuj refleksów od dolnej części sfery.",
       "Hide poles of the lower hemisphere."},
      {fc.CBExact, "Wygładzaj kontury.", "Smooth contours."},
      {fc.CBSymmetry, "Pokaż punkty symetryczne.", "Show mirror-image poles."},
      {fc.CBSimply, "Uprość wskaźniki Millera.", "Reduce Miller indices."},
      {fc.RBShow1, "Pola", "Cells"},
      {fc.RBShow2, "Pola-Interpolowane", "Shading"},
      {fc.RBShow3, "Kontury", "Contours"},
      {fc.BAbout, "O programie", "About"},
      {fc.BLanguage, "English", "Polski"},
      {a.SavePicture, "Zapisz obraz...", "Save picture..."},
      {a.CopyPicture, "Kopiuj obraz", "Copy picture"},
      {a.FitOrientation, "Dopasuj orientację", "Fit orientation"},
      {a.DefocusCorrection, "Korekcja rozogniskowania...", "Defocusing correction..."},
      {a.ComputeOdf, "Oblicz ODF", "Compute ODF"},
      {a.ShowRecalculated, "Figury przeliczone z ODF", "Figures recalculated from the ODF"},
      {a.NormaliseMenu, "Normalizacja", "Normalisation"},
      {a.NormaliseRange, "W zmierzonym zakresie", "Over the measured range"},
      {a.NormaliseFile, "Własne mrd pliku", "The file's own mrd"},
      {a.NormaliseOdf, "Czynniki z ODF", "The ODF's factors"},
      // The menu bar; Alt and the underlined letter opens each menu.
      {a.FileMenu, "&Plik", "&File"},
      {a.OpenFile, "Otwórz...", "Open..."},
      {a.RecentMenu, "Ostatnio otwierane", "Recent files"},
      {a.SavePaper, "Zapisz figurę do publikacji...", "Save figure for paper..."},
      {a.ExportData, "Eksportuj dane...", "Export data..."},
      {a.Quit, "Zakończ", "Quit"},
      {a.EditMenu, "&Edycja", "&Edit"},
      {a.TextureMenu, "&Tekstura", "&Texture"},
      {a.ViewMenu, "&Widok", "&View"},
      {a.ModeMenu, "Sposób pokazania", "Display mode"},
      {a.ShowCells, "Pola", "Cells"},
      {a.ShowShading, "Pola-Interpolowane", "Shading"},
      {a.ShowContours, "Kontury", "Contours"},
      {a.ZoomMenu, "Powiększenie", "Zoom"},
      {a.ZoomFit, "Dopasuj do okna", "Fit to window"},
      {a.ProjectionMenu, "Rzut", "Projection"},
      {a.Stereographic, "Stereograficzny", "Stereographic"},
      {a.EqualArea, "Równopowierzchniowy", "Equal-area"},
      {a.SwitchLanguage, "English", "Polski"},
      {a.HelpMenu, "P&omoc", "&Help"},
      {a.Manual, "Instrukcja", "Manual"},
      {a.About, "O programie", "About"},
  };
  for (const Caption& c : table) {
    const QString text = QString::fromUtf8(english ? c.english : c.polish);
    // qobject_cast gives null for an object of another class and for a null pointer, so a row
    // without a control is passed over.
    if (auto* label = qobject_cast<QLabel*>(c.control))
      label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(c.control))
      button->setText(text);
    else if (auto* action = qobject_cast<QAction*>(c.control))
      action->setText(text);
    else if (auto* menu = qobject_cast<QMenu*>(c.control))
      menu->setTitle(text);
    // Has to follow the new text, as the box is sized to it. Actions are not widgets and drop out
    // here; menus are widgets and go through.
    if (auto* w = qobject_cast<QWidget*>(c.control)) FormView::FitCaption(w);
  }
  // The file dialog's filter name is no control with a text, so it is set apart from the table.
  fc.OpenDialog->FilterName = TOpenDialog::AllFilesName(english);
}
