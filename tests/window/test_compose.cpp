#include <vector>

#include "WindowFixture.h"
#include "compose/Compose.h"
#include "poles/Frames.h"

namespace {

// The window composes through the core: for the same inputs its surface is, pixel for pixel, the
// core's picture of those settings, in every mode, with and without the poles.
class WindowCompose : public WindowTest {
 protected:
  // The core's picture for the window's current inputs; poles as after "Przerysuj".
  Picture Core(bool measured, DisplayMode mode, bool poles) {
    ComposeSettings s;
    s.mode = mode;
    s.levels = form->TBContur->value();
    s.smooth = form->CBExact->isChecked();
    s.menuColor = PictureGround;
    if (poles) s.poles = PoleSettings{{1.5, 2, 1, 80, 90, 90, 30, 40, 60}, true, true};
    ContourWork work;
    CountingGauge gauge;
    Picture pic;
    Compose_Picture(pic, measured ? &Process.Store : nullptr, s, work, gauge);
    return pic;
  }
  bool SurfaceIs(const Picture& want) {
    const Picture& got = form->Surface();
    for (int y = 0; y < PictureHeight; ++y)
      for (int x = 0; x < PictureWidth; ++x)
        if (!(got.Pixel(x, y) == want.Pixel(x, y))) {
          ADD_FAILURE() << "first difference at " << x << ", " << y;
          return false;
        }
    return true;
  }
};

TEST_F(WindowCompose, SurfaceIsTheCoreCompositionInEveryMode) {
  // A menu colour of the fake's own: the contour squares keep the picture's ground all the same.
  ASSERT_FALSE(platform.menu == PictureGround);
  EXPECT_TRUE(SurfaceIs(Core(false, DisplayMode::Cells, false)));

  // A cell and orientation of their own, both hemispheres, mirror images, a clean picture for
  // every recomputation.
  form->Ea->setText(QStringLiteral("1.5"));
  form->Eb->setText(QStringLiteral("2"));
  form->SBalfa->setValue(80);
  form->SBfi1->setValue(30);
  form->SBFI->setValue(40);
  form->SBfi2->setValue(60);
  Click(form->CBAll);
  Click(form->CBSymmetry);
  Click(form->CBCzysc);
  Click(form->Redraw);
  EXPECT_TRUE(SurfaceIs(Core(false, DisplayMode::Cells, true)));

  platform.fileAnswers << QStringLiteral(POLE_TEST_DATA "/popla.epf");
  Click(form->BLoad);
  ASSERT_EQ(platform.messages.size(), 1u);  // the note on the figures without a circle
  ASSERT_EQ(platform.messages[0].icon, MsgIcon::Information);
  form->TBContur->setValue(7);
  Click(form->CBExact);
  const std::vector<std::pair<QRadioButton*, DisplayMode>> modes{
      {form->RBShow1, DisplayMode::Cells},
      {form->RBShow2, DisplayMode::Shaded},
      {form->RBShow3, DisplayMode::Contours}};
  for (auto [button, mode] : modes) {
    SCOPED_TRACE(button->objectName().toStdString());
    if (!button->isChecked()) Click(button);
    EXPECT_TRUE(SurfaceIs(Core(true, mode, false)));
    Click(form->Redraw);
    EXPECT_TRUE(SurfaceIs(Core(true, mode, true)));
  }
}

}  // namespace
