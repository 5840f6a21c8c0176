#pragma once

// The controls of the window's form, by the names of its description, and the actions of its
// menus. The form view creates them; every room reaches the ones it works with through here.

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class TOpenDialog;
class TPanel;

struct FormControls {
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
};

// The actions of the menu bar and of the picture's context menu; one action wherever it shows.
struct WindowActions {
  // The families a circle can show, opened by a click on its panel.
  QMenu* FamilyMenu;
  // The picture's context menu: save and copy what the window shows, fit the orientation to the
  // measured figures (enabled while they are shown), the corrections and the ODF.
  QMenu* PictureMenu;
  QAction *SavePicture, *CopyPicture, *FitOrientation;
  // "Korekcja rozogniskowania...": the corrections of raw counts every load of the session makes.
  QAction* DefocusCorrection;
  // "Compute ODF" runs it in the background and opens its window; the switch shows the figures
  // recalculated from it in place of the measured ones.
  QAction *ComputeOdf, *ShowRecalculated;
  // How the figures are taken to mrd: over the measured range, the file's own, the ODF's factors.
  QMenu* NormaliseMenu;
  QAction *NormaliseRange, *NormaliseFile, *NormaliseOdf;
  QActionGroup* NormaliseGroup;
  // The menu bar's own: open, the files opened lately, a paper figure, quit; the display modes,
  // zoom and language; the manual and About.
  QMenu *FileMenu, *EditMenu, *TextureMenu, *ViewMenu, *HelpMenu, *RecentMenu, *ModeMenu, *ZoomMenu,
      *ProjectionMenu;
  QAction *OpenFile, *SavePaper, *ExportData, *Quit, *ShowCells, *ShowShading, *ShowContours,
      *Zoom100, *Zoom150, *Zoom200, *ZoomFit, *Stereographic, *EqualArea, *SwitchLanguage, *Manual,
      *About;
  QActionGroup *ModeGroup, *ZoomGroup;
};
