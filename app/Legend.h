#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <vector>

#include "compose/Compose.h"
#include "measured/PoleFigureStore.h"

class QLabel;
class WindowDocument;

// How a figure was taken to mrd, in words: the legend and the pointer's readout both name it so.
QString Normalisation_Words(PFNormalise normalise, bool english);

// What the greys of the picture mean, beside it: each figure's scale from white (nothing) to
// black (its maximum) or its contour levels, in mrd (or in the file's own units where a figure
// has no mean to normalise by), the normalisation, and whether the figures are measured or
// recalculated from the ODF.
class Legend : public QWidget {
  Q_OBJECT
 public:
  static constexpr int Width = 160;
  Legend(WindowDocument& doc, QWidget* parent);

  // One figure's scale: the value black stands for and the contour levels drawn, in the units.
  struct Scale {
    bool shown = false;
    bool mrd = false;  // in mrd; else in the file's own units ("intensity")
    double top = 0;
    std::vector<double> levels;  // contours mode only, lowest first
  };
  // Shown again for the display settings of the picture just composed.
  void Update(const ComposeSettings& settings, bool english);
  const std::array<Scale, 3>& Scales() const { return scales_; }
  QLabel* Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  WindowDocument& doc_;
  QLabel* text_;
  std::array<Scale, 3> scales_;
  bool contours_ = false;
};
