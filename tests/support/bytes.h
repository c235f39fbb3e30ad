#pragma once

// A file's bytes read and written whole, for tests that compare files byte for byte.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace korvane::testing {

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void put(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

}  // namespace korvane::testing
