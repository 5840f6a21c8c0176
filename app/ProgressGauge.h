#pragma once

#include <QProgressBar>
#include <algorithm>

#include "measured/Gauge.h"

// The renderers' gauge shown on the window's progress bar, which ignores out-of-range values
// instead of clamping them: the clamping is done here.
class ProgressGauge : public Gauge {
 public:
  explicit ProgressGauge(QProgressBar& bar) : bar_(bar) {}
  void SetMaxValue(int max) override {
    bar_.setMaximum(std::max(0, max));
    SetProgress(bar_.value());
  }
  int MaxValue() const override { return bar_.maximum(); }
  void SetProgress(int value) override { bar_.setValue(std::clamp(value, 0, bar_.maximum())); }
  int Progress() const override { return std::max(0, bar_.value()); }

 private:
  QProgressBar& bar_;
};
