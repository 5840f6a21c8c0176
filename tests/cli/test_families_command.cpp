// The circles' families on the command line: --families, hexagonal cells, --material and the
// messages for figures that no circle shows.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "RenderRun.h"

namespace {

class Families : public ::testing::Test {
 protected:
  QString In(const char* name) const { return dir.filePath(QLatin1String(name)); }
  // The first figure of popla.epf with its five label columns replaced.
  QString Figure(const char* name, const char* label) const {
    QFile sample(Test_Data("popla.epf"));
    EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = sample.readAll().split('\n');
    lines[1].replace(0, 5, QByteArray(label).leftJustified(5, ' '));
    QFile out(In(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    for (int line = 0; line < 79; ++line) out.write(lines[line] + '\n');
    return out.fileName();
  }
  QTemporaryDir dir;
};

// Pixels of one third of the picture (one circle) that are neither white nor the frame's black.
int Drawn_Pixels(const QImage& image, int circle) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = circle * image.width() / 3; x < (circle + 1) * image.width() / 3; ++x) {
      const QRgb c = image.pixel(x, y);
      n += c != qRgb(255, 255, 255) && c != qRgb(0, 0, 0);
    }
  return n;
}

TEST_F(Families, MagnesiumFiguresAreDrawnInTheirHexagonalCircles) {
  const QString gpf = Test_Data("popla.GPF");
  const RenderRun hex = Run_Render({"--cell", "3.21,3.21,5.21,90,90,120", "--families",
                                    "0002,10-10,10-11", gpf, "-o", In("hex.png")},
                                   dir.path());
  ASSERT_EQ(hex.exitCode, 0) << hex.err.toStdString();
  EXPECT_EQ(hex.err, QFile::encodeName(gpf) +
                         ": 001 in {0002}, 100 in {10-10}, 101 in {10-11}; not drawn: 110, 102, "
                         "103 (no circle for these families); {11-20}, {10-12}, {10-13}: give a "
                         "circle the family (--families, or the menu of a circle's label)\n");
  // Under the cubic circles the {111} circle stays empty: what an empty circle draws.
  const RenderRun cubic = Run_Render({gpf, "-o", In("cubic.png")}, dir.path());
  ASSERT_EQ(cubic.exitCode, 0) << cubic.err.toStdString();
  const QImage hexImage(In("hex.png")), cubicImage(In("cubic.png"));
  const int empty = Drawn_Pixels(cubicImage, 0);
  for (int circle = 0; circle < 3; ++circle)
    EXPECT_GT(Drawn_Pixels(hexImage, circle), empty + 2000) << circle;
  // A hexagonal cell alone chooses those three families.
  const RenderRun byCell =
      Run_Render({"--cell", "3.21,3.21,5.21,90,90,120", gpf, "-o", In("cell.png")}, dir.path());
  ASSERT_EQ(byCell.exitCode, 0) << byCell.err.toStdString();
  EXPECT_TRUE(QImage(In("cell.png")) == hexImage);
}

TEST_F(Families, FiguresWithoutACircleAreNamedWithTheWayToShowThem) {
  const QString lone = Figure("lone.pf", "(311)");
  const RenderRun r = Run_Render({lone, "-o", In("lone.png")}, dir.path());
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, QFile::encodeName(lone) +
                       ": nothing drawn; not drawn: (311) (no circle for this family); {311}: "
                       "give a circle the family (--families, or the menu of a circle's label)\n");
  const RenderRun shown =
      Run_Render({"--families", "111,311,100", lone, "-o", In("shown.png")}, dir.path());
  EXPECT_EQ(shown.err, QFile::encodeName(lone) + ": (311) in {311}; {111}, {100} empty\n");
  EXPECT_GT(Drawn_Pixels(QImage(In("shown.png")), 1),
            Drawn_Pixels(QImage(In("lone.png")), 1) + 2000);
  // auto takes the file's own family.
  const RenderRun automatic =
      Run_Render({"--families", "auto", lone, "-o", In("auto.png")}, dir.path());
  EXPECT_EQ(automatic.err, QFile::encodeName(lone) + ": (311) in {311}; {111}, {110} empty\n");

  const QString hex = Figure("hex.pf", "10-11");
  const RenderRun hexUnderCubic = Run_Render({hex, "-o", In("h.png")}, dir.path());
  EXPECT_EQ(hexUnderCubic.exitCode, 0);
  EXPECT_EQ(hexUnderCubic.err, QFile::encodeName(hex) +
                                   ": nothing drawn; 10-11: four indices of hexagonal axes, but "
                                   "the cell is not hexagonal (a = b, gamma 120); not drawn\n");

  // fit has nothing to fit in such a file, and says why.
  const RenderRun fit = Run_Command(QStringLiteral("fit"), {lone}, dir.path());
  EXPECT_EQ(fit.exitCode, 1);
  EXPECT_TRUE(fit.err.startsWith(QFile::encodeName(lone) + ": nothing drawn; not drawn: (311)"))
      << fit.err.toStdString();
}

TEST_F(Families, FamilyOverAFileNameAndFiguresIndexedByTheirTwoTheta) {
  const QString named = In("steel_111.uxd");
  ASSERT_TRUE(QFile::copy(Test_Data("formats/bruker.UXD"), named));
  const RenderRun over = Run_Render({"--family", "110", named, "-o", In("o.png")}, dir.path());
  EXPECT_EQ(over.exitCode, 0) << over.err.toStdString();
  EXPECT_TRUE(over.err.contains("(111) of the file name replaced by the given family {110}"))
      << over.err.toStdString();

  // Magnesium indexes three of the four. The fourth, 31.0 degrees, is 3.6 % in d from the
  // nearest reflection, 10-10 (d = a sqrt(3) / 2 = 2.779 A against lambda / (2 sin 15.5) =
  // 2.882 A), well outside the 0.5 % an index needs: the message says so and how to place it.
  const QString uxd = Test_Data("formats/bruker.UXD");
  const RenderRun alone = Run_Render({"--material", "Mg", uxd, "-o", In("a.png")}, dir.path());
  EXPECT_EQ(alone.exitCode, 1);
  EXPECT_EQ(alone.err, QFile::encodeName(uxd) +
                           ": figure 3 (2θ 31.00°, d 2.882 Å; nearest {10-10}, d 2.779 Å, 3.6 % "
                           "apart): no (hkl) in the file or its name, and no reflection of Mg "
                           "within 0.5 % in d; --family 10-10 places it as that family (the "
                           "figures indexed keep theirs)\n");
  // The family given names the fourth only: every figure is placed or named.
  const RenderRun mg = Run_Render({"--material", "Mg", "--family", "10-10", "--families",
                                   "0002,10-10,10-11", uxd, "-o", In("mg.png")},
                                  dir.path());
  EXPECT_EQ(mg.exitCode, 0) << mg.err.toStdString();
  EXPECT_EQ(mg.err, QFile::encodeName(uxd) +
                        ": (0002) in {0002}, (10-10) in {10-10}, (10-11) in {10-11}; figure 1 (2θ "
                        "34.40°) is (0002); figure 2 (2θ 36.45°) is (10-11); figure 4 (2θ "
                        "47.80°) is (10-12); figure 3 (2θ 31.00°) is (10-10), the family given; "
                        "not drawn: (10-12) (no circle for this family); {10-12}: give a circle "
                        "the family (--families, or the menu of a circle's label)\n");
  const RenderRun cubic = Run_Render({"--family", "111", uxd, "-o", In("c.png")}, dir.path());
  const int empty = Drawn_Pixels(QImage(In("c.png")), 1);  // {110}: no figure of the file
  for (int circle = 0; circle < 3; ++circle)
    EXPECT_GT(Drawn_Pixels(QImage(In("mg.png")), circle), empty + 2000) << circle;
  // A family an indexed figure already has: figure 3 joins it and is left out, figure 1 stays.
  const RenderRun basal =
      Run_Render({"--material", "Mg", "--family", "0002", uxd, "-o", In("b.png")}, dir.path());
  EXPECT_EQ(basal.exitCode, 0) << basal.err.toStdString();
  EXPECT_TRUE(basal.err.contains(": (0002) in {0002}, ")) << basal.err.toStdString();
  EXPECT_TRUE(basal.err.contains("figure 3 (0002): {0002} already shows (0002); not drawn"))
      << basal.err.toStdString();
}

}  // namespace
