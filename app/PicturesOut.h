#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>

#include "app/Platform.h"
#include "publish/PaperFigure.h"

struct FormControls;
class QObject;
class QWidget;
class RedrawCycle;
class WindowDocument;

// Pictures out of the window (save, copy, a figure for paper) and the readout under the pointer.
class PicturesOut {
 public:
  PicturesOut(PlatformServices& platform, FormControls& fc, WindowDocument& doc,
              const RedrawCycle& cycle, QWidget* owner);

  // The surface as an image, pixel for pixel.
  QImage SurfaceImage() const;
  // The readout of a point of the 680 x 220 picture in the current language; what the last load
  // did off the figures.
  QString FigureTip(QPoint at) const;

  // The save dialog, its first filter the window's own picture or, for paper, PDF.
  void SavePictureClick(QObject* Sender, bool paper = false);
  void CopyPictureClick(QObject* Sender);

 private:
  QString SuggestedPictureName() const;
  bool WritePicture(const QString& path, const QByteArray& bytes, QString& reason) const;
  // The paper figure of what the window shows: current mode, levels and poles, grey map.
  bool PaperPicture(PaperFormat format, QByteArray& bytes, QString& reason) const;
  // What the last load did, in the current language: the picture's tooltip off the figures.
  QString LoadNoteText() const;

  PlatformServices& platform_;
  FormControls& fc_;
  WindowDocument& doc_;
  const RedrawCycle& cycle_;
  QWidget* owner_;
};
