#pragma once

// The main of a benchmark program whose widgets or pictures need a QApplication, drawn off screen.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>

namespace bench {

inline int run_offscreen(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
