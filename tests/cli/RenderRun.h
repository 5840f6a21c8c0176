#pragma once

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <string>

#include "compose/Compose.h"
#include "formats/PopLA.h"
#include "measured/PoleFigureStore.h"
#include "raster/Picture.h"

// One run of the built program, with no display of any kind in its environment.
struct RenderRun {
  int exitCode = -1;
  QByteArray out, err;
};

// `pole-figures COMMAND args...` in workingDir.
inline RenderRun Run_Command(const QString& command, const QStringList& args,
                             const QString& workingDir) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QLatin1String(v));
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(workingDir);
  p.start(QStringLiteral(POLE_FIGURES_BIN), QStringList{command} + args);
  RenderRun r;
  if (!p.waitForFinished(120000)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

inline RenderRun Run_Render(const QStringList& args, const QString& workingDir) {
  return Run_Command(QStringLiteral("render"), args, workingDir);
}

inline QString Test_Data(const char* name) {
  return QStringLiteral(POLE_TEST_DATA "/") + QLatin1String(name);
}

// The core's composition of a file (or of the poles alone when path is empty).
inline Picture Core_Picture(const std::string& path, const ComposeSettings& s) {
  PoleFigureStore store;
  const bool withFile = !path.empty();
  if (withFile) Load_PF_File(store, path);
  ContourWork work;
  CountingGauge gauge;
  Picture pic;
  Compose_Picture(pic, withFile ? &store : nullptr, s, work, gauge);
  return pic;
}

// Where the image read back differs from the picture enlarged by scale; "" when nowhere.
inline std::string Difference(const QImage& image, const Picture& pic, int scale = 1) {
  if (image.isNull()) return "no image";
  if (image.width() != pic.Width() * scale || image.height() != pic.Height() * scale)
    return "size " + std::to_string(image.width()) + " x " + std::to_string(image.height());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb got = image.pixel(x, y);
      const Color want = pic.Pixel(x / scale, y / scale);
      if (qRed(got) != want.r || qGreen(got) != want.g || qBlue(got) != want.b)
        return "pixel " + std::to_string(x) + ", " + std::to_string(y);
    }
  return "";
}
