#pragma once

// The window's own widgets: the picture, the status panels, the contour track bar and the
// file-open dialog's settings.

#include <QLabel>
#include <QObject>
#include <QSlider>
#include <QString>
#include <QStringList>
#include <QStyleOptionSlider>
#include <QWidget>
#include <functional>

#include "app/Platform.h"
#include "raster/Picture.h"

// Shows the window's surface: the copy of the figures with the poles drawn over it, at the
// picture's scale. Painting only shows what is there; it never recomputes. Asks for the readout
// under the pointer in the 680 x 220 picture's own pixels.
class FigureView : public QWidget {
  Q_OBJECT
 public:
  using Readout = std::function<QString(QPoint)>;
  FigureView(const Picture& surface, QWidget* parent, Readout tip);
  // The widget's pixels per pixel of the 680 x 220 picture.
  void Set_Scale(double scale) { scale_ = scale; }
  // The picture shown: the surface itself, or the same drawn again at the scale times the
  // screen's device pixels per pixel (devicePixelRatio).
  void Show(const Picture* picture, double devicePixelRatio);
  double Scale() const { return scale_; }
  // A point of the widget in the 680 x 220 picture's pixels.
  QPoint Picture_Point(QPoint widgetPoint) const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  const Picture* shown_;
  Readout tip_;
  double scale_ = 1, devicePixelRatio_ = 1;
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
