#pragma once

// The main of a benchmark program whose widgets or pictures need a QApplication, drawn off screen.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>

namespace bench {

// `before_quit` lets go of what the program kept of Qt (windows, states) while the application
// still stands.
inline int run_offscreen(int argc, char** argv, void (*before_quit)() = nullptr) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (before_quit) before_quit();
  return 0;
}

}  // namespace bench
