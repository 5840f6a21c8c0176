// The picture that grows: View -> Zoom at 150 % and 200 % and fit to the window. The figures are
// drawn again at the scale, the poles' discs at the scaled places of their discs at 100 %, the
// readout right under the pointer, the controls below the picture at their own size, and at
// 100 % the described picture pixel for pixel.

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QToolTip>
#include <vector>

#include "WindowFixture.h"
#include "app/FormView.h"
#include "app/Legend.h"
#include "app/RedrawCycle.h"

namespace {

class Zoom : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    form->Open_PF_File(form.get(), QStringLiteral(POLE_TEST_DATA "/popla.epf"));
    platform.messages.clear();
    form->SBfi1->setValue(30);
    form->SBFI->setValue(40);
    Click(form->Redraw);
  }
  const Picture& Shown() { return form->Cycle().Shown(); }
  // The red discs of the picture at 100 %, each as the box of its pixels (inclusive).
  std::vector<QRect> Discs() const {
    std::vector<QRect> discs;
    std::vector<char> seen(680 * 220, 0);
    for (int y = 0; y < 220; ++y)
      for (int x = 0; x < 680; ++x) {
        if (seen[y * 680 + x] || SurfacePixel(x, y) != kRed) continue;
        QRect box(x, y, 1, 1);
        std::vector<QPoint> stack{{x, y}};
        seen[y * 680 + x] = 1;
        while (!stack.empty()) {
          const QPoint p = stack.back();
          stack.pop_back();
          box = box.united(QRect(p, QSize(1, 1)));
          for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint q = p + d;
            if (q.x() < 0 || q.y() < 0 || q.x() >= 680 || q.y() >= 220) continue;
            if (seen[q.y() * 680 + q.x()] || SurfacePixel(q.x(), q.y()) != kRed) continue;
            seen[q.y() * 680 + q.x()] = 1;
            stack.push_back(q);
          }
        }
        discs.push_back(box);
      }
    return discs;
  }
};

TEST_F(Zoom, PolesAndTheReadoutSitAtTheScaledPlaces) {
  const std::vector<QRect> discs = Discs();
  ASSERT_GE(discs.size(), 8u);
  const QImage at100 = form->SurfaceImage();
  // The centre, a measured point, a point off the figures and one on a pole's disc.
  const QPoint probes[] = {{121, 111}, {300, 70}, {575, 150}, {2, 2}, discs[0].center()};
  std::vector<QString> tips;
  for (QPoint p : probes) tips.push_back(form->FigureTip(p));

  for (double zoom : {1.5, 2.0}) {
    SCOPED_TRACE(zoom);
    form->Set_Zoom(zoom);
    const Picture& shown = Shown();
    ASSERT_EQ(shown.Width(), int(680 * zoom));
    ASSERT_EQ(shown.Height(), int(220 * zoom));
    FigureView* view = form->Form().View();
    EXPECT_EQ(view->size(), QSize(int(680 * zoom), int(220 * zoom)));
    // Every disc is red in the middle of its scaled box, and covers about its scaled area.
    for (const QRect& d : discs) {
      const QRectF scaled(d.x() * zoom, d.y() * zoom, d.width() * zoom, d.height() * zoom);
      EXPECT_EQ(shown.Pixel(int(scaled.center().x()), int(scaled.center().y())), kRed)
          << d.x() << "," << d.y();
      int red = 0;
      for (int y = int(scaled.top()) - 1; y <= int(scaled.bottom()) + 1; ++y)
        for (int x = int(scaled.left()) - 1; x <= int(scaled.right()) + 1; ++x)
          red += shown.Pixel(x, y) == kRed;
      int red100 = 0;
      for (int y = d.top(); y <= d.bottom(); ++y)
        for (int x = d.left(); x <= d.right(); ++x) red100 += SurfacePixel(x, y) == kRed;
      EXPECT_NEAR(red, red100 * zoom * zoom, 0.5 * red100 * zoom * zoom) << d.x() << "," << d.y();
    }
    // The readout of a point under the pointer is that of its place at 100 %, also as the
    // tooltip the view shows.
    for (size_t k = 0; k < std::size(probes); ++k) {
      const QPoint at((probes[k].x() + 0.5) * zoom, (probes[k].y() + 0.5) * zoom);
      EXPECT_EQ(view->Picture_Point(at), probes[k]);
      QHelpEvent help(QEvent::ToolTip, at, view->mapToGlobal(at));
      QApplication::sendEvent(view, &help);
      EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), tips[k]) << k;
      QToolTip::hideText();
    }
    // Drawn again, not stretched: at 200 % a stretched picture repeats every pixel twice.
    if (zoom == 2.0) {
      int split = 0;
      for (int y = 0; y < shown.Height(); y += 3)
        for (int x = 0; x + 1 < shown.Width(); x += 2)
          split += shown.Pixel(x, y) != shown.Pixel(x + 1, y);
      EXPECT_GT(split, 200);
    }
    // The 100 % picture, saved and copied, stays the described one.
    EXPECT_EQ(form->SurfaceImage(), at100);
  }
  form->Set_Zoom(1);
  EXPECT_EQ(&Shown(), &form->Surface());
}

TEST_F(Zoom, TheControlsStayBelowThePictureAtTheirSize) {
  form->Set_Zoom(2);
  EXPECT_EQ(form->Redraw->geometry(), QRect(120, 384 + 220, 75, 25));
  EXPECT_EQ(form->Panel2->pos(), QPoint(464, 352));  // on the picture, at its scaled place
  EXPECT_EQ(form->Scale_Legend().geometry(), QRect(1360, 0, Legend::Width, 440));
  EXPECT_GE(form->centralWidget()->width(), 1360 + Legend::Width);
  // The panels' clicks and the picture's menu work where they are now.
  QTest::mouseClick(form->Panel3, Qt::LeftButton);
  EXPECT_TRUE(form->FamilyMenu->isVisible());
  form->FamilyMenu->hide();
  FigureView* view = form->Form().View();
  const QPoint far(1300, 420);  // beyond the 680 x 220 of the picture at 100 %
  QContextMenuEvent menu(QContextMenuEvent::Mouse, far, view->mapToGlobal(far));
  QApplication::sendEvent(view, &menu);
  EXPECT_TRUE(form->PictureMenu->isVisible());
  form->PictureMenu->hide();
  // The poles of a recomputation at 200 % are drawn at 200 % as well.
  form->SBfi2->setValue(10);
  Click(form->Redraw);
  EXPECT_EQ(Shown().Width(), 1360);
  form->Set_Zoom(1);
  EXPECT_EQ(form->Redraw->geometry(), QRect(120, 384, 75, 25));
  EXPECT_EQ(form->Panel2->pos(), QPoint(232, 176));
  EXPECT_EQ(form->Form().size(), QSize(680, 481));
}

// Fit to the window: the largest scale, in quarter steps, that the window's room allows.
TEST_F(Zoom, FitToTheWindowFollowsItsSize) {
  ASSERT_EQ(form->Zoom(), 0);
  EXPECT_EQ(form->Picture_Scale(), 1.0);
  const QSize start = form->size();
  form->resize(start + QSize(340 + 10, 110 + 10));  // room for 150 % and a little
  EXPECT_EQ(form->Picture_Scale(), 1.5);
  EXPECT_EQ(Shown().Width(), 1020);
  form->resize(start + QSize(340 + 10, 55 + 5));  // not as tall: 125 %
  EXPECT_EQ(form->Picture_Scale(), 1.25);
  form->resize(start);
  EXPECT_EQ(form->Picture_Scale(), 1.0);
  EXPECT_EQ(&Shown(), &form->Surface());
}

}  // namespace
