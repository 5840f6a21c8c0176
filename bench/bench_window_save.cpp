// The window's "Save picture..." of a paper figure, from the menu item to the file on disk, with
// the dialog answered at once: three contour figures with the poles of an orientation over them.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include "FakePlatform.h"
#include "app/MainWindow.h"

namespace {

void Save(benchmark::State& state, const char* name) {
  FakePlatform platform;
  TForm1 form(platform);
  form.show();
  platform.fileAnswers << QStringLiteral(POLE_TEST_DATA "/formats/LaboTEX.epf");
  form.BLoad->click();
  form.RBShow3->click();
  form.SBfi1->setValue(35);
  form.SBFI->setValue(45);
  form.Redraw->click();
  QCoreApplication::processEvents();
  const QTemporaryDir dir;
  const QString path = dir.filePath(QLatin1String(name));
  for (auto _ : state) {
    platform.saveAnswers << path;
    form.SavePicture->trigger();
  }
  if (!platform.messages.empty() && platform.messages.back().icon == MsgIcon::Warning)
    state.SkipWithError(platform.messages.back().text.toStdString().c_str());
  state.counters["bytes"] = static_cast<double>(QFile(path).size());
}

BENCHMARK_CAPTURE(Save, pdf, "figure.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, svg, "figure.svg")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
