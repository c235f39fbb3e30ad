#include <gtest/gtest.h>
#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>
#include <cstdlib>

// Every test program runs headless and against a data folder of its own, so that no test ever
// reads or writes the student's real files.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir data_dir;
  if (qEnvironmentVariableIsEmpty("SOLLVANTA_TEST_KEEP_DATA")) {
    qputenv("SOLLVANTA_DATA", data_dir.path().toUtf8());
  }
  qputenv("XDG_CONFIG_HOME", (data_dir.path() + "/.config").toUtf8());
  qputenv("XDG_CACHE_HOME", (data_dir.path() + "/.cache").toUtf8());
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
