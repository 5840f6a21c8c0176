#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "RenderRun.h"
#include "cli/RenderOptions.h"

namespace {

using Args = std::vector<std::string>;

RenderCommand Parse(const Args& args) {
  return Parse_Render_Args(args, 2);
}

TEST(RenderOptions, DefaultsAndOutputNames) {
  const RenderCommand one = Parse({"data/a.pf"});
  ASSERT_EQ(one.kind, RenderCommand::Kind::Run) << one.error;
  const RenderOptions& o = one.options;
  EXPECT_EQ(o.compose.mode, DisplayMode::Cells);
  EXPECT_EQ(o.compose.levels, 5);
  EXPECT_FALSE(o.compose.smooth);
  EXPECT_EQ(o.compose.menuColor, DefaultMenuColor);
  EXPECT_FALSE(o.compose.poles.has_value());
  EXPECT_EQ(o.scale, 1);
  EXPECT_EQ(o.jobs, 1);  // never more jobs than files
  EXPECT_EQ(o.outputs, (Args{"a.png"}));

  const RenderCommand many = Parse({"-d", "out", "x/a.b.pf", "y/c", "-j", "2", "--", "-odd.pf"});
  ASSERT_EQ(many.kind, RenderCommand::Kind::Run) << many.error;
  EXPECT_EQ(many.options.inputs, (Args{"x/a.b.pf", "y/c", "-odd.pf"}));
  EXPECT_EQ(many.options.outputs, (Args{"out/a.b.png", "out/c.png", "out/-odd.png"}));
  EXPECT_EQ(many.options.jobs, 2);

  EXPECT_EQ(Parse({"--euler", "1,2,3"}).options.outputs, (Args{"poles.png"}));
  EXPECT_EQ(Parse({"--euler=1,2,3", "-dpics"}).options.outputs, (Args{"pics/poles.png"}));
  EXPECT_EQ(Parse({"a.pf", "--output=b.png"}).options.outputs, (Args{"b.png"}));
}

TEST(RenderOptions, EveryOptionReachesTheSettings) {
  const RenderCommand c = Parse({"--mode", "contours", "--levels", "8", "--smooth", "--euler",
                                 "-10.5,+20,30e0", "--cell", "1,2,3.5,80,85,90", "--lower",
                                 "--mirror", "--scale", "3", "a.pf", "-o", "b.png"});
  ASSERT_EQ(c.kind, RenderCommand::Kind::Run) << c.error;
  const ComposeSettings& s = c.options.compose;
  EXPECT_EQ(s.mode, DisplayMode::Contours);
  EXPECT_EQ(s.levels, 8);
  EXPECT_TRUE(s.smooth);
  ASSERT_TRUE(s.poles.has_value());
  const CellOrientation& cell = s.poles->cell;
  EXPECT_EQ((std::vector<double>{cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma}),
            (std::vector<double>{1, 2, 3.5, 80, 85, 90}));
  EXPECT_EQ((std::vector<double>{cell.phi1, cell.Phi, cell.phi2}),
            (std::vector<double>{-10.5, 20, 30}));
  EXPECT_TRUE(s.poles->lowerHemisphere);
  EXPECT_TRUE(s.poles->mirror);
  EXPECT_EQ(c.options.scale, 3);
  EXPECT_EQ(Parse({"--mode", "shaded", "a.pf"}).options.compose.mode, DisplayMode::Shaded);
  EXPECT_EQ(Parse({"--help"}).kind, RenderCommand::Kind::Help);
  // Several files, one picture named after the first; the family of unnamed figures.
  const RenderCommand combined = Parse({"--combine", "--family", "110", "x/a_111.xrdml", "b.uxd"});
  ASSERT_EQ(combined.kind, RenderCommand::Kind::Run) << combined.error;
  EXPECT_TRUE(combined.options.combine);
  EXPECT_EQ(combined.options.placing.placing.family, (PlaneHkl{1, 1, 0}));
  EXPECT_EQ(combined.options.outputs, std::vector<std::string>{"a_111.png"});
  EXPECT_EQ(Parse({"--combine", "a.pf", "b.pf", "-o", "ab.png"}).options.outputs,
            std::vector<std::string>{"ab.png"});
}

// The paper options reach the paper's settings: any number of families, columns, levels and a
// range in mrd, one scale or each its own, the projection and the sample axes.
TEST(RenderOptions, PaperOptionsReachTheSettings) {
  const RenderCommand c = Parse({"--families",
                                 "111,200,220,311",
                                 "--columns",
                                 "2",
                                 "--levels-at",
                                 "4,1,2,1",
                                 "--range",
                                 "0,6",
                                 "--scale",
                                 "each",
                                 "--label-levels",
                                 "--projection",
                                 "equal-area",
                                 "--axes",
                                 "RD,TD",
                                 "--x-direction",
                                 "east",
                                 "a.pf",
                                 "-o",
                                 "a.pdf"});
  ASSERT_EQ(c.kind, RenderCommand::Kind::Run) << c.error;
  const RenderOptions& o = c.options;
  EXPECT_EQ(o.placing.familyList,
            (std::vector<PlaneHkl>{{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {3, 1, 1}}));
  const PaperSettings& p = o.paperSettings;
  EXPECT_EQ(p.columns, 2);
  EXPECT_EQ(p.levelsAt, (std::vector<double>{1, 2, 4}));
  EXPECT_EQ(p.rangeMin, 0);
  EXPECT_EQ(p.rangeMax, 6);
  EXPECT_TRUE(p.scaleEach);
  EXPECT_TRUE(p.labelLevels);
  EXPECT_EQ(o.compose.projection, Projection::EqualArea);
  EXPECT_EQ(p.axes, (std::array<std::string, 3>{"RD", "TD", "ND"}));
  EXPECT_EQ(p.xDirection, SampleDirection::East);
  EXPECT_EQ(p.kind, PaperKind::Measured);
  // One family in the window's circles: the others keep the circles' own.
  const RenderCommand one = Parse({"--families", "200", "a.pf"});
  ASSERT_EQ(one.kind, RenderCommand::Kind::Run) << one.error;
  EXPECT_EQ(one.options.placing.placing.families,
            (CircleFamilies{{{2, 0, 0}, {1, 1, 1}, {1, 1, 0}}}));
  EXPECT_EQ(Parse({"--scale", "3", "a.pf"}).options.scale, 3);
  EXPECT_EQ(Parse({"--projection", "equal-area", "a.pf"}).options.compose.projection,
            Projection::EqualArea);  // the window style too
  // Four indices under a hexagonal cell; what a difference figure shows.
  EXPECT_EQ(
      Parse({"--lattice", "3.21,5.21", "--families", "0002,10-10", "a.pf", "-o", "a.svg"}).kind,
      RenderCommand::Kind::Run);
  EXPECT_EQ(Parse({"--difference", "a.pf", "-o", "a.pdf"}).options.paperSettings.kind,
            PaperKind::Difference);
  EXPECT_EQ(Parse({"--difference", "abs", "a.pf", "-o", "a.pdf"}).options.paperSettings.kind,
            PaperKind::DifferenceSize);
  EXPECT_EQ(Parse({"--recalculated", "a.pf", "-o", "a.pdf"}).options.paperSettings.kind,
            PaperKind::Recalculated);
  // The refusal of four indices names the label and the cell.
  EXPECT_EQ(Parse({"--family", "10-10", "a.pf"}).error,
            "--family 10-10: four indices name a plane of hexagonal axes, but the cell is cubic "
            "(a hexagonal cell: --cell A,A,C,90,90,120, --lattice A,C or --material)");
}

// The Miller indices take the window's way to the scroll bars: whole degrees, a skew pair warned
// about and still drawn, zero vectors refused.
TEST(RenderOptions, MillerIndicesBecomeTheWindowsWholeDegrees) {
  struct Case {
    const char* miller;
    bool accepted;
    bool warned;
  };
  for (const Case& c : {Case{"1,1,0,0,0,1", true, false}, Case{"1,2,3,1,1,1", true, true},
                        Case{"0,0,0,1,0,0", false, false}, Case{"1,0,0,0,0,0", false, false}}) {
    SCOPED_TRACE(c.miller);
    const RenderCommand r = Parse({"--miller", c.miller});
    ASSERT_EQ(r.kind == RenderCommand::Kind::Run, c.accepted) << r.error;
    if (!c.accepted) continue;
    EXPECT_EQ(r.warnings.size(), c.warned ? 1u : 0u);
    int32_t v[6];
    sscanf(c.miller, "%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    EulerAngles exact;
    HKLUVW_To_Euler(v[0], v[1], v[2], v[3], v[4], v[5], exact);
    const CellOrientation& o = r.options.compose.poles->cell;
    EXPECT_EQ(o.phi1, Whole_Euler_Degrees(exact.phi1));
    EXPECT_EQ(o.Phi, Whole_Euler_Degrees(exact.Phi));
    EXPECT_EQ(o.phi2, Whole_Euler_Degrees(exact.phi2));
  }
  EXPECT_EQ(Whole_Euler_Degrees(359.6), 0);
  EXPECT_EQ(Whole_Euler_Degrees(-0.0004), 0);
  EXPECT_EQ(Whole_Euler_Degrees(44.5), 44);  // an exact half goes toward zero
}

TEST(RenderOptions, UsageErrorsAreRefused) {
  const std::vector<Args> refused{
      {},                             // nothing to draw
      {"--bogus", "a.pf"},            // unknown option
      {"a.pf", "--mode"},             // missing value
      {"--mode", "lines", "a.pf"},    //
      {"--levels", "9", "a.pf"},      //
      {"--levels", "4", "a.pf"},      //
      {"--levels", "5.5", "a.pf"},    //
      {"--scale", "0", "a.pf"},       //
      {"--scale", "9", "a.pf"},       //
      {"-j", "0", "a.pf"},            //
      {"-j", "two", "a.pf"},          //
      {"--euler", "1,2", "a.pf"},     //
      {"--euler", "1,2,x"},           //
      {"--euler", "1,2,nan"},         //
      {"--euler", "1e308,0,0"},       // no angle of an orientation
      {"--euler", "0,200,0"},         // Phi beyond 180
      {"--miller", "1,1,0,0,0"},      //
      {"--miller", "1,1,0,0,0,1.5"},  //
      {"--euler", "1,2,3", "--miller", "1,1,0,0,0,1"},
      {"--cell", "1,1,1,90,90,90"},  // a cell without an orientation or a file
      {"--lower", "a.pf"},           //
      {"--euler", "0,0,0", "--cell", "0,1,1,90,90,90"},
      {"--euler", "0,0,0", "--cell", "1,1,1,90,180,90"},
      {"-o", "x.png", "a.pf", "b.pf"},            // one output for several files
      {"-o", "x.png", "-d", "out", "a.pf"},       //
      {"a.pf", "-o", "a.pf"},                     // the output would replace the input
      {"-d", ".", "a.png"},                       // a.png -> ./a.png is the input itself
      {"-d", "out", "x/a.pf", "y/a.pf"},          // two inputs, one output
      {"--family", "11", "a.pf"},                 // not a family
      {"--families", "111,110,100,112", "a.pf"},  // four in the window's three circles
      {"--families", "1,1,1,1,1,1,1,1,1,1,1,1,1", "a.pf", "-o", "a.pdf"},  // thirteen
      {"--family", "10-10", "a.pf"},                        // four indices, cubic cell
      {"--families", "111,10-11", "a.pf", "-o", "a.pdf"},   //
      {"--levels-at", "1,x", "a.pf", "-o", "a.pdf"},        //
      {"--range", "3,1", "a.pf", "-o", "a.pdf"},            // MIN above MAX
      {"--scale", "every", "a.pf", "-o", "a.pdf"},          //
      {"--columns", "2", "a.pf"},                           // paper only
      {"--axes", "RD", "a.pf", "-o", "a.pdf"},              // one name
      {"--x-direction", "up", "a.pf", "-o", "a.pdf"},       //
      {"--projection", "schmidt", "a.pf"},                  //
      {"--material", "Unobtainium", "a.pf"},                //
      {"--material", "Al", "--lattice", "4", "a.pf"},       // two lattices
      {"--euler", "0,0,0", "--cell", "1,1.5,1,90,90,120"},  // gamma 120 with a != b
      {"--family", "a.pf"},                                 // the file taken as the family
      {"--combine"},                                        // nothing to combine
      {"--normalise", "mean", "a.pf"},                      // range, file or odf
      {"--combine", "a.pf", "b.pf", "-o", "a.pf"},
  };
  for (const Args& args : refused) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    SCOPED_TRACE(line);
    const RenderCommand r = Parse(args);
    EXPECT_EQ(r.kind, RenderCommand::Kind::UsageError);
    EXPECT_FALSE(r.error.empty());
  }
}

// A folder given for one picture, or a file for a folder of pictures, is a usage error that says
// which option was meant; "-" is standard output, never a file of that name.
TEST(RenderOptions, FoldersAndFilesInTheWrongOption) {
  QTemporaryDir dir;
  const std::string d = dir.path().toStdString();
  ASSERT_TRUE(QFile(dir.filePath("file")).open(QIODevice::WriteOnly));
  ASSERT_EQ(::mkfifo((d + "/pipe").c_str(), 0644), 0);
  struct Case {
    Args args;
    std::string error;
  };
  const Case cases[] = {
      {{"a.pf", "-d", d + "/pipe"}, "-d " + d + "/pipe: is a named pipe (FIFO), not a folder"},
      {{"a.pf", "-o", d}, d + " is a folder; use -d " + d + " for a folder of pictures"},
      {{"a.pf", "-o", d + "/"}, d + "/ is a folder; use -d " + d + "/ for a folder of pictures"},
      {{"a.pf", "-o", "new/"}, "new/ is a folder; use -d new/ for a folder of pictures"},
      {{"a.pf", "--output-dir", d + "/file"}, "-d " + d + "/file: is a file, not a folder"},
  };
  for (const Case& c : cases) {
    const RenderCommand r = Parse(c.args);
    EXPECT_EQ(r.kind, RenderCommand::Kind::UsageError);
    EXPECT_EQ(r.error, c.error);
  }
  for (const Args& args : {Args{"a.pf", "-o", "-"}, Args{"--euler", "1,2,3", "-o", "-"}}) {
    const RenderCommand r = Parse(args);
    ASSERT_EQ(r.kind, RenderCommand::Kind::Run) << r.error;
    EXPECT_EQ(r.options.outputs, Args{"-"});
  }
  EXPECT_EQ(Parse({"a.pf", "b.pf", "-o", "-"}).kind, RenderCommand::Kind::UsageError);
}

// A mistyped option is named as typed, dashes and all; standard input is refused by name.
TEST(RenderOptions, TheMessageNamesWhatWasTyped) {
  struct Case {
    Args args;
    const char* named;
  };
  for (const Case& c : {Case{{"--bogus", "a.pf"}, "'--bogus'"}, Case{{"-x", "a.pf"}, "'-x'"},
                        Case{{"--bogus=3", "a.pf"}, "'--bogus=3'"},
                        Case{{"a.pf", "-"}, "reading standard input is not supported"}}) {
    const RenderCommand r = Parse(c.args);
    EXPECT_EQ(r.kind, RenderCommand::Kind::UsageError) << c.named;
    EXPECT_NE(r.error.find(c.named), std::string::npos) << r.error;
  }
  // After "--" a file may be called "-" like any other name.
  EXPECT_EQ(Parse({"--", "-"}).options.inputs, (Args{"-"}));
}

// The cell takes what the window's edits and scroll bars take, and a refusal names the limits.
TEST(RenderOptions, TheCellTakesWhatTheWindowTakes) {
  struct Case {
    const char* cell;
    const char* limits;  // nullptr: accepted
  };
  const char* edges = "positive numbers of digits and one '.'";
  const char* angles = "from 1 to 90";
  const Case cases[] = {
      {"1,1,1,90,90,90", nullptr},
      {"2.85,0.5,9999,1,45,90", nullptr},
      {"1.,1,1,+60,60,60", nullptr},
      {"0,1,1,90,90,90", edges},
      {"0.0,1,1,90,90,90", edges},
      {"-1,1,1,90,90,90", edges},
      // Edges as crystallographers write them: alpha-Fe, zinc.
      {"2.8665,2.8665,2.8665,90,90,90", nullptr},
      {"2.665,2.665,4.947,90,90,120", nullptr},
      {"1e2,1,1,90,90,90", edges},
      {"1..2,1,1,90,90,90", edges},
      {",1,1,90,90,90", edges},
      {"1,1,1,0,90,90", angles},
      {"1,1,1,91,90,90", angles},
      {"1,1,1,90,90,89.5", angles},
      {"1,1,1,90,90,100", angles},
      {"3.21,3.21,5.21,90,90,120", nullptr},
      {"1,2,1,90,90,120", "a and b are equal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    const RenderCommand r = Parse({"--euler", "0,0,0", "--cell", c.cell});
    if (!c.limits) {
      EXPECT_EQ(r.kind, RenderCommand::Kind::Run) << r.error;
      continue;
    }
    EXPECT_EQ(r.kind, RenderCommand::Kind::UsageError);
    EXPECT_NE(r.error.find(c.limits), std::string::npos) << r.error;
  }
  EXPECT_EQ(Parse({"--euler", "0,0,0", "--cell", "1,1,1,90,90"}).kind,
            RenderCommand::Kind::UsageError);
}

// The program itself: a refused command line exits 2 and writes nothing, not even the folder.
TEST(RenderOptions, TheProgramWritesNothingOnAUsageError) {
  QTemporaryDir dir;
  const QString data = Test_Data("popla.epf");
  for (const QStringList& args :
       {QStringList{"--levels", "9", data}, QStringList{"-d", "made", data, data + "x", "-j", "0"},
        QStringList{"-o", "one.png", data, data}, QStringList{"--miller", "0,0,0,1,1,1"},
        QStringList{"--nonsense", data}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const RenderRun r = Run_Render(args, dir.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("--help")) << r.err.toStdString();
    EXPECT_TRUE(QDir(dir.path())
                    .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
  }
  const RenderRun help = Run_Render({"--help"}, dir.path());
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option :
       {"--output", "--output-dir", "--mode", "--levels", "--smooth", "--euler", "--miller",
        "--cell", "--lower", "--mirror", "--scale", "--jobs", "Exit status"})
    EXPECT_TRUE(help.out.contains(option)) << option;
}

}  // namespace

namespace {

// The kind of picture comes from the output's extension, else from --format; SVG and PDF are
// paper figures, a PNG only when asked.
TEST(RenderOptions, PictureKindFromExtensionOrFormat) {
  const struct {
    Args args;
    PaperFormat format;
    bool paper;
    Args outputs;
  } cases[] = {
      {{"a.pf", "-o", "F.SVG"}, PaperFormat::Svg, true, {"F.SVG"}},
      {{"a.pf", "-o", "f.pdf"}, PaperFormat::Pdf, true, {"f.pdf"}},
      {{"a.pf", "-o", "f.png"}, PaperFormat::Png, false, {"f.png"}},
      {{"a.pf", "--style", "paper", "-o", "f.png"}, PaperFormat::Png, true, {"f.png"}},
      {{"a.pf", "-o", "f.out", "--format", "svg"}, PaperFormat::Svg, true, {"f.out"}},
      {{"a.pf", "b.pf", "--format", "pdf", "-d", "o"},
       PaperFormat::Pdf,
       true,
       {"o/a.pdf", "o/b.pdf"}},
      {{"--euler", "1,2,3", "--format=svg"}, PaperFormat::Svg, true, {"poles.svg"}},
  };
  for (const auto& c : cases) {
    const RenderCommand cmd = Parse(c.args);
    ASSERT_EQ(cmd.kind, RenderCommand::Kind::Run) << cmd.error;
    EXPECT_EQ(cmd.options.format, c.format) << c.args.back();
    EXPECT_EQ(cmd.options.paper, c.paper) << c.args.back();
    EXPECT_EQ(cmd.options.outputs, c.outputs);
  }
}

TEST(RenderOptions, PaperSettings) {
  const RenderCommand cmd =
      Parse({"a.pf", "--colormap", "magma", "--reverse", "--title", "Rolled Cu", "--pole-labels",
             "--no-scale", "--width=85", "--dpi", "600", "-o", "f.pdf"});
  ASSERT_EQ(cmd.kind, RenderCommand::Kind::Run) << cmd.error;
  const PaperSettings& p = cmd.options.paperSettings;
  EXPECT_EQ(p.colorMap, "magma");
  EXPECT_TRUE(p.reverse);
  EXPECT_EQ(p.title, "Rolled Cu");
  EXPECT_TRUE(p.poleLabels);
  EXPECT_FALSE(p.scale);
  EXPECT_EQ(p.widthMm, 85);
  EXPECT_EQ(p.dpi, 600);
  const PaperSettings defaults = Parse({"a.pf", "-o", "f.svg"}).options.paperSettings;
  EXPECT_EQ(defaults.colorMap, "grey");
  EXPECT_EQ(defaults.widthMm, 170);
  EXPECT_EQ(defaults.dpi, 300);
  EXPECT_TRUE(defaults.scale);
}

}  // namespace

namespace {

// --background takes a count or a file, --defocus a file or "auto"; both reach the load.
TEST(RenderOptions, CorrectionsOfRawCounts) {
  const RenderCommand value = Parse({"--background", "12.5", "--defocus", "auto", "a.nja"});
  ASSERT_EQ(value.kind, RenderCommand::Kind::Run) << value.error;
  EXPECT_EQ(value.options.corrections.background, PFCorrections::Background::Value);
  EXPECT_EQ(value.options.corrections.backgroundValue, 12.5);
  EXPECT_EQ(value.options.corrections.defocusPath, "auto");
  const RenderCommand file = Parse({"--background=off.nja", "--defocus=r.nja", "a.nja"});
  ASSERT_EQ(file.kind, RenderCommand::Kind::Run) << file.error;
  EXPECT_EQ(file.options.corrections.background, PFCorrections::Background::Figure);
  EXPECT_EQ(file.options.corrections.backgroundPath, "off.nja");
  EXPECT_EQ(file.options.corrections.defocusPath, "r.nja");
  EXPECT_EQ(Parse({"a.nja"}).options.corrections.background, PFCorrections::Background::FromFile);
  for (const Args& args : {Args{"--background", "-3", "a.nja"}, Args{"--background=", "a.nja"},
                           Args{"--defocus", "", "a.nja"}, Args{"a.nja", "--defocus"}})
    EXPECT_EQ(Parse(args).kind, RenderCommand::Kind::UsageError) << args[0] << " " << args[1];
}

// The measurements of every new layout render, and the load says what it corrected.
TEST(RenderOptions, InstrumentLayoutsRenderWithTheirCorrections) {
  QTemporaryDir dir;
  struct Case {
    const char* file;
    QStringList extra;
    const char* note;  // a line of stderr
  } cases[] = {
      {"formats/seifert-111.nja", {}, "(111): background from file, per second"},
      // Its counts run from about 40 to 90: some fall below 60.
      {"formats/seifert-111.nja", {"--background", "60"}, "values below it set to 0), per second"},
      {"formats/Al_111.gpol", {}, "(111) in {111}"},
      {"formats/LaboTEX.PPF", {}, "(111) in {111}, (110) in {110}, (100) in {100}"},
      {"formats/philipsXpert.rw1", {}, "(002) in {100}"},
      {"formats/Bruker_xrd_10-10.ras", {"--family", "110"}, "figure 1: per second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const RenderRun r = Run_Render(
        QStringList{Test_Data(c.file), "-o", dir.filePath("out.png")} + c.extra, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.note)) << r.err.toStdString();
    EXPECT_FALSE(QImage(dir.filePath("out.png")).isNull());
  }
  // A defocusing file of another reflection: the file named, the reason given, no picture.
  QFile::remove(dir.filePath("out.png"));
  const RenderRun refused =
      Run_Render({Test_Data("formats/seifert-111.nja"), "--defocus",
                  Test_Data("formats/philipsXpert.rw1"), "-o", dir.filePath("out.png")},
                 dir.path());
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains(
      "seifert-111.nja: (111): the defocusing measurement philipsXpert.rw1 measured at 2-theta "
      "34.4, the figure at 57 (more than 0.5 degrees apart)"))
      << refused.err.toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath("out.png")));
}

}  // namespace
