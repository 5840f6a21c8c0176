// The window's own widgets: the picture, the status panels and the file-open dialog's settings.

#include "app/Widgets.h"

#include <QEvent>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>
#include <utility>

#include "app/Platform.h"
#include "formats/Layouts.h"

FigureView::FigureView(const Picture& surface, QWidget* parent, Readout tip)
    : QWidget(parent), shown_(&surface), tip_(std::move(tip)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void FigureView::Show(const Picture* picture, double devicePixelRatio) {
  shown_ = picture;
  devicePixelRatio_ = devicePixelRatio;
  update();
}

QPoint FigureView::Picture_Point(QPoint widgetPoint) const {
  // The pixel of the 680 x 220 picture whose scaled square holds the point.
  return QPoint(static_cast<int>(std::floor(widgetPoint.x() / scale_)),
                static_cast<int>(std::floor(widgetPoint.y() / scale_)));
}

bool FigureView::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const QString text = tip_ ? tip_(Picture_Point(help->pos())) : QString();
  if (text.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), text, this);
  }
  return true;
}

void FigureView::paintEvent(QPaintEvent*) {
  if (shown_->Empty()) return;
  QImage image(shown_->Bits(), shown_->Width(), shown_->Height(), shown_->BytesPerLine(),
               QImage::Format_BGR888);
  image.setDevicePixelRatio(devicePixelRatio_);
  QPainter painter(this);
  painter.drawImage(rect(), image);
}

void TPanel::SetColour(Color c) {
  colour_ = c;
  update();
}

void TPanel::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(colour_.r, colour_.g, colour_.b));
  }
  QLabel::paintEvent(event);  // the raised frame and the caption
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
  // A click, as a button takes one: released over the panel it was pressed on.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit clicked();
  QLabel::mouseReleaseEvent(event);
}

TOpenDialog::TOpenDialog(PlatformServices& platform, QWidget* owner)
    : QObject(owner), platform_(platform), owner_(owner) {
  setObjectName(QStringLiteral("OpenDialog"));
}

bool TOpenDialog::Execute() {
  const QStringList chosen =
      platform_.OpenFileNames(owner_, FileName, FilterName, FilterPattern, MoreFilters, DefaultExt);
  if (chosen.isEmpty()) return false;
  Files = chosen;
  FileName = chosen.first();
  return true;
}

QString TOpenDialog::AllFilesName(bool english) {
  return english ? QStringLiteral("All pole-figure files")
                 : QString::fromUtf8("Wszystkie pliki figur biegunowych");
}

QString TOpenDialog::AllLayoutsPattern() {
  QStringList patterns{QStringLiteral("*.pf"), QStringLiteral("*.epf")};
  for (const PFLayout& layout : PF_Layouts()) {
    const QString filter = QString::fromUtf8(layout.filter);
    const qsizetype open = filter.indexOf(QLatin1Char('('));
    for (const QString& p :
         filter.mid(open + 1, filter.size() - open - 2).split(QLatin1Char(' '), Qt::SkipEmptyParts))
      if (!patterns.contains(p)) patterns << p;
  }
  if (!patterns.contains(QStringLiteral("*.gpf")))
    patterns << QStringLiteral("*.gpf");  // popLA's gridded figures, as MTEX ships popla.GPF
  return patterns.join(QLatin1Char(' '));
}

QStringList TOpenDialog::LayoutFilters() {
  QStringList filters{AnyCaseFilter(QStringLiteral("popLA"), QStringLiteral("*.pf *.epf *.gpf"))};
  for (const PFLayout& layout : PF_Layouts()) {
    const QString filter = QString::fromUtf8(layout.filter);
    const qsizetype open = filter.indexOf(QLatin1Char('('));
    filters << AnyCaseFilter(filter.left(open).trimmed(),
                             filter.mid(open + 1, filter.size() - open - 2));
  }
  return filters << QStringLiteral("All files (*)");
}
