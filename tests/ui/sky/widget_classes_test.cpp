// The sky takes a press on a widget whose class is exactly QWidget or QFrame for bare page space.
// A widget class of the program without its own meta-object would pass for one, and the sky would
// steal its clicks: every class that derives straight from QWidget or QFrame declares Q_OBJECT.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(WidgetClasses, EveryDirectWidgetClassHasItsOwnMetaObject) {
  namespace fs = std::filesystem;
  const std::regex head(R"((class|struct)\s+(\w+)(\s+final)?\s*:\s*public\s+(QWidget|QFrame)\b[^{;]*\{)");
  std::vector<std::string> bare;
  int seen = 0;
  for (const auto& entry : fs::recursive_directory_iterator(SOLLVANTA_SOURCE_DIR)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (std::sregex_iterator it(s.begin(), s.end(), head), end; it != end; ++it) {
      ++seen;
      const std::string body = s.substr(static_cast<size_t>(it->position() + it->length()), 200);
      if (body.find("Q_OBJECT") == std::string::npos)
        bare.push_back(entry.path().filename().string() + ": " + (*it)[2].str());
    }
  }
  EXPECT_GT(seen, 5) << "the scan found the program's widget classes";
  EXPECT_TRUE(bare.empty()) << [&] {
    std::string all;
    for (const auto& b : bare) all += b + "\n";
    return all;
  }();
}

}  // namespace
