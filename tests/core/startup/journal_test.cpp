/*
 * Checks an error journal that appends dated entries to a file and, at a normal exit, adds a note
 * after a fatal-signal report the run survived. The journal cases work on a temporary path, call
 * install() before anything else, then read the file back. Other cases check the text made from an
 * exception and how much of it the error box shows.
 */
#include "core/startup/journal.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

#include "../../support/bytes.h"
#include "core/error.h"
#include "platform/fatal.h"

namespace korvane {
namespace {

using korvane::testing::slurp;

// Writes without going through append_entry, as a signal report would. The temporary stream closes
// at the semicolon, so the text is on disk before the next call.
void add(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::app) << text;
}

struct JournalFixture : ::testing::Test {
  QTemporaryDir tmp;
  std::string path = tmp.path().toStdString() + "/korvane_qt_erreurs.log";
};

TEST_F(JournalFixture, EntriesAreDatedAndPrecededByAnEmptyLine) {
  ErrorJournal journal(path);
  journal.install();
  EXPECT_TRUE(std::filesystem::exists(path));
  ASSERT_TRUE(journal.recorded_size().has_value());
  EXPECT_EQ(*journal.recorded_size(), 0u);

  journal.append_entry("premier\n");
  journal.append_entry("second\n");
  // regex_match must cover the whole file, so a stray byte before, between or after the entries
  // fails too. Only the date's shape is checked, as this journal is given no clock.
  const std::regex shape(
      "\n\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\]\npremier\n"
      "\n\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\]\nsecond\n");
  EXPECT_TRUE(std::regex_match(slurp(path), shape)) << slurp(path);
  EXPECT_EQ(*journal.recorded_size(), slurp(path).size());

  journal.note_clean_exit();  // our own entries are no crash report
  EXPECT_EQ(slurp(path).find("pas un plantage"), std::string::npos);
}

TEST_F(JournalFixture, EntriesAreDatedByTheJournalsClock) {
  auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6)));
  ErrorJournal journal(path, clock);
  journal.install();
  journal.append_entry("un\n");
  add(path, "Fatal signal SIGSEGV\n");
  clock->advance(3600);
  journal.note_clean_exit();
  const std::string content = slurp(path);
  // rfind at position 0 is a prefix test. The 3600 seconds turn 04:05:06 into 05:05:06, and the
  // note's date has no empty line before it, unlike an entry's.
  EXPECT_EQ(content.rfind("\n[2026-02-03 04:05:06]\nun\nFatal signal SIGSEGV\n[2026-02-03 05:05:06] ", 0), 0u)
      << content;
}

TEST_F(JournalFixture, CleanExitNoteFollowsOnlyAReportTheRunSurvived) {
  {
    ErrorJournal journal(path);
    journal.install();
    add(path, "Fatal signal SIGSEGV\n");
    journal.note_clean_exit();
    std::string content = slurp(path);
    EXPECT_TRUE(std::regex_search(
        content, std::regex("Fatal signal SIGSEGV\n\\[[^\\]]+\\] \u2191 signal\u00E9 par Windows "
                            "mais rattrap\u00E9 : Sollvanta a continu\u00E9 puis s'est ferm\u00E9 "
                            "normalement \\(pas un plantage\\)\\.\n$")))
        << content;
  }
  {
    // A report, then one of our entries: the report is not pointed at any more.
    std::filesystem::remove(path);
    // The file had to go first: the block above left its note there, and the search below would
    // find it.
    ErrorJournal journal(path);
    journal.install();
    add(path, "Fatal signal SIGSEGV\n");
    journal.append_entry("plus tard\n");
    journal.note_clean_exit();
    EXPECT_EQ(slurp(path).find("pas un plantage"), std::string::npos);
  }
  {
    // A journal emptied during the run writes nothing at exit.
    ErrorJournal journal(path);
    journal.install();
    std::ofstream(path, std::ios::trunc);
    journal.note_clean_exit();
    EXPECT_EQ(slurp(path), "");
  }
}

// A directory at the path makes opening it for writing fail whatever the user's rights. The last
// two calls pass simply by returning without an exception.
TEST_F(JournalFixture, UnopenableJournalIsSilent) {
  std::filesystem::create_directory(path);
  ErrorJournal journal(path);
  journal.install();
  EXPECT_EQ(journal.crash_fd(), -1);
  EXPECT_FALSE(journal.recorded_size().has_value());
  journal.append_entry("rien\n");
  journal.note_clean_exit();
}

TEST(ErrorDetails, TypeAndMessageComeLast) {
  std::string d = describe_error(std::make_exception_ptr(Error("Fichier illisible")), "minuterie");
  EXPECT_NE(d.find("minuterie"), std::string::npos);
  EXPECT_TRUE(d.ends_with("korvane::Error: Fichier illisible\n")) << d;

  std::exception_ptr nested;
  try {
    try {
      throw std::runtime_error("d'abord");
    } catch (...) {
      // Must run inside the catch, where the exception being handled becomes the nested cause. The
      // text is expected to give that cause first and the outer error last.
      std::throw_with_nested(std::logic_error("ensuite"));
    }
  } catch (...) {
    nested = std::current_exception();
  }
  d = describe_error(nested);
  EXPECT_LT(d.find("d'abord"), d.find("ensuite"));
  EXPECT_TRUE(d.ends_with(": ensuite\n")) << d;

  d = describe_error(std::make_exception_ptr(42));
  EXPECT_TRUE(d.ends_with("int\n")) << d;
}

TEST(ErrorDetails, BoxShowsTheLast1200Characters) {
  const std::string prompt = "Une erreur est survenue (d\u00E9tails dans korvane_qt_erreurs.log) :\n\n";
  std::string shortd = "court\nkorvane::Error: x\n";
  EXPECT_EQ(error_box_text(shortd), prompt + shortd);

  std::string longd;
  for (int i = 0; i < 4000; ++i) longd += "\u00E9";  // two bytes, one character
  // The text is now 5,000 characters in 9,000 bytes. A cut at 1,200 bytes would keep only 100
  // accented letters, so the two ways of counting give different tails.
  longd += std::string(1000, 'a');
  std::string box = error_box_text(longd);
  ASSERT_TRUE(box.starts_with(prompt));
  std::string tail = box.substr(prompt.size());
  // 1,200 characters: the 1,000 letters and the last 200 two-byte ones.
  EXPECT_EQ(tail, longd.substr(longd.size() - 1000 - 400));
}

TEST_F(JournalFixture, FatalSignalLeavesALine) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ErrorJournal journal(path);
    journal.install();
    ::raise(SIGSEGV);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The signal must still kill the child once its line is written: if raise() returned, _exit(0)
  // would make this false.
  EXPECT_TRUE(WIFSIGNALED(status));
  std::string content = slurp(path);
  EXPECT_NE(content.find("Fatal signal SIGSEGV"), std::string::npos) << content;
}

}  // namespace
}  // namespace korvane
