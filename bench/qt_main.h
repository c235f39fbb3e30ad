#pragma once

// The main of a benchmark program whose widgets or pictures need a QApplication, drawn off screen
// unless a platform is asked for.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QtGlobal>

namespace bench {

// `before_quit` lets go of what the program kept of Qt (windows, states) while the application
// still stands.
inline int run_offscreen(int argc, char** argv, void (*before_quit)() = nullptr) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (before_quit) before_quit();
  return 0;
}

}  // namespace bench
