#pragma once

// The main window: the form of the window description (FormControls, the controls by their
// names), the menu bar over it (WindowActions), the legend beside the picture and the status bar
// under it. The behaviour lives in rooms of its own, each reaching the document and the others
// through a small interface; the window builds them, wires the controls' signals to them and
// keeps the few entry points the program and its tests use.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <memory>

#include "app/FormControls.h"
#include "app/Platform.h"
#include "formats/Corrections.h"
#include "raster/Picture.h"

class CellEditors;
class CirclePanels;
class FileLoader;
class FormView;
class Legend;
class OdfComputation;
class PicturesOut;
class RedrawCycle;
class StatusLine;
class TForm2;
class TextureActions;
class WindowDocument;
class WindowMenus;

class TForm1 : public QMainWindow, public FormControls, public WindowActions {
  Q_OBJECT
 public:
  explicit TForm1(PlatformServices& platform, QWidget* parent = nullptr);
  ~TForm1() override;
  void SetAboutWindow(TForm2* about) { Form2 = about; }

  // The rooms.
  WindowDocument& Document() { return *doc_; }
  RedrawCycle& Cycle() { return *cycle_; }
  CellEditors& Editors() { return *editors_; }
  CirclePanels& Circles() { return *circles_; }
  FileLoader& Loader() { return *loader_; }
  FormView& Form() { return *form_; }
  Legend& Scale_Legend() { return *legend_; }
  StatusLine& Status() { return *status_; }
  // The ODF computation of "Compute ODF" and its window.
  OdfComputation* OdfWork;

  // The window's own picture: copies of FigureBitmap with the poles drawn over them.
  const Picture& Surface() const;
  QImage SurfaceImage() const;
  // The readout of a point of the 680 x 220 picture in the current language.
  QString FigureTip(QPoint at) const;
  const PFCorrections& Corrections() const;

  void FormPaint(QObject* Sender);
  // Everything "Wczytaj Plik" does once the dialog has named a file: the command line and a drop
  // onto the window come in here too.
  void Open_PF_File(QObject* Sender, const QString& path);
  // The same for a name as the system's bytes (which need not be valid UTF-8).
  void Open_PF_File(QObject* Sender, const QByteArray& path);
  // Several files make one picture, each figure in its family's circle.
  void Open_PF_Files(QObject* Sender, const QList<QByteArray>& paths);
  void BLanguageClick(QObject* Sender);
  void BAboutClick(QObject* Sender);

  // The picture's scale: 1, 1.5 or 2; 0 follows the window, the largest scale that fits.
  void Set_Zoom(double zoom);
  double Zoom() const { return zoom_; }
  // The scale the picture is drawn at now.
  double Picture_Scale() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // The room of the picture changed: fit to the window follows it.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ConnectHandlers();
  void ConnectMenus();
  // The title in the current language, after the name of the files shown, if any.
  void ShowTitle();
  // The picture, the legend and the form placed for the scale.
  void Place_Picture(double scale);
  // The largest scale the window's room allows the picture, never below 1.
  double Fitting_Scale() const;
  void ManualClick();

  PlatformServices& platform_;
  std::unique_ptr<WindowDocument> doc_;
  std::unique_ptr<RedrawCycle> cycle_;
  std::unique_ptr<CellEditors> editors_;
  std::unique_ptr<FileLoader> loader_;
  std::unique_ptr<CirclePanels> circles_;
  std::unique_ptr<PicturesOut> pictures_;
  std::unique_ptr<TextureActions> texture_;
  std::unique_ptr<WindowMenus> menus_;
  FormView* form_ = nullptr;
  Legend* legend_ = nullptr;
  StatusLine* status_ = nullptr;
  TForm2* Form2 = nullptr;
  bool shown_ = false;
  double zoom_ = 0;  // fit to window
};
