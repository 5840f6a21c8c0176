// The legend of the picture's greys.

#include "app/Legend.h"

#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/Document.h"
#include "geometry/PlaneFamily.h"
#include "measured/Normalise.h"

namespace {

// Explains the greys of the picture: a bar from white to black and, below it, a text with the
// range or the contour levels of each loaded figure. Update reads the document's store, fills
// scales_ and contours_ and writes the text; paintEvent draws the bar from contours_ alone. Update
// therefore has to run again after a change of the figures, the settings or the language, as a
// repaint by itself brings no new values.
constexpr int kMargin = 8, kBarHeight = 12;

}  // namespace

// The range wording stands after the switch, so it also answers for a value that no case names.
QString Normalisation_Words(PFNormalise normalise, bool english) {
  switch (normalise) {
    case PFNormalise::File:
      return english ? QStringLiteral("the file's own")
                     : QString::fromUtf8("własne wartości pliku");
    case PFNormalise::Odf:
      return english ? QStringLiteral("the ODF's factors") : QString::fromUtf8("czynniki z ODF");
    case PFNormalise::Range:
      break;
  }
  return english ? QStringLiteral("normalised over the measured range")
                 : QString::fromUtf8("normalizacja w zmierzonym zakresie");
}

Legend::Legend(WindowDocument& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
  setObjectName(QStringLiteral("Legend"));
  // A child of the legend, so Qt deletes it together with the legend.
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("LegendText"));
  text_->setWordWrap(true);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
}

void Legend::resizeEvent(QResizeEvent*) {
  // The text starts at 8 + 12 + 18 = 38. The 18 pixels make room for the "0" and "max" that
  // paintEvent writes under the bar, in a row 14 high starting at 21; changing one place means
  // changing the other.
  const int top = kMargin + kBarHeight + 18;
  text_->setGeometry(kMargin, top, width() - 2 * kMargin, height() - top);
}

void Legend::Update(const ComposeSettings& settings, bool english) {
  const PoleFigureStore& store = doc_.Store();
  contours_ = settings.mode == DisplayMode::Contours;
  const QLocale locale;
  const auto number = [&](double v) { return locale.toString(v, 'g', 3); };
  QStringList lines;
  bool anyMrd = false, anyRaw = false;
  std::optional<PFNormalise> normalisation;
  for (int k = 0; k < 3; ++k) {
    Scale& s = scales_[k];
    // Cleared before the check for a loaded figure, so an emptied slot does not keep its former
    // levels.
    s = Scale{};
    if (store.PFLoaded[k] != 1) continue;
    s.shown = true;
    // A factor above 0 turns stored values into mrd. Otherwise the figure is shown in its own
    // intensities, with a unit of 1.
    const double factor = PF_Mrd_Factor(store, k);
    s.mrd = factor > 0;
    // Grey 255 is nothing and grey 0 the figure's maximum, linearly between: the renderers' rule.
    const double max = store.PFMax[k] > 0 && std::isfinite(store.PFMax[k]) ? store.PFMax[k] : 0;
    // A maximum that is negative, infinite or not a number has become 0 by now. The top is then 0
    // and no contour level passes the test below.
    const double unit = s.mrd ? factor : 1.0;
    s.top = max * unit;
    // The levels run from the square's lightest grey to its darkest, the frame's white and black
    // included: the two ends draw no line, the ones between do.
    if (contours_)
      for (float grey : Window_Contour_Levels(store, k, settings.levels)) {
        // With a maximum of 200 and a factor of 0.02 the top is 4 mrd, and grey 204 stands for 51
        // / 255 of it, 0.8 mrd. Grey 255 gives 0 and grey 0 gives the top; the test drops both.
        const double v = (255.0 - grey) / 255.0 * max * unit;
        if (v > 0 && v < s.top) s.levels.push_back(v);
      }
    // Lists the values upwards, whatever order the greys came in.
    std::sort(s.levels.begin(), s.levels.end());
    (s.mrd ? anyMrd : anyRaw) = true;
    // The first figure in mrd names the normalisation for the whole legend; later ones do not
    // change it.
    if (s.mrd && !normalisation) normalisation = store.PFNormalisation[size_t(k)];
    const QString family =
        QString::fromStdString(Family_Text(store.SlotFamily[k], doc_.Shown().placing.cell));
    QString line = family + QStringLiteral(": ");
    if (contours_) {
      QStringList values;
      for (double v : s.levels) values << number(v);
      line += values.join(QStringLiteral(", "));
    } else {
      line += QStringLiteral("0 – ") + number(s.top);
    }
    line += s.mrd ? QStringLiteral(" mrd")
                  : (english ? QStringLiteral(" (intensity)") : QString::fromUtf8(" (natężenie)"));
    lines << line;
  }
  if (lines.isEmpty()) {
    lines << (english ? QStringLiteral("No measured figure.")
                      : QString::fromUtf8("Brak zmierzonej figury."));
  } else {
    lines.prepend(contours_ ? (english ? QStringLiteral("Contour levels:")
                                       : QString::fromUtf8("Poziomy konturów:"))
                            : (english ? QStringLiteral("White 0, black the maximum:")
                                       : QString::fromUtf8("Biały 0, czarny maksimum:")));
    // normalisation surely holds a value here: the pass that first sets anyMrd also fills it.
    if (anyMrd)
      lines << QStringLiteral("mrd: ") + Normalisation_Words(*normalisation, english) +
                   QLatin1Char('.');
    if (anyRaw)
      lines << (english ? QStringLiteral("Intensity: the file's values, no mean to divide by.")
                        : QString::fromUtf8("Natężenie: wartości z pliku, bez średniej."));
    lines << (doc_.Recalculated() ? (english ? QStringLiteral("Figures recalculated from the ODF.")
                                             : QString::fromUtf8("Figury przeliczone z ODF."))
                                  : (english ? QStringLiteral("Measured figures.")
                                             : QString::fromUtf8("Figury zmierzone.")));
  }
  text_->setText(lines.join(QLatin1Char('\n')));
  // The label repaints itself on a new text, but the bar is drawn by paintEvent and needs its own
  // request when the mode changes.
  update();
}

void Legend::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect bar(kMargin, kMargin, width() - 2 * kMargin, kBarHeight);
  if (contours_) {
    // The contour lines are black over the shading: a line a level.
    p.fillRect(bar, Qt::white);
    p.setPen(Qt::black);
    // Five lines at sixths of the width, the same for any number of levels: a bar 300 wide has
    // them 50 apart. The levels' values are in the text, not in the positions.
    for (int i = 1; i <= 5; ++i) {
      const int x = bar.left() + i * bar.width() / 6;
      p.drawLine(x, bar.top(), x, bar.bottom());
    }
  } else {
    QLinearGradient grey(bar.topLeft(), bar.topRight());
    grey.setColorAt(0, Qt::white);
    grey.setColorAt(1, Qt::black);
    p.fillRect(bar, grey);
  }
  p.setPen(Qt::black);
  // drawRect with a one-pixel pen reaches one pixel past the given width and height, so the
  // rectangle is made smaller to keep the frame on the bar.
  p.drawRect(bar.adjusted(0, 0, -1, -1));
  p.drawText(QRect(bar.left(), bar.bottom() + 2, bar.width(), 14), Qt::AlignLeft,
             QStringLiteral("0"));
  p.drawText(QRect(bar.left(), bar.bottom() + 2, bar.width(), 14), Qt::AlignRight,
             QStringLiteral("max"));
}
