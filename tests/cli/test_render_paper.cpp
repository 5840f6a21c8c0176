#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "RenderRun.h"
#include "formats/PopLA.h"
#include "publish/PaperFigure.h"

namespace {

class RenderPaper : public ::testing::Test {
 protected:
  QString In(const char* name) const { return dir.filePath(QLatin1String(name)); }
  QByteArray Bytes(const char* name) const {
    QFile f(In(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QStringList Entries() const {
    return QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
  }
  QTemporaryDir dir;
  const QString real = Test_Data("popla.epf");
};

QString PdfText(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  if (!p.waitForFinished(60000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The figure a reviewer gets: its PDF opens, shows every figure's label, the units and the top of
// the scale, and comes out the same byte for byte when made again; so does the SVG.
TEST_F(RenderPaper, PdfAndSvgOfContoursWithPoles) {
  const QStringList args{real, "--mode", "contours", "--euler", "35,45,0"};
  for (const char* name : {"a.pdf", "b.pdf", "a.svg", "b.svg"}) {
    const RenderRun r = Run_Render(args + QStringList{"-o", name}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << name << r.err.toStdString();
  }
  EXPECT_TRUE(Bytes("a.pdf").startsWith("%PDF"));
  EXPECT_EQ(Bytes("a.pdf"), Bytes("b.pdf"));
  EXPECT_TRUE(Bytes("a.svg").startsWith("<?xml"));
  EXPECT_EQ(Bytes("a.svg"), Bytes("b.svg"));

  PoleFigureStore store;
  Load_PF_File(store, real.toStdString());
  ComposeSettings s;
  s.mode = DisplayMode::Contours;
  const PaperScene scene = Build_Paper_Scene(&store, s, {}, PaperSettings{});
  const QString text = PdfText(In("a.pdf"));
  ASSERT_FALSE(text.isEmpty());
  for (int f = 0; f < 3; ++f) {
    if (!scene.figures[f].loaded) continue;
    EXPECT_TRUE(text.contains(QString::fromStdString(scene.figures[f].label))) << f;
    EXPECT_TRUE(text.contains(QString::fromStdString(scene.figures[f].family))) << f;
  }
  EXPECT_TRUE(text.contains("mrd"));
  char max[32];
  std::snprintf(max, sizeof max, "%.2f", scene.scaleMax);
  EXPECT_TRUE(text.contains(QLatin1String(max))) << max << "\n" << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Φ = 45°"))) << text.toStdString();
  // The bar over a negative index is drawn apart from its digit, and the text still says it.
  // (35, 45, 0) is 0.3 degrees from Brass, (011)[2-11]: the closest pair, reduced.
  EXPECT_TRUE(text.contains(QStringLiteral("(011)[21\u03051]"))) << text.toStdString();
}

TEST_F(RenderPaper, PrintPngAndFormatsForAFolder) {
  RenderRun r =
      Run_Render({real, "--style", "paper", "--dpi", "100", "-o", "print.png"}, dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QImage print(In("print.png"));
  EXPECT_EQ(print.width(), 670);  // 170 mm at 100 dots an inch
  r = Run_Render({real, "--format", "svg", "-d", "out"}, dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(QFile::exists(In("out/popla.svg")));
}

// The four figures of the file in one PDF, each circle titled with its family, the levels in mrd
// printed once for all, and the note naming where each figure went; a file of one figure gives
// one circle.
TEST_F(RenderPaper, AnyNumberOfFiguresInOnePdf) {
  RenderRun r = Run_Render({real, "--mode", "contours", "--families", "110,200,103,112",
                            "--columns", "2", "-o", "four.pdf"},
                           dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("(110) in {110}, (200) in {200}, (103) in {103}, (112) in {112}"))
      << r.err.toStdString();
  const QString text = PdfText(In("four.pdf"));
  for (const char* family : {"{110}", "{200}", "{103}", "{112}"})
    EXPECT_TRUE(text.contains(QLatin1String(family))) << family << "\n" << text.toStdString();
  EXPECT_EQ(text.count(QStringLiteral("levels (mrd):")), 1) << text.toStdString();

  r = Run_Render({Test_Data("formats/Al_111.gpol"), "-o", "one.pdf"}, dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString one = PdfText(In("one.pdf"));
  EXPECT_TRUE(one.contains(QStringLiteral("{111}"))) << one.toStdString();
  EXPECT_FALSE(one.contains(QStringLiteral("{110}"))) << one.toStdString();
  EXPECT_FALSE(one.contains(QStringLiteral("{100}"))) << one.toStdString();
}

// A refused command line writes nothing and says why; a bad colour map lists the good ones.
TEST_F(RenderPaper, BadOptionsWriteNothing) {
  const struct {
    QStringList args;
    const char* says;
  } cases[] = {
      {{"--colormap", "jet", "-o", "f.pdf"}, "grey, viridis, magma or cividis, not 'jet'"},
      {{"--style", "window", "-o", "f.svg"}, "always in the paper style"},
      {{"--format", "pdf", "-o", "f.svg"}, "does not match"},
      {{"--format", "eps", "-o", "f.eps"}, "png, svg or pdf"},
      {{"--colormap", "viridis", "-o", "f.png"}, "paper style"},
      {{"--style", "paper", "--scale", "2", "-o", "f.png"}, "--dpi"},
      {{"--width", "10", "-o", "f.pdf"}, "--width"},
      {{"--dpi", "0", "-o", "f.pdf"}, "--dpi"},
  };
  for (const auto& c : cases) {
    const RenderRun r = Run_Render(QStringList{real} + c.args, dir.path());
    EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    EXPECT_TRUE(Entries().isEmpty()) << c.args.join(' ').toStdString();
  }
}

// An output that cannot be put in place is reported as the file and the reason, and nothing of it
// is left behind.
TEST_F(RenderPaper, UnwritableOutputIsNamed) {
  // No file can be made in /proc, whoever runs the test.
  const RenderRun r = Run_Render({real, "-o", "/proc/taken.pdf"}, dir.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("\n/proc/taken.pdf: cannot create a file in /proc: "))
      << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/taken.pdf")));
}

}  // namespace
