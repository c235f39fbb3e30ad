#pragma once

// The program's source tree, which the tests of the code's own rules read.

#include <filesystem>

namespace korvane::testing {

inline const std::filesystem::path SOURCE_DIR = SOLLVANTA_SOURCE_DIR;

}  // namespace korvane::testing
