// The form: the picture and the controls, placed as the window description has them at 100 %,
// the controls below a larger picture at larger scales.

#include "app/FormView.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>

#include "app/FormControls.h"
#include "app/ScrollBarHabits.h"

namespace {

// The box of the window description, and the box it has at the picture's scale.
const char* const DescribedBox = "describedBox";
// Both boxes are dynamic properties on the widget itself, so Set_Scale and FitCaption need no
// table of controls. The described box stays as Place wrote it; this one is rewritten at every
// change of scale. A widget that did not go through Place has neither and reads as a null
// rectangle.
const char* const PlacedBox = "placedBox";

// Gives a new control its name and its place, and records that place under both properties, which
// are equal at 100 %. Returns the control with its own type, so a call can be assigned straight to
// a member of FormControls.
template <class W>
W* Place(W* w, const char* name, int x, int y, int width, int height) {
  w->setObjectName(QLatin1String(name));
  w->setGeometry(x, y, width, height);
  w->setProperty(DescribedBox, QRect(x, y, width, height));
  w->setProperty(PlacedBox, QRect(x, y, width, height));
  return w;
}

}  // namespace

// Widens a label, check box or radio button to hold its text, starting from the placed box rather
// than the present geometry. Repeated calls therefore do not add up, and a shorter text shrinks
// the control again, though not below its box. Call it after a change of text, font, alignment or
// placed box. Other kinds of control are left alone.
void FormView::FitCaption(QWidget* control) {
  const QRect box = control->property(PlacedBox).toRect();
  // No placed box means the control did not come through Place, so there is nothing to fit it to.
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
    // QRect::right() is x + width - 1, hence the + 1 to get the edge. A right-aligned label at x
    // 181, 12 wide, ends at 193; if it needs 18 it moves to x 175 and still ends at 193.
    l->setGeometry(right ? box.right() + 1 - w : box.x(), box.y(), w, box.height());
  } else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
    // The left edge stays, so these grow to the right, away from the box or button that is drawn
    // there.
    control->resize(std::max(box.width(), control->sizeHint().width()), box.height());
  }
}

FormView::FormView(PlatformServices& platform, FormControls& fc, const Picture& surface,
                   FigureView::Readout tip, QWidget* parent)
    : QWidget(parent) {
  BuildControls(platform, fc, surface, std::move(tip));
}

// Creates the controls at their 100 % places and fills in the pointers of fc. The controls are
// children of this form, which deletes them, so the pointers in fc are valid no longer than the
// form. The small lambdas below each make one kind of control; the table after them gives names,
// places and starting values.
void FormView::BuildControls(PlatformServices& platform_, FormControls& fc, const Picture& surface,
                             FigureView::Readout tip) {
  setObjectName(QStringLiteral("FormArea"));
  setFixedSize(FormWidth, FormHeight);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);

  // Made before the first scroll bar, because the scroll lambda installs it as the event filter of
  // each bar.
  scrollHabits_ = new ScrollBarHabits(this);
  // A child of the form, but without the box properties, so the loop in Set_Scale passes over it
  // and its geometry is set directly.
  view_ = new FigureView(surface, this, std::move(tip));
  view_->setObjectName(QStringLiteral("FigureView"));
  view_->setGeometry(0, 0, PictureWidth, PictureHeight);

  auto label = [this](const char* name, int x, int y, int w, int h, const QString& text,
                      bool right = false) {
    auto* l = Place(new QLabel(text, this), name, x, y, w, h);
    // Alignment comes before FitCaption, which reads it to choose the side the box grows to.
    l->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    FitCaption(l);
    return l;
  };
  auto greek = [&](const char* name, int x, int y, int w, int h, const char* letter, bool right) {
    QLabel* l = label(name, x, y, w, h, QString::fromUtf8(letter), right);
    QFont g = l->font();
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
    // A limit of 0 means none was asked for and leaves the default length of QLineEdit.
    if (maxLength > 0) e->setMaxLength(maxLength);
    e->setAcceptDrops(false);  // a file dropped here is for the window
    return e;
  };
  auto scroll = [this](const char* name, int x, int y, int min, int max, int pos) {
    auto* s = Place(new QScrollBar(Qt::Horizontal, this), name, x, y, 121, 16);
    // The range goes first because Qt clamps a value to the range in force: 120 would be cut to 99
    // by the default range of 0 to 99.
    s->setRange(min, max);
    s->setValue(pos);
    // A click on the track or PgUp/PgDn moves by one, as does every key and wheel notch
    // (eventFilter).
    s->setSingleStep(1);
    s->setPageStep(1);
    // A QScrollBar takes no focus by default, and setTabOrder ignores a widget that takes none.
    // StrongFocus lets both Tab and a click reach the bar, so the arrow keys work on it.
    s->setFocusPolicy(Qt::StrongFocus);
    s->installEventFilter(scrollHabits_);
    return s;
  };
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
  // The captions hold Polish and Greek letters, so they are decoded as UTF-8; the Latin-1
  // conversion in panel and edit suits plain ASCII texts only.
  const auto u = [](const char* s) { return QString::fromUtf8(s); };

  fc.Panel1 = panel("Panel1", 16, 176, "111");
  fc.Panel2 = panel("Panel2", 232, 176, "110");
  fc.Panel3 = panel("Panel3", 456, 176, "100");
  fc.Label1 = label("Label1", 32, 240, 153, 13, u("Parametry komórki elementarnej."));
  fc.Label2 = label("Label2", 32, 368, 10, 13, u("A:"));
  fc.Ea = edit("Ea", 48, 368, 33, "1", EdgeLength);
  fc.Label3 = label("Label3", 32, 392, 10, 13, u("B:"));
  fc.Eb = edit("Eb", 48, 392, 33, "1", EdgeLength);
  fc.Label4 = label("Label4", 32, 416, 10, 13, u("C:"));
  fc.Ec = edit("Ec", 48, 416, 33, "1", EdgeLength);
  fc.Label5 = greek("Label5", 28, 272, 8, 16, "α", true);
  // The starting value is repeated as literal text in the label beside the bar, here 90 in Lalfa.
  // Change both together, or the form opens with a label that disagrees with its bar.
  fc.SBalfa = scroll("SBalfa", 48, 272, 1, 90, 90);
  fc.Lalfa = label("Lalfa", 181, 272, 12, 13, u("90"), true);
  fc.Label6 = greek("Label6", 29, 304, 7, 16, "β", true);
  fc.SBbeta = scroll("SBbeta", 48, 304, 1, 90, 90);
  fc.Lbeta = label("Lbeta", 181, 304, 12, 13, u("90"), true);
  fc.Label7 = greek("Label7", 30, 336, 7, 16, "γ", true);
  // Up to 120: the hexagonal cell (a = b, gamma 120).
  fc.SBgamma = scroll("SBgamma", 48, 336, 1, 120, 90);
  fc.Lgamma = label("Lgamma", 181, 336, 12, 13, u("90"), true);
  fc.Redraw = button("Redraw", 120, 384, 75, 25, u("Przerysuj"));
  // A letter o set 8 pixels above the angle's label serves as its degree sign; the labels for the
  // other angles do the same.
  fc.Label8 = label("Label8", 196, 264, 6, 13, u("o"));
  fc.Label9 = label("Label9", 196, 296, 6, 13, u("o"));
  fc.Label10 = label("Label10", 196, 328, 6, 13, u("o"));
  fc.La = label("La", 96, 368, 6, 13, u("1"));
  fc.Lb = label("Lb", 96, 392, 6, 13, u("1"));
  fc.Lc = label("Lc", 96, 416, 6, 13, u("1"));
  fc.BClean = button("BClean", 216, 384, 75, 25, u("Czyść"));
  fc.Label11 = label("Label11", 280, 240, 88, 13, u("Podaj kąty Eulera:"));
  fc.Label12 = greek("Label12", 240, 272, 8, 16, "φ", false);
  fc.SBfi1 = scroll("SBfi1", 264, 272, 0, 359, 0);
  fc.Lfi1 = label("Lfi1", 419, 272, 6, 13, u("0"), true);
  fc.Label13 = label("Label13", 428, 266, 6, 13, u("o"));
  fc.LFI = label("LFI", 419, 304, 6, 13, u("0"), true);
  fc.SBFI = scroll("SBFI", 264, 304, 0, 359, 0);
  fc.SBfi2 = scroll("SBfi2", 264, 336, 0, 359, 0);
  fc.Label15 = greek("Label15", 240, 304, 11, 16, "Φ", false);
  fc.Label16 = greek("Label16", 240, 336, 8, 16, "φ", false);
  fc.Label14 = label("Label14", 428, 298, 6, 13, u("o"));
  fc.Lfi2 = label("Lfi2", 419, 336, 6, 13, u("0"), true);
  fc.Label17 = label("Label17", 428, 330, 6, 13, u("o"));
  fc.Label18 = label("Label18", 512, 240, 85, 13, u("Wskaźniki Millera:"));
  fc.Label19 = label("Label19", 472, 272, 14, 13, u("H :"));
  fc.Label20 = label("Label20", 472, 304, 10, 13, u("K:"));
  fc.Label21 = label("Label21", 472, 336, 9, 13, u("L:"));
  fc.EH = edit("EH", 488, 272, 49, "0");
  fc.EK = edit("EK", 488, 304, 49, "0");
  fc.EL = edit("EL", 488, 336, 49, "1");
  fc.Label22 = label("Label22", 552, 272, 11, 13, u("U:"));
  fc.Label23 = label("Label23", 552, 304, 10, 13, u("V:"));
  fc.Label24 = label("Label24", 552, 336, 14, 13, u("W:"));
  fc.EU = edit("EU", 568, 272, 49, "1");
  fc.EV = edit("EV", 568, 304, 49, "0");
  fc.EW = edit("EW", 568, 336, 49, "0");
  fc.BToEuler = button("BToEuler", 520, 368, 75, 25, u("<-- Euler"));
  fc.BToEuler->hide();
  fc.CBCzysc = check("CBCzysc", 224, 416, 65, u("Zawsze"), false);
  fc.CBPrzerysuj = check("CBPrzerysuj", 128, 416, 65, u("Zawsze"), false);
  fc.RBShow1 = radio("RBShow1", 312, 416, 73, u("Pola"));
  // The three radio buttons have the same parent, so Qt treats them as one exclusive group:
  // checking another clears this one.
  fc.RBShow1->setChecked(true);
  fc.RBShow2 = radio("RBShow2", 312, 432, 113, u("Pola-Interpolowane"));
  fc.RBShow3 = radio("RBShow3", 312, 448, 81, u("Kontury"));
  fc.BLoad = button("BLoad", 312, 384, 75, 25, u("Wczytaj Plik"));
  fc.Progress = Place(new QProgressBar(this), "Progress", 8, 448, 289, 17);
  fc.Progress->setRange(0, 100);
  fc.Progress->setValue(0);
  fc.Progress->setTextVisible(true);
  fc.Progress->setFormat(QStringLiteral("%p%"));
  fc.Progress->setAlignment(Qt::AlignCenter);
  fc.Progress->hide();
  fc.OpenDialog = new TOpenDialog(platform_, this);
  fc.TBContur = Place(new TTrackBar(this), "TBContur", 376, 448, 57, 22);
  // The contour slider runs from 5 to 8 and starts at 5, which the read-only field EDContur
  // repeats as text; keep the two the same.
  fc.TBContur->setRange(5, 8);
  fc.TBContur->setValue(5);
  fc.TBContur->setTickInterval(1);
  fc.TBContur->setSingleStep(1);
  // The default page step of 10 is wider than the whole range, so a click on the track would jump
  // to an end.
  fc.TBContur->setPageStep(1);
  fc.TBContur->setTickPosition(QSlider::TicksBelow);
  fc.EDContur = edit("EDContur", 440, 448, 20, "5");
  fc.EDContur->setReadOnly(true);
  {
    // The field shows a value and takes no typing, so its background gets the platform's menu
    // colour instead of the usual white of an edit.
    const Color menu = platform_.MenuColor();
    QPalette p = fc.EDContur->palette();
    p.setColor(QPalette::Base, QColor(menu.r, menu.g, menu.b));
    fc.EDContur->setPalette(p);
  }
  fc.BRedrawContur = button("BRedrawContur", 488, 448, 75, 17, u("<- Przerysuj"));
  fc.CBExact = check("CBExact", 464, 424, 121, u("Wygładzaj kontury."), false);
  fc.CBSymmetry = check("CBSymmetry", 464, 400, 153, u("Pokaż punkty symetryczne."), false);
  fc.CBSimply = check("CBSimply", 480, 368, 153, u("Uprość wskaźniki Millera."), true);
  fc.CBAll =
      check("CBAll", 152, 360, 233, u("Nie pokazuj refleksów od dolnej części sfery."), true);
  fc.BAbout = button("BAbout", 600, 448, 75, 25, u("O programie"));
  fc.BLanguage = button("BLanguage", 600, 416, 75, 25, u("English"));
  // The two φ labels at x 240 are 8 wide, so a 1 and a 2 at x 248, set 8 pixels lower, read as
  // their subscripts: φ1 and φ2.
  fc.Label25 = label("Label25", 248, 280, 6, 13, u("1"));
  fc.Label26 = label("Label26", 248, 344, 6, 13, u("2"));
  // Beside the direction's column, where the window has room: the third index of a hexagonal
  // plane and direction, derived from the edits.
  fc.Ei = label("Ei", 624, 288, 40, 13, u("i = 0"));
  fc.Et = label("Et", 624, 320, 40, 13, u("t = 0"));
  // Hidden at first because the form opens with gamma at 90, and these two belong to a hexagonal
  // cell.
  fc.Ei->hide();
  fc.Et->hide();

  view_->lower();  // the panels lie on top of the picture

  // Built after all the controls exist, since it copies their pointers. The order follows the
  // columns of the form and not the order of creation. BToEuler is listed though hidden; Tab skips
  // it while it is.
  QWidget* tabOrder[] = {fc.Ea,       fc.Eb,          fc.Ec,
                         fc.SBalfa,   fc.SBbeta,      fc.SBgamma,
                         fc.Redraw,   fc.BClean,      fc.SBfi1,
                         fc.SBFI,     fc.SBfi2,       fc.EH,
                         fc.EK,       fc.EL,          fc.EU,
                         fc.EV,       fc.EW,          fc.BToEuler,
                         fc.CBCzysc,  fc.CBPrzerysuj, fc.RBShow1,
                         fc.RBShow2,  fc.RBShow3,     fc.BLoad,
                         fc.TBContur, fc.EDContur,    fc.BRedrawContur,
                         fc.CBExact,  fc.CBSymmetry,  fc.CBSimply,
                         fc.CBAll,    fc.BAbout,      fc.BLanguage};
  // Each call puts the second widget right after the first, so the pairs must be linked from the
  // front: Ea to Eb, then Eb to Ec, and so on.
  for (size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// Lays the form out for a picture at this scale. Each place is worked out from the described box,
// not from the present one, so going from 1.5 to 2 and back to 1 leaves no rounding drift. The
// controls keep their size; the picture alone is enlarged.
void FormView::Set_Scale(double scale) {
  scale_ = scale;
  view_->Set_Scale(scale);
  const int pictureW = static_cast<int>(std::lround(PictureWidth * scale));
  const int pictureH = static_cast<int>(std::lround(PictureHeight * scale));
  view_->setGeometry(0, 0, pictureW, pictureH);
  // The height the picture gained over 100 %: zero at scale 1 and negative below it, which moves
  // the controls up. The form's height changes by the same amount.
  const int below = pictureH - PictureHeight;
  // Direct children only, because the boxes are in the form's coordinates; widgets nested inside a
  // control are that control's own affair.
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QRect box = w->property(DescribedBox).toRect();
    if (box.isNull()) continue;
    // What lies on the picture (the status panels) keeps its place on it; the rest moves down
    // below it, at its own size.
    const QRect placed =
        box.y() < PictureHeight
            ? QRect(static_cast<int>(std::lround(box.x() * scale)),
                    static_cast<int>(std::lround(box.y() * scale)), box.width(), box.height())
            : box.translated(0, below);
    // Stored before FitCaption runs, since that reads this property; with the old box it would put
    // the caption back where it was.
    w->setProperty(PlacedBox, placed);
    // Moves the control at its present size. A right-aligned label that had grown to the left is
    // off its place for a moment, until FitCaption works out its left edge again from the new box.
    w->setGeometry(QRect(placed.topLeft(), w->size()));
    FitCaption(w);
  }
  // At small scales the controls need more width than the picture, so the form does not get
  // narrower than FormWidth.
  setFixedSize(std::max(FormWidth, pictureW), FormHeight + below);
}
