#pragma once

#include <QLabel>
#include <QObject>
#include <QSlider>
#include <QString>
#include <QStyleOptionSlider>
#include <QWidget>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ActionHost.h"
#include "app/Platform.h"
#include "compose/Compose.h"
#include "formats/Corrections.h"
#include "formats/FigureFile.h"
#include "measured/LoadNote.h"
#include "poles/Poles.h"
#include "publish/PaperFigure.h"
#include "raster/Canvas.h"
#include "raster/Picture.h"

class OdfComputation;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class TForm1;
class TForm2;
struct FigureLoad;

// Why a file was not read, in the window's language: its own words for the kinds of file the
// reader refuses and for the system's common answers, the system's text for the rest.
QString RefusalReason(const FigureLoad& result, bool english);

// Shows the window's surface: the copy of the figures with the poles drawn over it. Painting only
// shows what is there; it never recomputes. Asks the window for the readout under the pointer;
// the picture's menu is the window's.
class FigureView : public QWidget {
  Q_OBJECT
 public:
  FigureView(const Picture& surface, TForm1* form);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  const Picture& surface_;
  TForm1* form_;
};

// A status panel: a raised caption on a colour of its own, painted by itself so that no desktop
// style can override it.
class TPanel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  void SetColour(Color c);
  Color Colour() const { return colour_; }

 signals:
  // A click on the panel: the menu of the families its circle can show.
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Color colour_{255, 0, 0};
};

// The contour-level track bar. Its channel starts a few pixels inside its box, as the old
// toolkit's did: the box reaches over the end of the "Kontury" / "Contours" caption beside it,
// which shows through that margin instead of lying under the thumb.
class TTrackBar : public QSlider {
  Q_OBJECT
 public:
  explicit TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}
  static constexpr int ChannelInset = 8;

 protected:
  void initStyleOption(QStyleOptionSlider* option) const override {
    QSlider::initStyleOption(option);
    option->rect.adjust(ChannelInset, 0, 0, 0);
  }
};

// The file-open dialog's settings; Execute asks the desktop for one file or several.
class TOpenDialog : public QObject {
  Q_OBJECT
 public:
  TOpenDialog(PlatformServices& platform, QWidget* owner);
  bool Execute();  // false when cancelled

  QString DefaultExt = QStringLiteral("pf");
  // The last file loaded, so the dialog opens in its folder; a pattern before the first.
  QString FileName = QStringLiteral("*.pf");
  // First, every file of every layout read, in the window's language.
  QString FilterName = AllFilesName(false);
  QString FilterPattern = AllLayoutsPattern();
  // Then one filter a layout, popLA's first (its files are mostly *.epf), then every file.
  QStringList MoreFilters = LayoutFilters();
  QStringList Files;  // what the dialog chose, FileName being the first

  static QStringList LayoutFilters();
  static QString AllLayoutsPattern();
  static QString AllFilesName(bool english);

 private:
  PlatformServices& platform_;
  QWidget* owner_;
};

class TForm1 : public QWidget, private ActionHost {
  Q_OBJECT
 public:
  explicit TForm1(PlatformServices& platform, QWidget* parent = nullptr);
  void SetAboutWindow(TForm2* about) { Form2 = about; }

  TPanel *Panel1, *Panel2, *Panel3;
  QLabel *Label1, *Label2;
  QLineEdit* Ea;
  QLabel* Label3;
  QLineEdit* Eb;
  QLabel* Label4;
  QLineEdit* Ec;
  QLabel* Label5;
  QScrollBar* SBalfa;
  QLabel *Lalfa, *Label6;
  QScrollBar* SBbeta;
  QLabel *Lbeta, *Label7;
  QScrollBar* SBgamma;
  QLabel* Lgamma;
  QPushButton* Redraw;
  QLabel *Label8, *Label9, *Label10, *La, *Lb, *Lc;
  QPushButton* BClean;
  QLabel *Label11, *Label12;
  QScrollBar* SBfi1;
  QLabel *Lfi1, *Label13, *LFI;
  QScrollBar *SBFI, *SBfi2;
  QLabel *Label15, *Label16, *Label14, *Lfi2, *Label17, *Label18, *Label19, *Label20, *Label21;
  QLineEdit *EH, *EK, *EL;
  QLabel *Label22, *Label23, *Label24;
  QLineEdit *EU, *EV, *EW;
  QPushButton* BToEuler;
  QCheckBox *CBCzysc, *CBPrzerysuj;
  QRadioButton *RBShow1, *RBShow2, *RBShow3;
  QPushButton* BLoad;
  QProgressBar* Progress;
  TOpenDialog* OpenDialog;
  QSlider* TBContur;
  QLineEdit* EDContur;
  QPushButton* BRedrawContur;
  QCheckBox *CBExact, *CBSymmetry, *CBSimply, *CBAll;
  QPushButton *BAbout, *BLanguage;
  QLabel *Label25, *Label26;
  // The derived third index of a hexagonal cell's plane (i = -(h + k)) and direction
  // (t = -(u + v)), shown beside the Miller edits only for such a cell.
  QLabel *Ei, *Et;
  // The families a circle can show, opened by a click on its panel.
  QMenu* FamilyMenu;
  // The picture's context menu: save and copy what the window shows, and fit the orientation to
  // the measured figures (enabled while they are shown).
  QMenu* PictureMenu;
  QAction *SavePicture, *CopyPicture, *FitOrientation;
  // "Korekcja rozogniskowania...": the corrections of raw counts every load of the session makes.
  QAction* DefocusCorrection;

  // The window's own picture: copies of FigureBitmap with the poles drawn over them.
  const Picture& Surface() const { return surface_; }
  // The surface as an image, pixel for pixel.
  QImage SurfaceImage() const;
  // The readout of a point of the picture in the current language; empty outside the figures.
  QString FigureTip(QPoint at) const;

  // Redraw cycle and status panels.
  void PanelRed(QObject* Sender);
  void PanelGreen();
  void ReCalc_FB();
  void FormPaint(QObject* Sender);
  void RedrawClick(QObject* Sender);
  void BCleanClick(QObject* Sender);
  void CBCzyscClick(QObject* Sender);
  void CBPrzerysujClick(QObject* Sender);
  void CBSymmetryClick(QObject* Sender);
  void CBAllClick(QObject* Sender);

  // Input editing and validation.
  void SBalfaChange(QObject* Sender);
  void SBbetaChange(QObject* Sender);
  void SBgammaChange(QObject* Sender);
  void SBfi1Change(QObject* Sender);
  void SBFIChange(QObject* Sender);
  void SBfi2Change(QObject* Sender);
  void EaChange(QObject* Sender);
  void EbChange(QObject* Sender);
  void EcChange(QObject* Sender);
  void abcChange(QLineEdit* edit, QLabel* label);
  void Update_HLKUVW();
  void Setup_ALL(bool enable);
  void Disable_ALL();
  void Enable_ALL();
  void EHChange(QObject* Sender);
  void EKChange(QObject* Sender);
  void ELChange(QObject* Sender);
  void EUChange(QObject* Sender);
  void EVChange(QObject* Sender);
  void EWChange(QObject* Sender);
  void HKLUVWChange(QLineEdit* edit);
  void HKLUVWToEulerShowResult(QObject* Sender, double phi1, double Phi, double phi2);
  void BToEulerClick(QObject* Sender);
  void CBSimplyClick(QObject* Sender);

  // Display modes and file loading.
  void Compose_Measured(QObject* Sender);
  void RBShow1Click(QObject* Sender);
  void RBShow2Click(QObject* Sender);
  void RBShow3Click(QObject* Sender);
  void BLoadClick(QObject* Sender);
  // Everything "Wczytaj Plik" does once the dialog has named a file: the command line and a drop
  // onto the window come in here too.
  void Open_PF_File(QObject* Sender, const QString& path);
  // The same for a name as the system's bytes (which need not be valid UTF-8).
  void Open_PF_File(QObject* Sender, const QByteArray& path);
  // Several files make one picture, each figure in its family's circle.
  void Open_PF_Files(QObject* Sender, const QList<QByteArray>& paths);
  void TBConturChange(QObject* Sender);
  void BRedrawConturClick(QObject* Sender);

  // Language and About.
  void BLanguageClick(QObject* Sender);
  void BAboutClick(QObject* Sender);

  // The families of the circles: the menu of a circle's panel, and what follows a choice (the
  // panel's caption, the poles, the measured figure of that family in that circle).
  void PanelClick(int circle);
  void Set_Circle_Family(QObject* Sender, int circle, PlaneHkl family);
  // The circle's family typed by the user; a label that names no plane is refused.
  void Type_Circle_Family(QObject* Sender, int circle);
  // The unit cell the edits and scroll bars hold, an edge that is no number taken as 1: what
  // places figures and names families while the user is still typing.
  UnitCell Window_Cell() const;

  // Pictures out.
  void SavePictureClick(QObject* Sender);
  void CopyPictureClick(QObject* Sender);

  // The orientation the measured figures show: sets the Euler scroll bars to the best fit, as
  // if the user had moved them, recomputes the poles and says what was found.
  void FitOrientationClick(QObject* Sender);
  // Whether "Fit orientation" can run: measured figures are shown.
  void Update_Fit_Action();

  // The corrections of raw counts, in a dialog: kept for the session, applied to every load, and
  // the files shown loaded again when they change.
  void DefocusCorrectionClick(QObject* Sender);
  const PFCorrections& Corrections() const { return corrections_; }

  // The ODF of the files shown: "Compute ODF" runs it in the background and opens its window; the
  // switch shows the figures recalculated from it in place of the measured ones.
  QAction *ComputeOdf, *ShowRecalculated;
  OdfComputation* OdfWork;
  void ComputeOdfClick(QObject* Sender);
  void ShowRecalculatedClick(QObject* Sender);
  void Update_Odf_Actions();
  // The files shown change: their ODF is dropped and the measured figures come back.
  void Drop_Odf();

  // A step that fails (a text that is no number) ends the whole chain of handlers that called
  // it: it throws HandlerError, and the handler entered from the event loop catches it once and
  // shows its message. Handlers called directly may throw it.
  struct HandlerError {
    QString text;
  };

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What the picture menu's actions are given of the window.
  QWidget* Action_Owner() override;
  PlatformServices& Action_Platform() override;
  bool Action_English() const override;
  const PoleFigureStore& Action_Store() const override;
  CellOrientation Action_Cell() override;
  void Action_Show_Orientation(const std::array<int, 3>& degrees) override;

  // Runs one handler chain entered from the event loop.
  template <class Step>
  void Entry(Step&& step) {
    try {
      std::forward<Step>(step)();
    } catch (const HandlerError& e) {
      platform_.MessageBox(this, MsgIcon::Error, e.text, MsgButton::Ok);
    }
  }
  void BuildControls();
  void ConnectHandlers();
  // Sizes a caption's box to its text by the window's label rule (the box described, grown away
  // from the side the caption is aligned to); run after every caption change.
  static void FitCaption(QWidget* control);
  bool ScrollBarKey(QScrollBar* bar, QKeyEvent* event);
  void ScrollBarWheel(QScrollBar* bar, QWheelEvent* event);
  QString SuggestedPictureName() const;
  bool WritePicture(const QString& path, const QByteArray& bytes, QString& reason) const;
  // The paper figure of what the window shows: current mode, levels and poles, grey map.
  bool PaperPicture(PaperFormat format, QByteArray& bytes, QString& reason) const;
  void CopyPictureToWindow();
  void RBShowClick(QRadioButton* mode, QObject* Sender);
  void EulerChange(QScrollBar* bar, QLabel* label);
  void CellAngleChange(QScrollBar* bar, QLabel* label);
  // The unit cell and orientation the edits and scroll bars hold; an edge that is no number ends
  // the handler (an edge shown as "???" is taken as 1, in its edit too).
  CellOrientation Read_Cell();
  // Back from Miller editing to the Euler controls, the buttons the "Zawsze" boxes stand for
  // left disabled.
  void End_Miller_Editing();
  // The title in the current language, after the name of the file shown, if any.
  void ShowTitle();
  // What the last load did, in the current language: the picture's tooltip off the figures.
  QString LoadNoteText() const;

  void Build_Odf_Menu();
  // The cell changed: a hexagonal cell takes the hexagonal circles while the circles show the
  // cubic defaults, and gives them back when it stops being hexagonal; the Miller edits and
  // their captions follow the cell's indices.
  // True when that reloaded the files shown (and so recomputed the poles where it does).
  bool Cell_Changed(QObject* Sender);
  void Update_Panel_Captions();
  void Update_Miller_Captions();
  // i = -(h + k) and t = -(u + v) of the indices in the edits.
  void Update_Derived_Indices();
  // The files shown loaded again under the circles' families and the cell, as placed last.
  void Reload_Shown(QObject* Sender);
  // The picture drawn again from the store, as after a load.
  void Show_Store_Anew(QObject* Sender);

  PlatformServices& platform_;
  std::vector<std::string> shownFiles_;           // the files whose figures are shown
  std::optional<PoleFigureStore> measuredStore_;  // kept while the recalculated figures show
  QString titleFile_;          // the name of the file whose figures are shown; empty for none
  PFLoadNote loadNote_;        // where the figures of the files shown went
  PFCorrections corrections_;  // what every load corrects, the last choice of the session
  QStringList corrected_;      // what the load of the files shown corrected, one line a figure
  QList<QByteArray> loaded_;   // the files of the last load that could be read, to load again
  PFPlacing loadedPlacing_;    // how they were placed, with the family the user gave them
  std::optional<PFPlacing> placingHint_;  // the placing a reload takes without asking again
  std::vector<PlaneHkl> familiesHeld_;    // the families the files shown hold, file order
  // A reload for a change of the circles or the cell: what went where is the picture's tooltip,
  // not a message box at every keystroke of an edge.
  bool quietReload_ = false;
  TForm2* Form2 = nullptr;
  Picture surface_;
  Canvas surfaceCanvas_;
  FigureView* view_;
  bool shown_ = false;
  // The discs of the simulated poles on the surface (the trail included) until the next copy.
  std::vector<PlottedPole> plotted_;
  std::optional<CellOrientation> orientation_;  // of the last recomputation of the poles
  QScrollBar* wheelBar_ = nullptr;              // the bar the wheel last turned
  int wheelRest_ = 0;                           // its turn short of one notch
};

// The character checks of the edits.
bool Check_Cell_Char(QChar c);
bool Check_Miller_Char(QChar c);
