#include <gtest/gtest.h>

#include <QCoreApplication>

// A core application only: the renderer's tests run as they would on a machine without a display.
int main(int argc, char** argv) {
  // What `make test` sets for the window tests does not apply here: no display of any kind.
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) qunsetenv(v);
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
