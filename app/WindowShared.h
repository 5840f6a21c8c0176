#pragma once

// What several of the window's files share: numbers read in the desktop's locale, the panels'
// colours and the display settings the controls ask for.

#include <QCheckBox>
#include <QLocale>
#include <QRadioButton>
#include <QSlider>
#include <QString>
#include <cmath>

#include "app/MainWindow.h"
#include "app/Platform.h"
#include "compose/Compose.h"

inline constexpr Color Red{255, 0, 0}, Lime{0, 255, 0};

inline QString DecimalSeparator() {
  return QLocale().decimalPoint();
}

// Text to real with the locale's decimal separator; false when the text is no number.
inline bool TextToFloat(const QString& text, double& value) {
  bool ok = false;
  value = QLocale().toDouble(text, &ok);
  return ok && std::isfinite(value);
}

inline QString NotAFloat(const QString& text) {
  return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

// What the display controls ask of a composition of the measured figures.
inline ComposeSettings DisplaySettings(const TForm1& form, PlatformServices& platform) {
  ComposeSettings s;
  s.mode = form.RBShow1->isChecked()   ? DisplayMode::Cells
           : form.RBShow2->isChecked() ? DisplayMode::Shaded
                                       : DisplayMode::Contours;
  s.levels = form.TBContur->value();
  s.smooth = form.CBExact->isChecked();
  s.menuColor = platform.MenuColor();
  return s;
}
