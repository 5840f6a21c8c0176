#pragma once

#include <algorithm>

// The progress gauge the renderers advance. The value always stays between 0 and the maximum;
// an advance past the maximum leaves it there.
class Gauge {
 public:
  virtual ~Gauge() = default;
  virtual void SetMaxValue(int max) = 0;
  virtual int MaxValue() const = 0;
  virtual void SetProgress(int value) = 0;  // clamps to 0 .. MaxValue()
  virtual int Progress() const = 0;
  void AddProgress(int steps) { SetProgress(Progress() + steps); }
};

// A gauge with no display: for tests, benchmarks and batch use. Counts every advance as well.
class CountingGauge : public Gauge {
 public:
  void SetMaxValue(int max) override {
    max_ = std::max(0, max);
    value_ = std::clamp(value_, 0, max_);
  }
  int MaxValue() const override { return max_; }
  void SetProgress(int value) override {
    if (value > value_) advances += value - value_;
    value_ = std::clamp(value, 0, max_);
  }
  int Progress() const override { return value_; }
  long advances = 0;  // steps requested, before clamping

 private:
  int max_ = 100, value_ = 0;
};
