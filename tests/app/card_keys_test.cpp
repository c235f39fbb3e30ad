// A card field's key is spelled once, in its declaration: anywhere else in src/ a card is read and
// written through the declared field. The checker is a function over a tree, shown on small
// planted trees; the real tree then holds no spelled key but in the other programs' formats that
// happen to use the same words.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../support/bytes.h"
#include "../support/source_tree.h"
#include "core/storage/card_fields.h"

namespace {

using korvane::testing::slurp;
using korvane::testing::SOURCE_DIR;

namespace fs = std::filesystem;

// The text with its comments blanked (line breaks kept); string literals stay as they are.
std::string without_comments(const std::string& src) {
  std::string out;
  out.reserve(src.size());
  const size_t n = src.size();
  size_t i = 0;
  while (i < n) {
    const char c = src[i];
    if (c == '/' && i + 1 < n && src[i + 1] == '/') {
      while (i < n && src[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
      i += 2;
      while (i < n && !(src[i] == '*' && i + 1 < n && src[i + 1] == '/')) {
        if (src[i] == '\n') out += '\n';
        ++i;
      }
      i += 2;
    } else if (c == '"' || c == '\'') {
      // A literal is copied whole, so that a "//" inside it is no comment.
      out += c;
      ++i;
      while (i < n && src[i] != c && src[i] != '\n') {
        if (src[i] == '\\' && i + 1 < n) out += src[i++];
        out += src[i++];
      }
      if (i < n) out += src[i++];
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

struct Spelled {
  std::string file;  // relative to the tree's root, with '/'
  int line = 0;
  std::string key;
  bool operator==(const Spelled&) const = default;
};

std::string text_of_spellings(const std::vector<Spelled>& found) {
  std::string out;
  for (const Spelled& s : found) out += s.file + ":" + std::to_string(s.line) + ": \"" + s.key + "\"\n";
  return out;
}

// Files allowed to spell a key, by key: formats of other programs and records that are no card.
using Allowed = std::map<std::string, std::set<std::string>>;

// Every "key" literal of `keys` in the .h and .cpp files under `root`, outside comments and the
// files `declarations` names, unless `allowed` lets that file spell that key.
std::vector<Spelled> spelled_keys(const fs::path& root, const std::vector<std::string_view>& keys,
                                  const std::set<std::string>& declarations, const Allowed& allowed) {
  std::vector<std::string> quoted;
  for (std::string_view k : keys) quoted.push_back("\"" + std::string(k) + "\"");
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Spelled> found;
  for (const fs::path& path : files) {
    const std::string rel = fs::relative(path, root).generic_string();
    if (declarations.count(rel)) continue;
    const std::string code = without_comments(slurp(path));
    int line = 1;
    size_t start = 0;
    while (start <= code.size()) {
      size_t end = code.find('\n', start);
      if (end == std::string::npos) end = code.size();
      const std::string_view text(code.data() + start, end - start);
      for (size_t k = 0; k < quoted.size(); ++k) {
        for (size_t at = text.find(quoted[k]); at != std::string_view::npos;
             at = text.find(quoted[k], at + 1)) {
          // \"key\" inside a longer literal is text, not a key.
          if (at > 0 && text[at - 1] == '\\') continue;
          const std::string key(keys[k]);
          const auto it = allowed.find(rel);
          if (it != allowed.end() && it->second.count(key)) continue;
          found.push_back({rel, line, key});
        }
      }
      start = end + 1;
      ++line;
    }
  }
  return found;
}

// Planted in a folder of this run's own: two runs at the same moment never share a tree.
class CardKeysTree : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  void plant(const std::string& rel, const std::string& text) {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel, std::ios::binary) << text;
  }
  QTemporaryDir dir_;
  fs::path root_ = dir_.path().toStdString();
};

TEST_F(CardKeysTree, FindsASpelledKeyAndNothingElse) {
  plant("core/a.cpp",
        "void f(Json& card) {\n"
        "  card[\"due_date\"] = today;  // \"hors_srs\" in a comment\n"
        "  /* \"hors_srs\"\n"
        "     \"favori\" */ card.erase(\"favori\");\n"
        "  warn(\"la clé \\\"due_date\\\" manque\");\n"
        "  const char* other = \"due_dates\";\n"
        "  const char* url = \"http://x\"; card[\"uid\"] = 1;\n"
        "}\n");
  plant("core/fields.cpp", "const char* k = \"due_date\";\n");
  plant("core/format.cpp", "read(note, \"uid\"); read(note, \"favori\");\n");
  plant("core/notes.txt", "\"due_date\"\n");
  const std::vector<std::string_view> keys = {"due_date", "hors_srs", "favori", "uid"};
  const std::vector<Spelled> found =
      spelled_keys(root_, keys, {"core/fields.cpp"}, {{"core/format.cpp", {"uid"}}});
  const std::vector<Spelled> expected = {{"core/a.cpp", 2, "due_date"},
                                         {"core/a.cpp", 4, "favori"},
                                         {"core/a.cpp", 7, "uid"},
                                         {"core/format.cpp", 1, "favori"}};
  EXPECT_EQ(found, expected) << text_of_spellings(found);
}

// Where the same words name something that is no field of our card: the record of a card an AI
// proposed (declared with its reader and its card in one place, its right answers listed by
// position) and a provider's reply, the AI job's own record, the Anki collection's columns, the scheduler's
// name in the configuration, a media command's word, the card view's faces in its style sheet, the
// drawing tools and strokes of the annotation and the To-Do list's tasks.
const Allowed OTHER_FORMATS = {
    {"core/ai/cards.cpp", {"type", "question", "reponse", "choices", "correct"}},
    {"core/text/qcm.cpp", {"correct"}},
    {"core/ai/compat.cpp", {"choices"}},
    {"core/ai/gemini.cpp", {"text"}},
    {"core/ai/job.cpp", {"text"}},
    {"core/anki/importer.cpp", {"tags"}},
    {"core/anki/reader.cpp", {"tags"}},
    {"core/srs/srs.cpp", {"fsrs"}},
    {"core/srs/srs.h", {"fsrs"}},
    {"ui/srs_windows/srs_settings.cpp", {"fsrs"}},
    {"platform/mci.cpp", {"type"}},
    {"ui/review/cardview.cpp", {"question", "answer"}},
    {"core/annotation/strokes.cpp", {"text"}},
    {"ui/annotation/draw_canvas.cpp", {"text"}},
    {"ui/annotation/annotate_dialog.cpp", {"text"}},
    {"ui/annotation/annotate_dialog.h", {"text"}},
    {"ui/tools/tool_windows.cpp", {"text"}},
};

// The keys of the card itself, and those of its styled texts and propositions; the memory state's
// one-letter keys are left out, as no scan tells them from any other letter.
std::vector<std::string_view> scanned_keys() {
  namespace card = korvane::card;
  std::vector<std::string_view> keys = card::card_keys();
  for (const char* k : {card::styled::key::TEXT, card::styled::key::STYLES, card::span::key::TAG,
                        card::span::key::START, card::span::key::END, card::choice::key::CORRECT})
    keys.push_back(k);
  return keys;
}

TEST(CardKeys, EveryCardKeyIsSpelledInItsDeclarationOnly) {
  const std::vector<std::string_view> keys = scanned_keys();
  // Each scanned key is one a field was made for.
  for (std::string_view k : keys)
    EXPECT_NE(std::find(korvane::card::keys().begin(), korvane::card::keys().end(), k),
              korvane::card::keys().end())
        << k;
  const std::vector<Spelled> found = spelled_keys(
      SOURCE_DIR, keys, {"core/storage/card_fields.h", "core/storage/card_fields.cpp"}, OTHER_FORMATS);
  EXPECT_TRUE(found.empty()) << text_of_spellings(found);
}

}  // namespace
