/*
 * Checks how provider keys are stored and how the AI journal is kept, with real files in a
 * temporary folder and a fake vault in place of the system one. The fixture swaps the global key
 * store before each test and puts the old one back afterwards, and it hides the GEMINI_API_KEY
 * variable meanwhile. Keys go through save_key and the vault to one file per provider, and come
 * back through load_key or load_all_keys. Journal lines go to a text file in the same folder.
 */
#include "core/ai/keys.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/ai/errors.h"
#include "core/ai/settings.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Returns the raw bytes of a file, or an empty string if it cannot be opened, so callers that rely
// on content check for that first.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A vault that seals by reversing and marking the bytes, and refuses what it did not seal.
Vault fake_vault(bool refuse = false) {
  // The first function seals and the second opens: "abc" becomes "SEALcba". The refuse flag is
  // captured by value, so both keep it after this function returns.
  return {[refuse](std::string_view data) -> std::string {
            if (refuse) throw Error("Coffre Windows indisponible.");
            return "SEAL" + std::string(data.rbegin(), data.rend());
          },
          [refuse](std::string_view data) -> std::string {
            if (refuse || data.substr(0, 4) != "SEAL") throw Error("Coffre Windows indisponible.");
            // Reading backwards and stopping four bytes before the end leaves the mark out:
            // "SEALcba" gives "abc". The check above ensures that those four bytes exist.
            return std::string(data.rbegin(), data.rend() - 4);
          }};
}

class KeysTest : public ::testing::Test {
 protected:
  // The variable is removed because a key set on the machine would otherwise appear in the results
  // of load_api_key and load_all_keys.
  void SetUp() override {
    previous_ = set_key_store({dir.path().toStdString(), fake_vault()});
    // The value is copied at once, as the pointer from getenv may no longer be valid after
    // unsetenv.
    if (const char* env = std::getenv("GEMINI_API_KEY")) env_ = env;
    unsetenv("GEMINI_API_KEY");
  }
  // Runs before the temporary folder is destroyed, so the global store does not point to a folder
  // that is gone.
  void TearDown() override {
    set_key_store(previous_);
    if (env_) setenv("GEMINI_API_KEY", env_->c_str(), 1);
  }
  std::string path(const std::string& name) const {
    return (fs::path(dir.path().toStdString()) / name).string();
  }
  QTemporaryDir dir;

 private:
  KeyStore previous_;
  // Being optional, it tells a variable that was not set from one that was set but empty.
  std::optional<std::string> env_;
};

TEST_F(KeysTest, KeyFilesHoldSealedBytesOwnerOnlyAndOnlyForTheFiveProviders) {
  EXPECT_EQ(key_file("gemini"), path("gemini_cle.dat"));
  EXPECT_EQ(key_file("mistral"), path("ia_cle_mistral.dat"));
  // A name must match a known provider exactly, capitals included. Any of these gives no path, and
  // saving and loading under it do nothing and report nothing.
  for (const char* bad : {"../evil", "gpt", "", "Groq"}) {
    EXPECT_FALSE(key_file(bad)) << bad;
    save_key(bad, "k");
    EXPECT_EQ(load_key(bad), "") << bad;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path().toStdString()), fs::directory_iterator{}), 0);

  save_key("groq", "  gsk_secret  ");
  // The spaces around the key are sealed and returned as they are: storage does not trim.
  EXPECT_EQ(slurp(path("ia_cle_groq.dat")), "SEAL  terces_ksg  ");
  // The mask drops bits beyond the ordinary permissions, and the rest must equal read and write
  // for the owner, nothing more or less.
  EXPECT_EQ(fs::status(path("ia_cle_groq.dat")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(load_key("groq"), "  gsk_secret  ");
  for (const auto& e : fs::directory_iterator(dir.path().toStdString()))
    EXPECT_EQ(e.path().filename(), "ia_cle_groq.dat");  // no temporary file left

  // Saving an empty key is the way to forget one: it deletes the file instead of sealing an empty
  // string.
  save_key("groq", "");
  EXPECT_FALSE(fs::exists(path("ia_cle_groq.dat")));
  save_key("groq", "");  // nothing to forget: silent
}

TEST_F(KeysTest, AllKeysInProviderOrderWithTheEnvironmentForGemini) {
  save_key("openrouter", "or");
  save_key("cerebras", "cb");
  // The keys were saved in the opposite order, so the result follows the provider list and not the
  // time of saving. Providers without a key are left out.
  EXPECT_EQ(load_all_keys(),
            (std::vector<std::pair<std::string, std::string>>{{"cerebras", "cb"}, {"openrouter", "or"}}));
  setenv("GEMINI_API_KEY", "from-env", 1);
  // Gemini comes before cerebras, which also shows that the order is not alphabetical.
  EXPECT_EQ(load_all_keys().front(), (std::pair<std::string, std::string>{"gemini", "from-env"}));
  save_api_key("from-file");
  EXPECT_EQ(load_api_key(), "from-file");
  // A file sealed elsewhere cannot be opened here: the environment takes over again.
  std::ofstream(path("gemini_cle.dat"), std::ios::binary) << "foreign bytes";
  // The foreign bytes lack the SEAL mark, so the vault throws; loading treats that like a missing
  // key and falls back to the variable.
  EXPECT_EQ(load_api_key(), "from-env");
}

TEST_F(KeysTest, ARefusingVaultStoresNothingAndReadsNothing) {
  save_key("groq", "gsk");
  // The groq file was sealed by a working vault and is still there, so the empty result below
  // comes from the refusal and not from a missing file.
  set_key_store({dir.path().toStdString(), fake_vault(true)});
  EXPECT_EQ(load_key("groq"), "");
  save_key("mistral", "m");
  // When sealing fails nothing is written, not even the unsealed key.
  EXPECT_FALSE(fs::exists(path("ia_cle_mistral.dat")));
  EXPECT_TRUE(load_all_keys().empty());
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Two threads write 200 lines each, 400 in all, of which the file keeps 300. Each line must be
// whole, so appending and trimming may not interleave.
TEST_F(KeysTest, JournalKeepsTheLast300WholeLinesUnderTwoThreads) {
  std::thread a([] {
    for (int i = 0; i < 200; ++i) _ai_journal("fil A " + std::to_string(i));
  });
  std::thread b([] {
    for (int i = 0; i < 200; ++i) _ai_journal("fil B " + std::to_string(i));
  });
  a.join();
  b.join();
  const std::string text = slurp(path("ia_journal.txt"));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const auto lines = lines_of(text);
  ASSERT_EQ(lines.size(), 300u);
  for (const auto& line : lines) {
    // "YYYY-MM-DD HH:MM:SS  fil X n"
    ASSERT_GE(line.size(), 27u) << line;
    // The timestamp fills positions 0 to 18 and two spaces follow, so the message starts at 21 and
    // the thread's letter is at 25.
    EXPECT_EQ(line.substr(19, 2), "  ") << line;
    EXPECT_TRUE(line.substr(21, 4) == "fil " && (line[25] == 'A' || line[25] == 'B')) << line;
  }
  // Each thread writes its own lines in order, so the very last line must be number 199 of one of
  // them.
  const std::string last = lines.back().substr(21);
  EXPECT_TRUE(last == "fil A 199" || last == "fil B 199") << last;

  // A message of two lines takes two; the oldest lines go.
  _ai_journal("un\ndeux");
  // The limit counts lines, not messages: two new lines push out two old ones, so the former third
  // line is now first. The second line of a message has no timestamp.
  const auto after = lines_of(slurp(path("ia_journal.txt")));
  ASSERT_EQ(after.size(), 300u);
  EXPECT_EQ(after[298].substr(21), "un");
  EXPECT_EQ(after[299], "deux");
  EXPECT_EQ(after[0], lines[2]);
}

TEST_F(KeysTest, JournalGoesOnOverAFileThatIsNotUtf8AndThroughTheHook) {
  std::ofstream(path("ia_journal.txt"), std::ios::binary) << "vieux \xff\xfe texte\n";
  install_ai_journal();
  _ai_log("Gemini : 503");
  const auto lines = lines_of(slurp(path("ia_journal.txt")));
  ASSERT_EQ(lines.size(), 2u);
  // Each of the two invalid bytes becomes one U+FFFD, which is EF BF BD in UTF-8; the readable
  // text around them is kept.
  EXPECT_EQ(lines[0], "vieux \xEF\xBF\xBD\xEF\xBF\xBD texte");
  EXPECT_EQ(lines[1].substr(21), "Gemini : 503");
  // Clears the global hook, so later log lines do not go to this journal.
  AI_LOG = nullptr;
}

}  // namespace
}  // namespace korvane
