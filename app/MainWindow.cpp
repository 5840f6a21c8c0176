// The main window: its rooms built and wired to the controls and the menus.

#include "app/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "app/AboutWindow.h"
#include "app/AppState.h"
#include "app/CellEditors.h"
#include "app/CirclePanels.h"
#include "app/CommandLine.h"
#include "app/DataExport.h"
#include "app/Document.h"
#include "app/FileLoader.h"
#include "app/FormView.h"
#include "app/Language.h"
#include "app/Legend.h"
#include "app/MenuBar.h"
#include "app/NativeNames.h"
#include "app/OdfAction.h"
#include "app/PicturesOut.h"
#include "app/RedrawCycle.h"
#include "app/StatusLine.h"
#include "app/TextureActions.h"
#include "app/Widgets.h"

// Builds the main window and hands each user action to the part that does the work: the redraw
// cycle, the cell editors, the file loader, the circle panels, the picture output and the texture
// actions. These parts share one WindowDocument, and its Changed signal brings the title and the
// legend up to date. Control signals and menu actions pass through Entry on their way to a
// handler, and files arriving by drop or through the Open_PF calls end in the loader's
// Open_PF_Files. The constructor creates the parts in the order they need each other, and connects
// signals only once all of them exist. Scaling goes through Place_Picture, whether a zoom was
// chosen or the picture follows the window's size.
TForm1::TForm1(PlatformServices& platform, QWidget* parent)
    : QMainWindow(parent, Qt::Window), platform_(platform), doc_(new WindowDocument) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Window_Title(false));
  QFont f = font();
  f.setPointSize(8);
  setFont(f);
  move(193, 105);

  // The cycle comes first because the view below is built on its surface. It needs the view and
  // the editors in turn, so those are handed to it by setters once they exist.
  cycle_ = std::make_unique<RedrawCycle>(platform, *this, *doc_);
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("Central"));
  setCentralWidget(central);
  // Resizes of the central widget reach eventFilter from here on, before form_ is created, which
  // is why the filter tests form_.
  central->installEventFilter(this);
  form_ = new FormView(
      platform, *this, cycle_->Surface(), [this](QPoint at) { return FigureTip(at); }, central);
  legend_ = new Legend(*doc_, central);
  cycle_->Set_View(form_->View());
  // The editors take the cycle by reference and the cycle takes the editors as its cell source, so
  // one side of the pair has to be set after construction. The circle panels are joined to the
  // editors in the same way further down.
  editors_ = std::make_unique<CellEditors>(platform, *this, *cycle_, this);
  cycle_->Set_Cell_Source(editors_.get());
  loader_ = std::make_unique<FileLoader>(platform, *this, *doc_, *cycle_, *editors_, this);
  menus_ = std::make_unique<WindowMenus>(platform, *this, this, *loader_);
  circles_ = std::make_unique<CirclePanels>(platform, *this, FamilyMenu, *doc_, *editors_, *loader_,
                                            *cycle_, this);
  editors_->Set_Cell_Watcher(circles_.get());
  pictures_ = std::make_unique<PicturesOut>(platform, *this, *doc_, *cycle_, this);
  texture_ =
      std::make_unique<TextureActions>(platform, *this, *doc_, *editors_, *cycle_, Progress, this);
  OdfWork = texture_->Odf_Work();
  status_ = new StatusLine(platform, statusBar(), *doc_, *editors_, *loader_, this);

  Apply_Captions(*this, *this, false);
  cycle_->PanelRed(this);
  setAcceptDrops(true);
  // Connected after the captions and the first panel state are set, so nothing changed up to here
  // runs a handler connected below.
  ConnectHandlers();
  ConnectMenus();
  // The picture is placed before the window is sized, because Place_Picture sets the central
  // widget's minimum size and the size hints depend on it.
  Place_Picture(1);
  resize(sizeHint().expandedTo(minimumSizeHint()));
  platform_.SetLanguage(Process.LanguageFlag == 1);
}

// Defined in this file, where the headers of the parts are included, because a unique_ptr must see
// the complete type of the object it deletes.
TForm1::~TForm1() = default;

const Picture& TForm1::Surface() const {
  return cycle_->Surface();
}

QImage TForm1::SurfaceImage() const {
  return pictures_->SurfaceImage();
}

// The view receives this as a callback before pictures_ is created, so a tip asked for that early
// is answered with an empty string.
QString TForm1::FigureTip(QPoint at) const {
  return pictures_ ? pictures_->FigureTip(at) : QString();
}

const PFCorrections& TForm1::Corrections() const {
  return doc_->Corrections();
}

void TForm1::FormPaint(QObject* Sender) {
  cycle_->FormPaint(Sender);
}

// Text paths are turned into the native byte form the loader works with. The QByteArray overload
// passes its bytes on as they are, so a name that does not survive conversion to text can still be
// opened.
void TForm1::Open_PF_File(QObject* Sender, const QString& path) {
  loader_->Open_PF_Files(Sender, {Native_Path(path)});
}

void TForm1::Open_PF_File(QObject* Sender, const QByteArray& path) {
  loader_->Open_PF_Files(Sender, {path});
}

void TForm1::Open_PF_Files(QObject* Sender, const QList<QByteArray>& paths) {
  loader_->Open_PF_Files(Sender, paths);
}

// The first show draws the picture and starts listening for a change of screen. Later shows only
// rescale, which picks up the device pixel ratio of the moment.
void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shown_) {
    // Set before drawing, so a further show event raised on the way does not draw and connect a
    // second time.
    shown_ = true;
    Entry(platform_, this, [this] { cycle_->FormPaint(this); });
    // Moved to a screen of other device pixels, the picture is drawn again for them.
    if (QWindow* window = windowHandle())
      connect(window, &QWindow::screenChanged, this, [this] { Place_Picture(form_->Scale()); });
  }
  // On the screen the window is shown on, with its device pixels.
  cycle_->Rescale(form_->Scale(), form_->View()->devicePixelRatioF());
}

// Refuses to close while the About window is visible. Otherwise it quits the application
// explicitly, so the end of the program does not depend on which other windows, such as the
// manual, are still open.
void TForm1::closeEvent(QCloseEvent* event) {
  if (Form2 && Form2->isVisible()) {
    event->ignore();  // the About window is closed first, by its own button or frame
    return;
  }
  event->accept();
  if (Form2) Form2->hide();
  QCoreApplication::quit();
}

// The global position is mapped into the view, so the test holds whichever child widget the event
// came through. Outside the view the event is ignored and no menu opens.
void TForm1::contextMenuEvent(QContextMenuEvent* event) {
  // Anywhere on the picture, the status panels lying on it included.
  FigureView* view = form_->View();
  if (!view->rect().contains(view->mapFromGlobal(event->globalPos()))) {
    event->ignore();
    return;
  }
  // The actions are refreshed before the menu appears, so their state matches the document at this
  // moment.
  texture_->Update_Actions();
  PictureMenu->popup(event->globalPos());
}

// Reads the language from Process.LanguageFlag, so a language switch must set the flag before
// calling this. With no names shown, the title is the program's alone, without the dash.
void TForm1::ShowTitle() {
  const QString title = Window_Title(Process.LanguageFlag == 1);
  const QString& names = doc_->Shown().names;
  // The desktop's convention: the document first, then the program.
  setWindowTitle(names.isEmpty() ? title : names + QStringLiteral(" - ") + title);
}

// Flag 0 switches to English and sets 1; any other value switches back and sets 0. The new
// language is worked out before the flag changes and passed on as toEnglish, while ShowTitle reads
// the flag itself and so has to come after the assignment.
void TForm1::BLanguageClick(QObject*) {
  const bool toEnglish = Process.LanguageFlag == 0;
  Apply_Captions(*this, *this, toEnglish);
  Process.LanguageFlag = toEnglish ? 1 : 0;
  // Must follow Apply_Captions, which would otherwise overwrite the caption set here.
  editors_->Set_Language(toEnglish);  // a hexagonal cell's caption in place of the table's
  status_->Set_Language(toEnglish);
  // Takes the settings the picture was composed with, so the legend goes on describing the picture
  // on the screen even if the controls have changed since.
  legend_->Update(cycle_->Composed_Settings(), toEnglish);
  ShowTitle();
  platform_.SetLanguage(toEnglish);
  OdfWork->Set_Language(toEnglish);
}

void TForm1::BAboutClick(QObject*) {
  // Leaves before the window is disabled; otherwise it would be locked with no About window to
  // close.
  if (!Form2) return;
  setEnabled(false);
  Form2->Fill(Process.LanguageFlag == 1);
  Form2->show();
}

// Keeps at most one manual open, found by its object name among this window's children. An open
// one is only raised, so it keeps the title of the language it was opened in.
void TForm1::ManualClick() {
  if (auto* open = findChild<QDialog*>(QStringLiteral("ManualWindow"))) {
    open->raise();
    return;
  }
  // The manual is the program's own help, the text `--help` and the manual page give.
  const CommandLine help =
      ParseCommandLine({QStringLiteral("pole-figures"), QStringLiteral("--help")});
  auto* window = new QDialog(this);
  window->setObjectName(QStringLiteral("ManualWindow"));
  // Closing destroys the dialog, so the next call finds none and builds a new one with the current
  // language's title.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(Process.LanguageFlag == 1 ? QStringLiteral("Manual")
                                                   : QStringLiteral("Instrukcja"));
  auto* text = new QPlainTextEdit(help.out, window);
  text->setObjectName(QStringLiteral("ManualText"));
  text->setReadOnly(true);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(text);
  window->resize(640, 480);
  window->show();
}

double TForm1::Picture_Scale() const {
  return form_->Scale();
}

double TForm1::Fitting_Scale() const {
  const QWidget* central = centralWidget();
  const double across = static_cast<double>(central->width() - Legend::Width) / PictureWidth;
  const double down =
      static_cast<double>(central->height() - (FormView::FormHeight - PictureHeight)) /
      PictureHeight;
  // In quarter steps: the figures are drawn again at each scale, not at every pixel of a drag.
  return std::max(1.0, std::floor(std::min(across, down) * 4) / 4);
}

// A zoom of 0 means fit to the window, and a positive one is a fixed scale. zoom_ is stored first
// because Place_Picture reads it to choose the minimum size.
void TForm1::Set_Zoom(double zoom) {
  zoom_ = zoom;
  Place_Picture(zoom > 0 ? zoom : Fitting_Scale());
  // Expanding to the present size means the window can grow for a larger zoom but does not shrink
  // for a smaller one. In fitting mode the window keeps its size and the picture adapts.
  if (zoom > 0) resize(sizeHint().expandedTo(size()));
}

// Follows the window's size in fitting mode only. The event is passed on to the base class in
// every case, so watching it does not consume it.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == centralWidget() && event->type() == QEvent::Resize && zoom_ == 0 && form_) {
    const double scale = Fitting_Scale();
    // Skips the redraw while a drag stays within one quarter step. Quarters are exact in binary,
    // so comparing the doubles directly is reliable.
    if (scale != form_->Scale()) Place_Picture(scale);
  }
  return QMainWindow::eventFilter(watched, event);
}

// Applies a scale to the form, the legend, the minimum size and the drawing. The form is scaled
// first because its new width and height go into the minimum size, and the cycle is rescaled last,
// once the layout is settled.
void TForm1::Place_Picture(double scale) {
  form_->Set_Scale(scale);
  form_->move(0, 0);
  // Rounded to whole pixels: a width of 501 at scale 1.5 is 751.5 and becomes 752. The legend
  // starts at that edge, as tall as the picture but with its own width unscaled.
  const int pictureW = static_cast<int>(std::lround(PictureWidth * scale));
  const int pictureH = static_cast<int>(std::lround(PictureHeight * scale));
  legend_->setGeometry(pictureW, 0, Legend::Width, pictureH);
  // A zoom chosen asks the window for room; fitting to the window takes the room it has.
  const QSize need(std::max(form_->width(), pictureW + Legend::Width), form_->height());
  // In fitting mode the minimum stays at the unscaled size. If it grew with the picture, the user
  // could enlarge the window but not make it smaller again.
  centralWidget()->setMinimumSize(
      zoom_ > 0 ? need : QSize(FormView::FormWidth + Legend::Width, FormView::FormHeight));
  cycle_->Rescale(scale, form_->View()->devicePixelRatioF());
}

// Called once, from the constructor: a second call would connect every signal again and run each
// handler twice per change. The lambdas reach the parts through this window's members, so the
// parts must exist before a signal arrives.
void TForm1::ConnectHandlers() {
  // Change signals arrive synchronously, also for values set by code, and not for a value set to
  // what it already is: the guards of the handlers rely on that. Each handler entered from the
  // event loop is one Entry; the guards keep a recomputation from running inside a signal that
  // a handler raised itself, so a failing one ends the chain the user started.
  connect(Ea, &QLineEdit::textChanged, this,
          [this] { Entry(platform_, this, [this] { editors_->EaChange(Ea); }); });
  connect(Eb, &QLineEdit::textChanged, this,
          [this] { Entry(platform_, this, [this] { editors_->EbChange(Eb); }); });
  connect(Ec, &QLineEdit::textChanged, this,
          [this] { Entry(platform_, this, [this] { editors_->EcChange(Ec); }); });
  connect(EH, &QLineEdit::textChanged, this,
          [this] { Entry(platform_, this, [this] { editors_->EHChange(EH); }); });
  connect(EK, &QLineEdit::textChanged, this,
          [this] { Entry(platform_, this, [this] { editors_->EKChange(EK); }); });
  connect(EL, &QLineEdit::textChanged, this,
          [this] { Entry(platform_, this, [this] { editors_->ELChange(EL); }); });
  connect(EU, &QLineEdit::textChanged, this,
          [this] { Entry(platform_, this, [this] { editors_->EUChange(EU); }); });
  connect(EV, &QLineEdit::textChanged, this,
          [this] { Entry(platform_, this, [this] { editors_->EVChange(EV); }); });
  connect(EW, &QLineEdit::textChanged, this,
          [this] { Entry(platform_, this, [this] { editors_->EWChange(EW); }); });
  connect(SBalfa, &QScrollBar::valueChanged, this,
          [this] { Entry(platform_, this, [this] { editors_->SBalfaChange(SBalfa); }); });
  connect(SBbeta, &QScrollBar::valueChanged, this,
          [this] { Entry(platform_, this, [this] { editors_->SBbetaChange(SBbeta); }); });
  connect(SBgamma, &QScrollBar::valueChanged, this,
          [this] { Entry(platform_, this, [this] { editors_->SBgammaChange(SBgamma); }); });
  connect(SBfi1, &QScrollBar::valueChanged, this,
          [this] { Entry(platform_, this, [this] { editors_->SBfi1Change(SBfi1); }); });
  connect(SBFI, &QScrollBar::valueChanged, this,
          [this] { Entry(platform_, this, [this] { editors_->SBFIChange(SBFI); }); });
  connect(SBfi2, &QScrollBar::valueChanged, this,
          [this] { Entry(platform_, this, [this] { editors_->SBfi2Change(SBfi2); }); });
  connect(TBContur, &QSlider::valueChanged, this,
          [this] { Entry(platform_, this, [this] { cycle_->TBConturChange(TBContur); }); });
  connect(Redraw, &QPushButton::clicked, this,
          [this] { Entry(platform_, this, [this] { cycle_->RedrawClick(Redraw); }); });
  connect(BClean, &QPushButton::clicked, this,
          [this] { Entry(platform_, this, [this] { cycle_->BCleanClick(BClean); }); });
  connect(BToEuler, &QPushButton::clicked, this,
          [this] { Entry(platform_, this, [this] { editors_->BToEulerClick(BToEuler); }); });
  connect(BLoad, &QPushButton::clicked, this,
          [this] { Entry(platform_, this, [this] { loader_->BLoadClick(BLoad); }); });
  connect(BRedrawContur, &QPushButton::clicked, this, [this] {
    Entry(platform_, this, [this] { cycle_->BRedrawConturClick(BRedrawContur); });
  });
  connect(BAbout, &QPushButton::clicked, this,
          [this] { Entry(platform_, this, [this] { BAboutClick(BAbout); }); });
  connect(BLanguage, &QPushButton::clicked, this,
          [this] { Entry(platform_, this, [this] { BLanguageClick(BLanguage); }); });
  // The check boxes use clicked, which a setChecked in code does not raise, unlike the change
  // signals of the edits and scroll bars above.
  connect(CBCzysc, &QCheckBox::clicked, this,
          [this] { Entry(platform_, this, [this] { cycle_->CBCzyscClick(CBCzysc); }); });
  connect(CBPrzerysuj, &QCheckBox::clicked, this,
          [this] { Entry(platform_, this, [this] { cycle_->CBPrzerysujClick(CBPrzerysuj); }); });
  connect(CBSymmetry, &QCheckBox::clicked, this,
          [this] { Entry(platform_, this, [this] { cycle_->CBSymmetryClick(CBSymmetry); }); });
  connect(CBSimply, &QCheckBox::clicked, this,
          [this] { Entry(platform_, this, [this] { editors_->CBSimplyClick(CBSimply); }); });
  connect(CBAll, &QCheckBox::clicked, this,
          [this] { Entry(platform_, this, [this] { cycle_->CBAllClick(CBAll); }); });
  // A display mode reacts to being selected, not to a click on the mode already shown.
  connect(RBShow1, &QRadioButton::toggled, this, [this](bool on) {
    // Changing the mode toggles the button that goes off as well as the one that goes on. Acting
    // only on the latter gives one run per change.
    if (on) Entry(platform_, this, [this] { cycle_->RBShow1Click(RBShow1); });
  });
  connect(RBShow2, &QRadioButton::toggled, this, [this](bool on) {
    if (on) Entry(platform_, this, [this] { cycle_->RBShow2Click(RBShow2); });
  });
  connect(RBShow3, &QRadioButton::toggled, this, [this](bool on) {
    if (on) Entry(platform_, this, [this] { cycle_->RBShow3Click(RBShow3); });
  });
  // The panels hand over a circle index counted from 0, so Panel1 is circle 0.
  connect(Panel1, &TPanel::clicked, this,
          [this] { Entry(platform_, this, [this] { circles_->PanelClick(0); }); });
  connect(Panel2, &TPanel::clicked, this,
          [this] { Entry(platform_, this, [this] { circles_->PanelClick(1); }); });
  connect(Panel3, &TPanel::clicked, this,
          [this] { Entry(platform_, this, [this] { circles_->PanelClick(2); }); });
}

void TForm1::ConnectMenus() {
  // The step is copied into the connection, because it has to outlive this call. The lambda gives
  // menu actions the same Entry wrapping as the controls.
  const auto on = [this](QAction* action, auto step) {
    connect(action, &QAction::triggered, this, [this, step] { Entry(platform_, this, step); });
  };
  on(SavePicture, [this] { pictures_->SavePictureClick(SavePicture); });
  on(SavePaper, [this] { pictures_->SavePictureClick(SavePaper, true); });
  on(ExportData, [this] { Export_Data_Action(platform_, *doc_, this); });
  on(CopyPicture, [this] { pictures_->CopyPictureClick(CopyPicture); });
  on(FitOrientation, [this] { texture_->FitOrientationClick(FitOrientation); });
  on(DefocusCorrection, [this] { loader_->DefocusCorrectionClick(DefocusCorrection); });
  on(ComputeOdf, [this] { texture_->ComputeOdfClick(ComputeOdf); });
  on(ShowRecalculated, [this] { texture_->ShowRecalculatedClick(ShowRecalculated); });
  // Each connection captures its own copy of the pointer n, since the loop variable is gone by the
  // time an action is triggered.
  for (QAction* n : {NormaliseRange, NormaliseFile, NormaliseOdf})
    on(n, [this, n] { texture_->NormaliseClick(n); });
  // The menu bar's own entries do what their buttons and switches on the form do.
  on(OpenFile, [this] { BLoad->click(); });
  // Goes through close(), so closeEvent can still refuse while the About window is visible.
  on(Quit, [this] { close(); });
  // Checking the button raises toggled, which runs the mode's handler. Choosing the mode already
  // shown changes nothing and raises no signal.
  on(ShowCells, [this] { RBShow1->setChecked(true); });
  on(ShowShading, [this] { RBShow2->setChecked(true); });
  on(ShowContours, [this] { RBShow3->setChecked(true); });
  on(Zoom100, [this] { Set_Zoom(1); });
  on(Zoom150, [this] { Set_Zoom(1.5); });
  on(Zoom200, [this] { Set_Zoom(2); });
  // Zero is the value that eventFilter and Place_Picture take as fitting mode.
  on(ZoomFit, [this] { Set_Zoom(0); });
  // click() does nothing on a disabled button, so the menu entry obeys the button's state too.
  on(SwitchLanguage, [this] { BLanguage->click(); });
  on(Manual, [this] { ManualClick(); });
  on(About, [this] { BAbout->click(); });
  // The form's mode buttons and the menu's modes show one choice.
  QAction* modes[] = {ShowCells, ShowShading, ShowContours};
  // Paired with modes by index, so both arrays must keep the same order.
  QRadioButton* buttons[] = {RBShow1, RBShow2, RBShow3};
  // The menu entry follows its button without starting a loop: setChecked on an action raises
  // toggled, while the menu steps listen to triggered.
  for (int k = 0; k < 3; ++k)
    connect(buttons[k], &QRadioButton::toggled, modes[k], &QAction::setChecked);
  // Whichever part changes the document, the title and the legend follow through this one signal.
  connect(doc_.get(), &WindowDocument::Changed, this, [this] {
    ShowTitle();
    legend_->Update(cycle_->Composed_Settings(), Process.LanguageFlag == 1);
  });
}

namespace {

// The local files a drag brings in: all of its addresses, when each is a local file.
QList<QByteArray> DraggedFiles(const QMimeData* data) {
  // An empty list is the refusal the three drag handlers test for. No data and no addresses give
  // it, and so does one address without a local path: two local files dragged with a web link
  // yield nothing, not two paths.
  if (!data || !data->hasUrls()) return {};
  QList<QByteArray> files;
  for (const QUrl& url : data->urls()) {
    const QByteArray path = Dropped_Path(url);
    if (path.isEmpty()) return {};  // all or nothing: one picture of what was dropped
    files << path;
  }
  return files;
}

}  // namespace

// The answer given on entering decides whether the drag goes on to be offered here, so the
// addresses are checked now and not only at the drop.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (DraggedFiles(event->mimeData()).isEmpty())
    event->ignore();
  else
    event->acceptProposedAction();
}

// Repeats the test made on entering, so the answer stays the same wherever the pointer moves over
// the window.
void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  if (DraggedFiles(event->mimeData()).isEmpty())
    event->ignore();
  else
    event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  // The paths are copied out now and captured by value below, because the event and its data are
  // gone when the queued call runs.
  const QList<QByteArray> paths = DraggedFiles(event->mimeData());
  if (paths.isEmpty()) {
    event->ignore();
    return;
  }
  // Accepted before anything is read, so the drag source learns that the drop was taken, not
  // whether the files could be loaded.
  event->acceptProposedAction();
  // Loaded once the drop is over: the desktop's drag source is not kept waiting on a message
  // box or on the composition.
  QMetaObject::invokeMethod(
      this, [this, paths] { Entry(platform_, this, [&] { loader_->Open_PF_Files(this, paths); }); },
      Qt::QueuedConnection);
}
