#include <gtest/gtest.h>
#include <QByteArray>
#include <QTemporaryDir>
#include <cstdlib>

// Built twice: with widgets for the tests of the interface and of the program, and on a
// QGuiApplication for the tests of core and platform, which link no widget at all.
#ifdef SOLLVANTA_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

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
  TestApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
