// The libFuzzer program of one target, chosen when it is built (SOLLVANTA_FUZZ_TARGET).
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>

#include "../fuzz_targets.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  korvane::fuzz::init();
  // Pictures and text decoders want an application object; it lives as long as the process.
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return korvane::fuzz::SOLLVANTA_FUZZ_TARGET(data, size);
}
