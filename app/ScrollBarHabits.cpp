// Scroll bars as the old toolkit moved them: arrow keys the way they point, one step a notch of
// the wheel.

#include "app/ScrollBarHabits.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

// True means the key was used up; false lets eventFilter's caller pass it on to the bar.
bool ScrollBarHabits::ScrollBarKey(QScrollBar* bar, QKeyEvent* event) {
  // Shift is not in the mask, so the arrows work with it too.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  QAbstractSlider::SliderAction action;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      action = QAbstractSlider::SliderSingleStepSub;
      break;
    case Qt::Key_Right:
    case Qt::Key_Down:
      action = QAbstractSlider::SliderSingleStepAdd;
      break;
    case Qt::Key_PageUp:
      action = QAbstractSlider::SliderPageStepSub;
      break;
    case Qt::Key_PageDown:
      action = QAbstractSlider::SliderPageStepAdd;
      break;
    case Qt::Key_Home:
      action = QAbstractSlider::SliderToMinimum;
      break;
    case Qt::Key_End:
      action = QAbstractSlider::SliderToMaximum;
      break;
    default:
      return false;
  }
  bar->triggerAction(action);
  event->accept();
  return true;
}

void ScrollBarHabits::ScrollBarWheel(QScrollBar* bar, QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  // The vertical turn wins; the horizontal one counts only when there is no vertical one.
  const int d = delta.y() != 0 ? delta.y() : delta.x();
  // A part of a notch left over from one bar must not move another.
  if (bar != wheelBar_) {
    wheelBar_ = bar;
    wheelRest_ = 0;
  }
  // Undoes the system's reversed scrolling, so the bar follows the physical wheel.
  if (event->inverted())
    wheelRest_ -= d;
  else
    wheelRest_ += d;
  // One step per notch (120), toward the end when the wheel turns toward the user.
  while (wheelRest_ <= -120) {
    wheelRest_ += 120;
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  }
  // Fine wheels send parts of a notch: three turns of 50 add up to 150, which makes one step back
  // and leaves 30 for the next event.
  while (wheelRest_ >= 120) {
    wheelRest_ -= 120;
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  }
  event->accept();
}

// Disabled bars and other widgets get the default handling. A wheel event is consumed even when it
// adds up to less than a step.
bool ScrollBarHabits::eventFilter(QObject* watched, QEvent* event) {
  auto* bar = qobject_cast<QScrollBar*>(watched);
  if (!bar || !bar->isEnabled()) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) return ScrollBarKey(bar, static_cast<QKeyEvent*>(event));
  if (event->type() == QEvent::Wheel) {
    ScrollBarWheel(bar, static_cast<QWheelEvent*>(event));
    return true;
  }
  return QObject::eventFilter(watched, event);
}
