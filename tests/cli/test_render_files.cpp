#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "RenderRun.h"
#include "cli/RenderMain.h"

namespace {

class RenderFiles : public ::testing::Test {
 protected:
  QString In(const char* name) const { return dir.filePath(QLatin1String(name)); }
  QStringList Entries(const QString& folder) const {
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden,
                                  QDir::Name);
  }
  QTemporaryDir dir;
  const QString real = Test_Data("popla.epf");
};

// The picture written for the real file is the core's composition, pixel for pixel, in every mode
// and with poles over it; no display is needed for any of it.
TEST_F(RenderFiles, ThePngIsTheCoreComposition) {
  struct Case {
    QStringList args;
    DisplayMode mode;
    int levels;
    bool smooth;
    bool poles;
  };
  const Case cases[] = {
      {{"--mode", "cells"}, DisplayMode::Cells, 5, false, false},
      {{"--mode", "shaded"}, DisplayMode::Shaded, 5, false, false},
      {{"--mode", "contours"}, DisplayMode::Contours, 5, false, false},
      {{"--mode", "contours", "--smooth", "--levels", "8"}, DisplayMode::Contours, 8, true, false},
      {{"--mode", "contours", "--levels", "6", "--euler", "30,40.5,60"},
       DisplayMode::Contours,
       6,
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const RenderRun r = Run_Render(c.args + QStringList{real, "-o", In("out.png")}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // One note line: what went into which circle.
    EXPECT_EQ(r.err, QFile::encodeName(real) +
                         ": (110) in {110}, (200) in {100}; not drawn: (103), (112) (no circle "
                         "for these families); {103}, {112}: give a circle the family "
                         "(--families, or the menu of a circle's label); {111} empty\n");
    ComposeSettings s;
    s.mode = c.mode;
    s.levels = c.levels;
    s.smooth = c.smooth;
    if (c.poles) {
      s.poles = PoleSettings{};
      s.poles->cell.phi1 = 30;
      s.poles->cell.Phi = 40.5;
      s.poles->cell.phi2 = 60;
    }
    const Picture want = Core_Picture(real.toStdString(), s);
    EXPECT_EQ(Difference(QImage(In("out.png")), want), "");
  }
  EXPECT_EQ(Entries(dir.path()), QStringList{"out.png"});  // no temporary left behind
}

// Poles alone on empty frames, with a cell, both hemispheres and mirror images, enlarged.
TEST_F(RenderFiles, PolesOnEmptyFramesScaled) {
  const RenderRun r = Run_Render({"--euler", "10,20,30", "--cell", "1,1.5,2,90,80,70", "--lower",
                                  "--mirror", "--scale", "3", "-d", "pics"},
                                 dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  ComposeSettings s;
  s.poles = PoleSettings{{1, 1.5, 2, 90, 80, 70, 10, 20, 30}, true, true};
  const Picture want = Core_Picture("", s);
  EXPECT_EQ(Difference(QImage(In("pics/poles.png")), want, 3), "");
  // Something of the poles shows: red discs and green mirror rings over the frames.
  int red = 0, green = 0;
  for (int y = 0; y < want.Height(); ++y)
    for (int x = 0; x < want.Width(); ++x) {
      red += want.Pixel(x, y) == Color{255, 0, 0};
      green += want.Pixel(x, y) == Color{0, 128, 0};
    }
  EXPECT_GT(red, 40);
  EXPECT_GT(green, 40);
}

// A skew Miller pair is drawn at the angles it converts to, with a warning.
TEST_F(RenderFiles, SkewMillerPairIsWarnedAboutAndDrawn) {
  const RenderRun r = Run_Render({"--miller", "1,2,3,1,1,1", "-o", "m.png"}, dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("perpendicular")) << r.err.toStdString();
  const int32_t v[6] = {1, 2, 3, 1, 1, 1};
  ComposeSettings s;
  EulerAngles e;
  Miller_Orientation(v, e);
  s.poles = PoleSettings{};
  s.poles->cell.phi1 = e.phi1;
  s.poles->cell.Phi = e.Phi;
  s.poles->cell.phi2 = e.phi2;
  EXPECT_EQ(Difference(QImage(In("m.png")), Core_Picture("", s)), "");
}

// --combine: files of one figure each make the picture of the file holding them all.
TEST_F(RenderFiles, CombinedFilesDrawWhatOneFileOfTheirFiguresDraws) {
  QFile sample(real);
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = sample.readAll().split('\n');
  auto figure = [&](int k, const char* name) {
    QFile out(In(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    for (int line = 79 * k; line < 79 * (k + 1); ++line) out.write(lines[line] + '\n');
    return out.fileName();
  };
  const QString a = figure(1, "a.pf"), b = figure(3, "b.pf"), c = figure(0, "c.pf");
  const RenderRun whole =
      Run_Render({"--mode", "contours", real, "-o", In("whole.png")}, dir.path());
  ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
  const RenderRun r =
      Run_Render({"--mode", "contours", "--combine", c, a, b, "-o", In("ab.png")}, dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, QFile::encodeName(c + ", " + a + ", " + b) +
                       ": (110) in {110}, (200) in {100}; not drawn: (103) (no circle for this "
                       "family); {103}: give a circle the family (--families, or the menu of a "
                       "circle's label); {111} empty\n");
  EXPECT_TRUE(QImage(In("ab.png")) == QImage(In("whole.png")));

  // Two files for one circle: one line naming both, no picture.
  const RenderRun twice = Run_Render({"--combine", b, real, "-o", In("no.png")}, dir.path());
  EXPECT_EQ(twice.exitCode, 1);
  EXPECT_EQ(twice.err, QFile::encodeName(b + " and " + real) + " both give {100}; load only one\n");
  EXPECT_FALSE(QFile::exists(In("no.png")));
}

// A figure whose file and name give no (hkl): --family places it, without it the file fails.
TEST_F(RenderFiles, FamilyOptionPlacesAFigureOfNoNamedFamily) {
  QFile xml(In("plain.xrdml"));
  ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
  xml.write(
      "<?xml version=\"1.0\"?><xrdMeasurements><xrdMeasurement measurementType=\"Texture "
      "pole figure\"><scan><dataPoints><positions axis=\"Phi\"><startPosition>0"
      "</startPosition><endPosition>270</endPosition></positions><positions axis=\"Psi\">"
      "<commonPosition>0</commonPosition></positions><intensities>1 2 3 4</intensities>"
      "</dataPoints></scan><scan><dataPoints><positions axis=\"Phi\"><startPosition>0"
      "</startPosition><endPosition>270</endPosition></positions><positions axis=\"Psi\">"
      "<commonPosition>45</commonPosition></positions><intensities>5 6 7 8</intensities>"
      "</dataPoints></scan></xrdMeasurement></xrdMeasurements>");
  xml.close();
  const RenderRun without = Run_Render({"plain.xrdml", "-o", "p.png"}, dir.path());
  EXPECT_EQ(without.exitCode, 1);
  EXPECT_EQ(without.err,
            QByteArray("plain.xrdml: figure 1: no (hkl) in the file or its name; give --family, "
                       "--material NAME or --lattice A[,C]\n"));
  const RenderRun with = Run_Render({"--family", "110", "plain.xrdml", "-o", "p.png"}, dir.path());
  EXPECT_EQ(with.exitCode, 0) << with.err.toStdString();
  EXPECT_EQ(with.err, QByteArray("plain.xrdml: (110) in {110}; {111}, {100} empty\n"));
  EXPECT_TRUE(QFile::exists(In("p.png")));
}

// One good file, one without a figure, one missing: both failures named on stderr beside the good
// file's note, one picture, exit status 1. An existing picture of the good file is replaced.
TEST_F(RenderFiles, ABatchGoesOnPastBadFiles) {
  QFile::copy(real, In("good.epf"));
  {
    QFile junk(In("junk.pf"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no pole figure\r\n\r\n");
  }
  QDir(dir.path()).mkdir("out");
  {
    QFile stale(In("out/good.png"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
  }
  const RenderRun r = Run_Render(
      {"-j", "2", "-d", "out", In("good.epf"), In("junk.pf"), In("missing.pf")}, dir.path());
  EXPECT_EQ(r.exitCode, 1);
  const QList<QByteArray> lines = r.err.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 3) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QFile::encodeName(In("junk.pf")) + ": no pole figure could be read"))
      << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QFile::encodeName(In("missing.pf")) + ": ")) << r.err.toStdString();
  EXPECT_EQ(r.err.count("good"), 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QFile::encodeName(In("good.epf")) + ": (110) in {110}, (200) in"))
      << r.err.toStdString();
  EXPECT_EQ(Entries(In("out")), QStringList{"good.png"});
  EXPECT_EQ(Difference(QImage(In("out/good.png")), Core_Picture(real.toStdString(), {})), "");
}

// An output folder that cannot be made (a file stands in its way) stops the batch before any
// picture is drawn, naming the folder and the system's reason.
TEST_F(RenderFiles, AnOutputFolderThatCannotBeMadeStopsTheBatch) {
  {
    QFile blocker(In("taken"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  const RenderRun r = Run_Render({real, "-d", "taken/pics"}, dir.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, QByteArray("taken/pics: cannot create the folder: Not a directory\n"));
  EXPECT_EQ(Entries(dir.path()), QStringList{"taken"});
}

// The batch is the same whatever the number of jobs, and each picture is its file's alone.
TEST_F(RenderFiles, JobsDoNotChangeThePictures) {
  QStringList inputs;
  for (int k = 0; k < 6; ++k) {
    const QString name = In(qPrintable(QStringLiteral("f%1.epf").arg(k)));
    QFile::copy(real, name);
    inputs << name;
  }
  const QString empty = In("empty.pf");  // a good file sits after a failure in the same job
  QFile(empty).open(QIODevice::WriteOnly);
  inputs.insert(2, empty);
  const QStringList common{"--mode", "contours", "--smooth", "--levels", "7"};
  const RenderRun one =
      Run_Render(common + QStringList{"-j", "1", "-d", "one"} + inputs, dir.path());
  const RenderRun three =
      Run_Render(common + QStringList{"-j", "3", "-d", "three"} + inputs, dir.path());
  EXPECT_EQ(one.exitCode, 1);
  EXPECT_EQ(three.exitCode, 1);
  ComposeSettings s;
  s.mode = DisplayMode::Contours;
  s.smooth = true;
  s.levels = 7;
  const Picture want = Core_Picture(real.toStdString(), s);
  EXPECT_EQ(Entries(In("three")).size(), 6);
  for (int k = 0; k < 6; ++k) {
    const QString name = QStringLiteral("/f%1.png").arg(k);
    EXPECT_EQ(Difference(QImage(In("one") + name), want), "") << k;
    EXPECT_EQ(Difference(QImage(In("three") + name), want), "") << k;
  }
}

// Pictures of few colours are written with a palette, others as they are: either way every pixel
// reads back as it was, also enlarged.
TEST_F(RenderFiles, ImagesKeepEveryColour) {
  for (int colours : {2, 3, 5, 16, 17, 256, 257, 600}) {
    // Also a picture whose rows end inside a byte of packed indices.
    const int width = colours < 20 ? 13 : PictureWidth, height = colours < 20 ? 5 : PictureHeight;
    SCOPED_TRACE(colours);
    Picture pic;
    pic.SetSize(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int k = (x * 7 + y * 13) % colours;
        // Greys first, then colours of their own.
        pic.SetPixel(x, y,
                     k < 200 ? Color{uint8_t(k), uint8_t(k), uint8_t(k)}
                             : Color{uint8_t(k % 256), uint8_t(k / 256), 7});
      }
    for (int scale : {1, 2}) {
      const PngImage image = Picture_To_Image(pic, scale);
      EXPECT_EQ(image.Indexed(), colours <= 256);
      const QString path = In("c.png");
      std::string error;
      ASSERT_TRUE(Write_Png(image, path.toStdString(), error)) << error;
      const QImage back(path);
      EXPECT_EQ(back.colorCount() > 0, colours <= 256);  // a palette, of however many bits
      EXPECT_EQ(Difference(back, pic, scale), "");
    }
  }
}

}  // namespace
