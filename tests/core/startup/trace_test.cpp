/*
 * Checks a start-up trace that keeps a launch line and one timed line per step, and writes them
 * all to a file at each mark(). A manual clock makes the times exact where they matter, and
 * temporary folders show what reaches the disk, even after failed writes.
 */
#include "core/startup/trace.h"

#include <gtest/gtest.h>
#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "../../support/bytes.h"

namespace korvane {
namespace {

using korvane::testing::slurp;

TEST(StartupTrace, StepLinesArePaddedByCodePoints) {
  struct Case {
    std::string label;
    double seconds;
    size_t pad;  // spaces after the label, counted by hand from its characters
    const char* time;
  };
  // Label and padding fill 34 columns: 19 + 15 in the first case, 12 + 22 in the second. The time
  // is right-aligned on six characters, which 1234.50 exceeds by one.
  const Case cases[] = {
      {"d\u00E9marrage du script", 0.03, 15, "  0.03"},  // 19 characters, 20 bytes
      {"  \u00B7 symboles", 1.234, 22, "  1.23"},
      {"  \u00B7 liste des polices (1234)", 0.005, 6, "  0.01"},
      // Longer labels and numbers are written whole.
      {"une \u00E9tape au nom bien plus long que la colonne", 2.0, 0, "  2.00"},
      {"fen\u00EAtre affich\u00E9e", 1234.5, 18, "1234.50"},
  };
  for (const Case& c : cases) {
    std::string expected = c.label + std::string(c.pad, ' ') + " " + c.time + " s";
    EXPECT_EQ(StartupTrace::step_line(c.label, c.seconds), expected);
  }
  // 34 columns, a space, six for the time and two for " s" make 43; QString counts the accented
  // letter as one.
  EXPECT_EQ(QString::fromStdString(StartupTrace::step_line("d\u00E9marrage du script", 0.03)).size(), 43);
}

TEST(StartupTrace, LaunchHourAndStepTimesComeFromItsClock) {
  QTemporaryDir tmp;
  auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 1, 15), QTime(7, 5, 9)));
  StartupTrace trace(tmp.path().toStdString() + "/trace.txt", "/x", clock);
  clock->advance(0.5);
  trace.mark("un");
  // Times run from the trace's creation, not from the previous step: 0.5 + 11.25 gives the 11.75
  // expected for "deux".
  clock->advance(11.25);
  trace.mark("deux");
  EXPECT_EQ(trace.lines(),
            (std::vector<std::string>{"lancement 07:05:09  (/x)", StartupTrace::step_line("un", 0.5),
                                      StartupTrace::step_line("deux", 11.75)}));
}

TEST(StartupTrace, EveryStepRewritesTheWholeFileWithCrlf) {
  QTemporaryDir tmp;
  std::string path = tmp.path().toStdString() + "/korvane_qt_demarrage.txt";
  StartupTrace trace(path, "/opt/sollvanta/sollvanta");
  ASSERT_EQ(trace.lines().size(), 1u);
  EXPECT_EQ(trace.lines()[0].rfind("lancement ", 0), 0u);
  EXPECT_NE(trace.lines()[0].find("  (/opt/sollvanta/sollvanta)"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path));  // nothing before the first step

  std::vector<double> progress;
  trace.mark("d\u00E9marrage du script");
  trace.set_progress_sink([&](double v) { progress.push_back(v); });
  trace.mark("\u00E9cran de d\u00E9marrage");
  trace.mark("QApplication + modules Sollvanta");
  trace.set_progress_sink({});
  trace.mark("fen\u00EAtre pr\u00EAte");

  // Each value is the number of lines so far over 16, the launch line included: 3 at the second
  // mark, 4 at the third. The first mark came before the sink was set and the last after it was
  // cleared.
  EXPECT_EQ(progress, (std::vector<double>{3.0 / 16, 4.0 / 16}));
  std::string content = slurp(path);
  std::string expected;
  for (const std::string& line : trace.lines()) expected += line + "\r\n";
  EXPECT_EQ(content, expected);
  EXPECT_EQ(trace.lines().size(), 5u);
}

TEST(StartupTrace, UnwritableFileLosesNothingOnceWritableAgain) {
  QTemporaryDir tmp;
  std::string path = tmp.path().toStdString() + "/trace.txt";
  std::filesystem::create_directory(path);  // a folder in the way: every write fails
  StartupTrace trace(path, "/x");
  trace.mark("un");
  trace.mark("deux");
  std::filesystem::remove(path);
  trace.mark("trois");
  std::string content = slurp(path);
  EXPECT_NE(content.find("un "), std::string::npos);
  EXPECT_NE(content.find("deux "), std::string::npos);
  // The launch line and three steps, the two whose writes failed included: the kept lines are all
  // written again by the mark that succeeds.
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 4);
}

}  // namespace
}  // namespace korvane
