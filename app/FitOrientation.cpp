// "Fit orientation" of the picture's menu: the orientation the measured figures show, put on the
// Euler scroll bars.

#include <QElapsedTimer>
#include <QLocale>

#include "app/ActionHost.h"
#include "texture/Fit.h"

namespace {

// How long a search may run before the wait cursor shows.
constexpr qint64 kWaitCursorMs = 100;

// Joins the labels with commas in the order the fit lists them. An empty list gives an empty
// string, which reaches no message because the action returns on an empty figuresUsed first.
QString Figures(const FitResult& fit) {
  QStringList labels;
  for (const std::string& l : fit.figuresUsed) labels << QString::fromStdString(l);
  return labels.join(QStringLiteral(", "));
}

}  // namespace

// Waits for the search, then ends in one message box on every path. The checks run in order: no
// figure with intensities, a turn left free, no clear component, and last an orientation found.
// The scroll bars change on that last path alone; the other three leave the orientation as it was.
void Fit_Orientation_Action(ActionHost& window) {
  PlatformServices& platform = window.Action_Platform();
  QWidget* const owner = window.Action_Owner();
  const CellOrientation cell = window.Action_Cell();

  FitOptions options;
  QElapsedTimer clock;
  bool waiting = false;
  // The flag raises the wait cursor once, however often this is called, and not before 100 ms have
  // passed. The lambda holds the locals by reference, so options must not outlive this function.
  options.poll = [&] {
    if (!waiting && clock.elapsed() > kWaitCursorMs) {
      waiting = true;
      platform.SetHourglass(true);
    }
  };
  // Started before the search because the poll reads elapsed(), which means nothing on a timer
  // that was not started.
  clock.start();
  const FitResult fit = Fit_Orientations(
      window.Action_Store(), {cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma}, options);
  // Taken down only if the poll put it up, and before any message box opens. A search that ends
  // within 100 ms leaves the cursor alone.
  if (waiting) platform.SetHourglass(false);

  const bool english = window.Action_English();
  const QLocale locale;
  // Numbers follow the default locale, not the language of the texts: 12.34 to one decimal reads
  // 12.3 or 12,3 by locale.
  const auto number = [&](double v, int decimals) { return locale.toString(v, 'f', decimals); };
  const QString used =
      (english ? QStringLiteral("Figures used: %1") : QString::fromUtf8("Użyte figury: %1"))
          .arg(Figures(fit));
  if (fit.figuresUsed.empty()) {
    platform.MessageBox(
        owner, MsgIcon::Information,
        english ? QStringLiteral("No measured figure holds intensities to fit.")
                : QString::fromUtf8("Żadna wczytana figura nie ma natężeń do dopasowania."),
        MsgButton::Ok);
    return;
  }
  if (fit.free.kind != FreeTurn::None) {
    // The figures cannot fix the orientation: nothing goes onto the bars, and no component is
    // named.
    const FreeTurn& t = fit.free;
    const QString where =
        QString::fromUtf8("α = %1°, β = %2°").arg(number(t.alpha, 1), number(t.beta, 1));
    QString free;
    // This kind has no direction to name, so the text leaves out the angles formatted above.
    // AboutPole fills in the pole's label and its direction; the remaining kind gives the
    // direction alone.
    if (t.kind == FreeTurn::Any)
      free = english
                 ? QStringLiteral("No pole falls inside the measured ranges: every turn is free.")
                 : QString::fromUtf8(
                       "Żaden biegun nie leży w zmierzonym zakresie: każdy obrót jest swobodny.");
    else if (t.kind == FreeTurn::AboutPole)
      free = (english ? QStringLiteral("The turn about the %1 pole at %2 is free.")
                      : QString::fromUtf8("Swobodny jest obrót wokół bieguna %1 w %2."))
                 .arg(QString::fromStdString(t.label), where);
    else
      free = (english ? QStringLiteral("The turn about the sample direction at %1 is free.")
                      : QString::fromUtf8("Swobodny jest obrót wokół kierunku próbki w %1."))
                 .arg(where);
    platform.MessageBox(owner, MsgIcon::Information,
                        (english ? QStringLiteral("The measured range cannot fix the orientation.")
                                 : QString::fromUtf8("Zmierzony zakres nie wyznacza orientacji.")) +
                            QLatin1Char('\n') + free + QLatin1Char('\n') + used,
                        MsgButton::Ok);
    return;
  }
  if (fit.orientations.empty()) {
    const QString text =
        english ? QStringLiteral("No clear texture component (best score %1).")
                : QString::fromUtf8("Brak wyraźnej składowej tekstury (najlepszy wynik %1).");
    platform.MessageBox(owner, MsgIcon::Information,
                        text.arg(number(fit.bestScore, 2)) + QLatin1Char('\n') + used,
                        MsgButton::Ok);
    return;
  }

  // The angles go onto the scroll bars as if the user had moved them: labels, Miller edits and,
  // with "Zawsze", the poles follow through the bars' own handlers. Typed indices give way.
  const FittedOrientation& best = fit.orientations.front();
  // Must come before Action_Indices, which reads the Miller edits that follow the bars; the other
  // way round the box would name the previous orientation. The bars take best.whole, while the box
  // prints best.angles to one decimal.
  window.Action_Show_Orientation(best.whole);

  // One set of indices on the screen: the box names the orientation as the Miller edits now
  // show it, with their reduction.
  const QString miller = window.Action_Indices();
  QStringList lines;
  // A single arg call with three values fills %1 to %3 in one pass, so text already put in is not
  // searched for markers again.
  lines << (english ? QString::fromUtf8("Best fit: φ1 = %1°, Φ = %2°, φ2 = %3°")
                    : QString::fromUtf8("Najlepsze dopasowanie: φ1 = %1°, Φ = %2°, φ2 = %3°"))
               .arg(number(best.angles.phi1, 1), number(best.angles.Phi, 1),
                    number(best.angles.phi2, 1));
  const bool bravais = best.fourIndex;
  lines << (english ? (bravais ? QString::fromUtf8("Miller-Bravais indices (x ∥ a1, z ∥ c): %1")
                               : QStringLiteral("Miller indices: %1"))
                    : (bravais ? QString::fromUtf8("Wskaźniki Millera-Bravais (x ∥ a1, z ∥ c): %1")
                               : QString::fromUtf8("Wskaźniki Millera: %1")))
               .arg(miller);
  lines << (english ? QStringLiteral("Score: %1 times random")
                    : QString::fromUtf8("Wynik: %1 × rozkład losowy"))
               .arg(number(best.score, 2));
  // Without a named component there is no distance to print, so the other branch gives the 10°
  // limit instead.
  if (best.component)
    lines << (english ? QString::fromUtf8("Component: %1 %2, %3° away")
                      : QString::fromUtf8("Składowa: %1 %2, odległość %3°"))
                 .arg(QString::fromUtf8(best.component->name),
                      QString::fromUtf8(best.component->miller), number(best.componentDistance, 1));
  else
    lines << (english ? QString::fromUtf8("Component: none named within 10°")
                      : QString::fromUtf8("Składowa: żadna nazwana w promieniu 10°"));
  // Starts at 1 because entry 0 is the best fit already told above; with a single orientation the
  // loop adds nothing.
  for (size_t k = 1; k < fit.orientations.size(); ++k) {
    const FittedOrientation& o = fit.orientations[k];
    // %5 follows %4 without a space because the bracketed name brings its own: the line ends in
    // "2.50 (name)" with a component and in "2.50" without one.
    lines << (english ? QString::fromUtf8("Also: φ1 = %1°, Φ = %2°, φ2 = %3°, score %4%5")
                      : QString::fromUtf8("Także: φ1 = %1°, Φ = %2°, φ2 = %3°, wynik %4%5"))
                 .arg(number(o.angles.phi1, 1), number(o.angles.Phi, 1), number(o.angles.phi2, 1),
                      number(o.score, 2),
                      o.component
                          ? QStringLiteral(" (%1)").arg(QString::fromUtf8(o.component->name))
                          : QString());
  }
  lines << used;
  platform.MessageBox(owner, MsgIcon::Information, lines.join(QLatin1Char('\n')), MsgButton::Ok);
}
