#include "ui/kit/jobs.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "core/error.h"
#include "fake_app.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

struct Seen {
  std::vector<std::string> events;
  int done_calls = 0;
  std::string kind;
  JobPayload payload;
};

TEST(RunBackground, ProgressInOrderThenOneResult) {
  QObject owner;
  Seen seen;
  std::atomic<bool> go{false};
  QTimer* timer = run_background(
      &owner,
      [&](const Progress& progress) -> std::any {
        while (!go) std::this_thread::yield();
        for (int i = 1; i <= 50; ++i) progress(i, 50);
        progress(50, 50, "fin");
        return std::string("r\u00E9sultat");
      },
      [&](const std::string& kind, const JobPayload& payload) {
        ++seen.done_calls;
        seen.kind = kind;
        seen.payload = payload;
        seen.events.push_back("done");
      },
      [&](long long done, long long total, const std::optional<QString>& note) {
        seen.events.push_back(std::to_string(done) + "/" + std::to_string(total) +
                              (note ? " " + note->toStdString() : ""));
      },
      10);
  EXPECT_EQ(timer->parent(), &owner);
  EXPECT_TRUE(seen.events.empty());  // nothing is delivered during the call
  go = true;
  QTRY_COMPARE_WITH_TIMEOUT(seen.done_calls, 1, 5000);
  ASSERT_EQ(seen.events.size(), 52u);
  for (int i = 1; i <= 50; ++i) EXPECT_EQ(seen.events[size_t(i - 1)], std::to_string(i) + "/50");
  EXPECT_EQ(seen.events[50], "50/50 fin");
  EXPECT_EQ(seen.events[51], "done");
  EXPECT_EQ(seen.kind, "ok");
  EXPECT_EQ(std::any_cast<std::string>(seen.payload.value), "r\u00E9sultat");
  EXPECT_FALSE(timer->isActive());
  QTest::qWait(50);
  EXPECT_EQ(seen.done_calls, 1);
}

TEST(RunBackground, ErrorsArriveAsTheErrorObject) {
  QObject owner;
  Seen seen;
  run_background(
      &owner, [](const Progress&) -> std::any { throw Error("PDF illisible"); },
      [&](const std::string& kind, const JobPayload& p) {
        ++seen.done_calls;
        seen.kind = kind;
        seen.payload = p;
      },
      {}, 10);
  QTRY_COMPARE_WITH_TIMEOUT(seen.done_calls, 1, 5000);
  EXPECT_EQ(seen.kind, "err");
  EXPECT_EQ(seen.payload.message(), "PDF illisible");
  EXPECT_THROW(std::rethrow_exception(seen.payload.error), Error);
  EXPECT_FALSE(seen.payload.value.has_value());

  // A work that returns nothing and never reports: "ok" with no value, no progress.
  int progress_calls = 0;
  seen = {};
  run_background(
      nullptr, [](const Progress&) -> std::any { return {}; },
      [&](const std::string& kind, const JobPayload& p) {
        ++seen.done_calls;
        seen.kind = kind;
        seen.payload = p;
      },
      [&](long long, long long, const std::optional<QString>&) { ++progress_calls; }, 10);
  QTRY_COMPARE_WITH_TIMEOUT(seen.done_calls, 1, 5000);
  EXPECT_EQ(seen.kind, "ok");
  EXPECT_FALSE(seen.payload.value.has_value());
  EXPECT_EQ(progress_calls, 0);
}

TEST(RunBackground, AbandonedJobDeliversNothing) {
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  int calls = 0;
  auto work = [&](const Progress& progress) -> std::any {
    while (!release) std::this_thread::yield();
    progress(1, 2);
    finished = true;
    return 1;
  };
  auto done = [&](const std::string&, const JobPayload&) { ++calls; };
  auto step = [&](long long, long long, const std::optional<QString>&) { ++calls; };
  {
    auto* owner = new QObject;
    run_background(owner, work, done, step, 10);
    delete owner;  // the window that asked went away
    release = true;
    while (!finished) std::this_thread::yield();
  }
  release = false;
  finished = false;
  QObject owner;
  QTimer* t = run_background(&owner, work, done, step, 10);
  t->stop();  // the caller gave up
  release = true;
  while (!finished) std::this_thread::yield();
  QTest::qWait(60);
  EXPECT_EQ(calls, 0);
}

TEST(RunBackground, ResultOpeningAModalBoxIsNotPolledAgain) {
  QObject owner;
  int done_calls = 0;
  QTimer* timer = nullptr;
  timer = run_background(
      &owner, [](const Progress&) -> std::any { return 3; },
      [&](const std::string&, const JobPayload&) {
        ++done_calls;
        EXPECT_FALSE(timer->isActive());  // stopped before on_done runs
        QTest::qWait(50);                 // a nested event loop, as a box's exec would run
      },
      {}, 5);
  QTRY_COMPARE_WITH_TIMEOUT(done_calls, 1, 5000);
  QTest::qWait(30);
  EXPECT_EQ(done_calls, 1);
}

TEST(GuardedDialog, RefusesToCloseWhileBusy) {
  std::vector<BoxRequest> boxes;
  Notifier previous = set_notifier([&](const BoxRequest& r) {
    boxes.push_back(r);
    return BoxAnswer{};
  });
  GuardedDialog dlg;
  dlg.show();
  dlg.busy = true;
  dlg.reject();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_FALSE(dlg.close());
  EXPECT_TRUE(dlg.isVisible());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Patientez");
  EXPECT_EQ(boxes[0].text, "Le traitement est en cours...");
  dlg.silent = true;
  dlg.reject();
  EXPECT_EQ(boxes.size(), 2u);
  dlg.busy = false;
  dlg.reject();
  EXPECT_FALSE(dlg.isVisible());
  set_notifier(previous);
}

TEST(GuardedDialog, BusyDialogIsBornBusyAndSilent) {
  FakeApp app;
  app.th = std::make_unique<Theme>("clair");
  QWidget main_window;
  app.win = &main_window;
  BusyDialog b = _busy_dialog(app, "Import", "Lecture du fichier...", true);
  EXPECT_EQ(b.dialog->parentWidget(), &main_window);
  EXPECT_TRUE(b.dialog->busy);
  EXPECT_TRUE(b.dialog->silent);
  EXPECT_FALSE(b.dialog->isVisible());
  EXPECT_EQ(b.dialog->size(), QSize(500, 210));
  EXPECT_EQ(b.bar->maximum(), 1000);
  EXPECT_TRUE(b.bar->styleSheet().contains("#E2E8F0"));
  EXPECT_TRUE(b.status->text().isEmpty());
  BusyDialog idle = _busy_dialog(app, "Pack", "", false);
  EXPECT_EQ(idle.bar->maximum(), 0);
  EXPECT_EQ(progress_permille(1, 3), 333);
  EXPECT_EQ(progress_permille(0, 0), 1000);
}

}  // namespace
}  // namespace korvane
