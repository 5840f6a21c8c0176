/*
 * Gives window tests a live main window with its About window, driven through synthetic Qt input
 * and observed through widgets and drawn pixels. SetUp wires both windows to a FakePlatform, so a
 * test queues dialog answers there before acting and reads the recorded calls afterwards. A
 * derived fixture that overrides SetUp must call this one first, since form and about are null
 * until then.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "FakePlatform.h"
#include "app/AboutWindow.h"
#include "app/AppState.h"
#include "app/Language.h"
#include "app/MainWindow.h"
#include "app/Widgets.h"
#include "poles/Poles.h"

// Writes a fixture file into dir and gives its path.
inline QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  const QString path = dir.filePath(QLatin1String(name));
  QFile f(path);
  // A failed open is recorded but does not stop the test, so the path is returned either way.
  EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
  return path;
}

// A fresh process state and a shown main window with its About window, per test.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must precede the window's construction, so that it starts from reset state.
    ResetProcessState();
    form = std::make_unique<TForm1>(platform);
    about = std::make_unique<TForm2>(form.get());
    form->SetAboutWindow(about.get());
    form->show();
  }
  void TearDown() override {
    // The main window was handed this pointer, so About goes first while form still exists.
    about.reset();
    form.reset();
  }

  template <class W>
  W* Find(const char* name) {
    W* w = form->findChild<W*>(QLatin1String(name));
    // Non-fatal: a missing or wrongly typed child still returns null, which callers must not
    // dereference.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  Color SurfacePixel(int x, int y) const { return form->Surface().Pixel(x, y); }
  Color PanelColour(TPanel* p) const { return p->Colour(); }
  // The three status panels always change together.
  bool PanelsAre(Color c) const {
    return PanelColour(form->Panel1) == c && PanelColour(form->Panel2) == c &&
           PanelColour(form->Panel3) == c;
  }
  // Counts surface pixels of one colour inside a box (inclusive).
  int CountColour(Color c, int x0 = 0, int y0 = 0, int x1 = 679, int y1 = 219) const {
    // Both ends count: x 10 to 12 and y 5 to 6 examine 3 * 2 = 6 pixels.
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += SurfacePixel(x, y) == c;
    return n;
  }
  // Sends one key at a time into the existing text, so change handlers run per character.
  void Type(QLineEdit* e, const QString& text) { QTest::keyClicks(e, text); }
  void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

  // Declared before the windows so that it outlives them.
  FakePlatform platform;
  std::unique_ptr<TForm1> form;
  std::unique_ptr<TForm2> about;
};

inline constexpr Color kRed{255, 0, 0}, kLime{0, 255, 0}, kWhite{255, 255, 255}, kBlack{0, 0, 0},
    kGround{191, 191, 191}, kGreen{0, 128, 0};
