// A long random session: a few thousand user events from a fixed seed, with the invariants a user
// relies on checked after every one of them.

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <random>
#include <string>

#include "WindowFixture.h"
#include "geometry/Miller.h"

namespace {

// The number of events and the seed of the session come from the environment, so one failing
// session can be run again exactly, and longer.
int EventCount() {
  const QByteArray env = qgetenv("POLE_MONKEY_EVENTS");
  const int n = env.isEmpty() ? 3000 : env.toInt();
  return n > 0 ? n : 3000;
}

unsigned Seed() {
  const QByteArray env = qgetenv("POLE_MONKEY_SEED");
  bool ok = false;
  const unsigned seed = env.toUInt(&ok);
  return ok ? seed : 20261217u;
}

class Monkey : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    const std::string data = POLE_TEST_DATA;
    files = {QString::fromStdString(data + "/popla.epf"),
             QString::fromStdString(data + "/popla.GPF"),
             Write("cut.pf", ReadData("popla.epf").left(3000)),
             Write("equator.pf", Reheaded(" 80.0", "180.0")),
             Write("turn.pf", Reheaded(" 80.0", "400.0")),
             Write("noise.pf", Noise(5000)),
             Write("empty.pf", QByteArray()),
             dir.path(),
             dir.filePath(QStringLiteral("missing.pf")),
             QString()};  // a cancelled dialog
    const QString fifo = dir.filePath(QStringLiteral("pipe.pf"));
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0) files << fifo;
  }

  QByteArray ReadData(const char* name) {
    QFile f(QStringLiteral(POLE_TEST_DATA "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  // The real file with every alpha extent replaced.
  QByteArray Reheaded(const char* from, const char* to) {
    QByteArray bytes = ReadData("popla.epf");
    return bytes.replace(QByteArray("  5.0") + from, QByteArray("  5.0") + to);
  }
  QByteArray Noise(int n) {
    QByteArray bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
    return bytes;
  }
  QString Write(const char* name, const QByteArray& bytes) { return WriteFile(dir, name, bytes); }

  // Everything a click could change, as one text.
  QString State() const {
    QStringList s;
    for (QScrollBar* bar : form->findChildren<QScrollBar*>()) s << QString::number(bar->value());
    for (QLineEdit* e : form->findChildren<QLineEdit*>()) s << e->text();
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
      s << b->text() + (b->isChecked() ? QStringLiteral("+") : QStringLiteral("-"));
    s << QString::number(form->TBContur->value()) << QString::number(about->isVisible())
      << QString::number(platform.dialogs) << QString::number(platform.messages.size());
    return s.join(QLatin1Char('|'));
  }

  // A click as a user gives it. A disabled control (Miller editing, or About shown) is clicked
  // too, but nothing may come of it: unclicked is then what the next check expects.
  QString Press(QAbstractButton* b, const QString& what) {
    if (b->isEnabled()) {
      Click(b);
      return what;
    }
    unchanged = State();
    Click(b);
    return QStringLiteral("nothing (%1 disabled)").arg(b->objectName());
  }
  QString unchanged;  // the state a click on a disabled control must leave as it was
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  // One random user event; returns what it was, for the failure message.
  QString Step() {
    QScrollBar* bars[] = {form->SBalfa, form->SBbeta, form->SBgamma,
                          form->SBfi1,  form->SBFI,   form->SBfi2};
    QLineEdit* edits[] = {form->Ea, form->Eb, form->Ec, form->EH, form->EK,
                          form->EL, form->EU, form->EV, form->EW};
    QAbstractButton* buttons[] = {form->Redraw,     form->BClean,      form->BRedrawContur,
                                  form->CBCzysc,    form->CBPrzerysuj, form->CBExact,
                                  form->CBSymmetry, form->CBSimply,    form->CBAll};
    switch (Pick(12)) {
      case 0:
      case 1: {  // a scroll bar: arrow keys, a jump, or a drag to any position
        QScrollBar* bar = bars[Pick(6)];
        const int how = Pick(3);
        if (!bar->isEnabled()) {  // Miller editing, or About shown
          return QStringLiteral("nothing (%1 disabled)").arg(bar->objectName());
        } else if (how == 0) {
          QTest::keyClick(bar, Pick(2) ? Qt::Key_Right : Qt::Key_Left);
        } else if (how == 1) {
          bar->triggerAction(Pick(2) ? QAbstractSlider::SliderPageStepAdd
                                     : QAbstractSlider::SliderPageStepSub);
        } else {
          bar->setValue(bar->minimum() + Pick(bar->maximum() - bar->minimum() + 1));
        }
        return QStringLiteral("scroll %1").arg(bar->objectName());
      }
      case 2:
      case 3:
      case 4: {  // typing into an edit: digits, '-', letters, separators, or a deletion
        QLineEdit* e = edits[Pick(9)];
        if (!e->isEnabled()) return QStringLiteral("nothing (%1 disabled)").arg(e->objectName());
        static const char keys[] = "0123456789-.,aZ /";
        const int k = Pick(sizeof keys);  // the last one is a backspace
        if (k == static_cast<int>(sizeof keys) - 1)
          QTest::keyClick(e, Qt::Key_Backspace);
        else
          QTest::keyClicks(e, QString(QLatin1Char(keys[k])));
        return QStringLiteral("type into %1").arg(e->objectName());
      }
      case 5: {
        QAbstractButton* b = buttons[Pick(9)];
        if (!b->isVisible()) return QStringLiteral("nothing (%1 hidden)").arg(b->objectName());
        return Press(b, QStringLiteral("click %1").arg(b->objectName()));
      }
      case 6: {
        QRadioButton* modes[] = {form->RBShow1, form->RBShow2, form->RBShow3};
        QRadioButton* m = modes[Pick(3)];
        return Press(m, QStringLiteral("mode %1").arg(m->objectName()));
      }
      case 7:
        if (!form->TBContur->isEnabled()) return QStringLiteral("nothing (TBContur disabled)");
        form->TBContur->setValue(5 + Pick(4));
        return QStringLiteral("contour levels");
      case 8: {
        const QString file = files[Pick(files.size())];
        platform.fileAnswers = QStringList{file};
        return Press(form->BLoad, QStringLiteral("load '%1'").arg(file));
      }
      case 9:
        return Press(form->BLanguage, QStringLiteral("language"));
      case 10:
        if (about->isVisible()) {
          if (Pick(2))
            Click(about->Button1);
          else
            about->close();
          return QStringLiteral("close About");
        }
        return Press(form->BAbout, QStringLiteral("open About"));
      default:
        if (!form->BToEuler->isVisible()) return QStringLiteral("nothing (BToEuler hidden)");
        return Press(form->BToEuler, QStringLiteral("<-- Euler"));
    }
  }

  void CheckInvariants(const QString& event) {
    SCOPED_TRACE(event.toStdString());
    const std::pair<QScrollBar*, QLabel*> beside[] = {
        {form->SBalfa, form->Lalfa}, {form->SBbeta, form->Lbeta}, {form->SBgamma, form->Lgamma},
        {form->SBfi1, form->Lfi1},   {form->SBFI, form->LFI},     {form->SBfi2, form->Lfi2}};
    for (const auto& [bar, label] : beside)
      ASSERT_EQ(label->text(), QString::number(bar->value())) << bar->objectName().toStdString();
    ASSERT_EQ(form->EDContur->text(), QString::number(form->TBContur->value()));
    const std::pair<QLineEdit*, QLabel*> mirrors[] = {
        {form->Ea, form->La}, {form->Eb, form->Lb}, {form->Ec, form->Lc}};
    for (const auto& [edit, label] : mirrors)
      ASSERT_EQ(label->text(), edit->text().isEmpty() ? QStringLiteral("???") : edit->text())
          << edit->objectName().toStdString();
    if (millerFollowEuler) {
      MillerTriple hkl, uvw;
      Euler_To_HKLUVW(form->Lfi1->text().toInt(), form->LFI->text().toInt(),
                      form->Lfi2->text().toInt(), hkl, uvw);
      if (form->CBSimply->isChecked()) {
        Simplify_Miller(hkl);
        Simplify_Miller(uvw);
      }
      const int expected[6] = {hkl.p, hkl.q, hkl.r, uvw.p, uvw.q, uvw.r};
      QLineEdit* miller[6] = {form->EH, form->EK, form->EL, form->EU, form->EV, form->EW};
      for (int i = 0; i < 6; ++i)
        ASSERT_EQ(miller[i]->text(), QString::number(expected[i]))
            << miller[i]->objectName().toStdString();
    }
    if (about->isHidden()) {
      ASSERT_TRUE(form->isEnabled());
    }
    ASSERT_TRUE(form->Progress->isHidden());
  }

  // Whether the Miller edits were last written from the Euler angles: true at start and after
  // every Euler change or CBSimply click in Euler input; false from the first keystroke in a
  // Miller edit until then (after "<-- Euler" they hold the indices the user typed).
  bool millerFollowEuler = true;
  void Track(const QString& event, const std::array<int, 3>& eulerBefore) {
    if (form->BToEuler->isVisible()) {
      millerFollowEuler = false;
      return;
    }
    const std::array<int, 3> now{form->SBfi1->value(), form->SBFI->value(), form->SBfi2->value()};
    const bool eulerMoved = now != eulerBefore && !event.startsWith(QLatin1String("<--"));
    if (eulerMoved || event == QLatin1String("click CBSimply")) millerFollowEuler = true;
  }

  std::mt19937 rng{Seed()};
  QTemporaryDir dir;
  QStringList files;
};

TEST_F(Monkey, InvariantsHoldThroughARandomSession) {
  const int events = EventCount();
  int loads = 0, messages = 0;
  for (int n = 0; n < events; ++n) {
    const std::array<int, 3> euler{form->SBfi1->value(), form->SBFI->value(), form->SBfi2->value()};
    const QString event = Step();
    loads += event.startsWith(QLatin1String("load"));
    QCoreApplication::processEvents();
    if (!unchanged.isEmpty()) {
      ASSERT_EQ(State(), unchanged) << "event " << n << ": " << event.toStdString();
      unchanged.clear();
    }
    Track(event, euler);
    CheckInvariants(QStringLiteral("event %1: %2").arg(n).arg(event));
    if (HasFatalFailure()) return;
    messages = static_cast<int>(platform.messages.size());
  }
  // One event in twelve asks for a load, but a good part of a session passes with the window
  // disabled (About open) or in Miller editing, where a click on "Wczytaj Plik" does nothing.
  EXPECT_GT(loads, events / 40);
  EXPECT_GT(messages, 0);  // malformed files and bad input were met and reported
}

}  // namespace
