/*
 * Runs `fit`, and `render` with --fit, as commands and checks their exit status, output, messages
 * and pictures. Most input is synthetic: a test describes a synth::Texture, the fixture writes it
 * as popLA text into its temporary directory, and the command then runs there on that path.
 * Because the texture is known beforehand, the tests can demand a certain orientation and name
 * rather than just some answer. Exit status separates three results: 0 for an answer, even one
 * that finds no component, 1 when a file cannot be answered, and 2 when the command line itself is
 * refused.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>

#include "PoleSynth.h"
#include "RenderRun.h"
#include "texture/Orientation.h"

namespace {

// GoogleTest builds a new fixture for each test, so each has its own empty directory, which
// QTemporaryDir removes afterwards. Fixed names such as goss.epf therefore cannot clash between
// tests, but two calls with one name inside a test overwrite the same file.
class FitCommand : public ::testing::Test {
 protected:
  // Returns the full path, ready to be a command argument. The checks are EXPECT because ASSERT
  // returns without a value and so compiles only in void functions. The QFile is local: its
  // destructor flushes and closes it on return, so the command sees the whole text.
  QString Write(const char* name, const synth::Texture& t) {
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(synth::PopLA(t)));
    return path;
  }
  QString Goss() {
    synth::Texture t;
    // Each component is three Euler angles in degrees, a strength and a width. 0,45,0 gives (0 1
    // 1)[1 0 0]; 35,45,0 gives the direction (0.82, -0.41, 0.41), close to [2 -1 1], a <112> in
    // the same plane. The strengths 1 and 0.6 settle the order of rank that the tests expect.
    t.components = {{0, 45, 0, 1, 6}, {35, 45, 0, 0.6, 6}};  // and weaker Brass
    t.noise = 0.05;
    return Write("goss.epf", t);
  }
  // The defaults give three figures that do hold intensities but no preferred orientation. That
  // differs from a file of zeros, which counts as a failure.
  QString Uniform() { return Write("uniform.epf", synth::Texture{}); }
  // The command runs inside the temporary directory, so relative names in the arguments resolve
  // there.
  RenderRun Fit(const QStringList& args) { return Run_Command("fit", args, dir.path()); }

  QTemporaryDir dir;
};

TEST_F(FitCommand, TablePerFileStrongestFirst) {
  const RenderRun r = Fit({Goss(), Uniform()});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  const QList<QByteArray> lines = r.out.split('\n');
  // Guards the fixed indices below. Seven is the least the two answers can take: heading, column
  // head, Goss, Brass, blank line, heading of the uniform file and its one-line answer.
  ASSERT_GE(lines.size(), 7) << r.out.toStdString();
  EXPECT_EQ(lines[0],
            QFile::encodeName(dir.filePath("goss.epf")) + ": figures used (111), (220), (200)");
  EXPECT_TRUE(lines[1].startsWith("rank")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith("   1")) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].contains("Goss {110}<001>")) << lines[2].toStdString();
  // The name gives the family, {110}<001>, while the indices give the member found. For Euler
  // angles 0,45,0 the sample normal lies along (0, sin 45, cos 45), that is (0 1 1), and the
  // rolling direction along [1 0 0].
  EXPECT_TRUE(lines[2].contains("(0 1 1)[1 0 0]")) << lines[2].toStdString();
  EXPECT_TRUE(lines[3].startsWith("   2")) << lines[3].toStdString();
  EXPECT_TRUE(lines[3].contains("Brass {110}<112>")) << lines[3].toStdString();
  // The uniform file after a blank line: no component, and still exit status 0.
  const int uniformAt = lines.indexOf(QFile::encodeName(dir.filePath("uniform.epf")) +
                                      ": figures used (111), (220), (200)");
  ASSERT_GT(uniformAt, 3) << r.out.toStdString();
  EXPECT_TRUE(lines[uniformAt - 1].isEmpty());
  EXPECT_TRUE(lines[uniformAt + 1].startsWith("no clear texture component (best score 1."))
      << lines[uniformAt + 1].toStdString();
}

TEST_F(FitCommand, JsonLinesForScripts) {
  const RenderRun r = Fit({"--json", "--top", "1", Goss(), Uniform()});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // One JSON object per line and per file, in the order of the arguments. trimmed() drops the
  // final newline, which would otherwise add an empty third element.
  const QList<QByteArray> lines = r.out.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
  const QJsonObject goss = QJsonDocument::fromJson(lines[0]).object();
  EXPECT_EQ(goss["file"].toString(), dir.filePath("goss.epf"));
  EXPECT_EQ(goss["figures"].toArray().size(), 3);
  EXPECT_TRUE(goss["cubic"].toBool());
  const QJsonArray found = goss["orientations"].toArray();
  ASSERT_EQ(found.size(), 1);  // --top 1
  const QJsonObject best = found[0].toObject();
  EXPECT_EQ(best["rank"].toInt(), 1);
  EXPECT_EQ(best["component"].toString(), "Goss");
  EXPECT_LT(best["distance"].toDouble(), 2.0);
  EXPECT_GT(best["score"].toDouble(), 1.5);
  // best_score stands beside the list, not just in it, so a file whose list is empty still reports
  // how near it came. The limit of 1.5 used here separates the two files: Goss lies above it, the
  // uniform one below.
  EXPECT_DOUBLE_EQ(goss["best_score"].toDouble(), best["score"].toDouble());
  const QJsonArray whole = best["whole"].toArray();
  // The whole-degree angles are compared as an orientation, not number by number: cubic symmetry
  // gives one orientation several triples of angles, and the rounded triple may be another of
  // them. toInt() yields 0 for a number with a fraction, so angles not truly whole would show up
  // here as a large misorientation.
  EXPECT_LT(Misorientation(Orientation_Matrix(best["phi1"].toDouble(), best["Phi"].toDouble(),
                                              best["phi2"].toDouble()),
                           Orientation_Matrix(whole[0].toInt(), whole[1].toInt(), whole[2].toInt()),
                           Cubic_Rotations()),
            1.0);
  EXPECT_EQ(best["hkl"].toArray(), QJsonArray({0, 1, 1}));
  EXPECT_EQ(best["uvw"].toArray(), QJsonArray({1, 0, 0}));
  const QJsonObject uniform = QJsonDocument::fromJson(lines[1]).object();
  EXPECT_TRUE(uniform["orientations"].toArray().isEmpty());
  EXPECT_LT(uniform["best_score"].toDouble(), 1.5);
}

// Instrument software writes one figure per file. --combine fits one orientation to the figures
// of all of them: the same answer, table and JSON, as the same figures in one popLA file.
TEST_F(FitCommand, CombinedFilesFitAsOneMeasurement) {
  const QString whole = Goss();
  QFile in(whole);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray text = in.readAll();
  QStringList parts;
  for (qsizetype at = 0; at < text.size();) {
    // Each figure's block begins with this title. Searching from at + 1 passes over the title of
    // the current block; from at, the search would find that one again and the loop would never
    // advance. With titles at 0, p and q the parts are [0, p), [p, q) and [q, end).
    qsizetype next = text.indexOf("synthetic texture", at + 1);
    if (next < 0) next = text.size();
    const QString path = dir.filePath(QStringLiteral("part%1.epf").arg(parts.size()));
    QFile part(path);
    EXPECT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(text.mid(at, next - at));
    parts << path;
    at = next;
  }
  // Also shows that the text begins with a title: anything before the first one would have become
  // a fourth part.
  ASSERT_EQ(parts.size(), 3);
  const RenderRun one = Fit({"--json", whole});
  const RenderRun three = Fit(QStringList{"--json", "--combine"} + parts);
  ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
  ASSERT_EQ(three.exitCode, 0) << three.err.toStdString();
  QJsonObject a = QJsonDocument::fromJson(one.out).object();
  QJsonObject b = QJsonDocument::fromJson(three.out).object();
  EXPECT_EQ(b["file"].toString(), parts.join(", "));
  EXPECT_EQ(b["figures"].toArray().size(), 3);
  // The file names must differ, so they are taken out; the rest is compared whole, scores and
  // angles included. Combining may therefore not change the result even slightly.
  a.remove("file");
  b.remove("file");
  EXPECT_EQ(a, b) << one.out.toStdString() << three.out.toStdString();
  // Alone, each file of one figure is its own answer: three of them.
  const RenderRun apart = Fit(QStringList{"--json"} + parts);
  EXPECT_EQ(apart.out.trimmed().split('\n').size(), 3);
  // The table says which files it answers.
  const RenderRun table = Fit(QStringList{"--combine"} + parts);
  EXPECT_TRUE(table.out.startsWith(QFile::encodeName(parts.join(", ")) + ": figures used"))
      << table.out.toStdString();
}

TEST_F(FitCommand, FailuresAndUsage) {
  QFile junk(dir.filePath("junk.pf"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("this is no pole figure\r\n\r\n");
  // The object stays in scope during the run, so without this the text could still sit in QFile's
  // buffer and the command would find an empty file.
  junk.close();
  synth::Texture empty;  // a figure of zeros: nothing to compare with
  empty.background = 0;
  empty.labels = {"(200)"};
  const QString zeros = Write("zeros.epf", empty);
  // Unreadable files are named on stderr; the others are still answered; status 1.
  const RenderRun r = Fit({dir.filePath("missing.epf"), junk.fileName(), zeros, Goss()});
  // One unreadable file is enough for status 1, although Goss, the last argument, is still
  // answered.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(QFile::encodeName(dir.filePath("missing.epf")) + ": "))
      << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QFile::encodeName(junk.fileName()) + ": no pole figure could be read"))
      << r.err.toStdString();
  EXPECT_TRUE(
      r.err.contains(QFile::encodeName(zeros) + ": no pole figure holds intensities to fit"))
      << r.err.toStdString();
  // The three failures before it leave no trace on stdout, so a script reading the answers meets
  // just the good file.
  EXPECT_TRUE(r.out.startsWith(QFile::encodeName(dir.filePath("goss.epf")))) << r.out.toStdString();

  struct Case {
    QStringList args;
    const char* error;
  };
  // x.epf is never created. Status 2 with these messages shows that the options are checked before
  // the files are opened; a missing file would give status 1. Values are given both as a separate
  // argument and after an equals sign.
  const Case cases[] = {
      {{}, "no pole-figure file to fit"},
      {{"--top", "0", "x.epf"}, "--top needs a whole number from 1 to 20, not '0'"},
      {{"--top"}, "--top needs a value"},
      {{"--cell", "1,1,1,90,90", "x.epf"}, "--cell needs six values A,B,C,ALPHA,BETA,GAMMA"},
      {{"--cell=1,0,1,90,90,90", "x.epf"}, "--cell edge lengths are positive numbers"},
      {{"--cell=1,1,1,90,90,100", "x.epf"}, "--cell angles are whole degrees from 1 to 90"},
      {{"--cell=1,2,1,90,90,120", "x.epf"},
       "--cell gamma 120 is the hexagonal cell, whose a and b are equal"},
      {{"--families", "111,110,100,112", "x.epf"}, "--families: 4 families are for paper figures"},
      {{"--families", "10-10,111", "x.epf"},
       "--families 10-10: four indices name a plane of hexagonal axes, but the cell is cubic"},
      {{"--material", "Xx", "x.epf"}, "--material is one of Al, Cu,"},
      {{"--lattice", "3,x", "x.epf"}, "--lattice needs A (cubic) or A,C (hexagonal)"},
      {{"--jobs", "2", "x.epf"}, "unknown option '--jobs'"},
      {{"--normalise", "mean", "x.epf"}, "--normalise is range, file or odf, not 'mean'"},
      {{"--family", "1x2", "x.epf"},
       "--family needs a plane family such as 111, 200, 112 or 10-11"},
  };
  for (const Case& c : cases) {
    const RenderRun u = Fit(c.args);
    EXPECT_EQ(u.exitCode, 2) << c.error;
    // Compares the beginning alone, so a message may go on, as the list of materials does after
    // "Al, Cu,".
    EXPECT_TRUE(u.err.startsWith(QByteArray("pole-figures fit: ") + c.error))
        << u.err.toStdString();
    EXPECT_TRUE(u.out.isEmpty());
  }
  const RenderRun help = Fit({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: pole-figures fit [options] FILE..."));
  // Raw counts have no mrd of their own.
  const RenderRun raw = Fit({"--normalise", "file", Test_Data("formats/seifert-111.nja")});
  // Status 1, not 2: the option is well formed, and just the kind of file it meets makes it
  // impossible.
  EXPECT_EQ(raw.exitCode, 1);
  EXPECT_TRUE(
      raw.err.contains("--normalise file takes a popLA file's own mrd; a Seifert file "
                       "holds raw counts"))
      << raw.err.toStdString();
}

// A file that names no (hkl), neither inside nor in its name, asks for --family, as render does;
// given, its figures go into that circle and are fitted.
TEST_F(FitCommand, FamilyPlacesAFigureThatNamesNone) {
  // Copied under a name without indices, since a name such as steel_111.uxd would itself supply
  // (111) and nothing would be asked.
  const QString plain = dir.filePath("scan.uxd");
  ASSERT_TRUE(QFile::copy(Test_Data("formats/bruker.UXD"), plain));
  const RenderRun asks = Fit({plain});
  EXPECT_EQ(asks.exitCode, 1);
  EXPECT_EQ(asks.err.toStdString(),
            plain.toStdString() +
                ": figure 1 (2θ 34.40°), figure 2 (2θ 36.45°), figure 3 (2θ 31.00°), figure 4 "
                "(2θ 47.80°): no (hkl) in the file or its name; give --family, --material NAME or "
                "--lattice A[,C]\n");
  const RenderRun given = Fit({"--family", "110", plain});
  EXPECT_EQ(given.exitCode, 0) << given.err.toStdString();
  EXPECT_TRUE(given.out.startsWith(QFile::encodeName(plain))) << given.out.toStdString();
}

TEST_F(FitCommand, OrthorhombicCellIsNotNamed) {
  synth::Texture t;
  t.components = {{0, 45, 0, 1, 6}};
  // The figures must be synthesised in the cell that --cell states, or the fit would look for
  // poles at the wrong angles.
  t.b = 1.2;
  t.c = 1.5;
  const RenderRun r = Fit({"--json", "--cell", "1,1.2,1.5,90,90,90", Write("ortho.epf", t)});
  EXPECT_EQ(r.exitCode, 0);
  const QJsonObject o = QJsonDocument::fromJson(r.out).object();
  EXPECT_FALSE(o["cubic"].toBool());
  // The orientation is still found in such a cell; what is missing is a name, because the named
  // components belong to other crystal symmetries.
  ASSERT_FALSE(o["orientations"].toArray().isEmpty());
  EXPECT_TRUE(o["orientations"].toArray()[0].toObject()["component"].isNull());
}

// A hexagonal cell's orientations are named in four indices, in the table (its column head too)
// and in the JSON; a magnesium sheet with its c axes along the normal and a1 along the rolling
// direction reads (0001)<2-1-10>, the same direction up to the six turns about c.
TEST_F(FitCommand, HexagonalCellInFourIndices) {
  synth::Texture t;
  t.components = {{0, 0, 0, 1, 7}};
  t.noise = 0.05;
  t.hexagonal = true;
  t.a = t.b = 3.21;
  t.c = 5.21;
  t.labels = {"0002", "10-10", "10-11"};  // popLA's five-character label field
  t.families = {"(0002)", "(10-10)", "(10-11)"};
  const QString mg = Write("mg.epf", t);
  const QStringList cell{"--cell", "3.21,3.21,5.21,90,90,120", "--top", "1"};
  const RenderRun table = Fit(cell + QStringList{mg});
  EXPECT_EQ(table.exitCode, 0) << table.err.toStdString();
  const QList<QByteArray> lines = table.out.split('\n');
  ASSERT_GE(lines.size(), 3) << table.out.toStdString();
  EXPECT_TRUE(lines[1].contains("(hkil)[uvtw]")) << lines[1].toStdString();
  // The plane alone is checked here. The direction can be any of six equivalents, which the JSON
  // part below sorts out.
  EXPECT_TRUE(lines[2].contains("(0 0 0 1)[")) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].contains("basal")) << lines[2].toStdString();

  const RenderRun json = Fit(cell + QStringList{"--json", mg});
  const QJsonObject o = QJsonDocument::fromJson(json.out).object();
  EXPECT_TRUE(o["hexagonal"].toBool());
  EXPECT_FALSE(o["cubic"].toBool());
  ASSERT_FALSE(o["orientations"].toArray().isEmpty()) << json.out.toStdString();
  const QJsonObject best = o["orientations"].toArray()[0].toObject();
  EXPECT_FALSE(best.contains("hkl"));
  EXPECT_EQ(best["hkil"].toArray(), QJsonArray({0, 0, 0, 1}));
  QList<int> d;
  for (const QJsonValue v : best["uvtw"].toArray()) d.push_back(v.toInt());
  ASSERT_EQ(d.size(), 4);
  EXPECT_EQ(d[3], 0);
  // In four indices the third is minus the sum of the first two, so the three add up to zero: 2 -
  // 1 - 1 = 0.
  EXPECT_EQ(d[0] + d[1] + d[2], 0);
  // Sorting the three basal indices and leaving the fourth in place reduces the six equivalent
  // directions to two cases: [2 -1 -1 0] and its permutations become -1, -1, 2, and their
  // opposites become -2, 1, 1.
  std::sort(d.begin(), d.begin() + 3);
  EXPECT_TRUE(d == QList<int>({-1, -1, 2, 0}) || d == QList<int>({-2, 1, 1, 0}));

  // Any other cell keeps its three indices.
  const QJsonObject cubic =
      QJsonDocument::fromJson(Fit({"--json", "--top", "1", Goss()}).out).object();
  EXPECT_FALSE(cubic["hexagonal"].toBool());
  const QJsonObject first = cubic["orientations"].toArray()[0].toObject();
  EXPECT_TRUE(first.contains("hkl"));
  EXPECT_FALSE(first.contains("hkil"));
}

// render --fit draws the poles of the best fit as --euler would; a file without a clear
// component is drawn without poles, with a note.
TEST_F(FitCommand, RenderDrawsTheBestFit) {
  const QString goss = Goss();
  const RenderRun fit = Fit({"--json", "--top", "1", goss});
  const QJsonObject best =
      QJsonDocument::fromJson(fit.out).object()["orientations"].toArray()[0].toObject();
  // The angles that fit reports go to --euler unchanged, so equal pictures mean that render --fit
  // reached the same orientation as the fit command.
  const QString euler = QStringLiteral("%1,%2,%3")
                            .arg(best["phi1"].toDouble())
                            .arg(best["Phi"].toDouble())
                            .arg(best["phi2"].toDouble());
  const RenderRun a = Run_Render({"--fit", "--mode", "shaded", goss, "-o", "a.png"}, dir.path());
  const RenderRun b =
      Run_Render({"--euler", euler, "--mode", "shaded", goss, "-o", "b.png"}, dir.path());
  EXPECT_EQ(a.exitCode, 0) << a.err.toStdString();
  EXPECT_EQ(b.exitCode, 0) << b.err.toStdString();
  const QImage pa(dir.filePath("a.png")), pb(dir.filePath("b.png"));
  // Two pictures that failed to load are both null images and compare equal, so the comparison
  // needs this first.
  ASSERT_FALSE(pa.isNull());
  EXPECT_EQ(pa, pb);

  const RenderRun u = Run_Render({"--fit", Uniform(), "-o", "u.png"}, dir.path());
  EXPECT_EQ(u.exitCode, 0);
  EXPECT_TRUE(u.err.contains("uniform.epf: no clear texture component (best score "))
      << u.err.toStdString();
  const RenderRun plain = Run_Render({dir.filePath("uniform.epf"), "-o", "p.png"}, dir.path());
  // Identical to the picture without --fit: the note on stderr is the sole difference, and no pole
  // of a doubtful orientation is drawn.
  EXPECT_EQ(QImage(dir.filePath("u.png")), QImage(dir.filePath("p.png")));

  const RenderRun both = Run_Render({"--fit", "--euler", "1,2,3", goss}, dir.path());
  // The two options would each set the orientation, so the pair is refused as a usage error.
  EXPECT_EQ(both.exitCode, 2);
  EXPECT_TRUE(both.err.contains("--fit finds the orientation")) << both.err.toStdString();
}

// A figure measured to 10 degrees of tilt holds a single {111} pole: the command says that the
// range cannot fix the orientation, and which turn is free, and names no component.
TEST_F(FitCommand, ARangeThatCannotFixTheOrientationNamesNoComponent) {
  synth::Texture t;
  t.components = {{0, 54.7, 45, 1, 7}};  // E of the gamma fibre: (111) on the sample normal
  t.labels = {"(111)"};
  // The {111} poles of a cubic crystal lie 70.5 degrees apart. With one at the centre, the others
  // fall far outside 10 degrees of tilt, and any turn about the central pole fits equally well.
  t.alphaMax = 10;
  t.noise = 0.03;
  const QString file = Write("ten.epf", t);
  RenderRun r = Fit({file});
  // Not a failure: the file was read and the answer is that its range is too small, hence status
  // 0.
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QList<QByteArray> lines = r.out.split('\n');
  ASSERT_GE(lines.size(), 2) << r.out.toStdString();
  EXPECT_TRUE(
      lines[1].startsWith("the measured range cannot fix the orientation: the turn about "
                          "the (111) pole at \u03b1 = "))
      << lines[1].toStdString();
  EXPECT_FALSE(r.out.contains("gamma")) << r.out.toStdString();
  EXPECT_FALSE(r.out.contains("rank")) << r.out.toStdString();
  r = Fit({"--json", file});
  const QJsonObject json = QJsonDocument::fromJson(r.out.trimmed()).object();
  // An empty list of orientations alone would look like a file without a clear component;
  // cannot_fix and free_turn tell a script the reason.
  EXPECT_TRUE(json["cannot_fix"].toBool()) << r.out.toStdString();
  EXPECT_TRUE(json["free_turn"].toString().contains("(111) pole")) << r.out.toStdString();
  EXPECT_TRUE(json["orientations"].toArray().isEmpty());
}

}  // namespace
