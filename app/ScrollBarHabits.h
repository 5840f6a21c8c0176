#pragma once

#include <QObject>

class QKeyEvent;
class QScrollBar;
class QWheelEvent;

// Watches the form's scroll bars so they move as the old toolkit moved them: arrow keys the way
// they point, one step a notch of the wheel, PgUp / PgDn one step.
class ScrollBarHabits : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool ScrollBarKey(QScrollBar* bar, QKeyEvent* event);
  void ScrollBarWheel(QScrollBar* bar, QWheelEvent* event);

  QScrollBar* wheelBar_ = nullptr;  // the bar the wheel last turned
  int wheelRest_ = 0;               // its turn short of one notch
};
