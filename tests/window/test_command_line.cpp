#include <QTemporaryDir>

#include "WindowFixture.h"
#include "app/CommandLine.h"

namespace {

TEST(CommandLine, AnswersWithoutAWindow) {
  struct Case {
    QStringList args;
    bool exit;
    int code;
    const char* out;  // a text the standard output must hold ("" for none)
    const char* err;  // a text the standard error must hold
  };
  const Case cases[] = {
      {{"pole-figures"}, false, 0, "", ""},
      {{"pole-figures", "--version"}, true, 0, "pole-figures " POLE_VERSION "\n", ""},
      {{"/usr/bin/pole-figures", "-v"}, true, 0, "pole-figures " POLE_VERSION "\n", ""},
      {{"pole-figures", "--help"}, true, 0, "Usage: pole-figures [options] [file]", ""},
      // A mistyped option is shown as typed, with its dashes.
      {{"pole-figures", "--bogus"}, true, 2, "", "unknown option '--bogus'"},
      {{"pole-figures", "a.pf", "-x"}, true, 2, "", "unknown option '-x'"},
      {{"pole-figures", "--bogus=1"}, true, 2, "", "unknown option '--bogus=1'"},
      {{"pole-figures", "a.pf", "b.pf"}, true, 2, "", "one file at a time"},
      {{"pole-figures", "-"}, true, 2, "", "reading standard input is not supported"},
      {{"pole-figures", "-platform", "offscreen", "a.pf"}, false, 0, "", ""},
  };
  for (const Case& c : cases) {
    const CommandLine cl = ParseCommandLine(c.args);
    const QString call = c.args.join(QLatin1Char(' '));
    EXPECT_EQ(cl.exit, c.exit) << call.toStdString();
    EXPECT_EQ(cl.exitCode, c.code) << call.toStdString();
    EXPECT_TRUE(cl.out.contains(QLatin1String(c.out))) << call.toStdString();
    EXPECT_TRUE(cl.err.contains(QLatin1String(c.err))) << cl.err.toStdString();
    // A usage error is one line naming the program, and nothing on standard output.
    if (c.code == 2) {
      EXPECT_TRUE(cl.out.isEmpty());
      EXPECT_TRUE(cl.err.startsWith(QLatin1String("pole-figures: "))) << cl.err.toStdString();
      EXPECT_FALSE(cl.err.contains(QLatin1Char('\n')));
    }
  }
  EXPECT_EQ(ParseCommandLine({"pole-figures", "x y.epf"}).file, QStringLiteral("x y.epf"));
  EXPECT_EQ(ParseCommandLine({"pole-figures", "--", "-"}).file, QStringLiteral("-"));
}

class StartFile : public WindowTest {};

// The window opens a file named on the command line exactly as "Wczytaj Plik" would.
TEST_F(StartFile, LoadsLikeTheLoadButton) {
  const CommandLine cl =
      ParseCommandLine({"pole-figures", QStringLiteral(POLE_TEST_DATA "/popla.epf")});
  ASSERT_FALSE(cl.exit);
  form->Open_PF_File(form.get(), cl.file);
  // Only the note on the figures without a circle.
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].icon, MsgIcon::Information);
  EXPECT_EQ(Process.MeasuredShown, 1);
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{0, 1, 1}));
  const Picture byArgument = form->Surface();

  // The same file through the dialog gives the same picture.
  ResetProcessState();
  auto fresh = std::make_unique<TForm1>(platform);
  fresh->show();
  platform.fileAnswers << cl.file;
  QTest::mouseClick(fresh->BLoad, Qt::LeftButton);
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x)
      ASSERT_EQ(fresh->Surface().Pixel(x, y), byArgument.Pixel(x, y)) << x << "," << y;
  EXPECT_EQ(fresh->OpenDialog->FileName, cl.file);
}

TEST_F(StartFile, AMissingFileWarnsAndTheWindowStays) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("nowhere.epf"));
  form->Open_PF_File(form.get(), ParseCommandLine({"pole-figures", missing}).file);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].icon, MsgIcon::Warning);
  EXPECT_TRUE(platform.messages[0].text.contains(missing));
  EXPECT_TRUE(platform.messages[0].text.endsWith(QString::fromUtf8(": nie ma takiego pliku")));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(SurfacePixel(60, 60), kWhite);  // the empty frames
}

}  // namespace
