/*
 * These tests drive the main window and its About window with simulated clicks, keys and wheel
 * turns, then check what the user would see: captions that fit, values that move the right way,
 * panel colours and plotted poles. ExpectWhole measures a caption against the space it is given,
 * and Wheel sends one wheel event; the tests supply the widgets. State lives in the fixture's
 * windows, in the recorded platform messages and in Process, so messages are cleared between
 * actions whose messages are counted separately.
 */
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWheelEvent>
#include <QWindow>

#include "WindowFixture.h"

// Faults found by trying the window as a new user would.
class Review : public WindowTest {
 protected:
  // The whole caption of a label, check box or radio button lies inside its box.
  static void ExpectWhole(QWidget* w) {
    SCOPED_TRACE(w->objectName().toStdString());
    if (auto* l = qobject_cast<QLabel*>(w)) {
      const QRect box = l->contentsRect();
      if (l->wordWrap()) {
        // The text is wrapped at the label's real width in a rectangle 1000 high, so the height
        // that comes back is what the text needs, not what the label has.
        const QRect need = l->fontMetrics().boundingRect(QRect(0, 0, box.width(), 1000),
                                                         Qt::TextWordWrap, l->text());
        EXPECT_LE(need.height(), box.height()) << l->text().toStdString();
      } else {
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), box.width())
            << l->text().toStdString();
      }
    } else {
      EXPECT_LE(w->sizeHint().width(), w->width());
      // and no control drawn above it hides part of the caption's line
      const int line = w->fontMetrics().height();
      auto* button = static_cast<QAbstractButton*>(w);
      QStyleOptionButton option;
      option.initFrom(button);
      const QRect contents =
          w->style()->subElementRect(qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents
                                                                 : QStyle::SE_RadioButtonContents,
                                     &option, w);
      // Measured from the button's left edge, so the indicator is included: contents starting at
      // 20 with a 60 pixel text give 80. The rectangle below is in the parent's coordinates, like
      // the siblings' geometry.
      const int textEnd = contents.x() + w->fontMetrics().horizontalAdvance(button->text());
      const QRect caption(w->x(), w->y() + (w->height() - line) / 2, textEnd, line);
      const QObjectList& siblings = w->parentWidget()->children();
      // Qt keeps a parent's children in stacking order, so only those after w can be painted over
      // it.
      for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
        auto* above = qobject_cast<QWidget*>(siblings[i]);
        if (!above || !above->isVisible()) continue;
        QRect drawn = above->geometry();
        // A track bar's box may overlap the caption by ChannelInset pixels at its left; only the
        // rest counts as drawn.
        if (qobject_cast<TTrackBar*>(above)) drawn.adjust(TTrackBar::ChannelInset, 0, 0, 0);
        EXPECT_FALSE(drawn.intersects(caption)) << above->objectName().toStdString();
      }
    }
  }
  // The angle is in eighths of a degree, 120 to a notch. sendEvent delivers before it returns, so
  // the caller can check the bar's value at once.
  void Wheel(QWidget* w, int delta) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
  }
};

TEST_F(Review, AboutWindowIsTiedToTheMainWindow) {
  Click(form->BAbout);
  ASSERT_TRUE(about->isVisible());
  ASSERT_NE(about->windowHandle(), nullptr);
  EXPECT_EQ(about->windowHandle()->transientParent(), form->windowHandle());
  EXPECT_TRUE(about->isEnabled());
  EXPECT_TRUE(about->Button1->isEnabled());
  // close() returns false when the window refuses, and the same call must succeed once About has
  // been dismissed.
  EXPECT_FALSE(form->close());  // the close box does nothing while About is open
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(about->isVisible());
  Click(about->Button1);
  EXPECT_TRUE(form->isEnabled());
  EXPECT_TRUE(form->close());
}

TEST_F(Review, EdgeLabelsShowTheWholeText) {
  form->Ea->clear();
  Type(form->Ea, QStringLiteral("1.57"));
  form->Eb->clear();
  // Ec is not cleared first, so the digits join what it already holds and make a longer text to
  // fit.
  Type(form->Ec, QStringLiteral("888"));
  for (QLabel* l : {form->La, form->Lb, form->Lc}) {
    ExpectWhole(l);
    EXPECT_EQ(l->x(), 96);
  }
  EXPECT_EQ(form->Lb->text(), QStringLiteral("???"));
  form->Redraw->click();  // "???" repaired to "1"
  EXPECT_EQ(form->Lb->text(), QStringLiteral("1"));
  ExpectWhole(form->Lb);
}

TEST_F(Review, ScrollBarsMoveTheWayTheyPointByOneStep) {
  QScrollBar* bar = form->SBfi1;
  bar->setValue(100);
  bar->setFocus();
  struct Case {
    Qt::Key key;
    int after;
  };
  // Each case starts from the value the last one left, so their order matters: 100, 101, 100 and
  // so on, then 359 and 0. The page keys also move by one.
  for (const Case& c : {Case{Qt::Key_Right, 101}, Case{Qt::Key_Left, 100}, Case{Qt::Key_Down, 101},
                        Case{Qt::Key_Up, 100}, Case{Qt::Key_PageDown, 101},
                        Case{Qt::Key_PageUp, 100}, Case{Qt::Key_End, 359}, Case{Qt::Key_Home, 0}}) {
    QTest::keyClick(bar, c.key);
    EXPECT_EQ(bar->value(), c.after) << c.key;
  }
  bar->setValue(100);
  Wheel(bar, -120);  // one notch toward the user
  EXPECT_EQ(bar->value(), 101);
  Wheel(bar, 120);
  Wheel(bar, 120);
  EXPECT_EQ(bar->value(), 99);
  // A click on the track beside the slider moves one step toward the click.
  bar->setValue(10);
  // At 10 the slider is near the left end, so a point 20 pixels from the right edge lies on the
  // track beyond it.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 20, bar->height() / 2));
  EXPECT_EQ(bar->value(), 11);
  bar->setValue(350);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(20, bar->height() / 2));
  EXPECT_EQ(bar->value(), 349);
  EXPECT_EQ(form->Lfi1->text(), QStringLiteral("349"));
}

TEST_F(Review, CaptionsStayWholeInBothLanguages) {
  for (int round = 0; round < 2; ++round) {
    // The window starts in Polish, so the first click gives English and the second returns to
    // Polish.
    Click(form->BLanguage);
    SCOPED_TRACE(round == 0 ? "English" : "Polish");
    for (QWidget* w : form->findChildren<QWidget*>()) {
      // A TPanel also passes the cast to QLabel, so it has to be excluded by name.
      if (qobject_cast<QLabel*>(w) && !qobject_cast<TPanel*>(w)) ExpectWhole(w);
      if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) ExpectWhole(w);
    }
    Click(form->BAbout);
    for (QLabel* l : {about->L1, about->L2, about->L3, about->L4, about->L5}) {
      ExpectWhole(l);
      EXPECT_LE(l->geometry().right(), about->width());
      EXPECT_LE(l->geometry().bottom(), about->Button1->y());
    }
    // The size is fixed in both languages, so a longer translation has to fit without enlarging
    // the window.
    EXPECT_EQ(about->size(), QSize(288, 174));
    Click(about->Button1);
  }
}

TEST_F(Review, AnErrorInRedrawEndsTheWholeHandler) {
  form->CBPrzerysuj->click();
  ASSERT_TRUE(PanelsAre(kLime));
  // Added to the "1" already there, this gives "1..", which is no number. Typing it only turns the
  // panels red; the message comes with the next recomputation.
  Type(form->Ea, QStringLiteral(".."));
  ASSERT_EQ(form->Ea->text(), QStringLiteral("1.."));
  Click(form->BClean);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, QStringLiteral("'1..' is not a valid floating point value"));
  EXPECT_TRUE(PanelsAre(kRed));  // as the edge left them: stale

  // "Zawsze" under "Czyść": wiped, then one failing recomputation.
  platform.messages.clear();
  form->CBCzysc->click();
  EXPECT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(Process.ClearAlways, 1);

  // Applied Miller indices end Miller editing even when the recomputation that follows fails.
  platform.messages.clear();
  // Ea still holds "1..", so the recomputation started by BToEuler fails again, while the Miller
  // controls must already have switched back.
  form->EL->clear();
  Type(form->EL, QStringLiteral("1"));
  ASSERT_TRUE(form->BToEuler->isVisible());
  Click(form->BToEuler);
  EXPECT_EQ(platform.messages.size(), 1u);
  EXPECT_FALSE(form->BToEuler->isVisible());
  EXPECT_TRUE(form->CBSimply->isVisible());
  EXPECT_TRUE(form->Ea->isEnabled());
}

TEST_F(Review, ClickingTheSelectedDisplayModeDoesNothing) {
  Click(form->Redraw);
  ASSERT_TRUE(PanelsAre(kLime));
  // RBShow1 is already selected, so neither panels nor poles may change; the real switch to
  // RBShow2 below turns the panels red and wipes the pole.
  Click(form->RBShow1);
  EXPECT_TRUE(PanelsAre(kLime));
  EXPECT_EQ(SurfacePixel(155, 145), kRed);  // the poles were not wiped
  EXPECT_TRUE(form->RBShow1->isChecked());
  Click(form->RBShow2);
  EXPECT_TRUE(form->RBShow2->isChecked());
  EXPECT_FALSE(form->RBShow1->isChecked());
  EXPECT_TRUE(PanelsAre(kRed));
  EXPECT_NE(SurfacePixel(155, 145), kRed);
}
