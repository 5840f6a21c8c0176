#include <gtest/gtest.h>

#include <QCoreApplication>

// A core application only: the renderer's tests run as they would on a machine without a display.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
