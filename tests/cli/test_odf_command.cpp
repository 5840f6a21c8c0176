// `pole-figures odf`: the built program on a synthetic popLA file of known texture and on the real
// sample files, its table, its JSON, its paper figures and its grid export, and its refusals.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>

#include "NjaSynth.h"
#include "PoleSynth.h"
#include "RenderRun.h"

namespace {

class OdfCommand : public ::testing::Test {
 protected:
  QString Goss() {
    synth::Texture t;
    t.components = {{0, 45, 0, 1, 7}};
    t.noise = 0.03;
    const QString path = dir.filePath("goss.epf");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(synth::PopLA(t)));
    return path;
  }
  RenderRun Odf(const QStringList& args) { return Run_Command("odf", args, dir.path()); }
  static QJsonObject Last_Json(const RenderRun& r) {
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    return QJsonDocument::fromJson(lines.last()).object();
  }

  QTemporaryDir dir;
};

TEST_F(OdfCommand, TableAndJsonOfAGossTexture) {
  const RenderRun r = Odf({"--json", "--sample-symmetry", "orthorhombic", "--component", "0,45,0",
                           "--component=30,60,20", Goss()});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(r.out.contains("nan")) << r.out.toStdString();
  EXPECT_TRUE(r.out.startsWith("figures used: (111)")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("texture index J = ")) << r.out.toStdString();
  const QJsonObject j = Last_Json(r);
  ASSERT_FALSE(j.isEmpty()) << r.out.toStdString();
  EXPECT_EQ(j["figures"].toArray().size(), 3);
  for (const QJsonValue rp : j["rp"].toObject()) EXPECT_LT(rp.toDouble(), 15);
  EXPECT_GT(j["texture_index"].toDouble(), 2);
  // The strongest of the named components is Goss, and the user's Goss is the same volume.
  const QJsonArray comps = j["components"].toArray();
  QString best;
  double bestFraction = -1, gossFraction = 0;
  for (const QJsonValue c : comps) {
    const QJsonObject o = c.toObject();
    if (o["name"].toString() == "user") continue;
    if (o["fraction"].toDouble() > bestFraction) {
      bestFraction = o["fraction"].toDouble();
      best = o["name"].toString();
    }
    if (o["name"].toString() == "Goss") gossFraction = o["fraction"].toDouble();
  }
  EXPECT_EQ(best, "Goss");
  ASSERT_EQ(comps.size(), 15);
  EXPECT_EQ(comps[13].toObject()["name"].toString(), "user");
  EXPECT_NEAR(comps[13].toObject()["fraction"].toDouble(), gossFraction, 1e-4);
  EXPECT_EQ(comps[14].toObject()["phi1"].toDouble(), 30);
  const QJsonObject max = j["max"].toObject();
  EXPECT_GT(max["f"].toDouble(), 5);
  for (const char* fibre : {"alpha", "gamma", "beta"})
    EXPECT_GE(j["fibres"].toObject()[fibre].toArray().size(), 10) << fibre;
}

TEST_F(OdfCommand, PaperFiguresAndExport) {
  const QString in = Goss();
  const RenderRun r = Odf({in, "-o", "sections.png", "--sections", "0,45,90", "--levels-at",
                           "1,3,9", "--fibres", "fibres.svg", "--export", "odf.txt",
                           "--sample-symmetry", "orthorhombic", "--resolution", "10"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QImage png(dir.filePath("sections.png"));
  EXPECT_FALSE(png.isNull());
  EXPECT_GT(png.width(), png.height());  // three square maps side by side
  QFile svg(dir.filePath("fibres.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  EXPECT_TRUE(svg.readAll().contains("<svg"));

  // The grid: a header, then 9 x 9 x 9 cells of 10 degrees whose f integrates to 1 with the
  // volume each covers, the integral of sin Phi over the cell.
  QFile text(dir.filePath("odf.txt"));
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = text.readAll().trimmed().split('\n');
  int cells = 0;
  double integral = 0, volume = 0;
  bool header = true;
  for (const QByteArray& line : lines) {
    if (line.startsWith('#')) {
      EXPECT_TRUE(header) << "a header line among the cells";
      continue;
    }
    header = false;
    const QList<QByteArray> v = line.split(' ');
    ASSERT_EQ(v.size(), 4) << line.toStdString();
    const double Phi = v[1].toDouble(), f = v[3].toDouble();
    const double w = std::cos((Phi - 5) * M_PI / 180) - std::cos((Phi + 5) * M_PI / 180);
    integral += w * f;
    volume += w;
    ++cells;
  }
  EXPECT_EQ(cells, 729);
  EXPECT_NEAR(integral / volume, 1.0, 1e-3);
  EXPECT_TRUE(lines[0].startsWith("#"));
  const QByteArray all = lines.join('\n');
  EXPECT_TRUE(all.contains("sample symmetry: orthorhombic"));
  EXPECT_TRUE(all.contains("resolution: 10 degrees"));
}

TEST_F(OdfCommand, RealSamplesGiveAnOdf) {
  // LaboTex's three figures alone, and with the XRDML file's (111) as a fourth of the measurement.
  for (const QStringList& files :
       {QStringList{Test_Data("formats/LaboTEX.epf")},
        QStringList{Test_Data("formats/LaboTEX.epf"), Test_Data("formats/xrdml.xrdml")}}) {
    const RenderRun r = Odf(QStringList{"--json"} + files);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject j = Last_Json(r);
    EXPECT_EQ(j["figures"].toArray().size(), files.size() == 1 ? 3 : 4);
    for (const QJsonValue rp : j["rp"].toObject()) {
      EXPECT_TRUE(std::isfinite(rp.toDouble()));
      EXPECT_GT(rp.toDouble(), 0);
    }
  }
}

// A hexagonal sample (magnesium, popLA's six figures): the ODF of its class, the hexagonal
// components and the fibre asked for, and inverse pole figures in four indices, drawn and in JSON.
TEST_F(OdfCommand, HexagonalOdfWithFibresAndInversePoleFigures) {
  for (const char* laue : {"6/mmm", "-3m"}) {
    const RenderRun r =
        Odf({"--json", "--cell", "3.21,3.21,5.21,90,90,120", "--laue", laue, "--fibre", "0001:ND",
             "--fibre", "11-20:RD", "--ipf", "ipf.svg", Test_Data("popla.GPF")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.out.contains(QString("ODF: hexagonal crystal %1, triclinic sample").arg(laue).toUtf8()))
        << r.out.toStdString();
    const QJsonObject j = Last_Json(r);
    EXPECT_EQ(j["crystal_symmetry"].toString(), laue);
    EXPECT_EQ(j["figures"].toArray().size(), 6);
    for (const QJsonValue rp : j["rp"].toObject()) EXPECT_LT(rp.toDouble(), 10);
    EXPECT_EQ(j["stop"].toString(), "converged");
    EXPECT_LT(j["mean_rp"].toDouble(), j["random_rp"].toDouble());
    EXPECT_TRUE(j["warnings"].toArray().isEmpty());
    QStringList names;
    for (const QJsonValue c : j["components"].toArray()) names << c.toObject()["name"].toString();
    EXPECT_TRUE(names.contains("Basal fibre")) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("Prismatic <10-10>∥RD"));
    // The fibre asked for: f along it, a turn about RD from 0 to 360 degrees.
    const QJsonArray along = j["fibres"].toObject()["<11-20>∥RD"].toArray();
    ASSERT_EQ(along.size(), 73);
    EXPECT_EQ(along.last().toArray()[0].toDouble(), 360);
    const QJsonObject ipf = j["ipf"].toObject();
    for (const char* axis : {"ND", "RD", "TD"}) {
      const QJsonObject a = ipf[axis].toObject();
      EXPECT_EQ(a["max_at"].toArray().size(), 4) << axis;
      EXPECT_GE(a["max"].toDouble(), a["min"].toDouble()) << axis;
      EXPECT_GE(a["min"].toDouble(), 0) << axis;
    }
    QFile svg(dir.filePath("ipf.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
  }
}

TEST_F(OdfCommand, PoplaUsesAllFourFigures) {
  const RenderRun r = Odf({"--json", Test_Data("popla.epf")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray figures = Last_Json(r)["figures"].toArray();
  QStringList labels;
  for (const QJsonValue f : figures) labels << f.toString();
  EXPECT_EQ(labels, (QStringList{"(103)", "(110)", "(112)", "(200)"}));
}

TEST_F(OdfCommand, Refusals) {
  struct Case {
    QStringList args;
    int exit;
    const char* message;
  };
  const QString goss = Goss();
  const Case cases[] = {
      {{Test_Data("formats/Rigaku_xrd_111.asc"), Test_Data("formats/philips-111.txt")},
       1,
       "an ODF needs at least two pole figures of different families"},
      {{"--resolution", "3", goss}, 2, "--resolution is 2.5, 5, 7.5 or 10"},
      {{"--sample-symmetry", "cubic", goss},
       2,
       "--sample-symmetry is triclinic, monoclinic or orthorhombic"},
      {{"--laue", "6/mmm", goss}, 2, "--laue 6/mmm is not a class of a cubic cell (m-3, m-3m)"},
      {{"--laue", "6mm", goss}, 2, "--laue is one of -1, 2/m, mmm"},
      {{"--fibre", "0001:ND", goss},
       2,
       "--fibre 0001:ND: a cubic cell does not name directions by four indices"},
      {{"--fibre", "111:XD", goss}, 2, "the sample axis of a fibre is RD, TD or ND"},
      {{"--fibre", "111", goss}, 2, "a fibre is a direction and a sample axis"},
      {{goss, "--ipf", "ipf.gif"}, 1, "must end in .pdf, .svg or .png"},
      {{"--component", "1,2", goss}, 2, "--component"},
      // An angle no orientation has: never printed as 309 digits and a fraction.
      {{"--component", "1e308,0,0", goss}, 2, "--component takes phi1 and phi2 from -360 to 360"},
      {{"--component", "0,200,0", goss}, 2, "Phi from 0 to 180"},
      {{"--sections", "0,120", goss}, 2, "--sections are phi2 values from 0 to 90"},
      {{"--frobnicate", goss}, 2, "unknown option"},
      {{}, 2, "no pole-figure file"},
      {{dir.filePath("missing.epf")}, 1, "missing.epf"},
      {{goss, "-o", "sections.gif"}, 1, "must end in .pdf, .svg or .png"},
  };
  for (const Case& c : cases) {
    const RenderRun r = Odf(c.args);
    EXPECT_EQ(r.exitCode, c.exit) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
  }
}

// No output may replace a measurement, through any name, nor another output; a path that cannot
// take a file is refused before the ODF is computed. Either way nothing is written.
TEST_F(OdfCommand, OutputsNeverReplaceInputsOrEachOther) {
  const QString goss = Goss();
  QFile original(goss);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray measurement = original.readAll();
  ASSERT_TRUE(QFile::link(goss, dir.filePath("link.epf")));
  ASSERT_EQ(::link(QFile::encodeName(goss).constData(),
                   QFile::encodeName(dir.filePath("hard.epf")).constData()),
            0);
  QFile bg(dir.filePath("bg.txt"));
  ASSERT_TRUE(bg.open(QIODevice::WriteOnly));
  bg.write("kept");
  bg.close();
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  struct Case {
    QStringList args;
    int exit;
    const char* message;
  };
  const Case cases[] = {
      {{goss, "--export", goss}, 2, "would replace the input"},
      {{goss, "--export", "./goss.epf"}, 2, "would replace the input"},
      {{goss, "--fibres", "link.epf"}, 2, "would replace the input"},
      {{goss, "-o", "hard.epf"}, 2, "would replace the input"},
      {{goss, "--background", "bg.txt", "--export", "bg.txt"}, 2, "would replace the input"},
      {{goss, "-o", "x.svg", "--fibres", "x.svg"}, 2, "name the same file"},
      {{goss, "-o", "folder"}, 1, "is a folder"},
      {{goss, "--export", "nowhere/grid.txt"}, 1, "does not exist"},
  };
  for (const Case& c : cases) {
    const RenderRun r = Odf(c.args);
    EXPECT_EQ(r.exitCode, c.exit) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << "no ODF is computed: " << r.out.toStdString();
  }
  QFile after(goss);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), measurement);
  QFile bgAfter(dir.filePath("bg.txt"));
  ASSERT_TRUE(bgAfter.open(QIODevice::ReadOnly));
  EXPECT_EQ(bgAfter.readAll(), QByteArray("kept"));
  EXPECT_FALSE(QFile::exists(dir.filePath("x.svg")));
}

}  // namespace

namespace {

TEST_F(OdfCommand, RenderRecalculatedAndDifference) {
  const QString in = Goss();
  auto render = [&](const QStringList& args) { return Run_Command("render", args, dir.path()); };
  const RenderRun measured = render({in, "-o", "measured.png"});
  const RenderRun recalculated = render({"--recalculated", in, "-o", "recalculated.png"});
  const RenderRun difference =
      render({"--difference", "--sample-symmetry", "orthorhombic", in, "-o", "difference.png"});
  ASSERT_EQ(measured.exitCode, 0) << measured.err.toStdString();
  ASSERT_EQ(recalculated.exitCode, 0) << recalculated.err.toStdString();
  ASSERT_EQ(difference.exitCode, 0) << difference.err.toStdString();
  EXPECT_TRUE(recalculated.err.contains("recalculated from the ODF (RP (111)"))
      << recalculated.err.toStdString();
  EXPECT_TRUE(difference.err.contains("measured minus recalculated"))
      << difference.err.toStdString();
  const QImage m(dir.filePath("measured.png")), r(dir.filePath("recalculated.png")),
      d(dir.filePath("difference.png"));
  ASSERT_FALSE(m.isNull() || r.isNull() || d.isNull());
  EXPECT_NE(m, r);
  EXPECT_NE(m, d);
  // The measured file stops at 80 degrees (its last ring reaching to 82.5, r 87 pixels); the
  // recalculated figures reach the rim. Goss has a {100} pole on the rim (along RD), so the band
  // of the {100} circle beyond 84 degrees holds shading in the recalculated picture and none in
  // the measured one.
  auto shaded = [](const QImage& img) {
    int n = 0;
    for (int y = 10; y < 211; ++y)
      for (int x = 460; x < 661; ++x) {
        const int dx = x - 560, dy = y - 110;
        const double radius = std::hypot(dx, dy);
        if (radius > 90 && radius < 97 && std::abs(dx) > 2 && std::abs(dy) > 2 &&
            qGray(img.pixel(x, y)) < 240)
          ++n;
      }
    return n;
  };
  EXPECT_EQ(shaded(m), 0);
  EXPECT_GT(shaded(r), 50);

  // The recalculated figures follow the circles' families: {112} in the first circle changes it
  // alone.
  const RenderRun other =
      render({"--recalculated", "--families", "112,110,100", in, "-o", "other.png"});
  ASSERT_EQ(other.exitCode, 0) << other.err.toStdString();
  const QImage o(dir.filePath("other.png"));
  ASSERT_EQ(o.size(), r.size());
  const auto third = [](const QImage& img, int k) {
    return img.copy(k * img.width() / 3, 0, img.width() / 3, img.height());
  };
  EXPECT_NE(third(o, 0), third(r, 0));
  EXPECT_EQ(third(o, 1), third(r, 1));
  EXPECT_EQ(third(o, 2), third(r, 2));

  const struct {
    QStringList args;
    const char* message;
  } refusals[] = {
      {{"--recalculated", "--difference", in}, "use one"},
      {{"--resolution", "5", in}, "--resolution is for the ODF of --recalculated or --difference"},
      {{"--recalculated", "--euler", "0,0,0"}, "--recalculated needs pole-figure files"},
  };
  for (const auto& c : refusals) {
    const RenderRun x = render(c.args);
    EXPECT_EQ(x.exitCode, 2) << c.args.join(' ').toStdString();
    EXPECT_TRUE(x.err.contains(c.message)) << x.err.toStdString();
  }
}

}  // namespace

namespace {

// Raw counts of an instrument go into the ODF corrected: a Goss texture measured as a
// diffractometer records it (its intensity falling off with tilt by defocusing, over a background,
// counted for a while), with a random sample's measurement beside each figure.
class OdfCorrections : public OdfCommand {
 protected:
  struct Reflection {
    const char* label;
    int h, k, l;
    double twoTheta;  // aluminium, Cu K-alpha
  };
  static constexpr Reflection kReflections[] = {
      {"(111)", 1, 1, 1, 38.47}, {"(200)", 2, 0, 0, 44.74}, {"(220)", 2, 2, 0, 65.13}};
  static constexpr double kTime = 2, kBackgroundTime = 4, kStep = 5, kMaxTilt = 75;

  // The pole density of a Goss texture (one Gaussian component of 7 degrees) in a figure.
  static double Goss_Density(const char* label, double tilt, double azimuth) {
    synth::Texture t;
    const synth::Component goss{0, 45, 0, 1, 7};
    const double d = synth::kPi / 180;
    const synth::Vec at{std::sin(tilt * d) * std::cos(azimuth * d),
                        std::sin(tilt * d) * std::sin(azimuth * d), std::cos(tilt * d)};
    double v = t.background;
    for (const synth::Vec& n : synth::Family_Normals(label, t)) {
      const synth::Vec p = synth::Sample_Direction(goss, n);
      const double angle =
          std::acos(std::clamp(at[0] * p[0] + at[1] * p[1] + at[2] * p[2], -1., 1.));
      v += std::exp(-angle * angle / (2 * 7 * d * 7 * d));
    }
    return v;
  }
  // The loss of intensity at high tilt, 1 at the centre, 0.4 at 75 degrees.
  static double Falloff(double tilt) { return 1 - 0.6 * std::pow(tilt / kMaxTilt, 2); }
  // Counts per second under the peak.
  static double Background(double tilt, double azimuth) {
    return 30 + 0.2 * tilt + 5 * std::cos(azimuth * synth::kPi / 180);
  }

  // Seifert's layout: `perSecond` counted for kTime seconds, and, with background, the background
  // column counted for kBackgroundTime seconds.
  QString Nja(const QString& name, const Reflection& r,
              const std::function<double(double, double)>& perSecond, bool background) {
    synth::NjaFigure figure;
    figure.h = r.h;
    figure.k = r.k;
    figure.l = r.l;
    figure.twoTheta = r.twoTheta;
    figure.maxTilt = kMaxTilt;
    figure.step = kStep;
    figure.time = kTime;
    figure.backgroundTime = kBackgroundTime;
    figure.peak = perSecond;
    if (background) figure.under = Background;
    const std::string s = synth::Seifert_Nja(figure);
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(s));
    return path;
  }

  // The measurement, its random standards beside it, and the texture's own figures apart.
  void SetUp() override {
    EXPECT_TRUE(QDir(dir.path()).mkdir("truth"));
    for (const Reflection& r : kReflections) {
      const QString hkl = QString::fromLatin1(r.label).mid(1, 3);
      measured << Nja(
          "al_" + hkl + ".nja", r,
          [&](double t, double a) { return 1000 * Goss_Density(r.label, t, a) * Falloff(t); },
          true);
      randoms << Nja(
          "random_" + hkl + ".nja", r, [](double t, double) { return 500 * Falloff(t); }, true);
      truth << Nja(
          "truth/" + hkl + ".nja", r,
          [&](double t, double a) { return 1000 * Goss_Density(r.label, t, a); }, false);
    }
  }
  QJsonObject Answer(const QStringList& args) {
    const RenderRun r = Odf(QStringList{"--json", "--sample-symmetry", "orthorhombic"} + args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return Last_Json(r);
  }

  QStringList measured, randoms, truth;
};

TEST_F(OdfCorrections, BackgroundAndDefocusingGiveTheTexturesOwnOdf) {
  const QJsonObject want = Answer(truth);
  const RenderRun run = Odf(
      QStringList{"--json", "--sample-symmetry", "orthorhombic", "--defocus", "auto"} + measured);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject got = Last_Json(run);
  // What was done to each figure, in the table and in the JSON.
  const QJsonArray corrected = got["corrected"].toArray();
  ASSERT_EQ(corrected.size(), 3) << run.out.toStdString();
  for (int k = 0; k < 3; ++k) {
    const QString hkl = QString::fromLatin1(kReflections[k].label).mid(1, 3);
    const QString line = "al_" + hkl + ".nja: (" + hkl +
                         "): background from file, per second, defocusing from random_" + hkl +
                         ".nja";
    EXPECT_TRUE(corrected[k].toString().endsWith(line)) << corrected[k].toString().toStdString();
    EXPECT_TRUE(run.out.contains(("corrected: " + corrected[k].toString()).toUtf8()));
  }
  const double j = want["texture_index"].toDouble();
  ASSERT_GT(j, 2);
  EXPECT_NEAR(got["texture_index"].toDouble(), j, 0.01 * j);
  EXPECT_NEAR(got["max"].toObject()["f"].toDouble(), want["max"].toObject()["f"].toDouble(),
              0.01 * want["max"].toObject()["f"].toDouble());
  // Without the defocusing correction the outer rings read low and the ODF is another one.
  const QJsonObject uncorrected = Answer(measured);
  EXPECT_GT(std::fabs(uncorrected["texture_index"].toDouble() - j), 0.03 * j);
}

// Figures known only by their 2-theta (the file names no reflection, nor does its name) reach
// the ODF once a lattice indexes them: the same ODF as the labelled figures give, each placing
// told on stderr. Without one, the refusal names what would place them.
TEST_F(OdfCorrections, FiguresKnownByTheirTwoThetaArePlacedByTheLattice) {
  QStringList unlabelled;
  for (int k = 0; k < 3; ++k) {
    Reflection r = kReflections[k];
    r.h = r.k = r.l = 0;
    const char* label = kReflections[k].label;
    unlabelled << Nja(
        QStringLiteral("figure%1.nja").arg(k), r,
        [&](double t, double a) { return 1000 * Goss_Density(label, t, a); }, false);
  }
  const RenderRun refused = Odf(unlabelled);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(
      refused.err.contains("no (hkl) in the file or its name; give --family, --material "
                           "NAME or --lattice A[,C]"))
      << refused.err.toStdString();
  const QJsonObject want = Answer(truth);
  const RenderRun run = Odf(
      QStringList{"--json", "--sample-symmetry", "orthorhombic", "--material", "Al"} + unlabelled);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("note: figure 1 (2θ 38.47°) is (111)")) << run.err.toStdString();
  const QJsonObject got = Last_Json(run);
  EXPECT_EQ(got["figures"].toArray(), want["figures"].toArray());
  EXPECT_DOUBLE_EQ(got["texture_index"].toDouble(), want["texture_index"].toDouble());
  // The recalculated figures of a picture come from the same placing.
  const RenderRun picture = Run_Render(
      QStringList{"--recalculated", "--material", "Al", "--combine", "-o", "r.png"} + unlabelled,
      dir.path());
  EXPECT_EQ(picture.exitCode, 0) << picture.err.toStdString();
  EXPECT_TRUE(QFile::exists(dir.filePath("r.png")));
}

// popLA's raw figures are corrected when asked, as popLA's own correction step does; without a
// correction a popLA file stays as it is.
TEST_F(OdfCorrections, PoplaFiguresCorrectedOnlyWhenAsked) {
  const QString goss = Goss();
  const RenderRun asked = Odf({"--background", "5", goss});
  ASSERT_EQ(asked.exitCode, 0) << asked.err.toStdString();
  EXPECT_TRUE(asked.out.contains(("corrected: " + goss + ": (111): background 5").toUtf8()))
      << asked.out.toStdString();
  const RenderRun plain = Odf({goss});
  ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
  EXPECT_FALSE(plain.out.contains("corrected:")) << plain.out.toStdString();
}

TEST_F(OdfCorrections, Refusals) {
  struct Case {
    QStringList args;
    int exit;
    const char* message;
  };
  const Case cases[] = {
      // A random standard of another reflection.
      {{"--defocus", randoms[1], measured[0], measured[1]},
       1,
       "al_111.nja: (111): the defocusing measurement random_200.nja measured at 2-theta 44.74, "
       "the figure at 38.47 (more than 0.5 degrees apart)"},
      {{"--background=-3", measured[0], measured[1]}, 2, "--background needs a count of 0"},
      {{measured[0], measured[1], "--defocus"}, 2, "--defocus needs a value"},
  };
  for (const Case& c : cases) {
    const RenderRun r = Odf(c.args);
    EXPECT_EQ(r.exitCode, c.exit) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
  }
}

}  // namespace

namespace {

// A stop (SIGINT or SIGTERM) while the ODF is computed ends the command within half a second: it
// says so, exits 128 + the signal, and writes no output, nor leaves any half-written; a file at
// an output's name stays as it was.
TEST_F(OdfCommand, AStopDuringTheOdfWritesNothing) {
  ASSERT_TRUE(QFile::copy(Test_Data("popla.epf"), dir.filePath("popla.epf")));
  struct Case {
    const char* command;
    QStringList args;
    int signal;
  };
  const Case cases[] = {
      {"odf",
       {"popla.epf", "--resolution", "2.5", "-o", "sections.pdf", "--export", "grid.txt",
        "--fibres", "fibres.svg"},
       SIGTERM},
      {"render",
       {"popla.epf", "--recalculated", "--resolution", "2.5", "-o", "sections.pdf"},
       SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    QFile kept(dir.filePath("sections.pdf"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("kept");
    kept.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(POLE_FIGURES_BIN), QStringList{c.command} + c.args);
    ASSERT_TRUE(p.waitForStarted());
    // Into the ODF: the file is read within milliseconds, the 2.5° ODF takes most of a second
    // of both cores.
    ASSERT_FALSE(p.waitForFinished(150)) << "over before the signal came";
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(pid_t(p.processId()), c.signal);
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_LT(sinceSignal.elapsed(), 500);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 128 + c.signal);
    EXPECT_TRUE(p.readAllStandardError().contains("interrupted"));
    QFile after(dir.filePath("sections.pdf"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("kept"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"popla.epf", "sections.pdf"}));
  }
}

}  // namespace
