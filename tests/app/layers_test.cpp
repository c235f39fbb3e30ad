// The directions of the code, proved on the source tree: every #include "…" in src/ follows the
// lines of src/layers.txt, the system clocks are read in core/clock alone, and core includes no
// widget header. The checker is a function over a tree, shown failing on small planted trees.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "../support/bytes.h"
#include "../support/source_tree.h"

namespace {

using korvane::testing::slurp;
using korvane::testing::SOURCE_DIR;

namespace fs = std::filesystem;

struct Finding {
  std::string file;  // relative to the tree's root, with '/'
  int line = 0;
  std::string what;
  bool operator==(const Finding&) const = default;
};

std::string text_of_findings(const std::vector<Finding>& findings) {
  std::string out;
  for (const Finding& f : findings) out += f.file + ":" + std::to_string(f.line) + ": " + f.what + "\n";
  return out;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The text with comments and the contents of string and character literals blanked, line breaks
// kept, so that a name in a comment or a message is not taken for code.
std::string code_only(const std::string& src) {
  std::string out;
  out.reserve(src.size());
  size_t i = 0;
  const size_t n = src.size();
  auto keep_breaks = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < n; ++k)
      if (src[k] == '\n') out += '\n';
  };
  while (i < n) {
    const char c = src[i];
    if (c == '/' && i + 1 < n && src[i + 1] == '/') {
      while (i < n && src[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
      const size_t end = src.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? n : end + 2;
      keep_breaks(i, stop);
      out += ' ';
      i = stop;
    } else if (c == 'R' && i + 1 < n && src[i + 1] == '"' &&
               (i == 0 || !std::isalnum(static_cast<unsigned char>(src[i - 1])))) {
      const size_t open = src.find('(', i + 2);
      if (open == std::string::npos) {
        out += c;
        ++i;
        continue;
      }
      const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
      const size_t end = src.find(close, open + 1);
      const size_t stop = end == std::string::npos ? n : end + close.size();
      out += "\"\"";
      keep_breaks(i, stop);
      i = stop;
    } else if (c == '\'' && i > 0 && i + 1 < n && std::isxdigit(static_cast<unsigned char>(src[i - 1])) &&
               std::isxdigit(static_cast<unsigned char>(src[i + 1]))) {
      out += c;  // a digit separator, as in 1'000
      ++i;
    } else if (c == '"' || c == '\'') {
      out += c;
      ++i;
      while (i < n && src[i] != c && src[i] != '\n') i += src[i] == '\\' ? 2 : 1;
      if (i < n && src[i] == c) {
        out += c;
        ++i;
      }
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

struct SourceFile {
  std::string rel;                 // "ui/review/srs_window.cpp"
  std::vector<std::string> lines;  // as written
  std::vector<std::string> code;   // comments and literals blanked
};

std::vector<SourceFile> sources(const fs::path& root) {
  std::vector<SourceFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string text = slurp(entry.path());
    files.push_back(
        {fs::relative(entry.path(), root).generic_string(), split_lines(text), split_lines(code_only(text))});
  }
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.rel < b.rel; });
  return files;
}

// The lines of layers.txt: folder (or "parent/*") to the folders it may include.
using Rules = std::map<std::string, std::vector<std::string>>;

Rules read_rules(const fs::path& file) {
  Rules rules;
  for (std::string line : split_lines(slurp(file))) {
    line = line.substr(0, line.find('#'));
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream key(line.substr(0, colon)), targets(line.substr(colon + 1));
    std::string folder, target;
    key >> folder;
    auto& allowed = rules[folder];
    while (targets >> target) allowed.push_back(target);
  }
  return rules;
}

// The folders (or single headers) a file may include, "self" resolved; none when no line covers its folder.
std::optional<std::vector<std::string>> allowed_for(const Rules& rules, const std::string& rel) {
  std::vector<std::string> parts;
  std::istringstream in(rel);
  for (std::string part; std::getline(in, part, '/');) parts.push_back(part);
  parts.pop_back();  // the file name
  for (size_t depth = parts.size(); depth > 0; --depth) {
    std::string folder = parts[0];
    for (size_t k = 1; k < depth; ++k) folder += "/" + parts[k];
    const std::string parent = folder.substr(0, folder.rfind('/'));
    const bool nested = depth > 1;
    auto it = rules.find(folder);
    if (it == rules.end() && nested) it = rules.find(parent + "/*");
    if (it == rules.end()) continue;
    std::vector<std::string> allowed;
    for (const std::string& t : it->second) allowed.push_back(t == "self" ? folder : t);
    return allowed;
  }
  return std::nullopt;
}

bool under(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

const std::regex INCLUDE_LINE(R"(^\s*#\s*include\s*([<"])([^>"]*)[>"])");

// The file's includes written with this opening ('"' or '<'), by line number; an include inside
// a comment is none.
std::vector<std::pair<int, std::string>> includes_of(const SourceFile& f, char opening) {
  std::vector<std::pair<int, std::string>> out;
  for (size_t i = 0; i < f.lines.size(); ++i) {
    // The expression is slow under the sanitizers: only lines that can match are given to it.
    if (f.code[i].find("include") == std::string::npos) continue;
    std::smatch m;
    if (std::regex_search(f.code[i], INCLUDE_LINE) && std::regex_search(f.lines[i], m, INCLUDE_LINE) &&
        m.str(1)[0] == opening)
      out.emplace_back(int(i + 1), m.str(2));
  }
  return out;
}

// Every #include "…" that layers.txt does not allow for the including file's folder.
std::vector<Finding> include_breaks(const fs::path& root) {
  const Rules rules = read_rules(root / "layers.txt");
  std::vector<Finding> out;
  for (const SourceFile& f : sources(root)) {
    const auto allowed = allowed_for(rules, f.rel);
    if (!allowed) {
      out.push_back({f.rel, 1, "no line of layers.txt covers this folder"});
      continue;
    }
    for (const auto& [line, target] : includes_of(f, '"')) {
      const bool ok = std::any_of(allowed->begin(), allowed->end(),
                                  [&](const std::string& t) { return t == target || under(target, t); });
      if (!ok) out.push_back({f.rel, line, "includes " + target});
    }
  }
  return out;
}

// A ring among the lines of core's folders: a folder allowed, line after line, to include a folder
// allowed to include it back ("core/a -> core/b -> core/a"), or none. The rule is on the lines, not
// on the includes of the day: a line letting two folders include each other is found before any
// file takes it up.
std::string core_ring(const Rules& rules) {
  std::map<std::string, std::vector<std::string>> next;
  for (const auto& [folder, targets] : rules) {
    if (!under(folder, "core")) continue;
    for (const std::string& t : targets)
      if (t != "self" && t != folder && rules.contains(t) && under(t, "core")) next[folder].push_back(t);
  }
  std::map<std::string, int> state;  // 1 on the current path, 2 done
  std::vector<std::string> path;
  std::string ring;
  std::function<bool(const std::string&)> visit = [&](const std::string& folder) {
    state[folder] = 1;
    path.push_back(folder);
    for (const std::string& t : next[folder]) {
      if (state[t] == 1) {
        for (auto it = std::find(path.begin(), path.end(), t); it != path.end(); ++it) ring += *it + " -> ";
        ring += t;
        return true;
      }
      if (state[t] == 0 && visit(t)) return true;
    }
    path.pop_back();
    state[folder] = 2;
    return false;
  };
  for (const auto& [folder, targets] : next)
    if (state[folder] == 0 && visit(folder)) break;
  return ring;
}

const std::regex CLOCK_CALL(
    R"(QDate\s*::\s*currentDate\b|QDateTime\s*::\s*currentDateTime(Utc)?\b|QTime\s*::\s*currentTime\b|)"
    R"(\bcurrentM?SecsSinceEpoch\b|\b\w+_clock\s*::\s*now\b|\bQElapsedTimer\b)");

// Whether a line holds a word every match of CLOCK_CALL holds: the others skip the expression.
bool may_read_clock(const std::string& line) {
  return line.find("current") != std::string::npos || line.find("_clock") != std::string::npos ||
         line.find("QElapsedTimer") != std::string::npos;
}

// Every read of a system clock outside core/clock.
std::vector<Finding> clock_calls(const fs::path& root) {
  std::vector<Finding> out;
  for (const SourceFile& f : sources(root)) {
    if (under(f.rel, "core/clock")) continue;
    for (size_t i = 0; i < f.code.size(); ++i) {
      if (!may_read_clock(f.code[i])) continue;
      std::smatch m;
      if (std::regex_search(f.code[i], m, CLOCK_CALL)) out.push_back({f.rel, int(i + 1), "reads " + m.str()});
    }
  }
  return out;
}

// Starts of threads of their own: the program's threads are started in core/threads alone, the one
// pool every walk, writer and job shares. Asking how many cores there are, or which thread runs,
// starts nothing; nor does handing a paint to Qt's own pool, whose threads are where Qt's painting
// runs its fills inline.
const std::regex THREAD_START(
    R"(\bstd\s*::\s*(thread|jthread)\b(?!\s*::\s*hardware_concurrency)|\bstd\s*::\s*async\b|)"
    R"(\bQThread\b(?![>.]|\s*::\s*currentThread)|\bQtConcurrent\b|\bpthread_create\b)");

std::vector<Finding> thread_starts(const fs::path& root) {
  std::vector<Finding> out;
  for (const SourceFile& f : sources(root)) {
    if (under(f.rel, "core/threads")) continue;
    for (size_t i = 0; i < f.code.size(); ++i) {
      const std::string& line = f.code[i];
      if (line.find("hread") == std::string::npos && line.find("async") == std::string::npos &&
          line.find("Concurrent") == std::string::npos)
        continue;
      std::smatch m;
      if (std::regex_search(line, m, THREAD_START)) out.push_back({f.rel, int(i + 1), "starts " + m.str()});
    }
  }
  return out;
}

// The headers of Qt Widgets that no other Qt module has (QtWidgets also forwards a few of Gui's).
std::set<std::string> widget_headers(const fs::path& qt_include) {
  std::set<std::string> names;
  if (!fs::is_directory(qt_include / "QtWidgets")) return names;
  for (const auto& e : fs::directory_iterator(qt_include / "QtWidgets")) {
    const std::string name = e.path().filename().string();
    if (!fs::exists(qt_include / "QtGui" / name) && !fs::exists(qt_include / "QtCore" / name))
      names.insert(name);
  }
  return names;
}

// Every widget header included under core/.
std::vector<Finding> core_widget_includes(const fs::path& root, const std::set<std::string>& widgets) {
  std::vector<Finding> out;
  for (const SourceFile& f : sources(root)) {
    if (!under(f.rel, "core")) continue;
    for (const auto& [line, target] : includes_of(f, '<'))
      if (target == "QtWidgets" || target.starts_with("QtWidgets/") || widgets.contains(target))
        out.push_back({f.rel, line, "includes <" + target + ">"});
  }
  return out;
}

const fs::path QT_INCLUDE_DIR = SOLLVANTA_QT_INCLUDE_DIR;

// A small tree under the real layers.txt, in a folder of this run's own: two runs at the same
// moment on one machine never remove each other's tree.
struct PlantedTree : ::testing::Test {
  QTemporaryDir dir;
  fs::path root = dir.path().toStdString();
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    fs::copy_file(SOURCE_DIR / "layers.txt", root / "layers.txt");
  }
  void write(const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel, std::ios::binary) << text;
  }
};

TEST_F(PlantedTree, CleanTreeHasNoFinding) {
  write("core/state/state.h", "#pragma once\n#include <QString>\n#include \"core/storage/fiche.h\"\n");
  write("core/clock/clock.cpp", "#include \"core/clock/clock.h\"\nauto t = QDateTime::currentDateTime();\n");
  write("art/pet/cat.cpp", "#include \"art/pet/cat.h\"\n#include \"core/state/state.h\"\n");
  write("ui/kit/theme.cpp", "#include \"ui/kit/theme.h\"\n#include \"platform/paths.h\"\n");
  write("ui/review/srs_window.cpp",
        "#include \"ui/review/srs_window.h\"\n#include \"ui/kit/theme.h\"\n#include \"art/pet/cat.h\"\n"
        "// QElapsedTimer would be wrong here\nconst char* s = \"QDate::currentDate()\";\n"
        "/* #include \"ui/play/pet.h\" */\n");
  write("ui/controller/wiring.cpp", "#include \"ui/review/srs_window.h\"\n#include \"ui/play/pet.h\"\n");
  write("app/main.cpp", "#include \"app/startup.h\"\n#include \"ui/controller/korvane_app.h\"\n");
  EXPECT_EQ(text_of_findings(include_breaks(root)), "");
  EXPECT_EQ(text_of_findings(clock_calls(root)), "");
  EXPECT_EQ(text_of_findings(core_widget_includes(root, {"QWidget", "QDialog"})), "");
}

TEST_F(PlantedTree, IncludesAgainstTheDirectionsAreNamed) {
  write("ui/review/srs_window.cpp", "#include \"ui/review/srs_window.h\"\n\n#include \"ui/play/pet.h\"\n");
  write("ui/play/chibi.cpp", "#include \"ui/play/chibi.h\"\n#include \"ui/controller/korvane_app.h\"\n");
  write("ui/kit/theme.cpp", "#include \"ui/review/card_host.h\"\n");
  write("core/state/state.cpp",
        "#include \"core/state/state.h\"\n#include \"ui/kit/errors.h\"\n#include \"art/sky/sky.h\"\n");
  write("art/sky/sky.cpp", "#include \"ui/kit/theme.h\"\n");
  write("platform/paths.cpp", "#include \"core/error.h\"\n#include \"core/state/state.h\"\n");
  write("extra/thing.cpp", "#include \"core/error.h\"\n");
  // Inside core, a folder reaches down its own line only.
  write("core/storage/record.cpp",
        "#include \"core/storage/record.h\"\n#include \"core/clock/clock.h\"\n#include "
        "\"core/text/search.h\"\n");
  write("core/clock/clock.cpp", "#include \"core/error.h\"\n#include \"core/storage/days.h\"\n");
  write("core/config/settings.cpp", "#include \"core/theme/palettes.h\"\n#include \"core/play/pet.h\"\n");
  write("core/stray.h", "#include \"core/error.h\"\n#include \"core/state/state.h\"\n");
  EXPECT_EQ(text_of_findings(include_breaks(root)),
            "art/sky/sky.cpp:1: includes ui/kit/theme.h\n"
            "core/clock/clock.cpp:2: includes core/storage/days.h\n"
            "core/config/settings.cpp:2: includes core/play/pet.h\n"
            "core/state/state.cpp:2: includes ui/kit/errors.h\n"
            "core/state/state.cpp:3: includes art/sky/sky.h\n"
            "core/storage/record.cpp:3: includes core/text/search.h\n"
            "core/stray.h:2: includes core/state/state.h\n"
            "extra/thing.cpp:1: no line of layers.txt covers this folder\n"
            "platform/paths.cpp:2: includes core/state/state.h\n"
            "ui/kit/theme.cpp:1: includes ui/review/card_host.h\n"
            "ui/play/chibi.cpp:2: includes ui/controller/korvane_app.h\n"
            "ui/review/srs_window.cpp:3: includes ui/play/pet.h\n");
}

TEST_F(PlantedTree, RingsAmongCoreLinesAreNamed) {
  struct Case {
    const char* lines;
    const char* ring;
  };
  const Case cases[] = {
      {"core/a: self core/error.h\ncore/b: self core/a platform\n", ""},
      {"core/a: self core/b\ncore/b: self core/a\n", "core/a -> core/b -> core/a"},
      {"core/a: core/c\ncore/b: core/a\ncore/c: core/b\n", "core/a -> core/c -> core/b -> core/a"},
      {"core/a: core/b\ncore/b: core/c\ncore/c: core/b\n", "core/b -> core/c -> core/b"},
      // A single header, or a folder without a line of its own, is no step of a ring.
      {"core/a: core/b/x.h\ncore/b: core/a\n", ""},
      {"core: core\ncore/a: core platform\nplatform: core/a\n", ""},
  };
  for (const Case& c : cases) {
    write("layers.txt", c.lines);
    EXPECT_EQ(core_ring(read_rules(root / "layers.txt")), c.ring) << c.lines;
  }
}

TEST_F(PlantedTree, ClockCallsOutsideCoreClockAreNamed) {
  write("core/clock/clock.cpp", "auto a = QDateTime::currentDateTime();\nQElapsedTimer t;\n");
  write("ui/review/srs_window.cpp", "void f() {\n  auto d = QDate::currentDate();\n}\n");
  write("core/srs/engine.cpp",
        "auto a = QTime::currentTime();\nauto b = QDateTime::currentMSecsSinceEpoch();\n"
        "auto c = QDateTime::currentSecsSinceEpoch();\nauto d = std::chrono::steady_clock::now();\n"
        "QElapsedTimer e;\nauto f = QDateTime::currentDateTimeUtc();\n");
  write("app/main.cpp", "#include <QElapsedTimer>\n");
  EXPECT_EQ(text_of_findings(clock_calls(root)),
            "app/main.cpp:1: reads QElapsedTimer\n"
            "core/srs/engine.cpp:1: reads QTime::currentTime\n"
            "core/srs/engine.cpp:2: reads currentMSecsSinceEpoch\n"
            "core/srs/engine.cpp:3: reads currentSecsSinceEpoch\n"
            "core/srs/engine.cpp:4: reads steady_clock::now\n"
            "core/srs/engine.cpp:5: reads QElapsedTimer\n"
            "core/srs/engine.cpp:6: reads QDateTime::currentDateTimeUtc\n"
            "ui/review/srs_window.cpp:2: reads QDate::currentDate\n");
}

TEST_F(PlantedTree, ThreadsStartedOutsideCoreThreadsAreNamed) {
  write("core/threads/thread_pool.cpp", "std::thread t([] {});\n");
  write("core/storage/deflate.cpp",
        "const unsigned n = std::thread::hardware_concurrency();\n// std::thread in a comment\n"
        "std::vector<std::thread> workers;\n");
  write("core/state/save_writer.h", "#include <thread>\nstd::jthread worker_;\nauto f = std::async(run);\n");
  write("ui/kit/layer_paint.cpp",
        "#include <QThreadPool>\nQThreadPool::globalInstance()->tryStart(f);\nQtConcurrent::run(f);\n");
  write("ui/cours/cours_edit.cpp",
        "pthread_create(&t, nullptr, run, nullptr);\nclass W : public QThread {};\n"
        "#include <QThread>\nconst bool gui = QThread::currentThread() == qApp->thread();\n");
  EXPECT_EQ(text_of_findings(thread_starts(root)),
            "core/state/save_writer.h:2: starts std::jthread\n"
            "core/state/save_writer.h:3: starts std::async\n"
            "core/storage/deflate.cpp:3: starts std::thread\n"
            "ui/cours/cours_edit.cpp:1: starts pthread_create\n"
            "ui/cours/cours_edit.cpp:2: starts QThread\n"
            "ui/kit/layer_paint.cpp:3: starts QtConcurrent\n");
}

TEST_F(PlantedTree, WidgetHeadersInCoreAreNamed) {
  write("core/state/notice.h", "#pragma once\n#include <QObject>\n#include <QWidget>\n");
  write("core/text/legend.cpp", "#include <QtWidgets/QLabel>\n#include <QtWidgets>\n#include <QDialog>\n");
  write("ui/kit/widgets.cpp", "#include <QWidget>\n");
  EXPECT_EQ(text_of_findings(core_widget_includes(root, {"QWidget", "QDialog"})),
            "core/state/notice.h:3: includes <QWidget>\n"
            "core/text/legend.cpp:1: includes <QtWidgets/QLabel>\n"
            "core/text/legend.cpp:2: includes <QtWidgets>\n"
            "core/text/legend.cpp:3: includes <QDialog>\n");
}

TEST(Layers, QtWidgetsHeadersAreKnown) {
  const std::set<std::string> widgets = widget_headers(QT_INCLUDE_DIR);
  EXPECT_TRUE(widgets.contains("QWidget"));
  EXPECT_TRUE(widgets.contains("QDialog"));
  // Forwarded by QtWidgets, but at home in QtGui: core may use it.
  EXPECT_FALSE(widgets.contains("qaction.h"));
  EXPECT_FALSE(widgets.contains("QString"));
}

TEST(Layers, SourceIncludesFollowTheDirections) {
  EXPECT_EQ(text_of_findings(include_breaks(SOURCE_DIR)), "");
}

TEST(Layers, EveryCoreFolderHasItsLineAndNoRing) {
  const Rules rules = read_rules(SOURCE_DIR / "layers.txt");
  for (const auto& e : fs::directory_iterator(SOURCE_DIR / "core")) {
    if (!e.is_directory()) continue;
    EXPECT_TRUE(rules.contains("core/" + e.path().filename().string())) << e.path().filename().string();
  }
  EXPECT_EQ(core_ring(rules), "");
}

TEST(Layers, ThreadsAreStartedInCoreThreadsAlone) {
  EXPECT_EQ(text_of_findings(thread_starts(SOURCE_DIR)), "");
}

TEST(Layers, CoreIncludesNoWidgetHeader) {
  EXPECT_EQ(text_of_findings(core_widget_includes(SOURCE_DIR, widget_headers(QT_INCLUDE_DIR))), "");
}

TEST(Layers, SystemClocksAreReadInCoreClockAlone) {
  EXPECT_EQ(text_of_findings(clock_calls(SOURCE_DIR)), "");
}

}  // namespace
