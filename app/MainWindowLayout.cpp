// The main window's controls, placed as the window description has them, and their handlers.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>

#include "app/MainWindow.h"

namespace {

// FitCaption reads the described rectangle back under this name. It travels with the widget as a
// dynamic property, so the current geometry may change without losing the original box.
const char* const DescribedBox = "describedBox";

// Returns the concrete type it was given, so a control can be built, placed and stored in its
// field in one expression, without a cast. The stored box has to be the geometry set here, since
// FitCaption measures growth from it.
template <class W>
W* Place(W* w, const char* name, int x, int y, int width, int height) {
  w->setObjectName(QLatin1String(name));
  w->setGeometry(x, y, width, height);
  w->setProperty(DescribedBox, QRect(x, y, width, height));
  return w;
}

}  // namespace

// Works from the stored box and not from the current geometry, so it can run again after a change
// of text or font: a longer caption widens the control and a shorter one brings it back to the
// described width. Controls other than labels, check boxes and radio buttons stay as they are.
void TForm1::FitCaption(QWidget* control) {
  const QRect box = control->property(DescribedBox).toRect();
  // A control that did not go through Place has no such property; toRect then gives a null
  // rectangle and the control keeps its geometry.
  if (box.isNull()) return;
  if (auto* l = qobject_cast<QLabel*>(control)) {
    // Captions longer than their box (a wider desktop font, the other language) are not
    // clipped: the box grows away from the side the caption is aligned to.
    // Right-aligned labels mirror scroll bars: room for the widest position, 359.
    const bool right = l->alignment() & Qt::AlignRight;
    const int need =
        std::max(l->sizeHint().width(),
                 right ? l->fontMetrics().horizontalAdvance(QStringLiteral("359")) : 0);
    const int w = std::max(box.width(), need);
    // QRect::right() is x + width - 1, hence the + 1. Lalfa is described at x 181 with width 12,
    // so its right edge is 193; if the text needs 20, x becomes 173 and the edge stays at 193.
    l->setGeometry(right ? box.right() + 1 - w : box.x(), box.y(), w, box.height());
  } else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
    control->resize(std::max(box.width(), control->sizeHint().width()), box.height());
  }
}

// Creates the controls and gives them their start values; nothing is computed from those values
// here. ConnectHandlers uses the pointers set here, so this has to run first, and the start values
// then raise no handler.
void TForm1::BuildControls() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Figury biegunowe - O.P. (ver 1.0 Final)"));
  // The coordinates below are pixels in this fixed area; a control moved past 680 or 481 would be
  // cut off, as the user cannot enlarge the window.
  setFixedSize(680, 481);
  move(193, 105);
  QFont f = font();
  f.setPointSize(8);
  setFont(f);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);

  view_ = new FigureView(surface_, this);
  view_->setObjectName(QStringLiteral("FigureView"));
  view_->setGeometry(0, 0, PictureWidth, PictureHeight);

  auto label = [this](const char* name, int x, int y, int w, int h, const QString& text,
                      bool right = false) {
    auto* l = Place(new QLabel(text, this), name, x, y, w, h);
    l->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    FitCaption(l);
    return l;
  };
  // Takes the letter as UTF-8, unlike the panel and edit helpers, which read their text as Latin-1
  // and suit plain digits only.
  auto greek = [&](const char* name, int x, int y, int w, int h, const char* letter, bool right) {
    QLabel* l = label(name, x, y, w, h, QString::fromUtf8(letter), right);
    QFont g = l->font();
    // A QFont holds either a point size or a pixel size: this replaces the form's 8 points, so the
    // letter keeps 13 pixels at any screen resolution.
    g.setPixelSize(13);
    l->setFont(g);
    FitCaption(l);  // again, for the letter's own font
    return l;
  };
  auto panel = [this](const char* name, int x, int y, const char* text) {
    auto* p = Place(new TPanel(QLatin1String(text), this), name, x, y, 25, 17);
    p->setAlignment(Qt::AlignCenter);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return p;
  };
  auto edit = [this](const char* name, int x, int y, int w, const char* text, int maxLength = 0) {
    auto* e = Place(new QLineEdit(QLatin1String(text), this), name, x, y, w, 21);
    // Zero leaves Qt's own limit in place. The cell edges pass 4, so "1.25" fits and a fifth
    // character is refused.
    if (maxLength > 0) e->setMaxLength(maxLength);
    e->setAcceptDrops(false);  // a file dropped here is for the window
    return e;
  };
  auto scroll = [this](const char* name, int x, int y, int min, int max, int pos) {
    auto* s = Place(new QScrollBar(Qt::Horizontal, this), name, x, y, 121, 16);
    // The range goes first because setValue clamps to the range in force, which is 0 to 99 in a
    // new scroll bar: a start position of 120 would otherwise be cut to 99.
    s->setRange(min, max);
    s->setValue(pos);
    // A click on the track or PgUp/PgDn moves by one, as does every key and wheel notch
    // (eventFilter).
    s->setSingleStep(1);
    s->setPageStep(1);
    // A scroll bar takes no focus by default; without this neither the keys nor the tab order set
    // below would reach it.
    s->setFocusPolicy(Qt::StrongFocus);
    s->installEventFilter(this);
    return s;
  };
  // Buttons are not passed to FitCaption, which has no case for them, so a caption in either
  // language has to fit the width given here.
  auto button = [this](const char* name, int x, int y, int w, int h, const QString& text) {
    return Place(new QPushButton(text, this), name, x, y, w, h);
  };
  auto check = [this](const char* name, int x, int y, int w, const QString& text, bool on) {
    auto* c = Place(new QCheckBox(text, this), name, x, y, w, 17);
    c->setChecked(on);
    FitCaption(c);
    return c;
  };
  auto radio = [this](const char* name, int x, int y, int w, const QString& text) {
    auto* r = Place(new QRadioButton(text, this), name, x, y, w, 17);
    FitCaption(r);
    return r;
  };
  const auto u = [](const char* s) { return QString::fromUtf8(s); };

  // The panels' order matters: ConnectHandlers hands PanelClick the indices 0, 1 and 2 for Panel1,
  // Panel2 and Panel3.
  Panel1 = panel("Panel1", 16, 176, "111");
  Panel2 = panel("Panel2", 232, 176, "110");
  Panel3 = panel("Panel3", 456, 176, "100");
  Label1 = label("Label1", 32, 240, 153, 13, u("Parametry komórki elementarnej."));
  Label2 = label("Label2", 32, 368, 10, 13, u("A:"));
  // The cell starts cubic: edges 1, 1, 1 and angles 90, 90, 90. The labels La, Lb, Lc, Lalfa,
  // Lbeta and Lgamma repeat these values as text of their own, so a new start value has to be
  // written in both places.
  Ea = edit("Ea", 48, 368, 33, "1", 4);
  Label3 = label("Label3", 32, 392, 10, 13, u("B:"));
  Eb = edit("Eb", 48, 392, 33, "1", 4);
  Label4 = label("Label4", 32, 416, 10, 13, u("C:"));
  Ec = edit("Ec", 48, 416, 33, "1", 4);
  Label5 = greek("Label5", 28, 272, 8, 16, "α", true);
  SBalfa = scroll("SBalfa", 48, 272, 1, 90, 90);
  Lalfa = label("Lalfa", 181, 272, 12, 13, u("90"), true);
  Label6 = greek("Label6", 29, 304, 7, 16, "β", true);
  SBbeta = scroll("SBbeta", 48, 304, 1, 90, 90);
  Lbeta = label("Lbeta", 181, 304, 12, 13, u("90"), true);
  Label7 = greek("Label7", 30, 336, 7, 16, "γ", true);
  // Up to 120: the hexagonal cell (a = b, gamma 120).
  SBgamma = scroll("SBgamma", 48, 336, 1, 120, 90);
  Lgamma = label("Lgamma", 181, 336, 12, 13, u("90"), true);
  Redraw = button("Redraw", 120, 384, 75, 25, u("Przerysuj"));
  // A small "o" set 8 pixels above its row serves as the degree sign. It starts at 196, right of
  // the value's edge at 193, and since that value is right-aligned a wider number grows away from
  // it.
  Label8 = label("Label8", 196, 264, 6, 13, u("o"));
  Label9 = label("Label9", 196, 296, 6, 13, u("o"));
  Label10 = label("Label10", 196, 328, 6, 13, u("o"));
  La = label("La", 96, 368, 6, 13, u("1"));
  Lb = label("Lb", 96, 392, 6, 13, u("1"));
  Lc = label("Lc", 96, 416, 6, 13, u("1"));
  BClean = button("BClean", 216, 384, 75, 25, u("Czyść"));
  Label11 = label("Label11", 280, 240, 88, 13, u("Podaj kąty Euler'a:"));
  Label12 = greek("Label12", 240, 272, 8, 16, "φ", false);
  // The angles run over a full turn without 360, which would repeat 0. Their value labels are
  // described for one digit, and FitCaption reserves the room for "359" at once, so later values
  // need no new fitting.
  SBfi1 = scroll("SBfi1", 264, 272, 0, 359, 0);
  Lfi1 = label("Lfi1", 419, 272, 6, 13, u("0"), true);
  Label13 = label("Label13", 428, 266, 6, 13, u("o"));
  LFI = label("LFI", 419, 304, 6, 13, u("0"), true);
  SBFI = scroll("SBFI", 264, 304, 0, 359, 0);
  SBfi2 = scroll("SBfi2", 264, 336, 0, 359, 0);
  Label15 = greek("Label15", 240, 304, 11, 16, "Φ", false);
  Label16 = greek("Label16", 240, 336, 8, 16, "φ", false);
  Label14 = label("Label14", 428, 298, 6, 13, u("o"));
  Lfi2 = label("Lfi2", 419, 336, 6, 13, u("0"), true);
  Label17 = label("Label17", 428, 330, 6, 13, u("o"));
  Label18 = label("Label18", 512, 240, 85, 13, u("Wskaźniki Millera:"));
  Label19 = label("Label19", 472, 272, 14, 13, u("H :"));
  Label20 = label("Label20", 472, 304, 10, 13, u("K:"));
  Label21 = label("Label21", 472, 336, 9, 13, u("L:"));
  // The start plane (0 0 1) and direction [1 0 0] belong together: 0*1 + 0*0 + 1*0 = 0, so the
  // direction lies in the plane. Keep this true when changing either.
  EH = edit("EH", 488, 272, 49, "0");
  EK = edit("EK", 488, 304, 49, "0");
  EL = edit("EL", 488, 336, 49, "1");
  Label22 = label("Label22", 552, 272, 11, 13, u("U:"));
  Label23 = label("Label23", 552, 304, 10, 13, u("V:"));
  Label24 = label("Label24", 552, 336, 14, 13, u("W:"));
  EU = edit("EU", 568, 272, 49, "1");
  EV = edit("EV", 568, 304, 49, "0");
  EW = edit("EW", 568, 336, 49, "0");
  BToEuler = button("BToEuler", 520, 368, 75, 25, u("<-- Euler"));
  // BToEuler covers x 520 to 595 at y 368, inside the place of CBSimply, which starts at 480 in
  // the same row and is 153 wide. The two therefore must not be visible together.
  BToEuler->hide();
  CBCzysc = check("CBCzysc", 224, 416, 65, u("Zawsze"), false);
  CBPrzerysuj = check("CBPrzerysuj", 128, 416, 65, u("Zawsze"), false);
  RBShow1 = radio("RBShow1", 312, 416, 73, u("Pola"));
  // Radio buttons with the same parent exclude each other, so these three form one group without a
  // QButtonGroup. Another radio button put straight on the window would join it.
  RBShow1->setChecked(true);
  RBShow2 = radio("RBShow2", 312, 432, 113, u("Pola-Interpolowane"));
  RBShow3 = radio("RBShow3", 312, 448, 81, u("Kontury"));
  BLoad = button("BLoad", 312, 384, 75, 25, u("Wczytaj Plik"));
  Progress = Place(new QProgressBar(this), "Progress", 8, 448, 289, 17);
  Progress->setRange(0, 100);
  Progress->setValue(0);
  Progress->setTextVisible(true);
  Progress->setFormat(QStringLiteral("%p%"));
  Progress->setAlignment(Qt::AlignCenter);
  Progress->hide();
  OpenDialog = new TOpenDialog(platform_, this);
  TBContur = Place(new TTrackBar(this), "TBContur", 376, 448, 57, 22);
  // Four contour settings, 5 to 8. The range raises the slider's own start value of 0, and the "5"
  // in EDContur has to match the value set here.
  TBContur->setRange(5, 8);
  TBContur->setValue(5);
  TBContur->setTickInterval(1);
  TBContur->setSingleStep(1);
  TBContur->setPageStep(1);
  TBContur->setTickPosition(QSlider::TicksBelow);
  EDContur = edit("EDContur", 440, 448, 20, "5");
  EDContur->setReadOnly(true);
  {
    // The field only displays the slider's value, so its background, the Base role of a line edit,
    // takes the platform's menu colour instead of the colour of an editable field.
    const Color menu = platform_.MenuColor();
    QPalette p = EDContur->palette();
    p.setColor(QPalette::Base, QColor(menu.r, menu.g, menu.b));
    EDContur->setPalette(p);
  }
  BRedrawContur = button("BRedrawContur", 488, 448, 75, 17, u("<- Przerysuj"));
  // ConnectHandlers gives this box no handler, unlike the other check boxes, so ticking it does
  // not start a redraw there.
  CBExact = check("CBExact", 464, 424, 121, u("Wygładzaj kontury."), false);
  CBSymmetry = check("CBSymmetry", 464, 400, 153, u("Pokaż punkty symetryczne."), false);
  CBSimply = check("CBSimply", 480, 368, 153, u("Uprość wskaźniki Millera."), true);
  CBAll = check("CBAll", 152, 360, 233, u("Nie pokazuj refleksów od dolnej części sfery."), true);
  BAbout = button("BAbout", 600, 448, 75, 25, u("O programie"));
  BLanguage = button("BLanguage", 600, 416, 75, 25, u("English"));
  // Subscripts for two of the Greek letters: 8 pixels right of and below Label12 and Label16, they
  // make φ1 and φ2 of two equal letters. Moving a letter means moving its digit too.
  Label25 = label("Label25", 248, 280, 6, 13, u("1"));
  Label26 = label("Label26", 248, 344, 6, 13, u("2"));
  // Beside the direction's column, where the window has room: the third index of a hexagonal
  // plane and direction, derived from the edits.
  Ei = label("Ei", 624, 288, 40, 13, u("i = 0"));
  Et = label("Et", 624, 320, 40, 13, u("t = 0"));
  Ei->hide();
  Et->hide();

  view_->lower();  // the panels lie on top of the picture
  PanelRed(this);
  setAcceptDrops(true);

  // Save and copy the picture from its menu or, from anywhere in the window, with the usual keys;
  // an edit with the focus keeps its own Ctrl+C.
  PictureMenu = new QMenu(this);
  PictureMenu->setObjectName(QStringLiteral("PictureMenu"));
  SavePicture = PictureMenu->addAction(u("Zapisz obraz..."));
  SavePicture->setObjectName(QStringLiteral("SavePicture"));
  SavePicture->setShortcut(QKeySequence::Save);
  CopyPicture = PictureMenu->addAction(u("Kopiuj obraz"));
  CopyPicture->setObjectName(QStringLiteral("CopyPicture"));
  CopyPicture->setShortcut(QKeySequence::Copy);
  for (QAction* a : {SavePicture, CopyPicture}) {
    a->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works through a widget its action belongs to, and a context menu that is not open
    // does not count. Adding the action to the window as well is what makes the keys work.
    addAction(a);
  }
  FitOrientation = PictureMenu->addAction(u("Dopasuj orientację"));
  FitOrientation->setObjectName(QStringLiteral("FitOrientation"));
  // Nothing is loaded at the start. Update_Fit_Action enables the entry once a measured figure is
  // shown and the store holds one.
  FitOrientation->setEnabled(false);
  DefocusCorrection = PictureMenu->addAction(u("Korekcja rozogniskowania..."));
  DefocusCorrection->setObjectName(QStringLiteral("DefocusCorrection"));
  FamilyMenu = new QMenu(this);
  FamilyMenu->setObjectName(QStringLiteral("FamilyMenu"));

  // This repeats the order in which the controls are created, which Qt would use by itself;
  // written out, it stays the same when lines above are moved. A new control that takes the focus
  // needs its place here.
  QWidget* tabOrder[] = {
      Ea,      Eb,          Ec,       SBalfa,  SBbeta,  SBgamma,  Redraw,   BClean,   SBfi1,
      SBFI,    SBfi2,       EH,       EK,      EL,      EU,       EV,       EW,       BToEuler,
      CBCzysc, CBPrzerysuj, RBShow1,  RBShow2, RBShow3, BLoad,    TBContur, EDContur, BRedrawContur,
      CBExact, CBSymmetry,  CBSimply, CBAll,   BAbout,  BLanguage};
  // Links neighbours, (Ea, Eb), then (Eb, Ec) and so on. The pairs have to go from front to back,
  // because each call places its second widget right after the first.
  for (size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// Call it once: connections to lambdas are not checked for duplicates, so a second call would run
// the handlers twice. The form is the context object, so the connections end with it.
void TForm1::ConnectHandlers() {
  // Change signals arrive synchronously, also for values set by code, and not for a value set to
  // what it already is: the guards of the handlers rely on that. Each handler entered from the
  // event loop is one Entry; the guards keep a recomputation from running inside a signal that
  // a handler raised itself, so a failing one ends the chain the user started.
  connect(Ea, &QLineEdit::textChanged, this, [this] { Entry([this] { EaChange(Ea); }); });
  // textChanged comes with every keystroke and, unlike textEdited, with setText too. The handlers
  // therefore meet unfinished text: typing 1.5 passes through "1" and "1.", and clearing the field
  // gives an empty string.
  connect(Eb, &QLineEdit::textChanged, this, [this] { Entry([this] { EbChange(Eb); }); });
  connect(Ec, &QLineEdit::textChanged, this, [this] { Entry([this] { EcChange(Ec); }); });
  connect(EH, &QLineEdit::textChanged, this, [this] { Entry([this] { EHChange(EH); }); });
  connect(EK, &QLineEdit::textChanged, this, [this] { Entry([this] { EKChange(EK); }); });
  connect(EL, &QLineEdit::textChanged, this, [this] { Entry([this] { ELChange(EL); }); });
  connect(EU, &QLineEdit::textChanged, this, [this] { Entry([this] { EUChange(EU); }); });
  connect(EV, &QLineEdit::textChanged, this, [this] { Entry([this] { EVChange(EV); }); });
  connect(EW, &QLineEdit::textChanged, this, [this] { Entry([this] { EWChange(EW); }); });
  connect(SBalfa, &QScrollBar::valueChanged, this,
          [this] { Entry([this] { SBalfaChange(SBalfa); }); });
  connect(SBbeta, &QScrollBar::valueChanged, this,
          [this] { Entry([this] { SBbetaChange(SBbeta); }); });
  connect(SBgamma, &QScrollBar::valueChanged, this,
          [this] { Entry([this] { SBgammaChange(SBgamma); }); });
  // Action_Show_Orientation sets the three orientation bars one after another, so the handler of
  // the first runs before the second has its new value.
  connect(SBfi1, &QScrollBar::valueChanged, this,
          [this] { Entry([this] { SBfi1Change(SBfi1); }); });
  connect(SBFI, &QScrollBar::valueChanged, this, [this] { Entry([this] { SBFIChange(SBFI); }); });
  connect(SBfi2, &QScrollBar::valueChanged, this,
          [this] { Entry([this] { SBfi2Change(SBfi2); }); });
  connect(TBContur, &QSlider::valueChanged, this,
          [this] { Entry([this] { TBConturChange(TBContur); }); });
  connect(Redraw, &QPushButton::clicked, this, [this] { Entry([this] { RedrawClick(Redraw); }); });
  connect(BClean, &QPushButton::clicked, this, [this] { Entry([this] { BCleanClick(BClean); }); });
  connect(BToEuler, &QPushButton::clicked, this,
          [this] { Entry([this] { BToEulerClick(BToEuler); }); });
  connect(BLoad, &QPushButton::clicked, this, [this] { Entry([this] { BLoadClick(BLoad); }); });
  connect(BRedrawContur, &QPushButton::clicked, this,
          [this] { Entry([this] { BRedrawConturClick(BRedrawContur); }); });
  connect(BAbout, &QPushButton::clicked, this, [this] { Entry([this] { BAboutClick(BAbout); }); });
  connect(BLanguage, &QPushButton::clicked, this,
          [this] { Entry([this] { BLanguageClick(BLanguage); }); });
  // The check boxes use clicked, which the user raises and setChecked does not, so code can set a
  // box without running its handler.
  connect(CBCzysc, &QCheckBox::clicked, this, [this] { Entry([this] { CBCzyscClick(CBCzysc); }); });
  connect(CBPrzerysuj, &QCheckBox::clicked, this,
          [this] { Entry([this] { CBPrzerysujClick(CBPrzerysuj); }); });
  connect(CBSymmetry, &QCheckBox::clicked, this,
          [this] { Entry([this] { CBSymmetryClick(CBSymmetry); }); });
  connect(CBSimply, &QCheckBox::clicked, this,
          [this] { Entry([this] { CBSimplyClick(CBSimply); }); });
  connect(CBAll, &QCheckBox::clicked, this, [this] { Entry([this] { CBAllClick(CBAll); }); });
  // A display mode reacts to being selected, not to a click on the mode already shown.
  connect(RBShow1, &QRadioButton::toggled, this, [this](bool on) {
    if (on) Entry([this] { RBShow1Click(RBShow1); });
  });
  // A change of mode raises toggled twice, off for the old button and on for the new one; the test
  // on the flag leaves one redraw. Unlike clicked, this also answers setChecked from code.
  connect(RBShow2, &QRadioButton::toggled, this, [this](bool on) {
    if (on) Entry([this] { RBShow2Click(RBShow2); });
  });
  connect(RBShow3, &QRadioButton::toggled, this, [this](bool on) {
    if (on) Entry([this] { RBShow3Click(RBShow3); });
  });
  connect(Panel1, &TPanel::clicked, this, [this] { Entry([this] { PanelClick(0); }); });
  connect(Panel2, &TPanel::clicked, this, [this] { Entry([this] { PanelClick(1); }); });
  connect(Panel3, &TPanel::clicked, this, [this] { Entry([this] { PanelClick(2); }); });
  connect(SavePicture, &QAction::triggered, this, [this] { SavePictureClick(SavePicture); });
  connect(CopyPicture, &QAction::triggered, this, [this] { CopyPictureClick(CopyPicture); });
  // FitOrientationClick brings the enabled state up to date and tests it again, so an entry left
  // enabled by an earlier state does nothing.
  connect(FitOrientation, &QAction::triggered, this,
          [this] { Entry([this] { FitOrientationClick(FitOrientation); }); });
  // The action passed as the sender is kept until the dialog is accepted and then goes on to
  // Open_PF_Files when the shown files are loaded again.
  connect(DefocusCorrection, &QAction::triggered, this,
          [this] { Entry([this] { DefocusCorrectionClick(DefocusCorrection); }); });
}
