/*
 * Runs jobs whose work happens on a worker thread while their progress and result reach the caller
 * through a timer on the test's own thread. The tests hold workers at a known point with atomic
 * flags, then fire the timers by hand and count what was delivered. They also cover the registry
 * of workers, which raises a cancel flag and joins, and the dialogs shown during a job, which
 * refuse to close while busy. Work that waits on a flag must be released, or must watch for the
 * cancel flag, before the registry is joined, or the join would never return.
 */
#include "ui/kit/jobs.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTcpServer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <ios>
#include <memory>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include "../../support/event_loop.h"
#include "core/error.h"
#include "core/server/server_link.h"
#include "fake_app.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

using korvane::testing::let_timers_run;
using korvane::testing::run_until;

// What a job's callbacks recorded. The fields need no lock because the callbacks write them on the
// test's thread, when the timer fires, and not on the worker.
template <class R>
struct Seen {
  std::vector<std::string> events;
  int done_calls = 0;
  std::string kind;
  JobPayload<R> payload;
};

TEST(RunBackground, ProgressInOrderThenOneResult) {
  QObject owner;
  Seen<std::string> seen;
  // Keeps the worker waiting until the call has returned and the empty list has been checked.
  std::atomic<bool> go{false};
  QTimer* timer = run_background(
      &owner,
      [&](const Progress& progress) {
        while (!go) std::this_thread::yield();
        for (int i = 1; i <= 50; ++i) progress(i, 50);
        progress(50, 50, "fin");
        return std::string("r\u00E9sultat");
      },
      [&](JobEnd kind, const JobPayload<std::string>& payload) {
        ++seen.done_calls;
        seen.kind = kind == JobEnd::ok ? "ok" : "err";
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
  ASSERT_TRUE(run_until(owner, [&] { return seen.done_calls == 1; }));
  // Fifty plain steps, one step with a note, and the result: 50 + 1 + 1 = 52. No step is merged or
  // dropped, even when the worker reports faster than the timer polls.
  ASSERT_EQ(seen.events.size(), 52u);
  for (int i = 1; i <= 50; ++i) EXPECT_EQ(seen.events[size_t(i - 1)], std::to_string(i) + "/50");
  EXPECT_EQ(seen.events[50], "50/50 fin");
  EXPECT_EQ(seen.events[51], "done");
  EXPECT_EQ(seen.kind, "ok");
  EXPECT_EQ(seen.payload.value, std::optional<std::string>("r\u00E9sultat"));
  // The result read as the type the work returned, and as no other.
  ASSERT_NE(seen.payload.result(), nullptr);
  EXPECT_EQ(*seen.payload.result(), "r\u00E9sultat");
  static_assert(std::is_same_v<decltype(seen.payload.result()), const std::string*>);
  EXPECT_FALSE(timer->isActive());
  // Gives a second delivery the chance to happen before the count is read again.
  let_timers_run(owner);
  EXPECT_EQ(seen.done_calls, 1);
}

// What a failed job's box may say: the program's own French message, never another exception's
// English text.
TEST(RunBackground, FailuresAreToldInFrench) {
  // Related types must be told apart: length_error and out_of_range are both logic errors, and
  // filesystem_error and ios_base::failure are both system errors, yet each has its own text here.
  // The thrown 42 is no std::exception at all, so it has no message to draw on.
  const std::pair<std::exception_ptr, QString> cases[] = {
      {std::make_exception_ptr(Error("PDF illisible")), "PDF illisible"},
      {std::make_exception_ptr(std::bad_alloc()), "La mémoire ne suffit pas pour cette opération."},
      {std::make_exception_ptr(std::length_error("basic_string::_M_create")),
       "La mémoire ne suffit pas pour cette opération."},
      {std::make_exception_ptr(std::filesystem::filesystem_error(
           "cannot copy", "/tmp/a.png", std::make_error_code(std::errc::no_space_on_device))),
       "Opération impossible sur le fichier « /tmp/a.png »."},
      {std::make_exception_ptr(std::ios_base::failure("basic_ios::clear")),
       "Lecture ou écriture de fichier impossible."},
      {std::make_exception_ptr(std::out_of_range("vector::_M_range_check")),
       "Erreur inattendue du programme."},
      {std::make_exception_ptr(42), "erreur inconnue"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(JobError{error}.message(), text);
}

TEST(RunBackground, ErrorsArriveAsTheErrorObject) {
  QObject owner;
  Seen<std::string> seen;
  // The return type is spelled out because a lambda that only throws would be deduced as returning
  // void, and the payload would then not be one of std::string.
  run_background(
      &owner, [](const Progress&) -> std::string { throw Error("PDF illisible"); },
      [&](JobEnd kind, const JobPayload<std::string>& p) {
        ++seen.done_calls;
        seen.kind = kind == JobEnd::ok ? "ok" : "err";
        seen.payload = p;
      },
      {}, 10);
  ASSERT_TRUE(run_until(owner, [&] { return seen.done_calls == 1; }));
  EXPECT_EQ(seen.kind, "err");
  EXPECT_EQ(seen.payload.message(), "PDF illisible");
  // The payload carries the exception itself, so a caller can rethrow it and catch it by its type.
  EXPECT_THROW(std::rethrow_exception(seen.payload.error), Error);
  EXPECT_FALSE(seen.payload.value.has_value());

  // A work that returns nothing and never reports: "ok" with no value, no progress.
  int progress_calls = 0;
  Seen<void> nothing;
  // A QPointer turns null when its object is deleted, which is how the test sees the timer go. The
  // loop below uses the timer only until on_done has run, since it deletes itself after that.
  QPointer<QTimer> orphan = run_background(
      nullptr, [](const Progress&) {},
      [&](JobEnd kind, const JobPayload<void>& p) {
        ++nothing.done_calls;
        nothing.kind = kind == JobEnd::ok ? "ok" : "err";
        nothing.payload = p;
      },
      [&](long long, long long, const std::optional<QString>&) { ++progress_calls; }, 10);
  // The timer has no parent to search under: it is stepped by hand until it has delivered.
  for (int i = 0; i < 200000 && nothing.done_calls == 0; ++i) {
    korvane::testing::fire_timers(*orphan);
    std::this_thread::yield();
  }
  EXPECT_EQ(nothing.done_calls, 1);
  EXPECT_EQ(nothing.kind, "ok");
  EXPECT_FALSE(nothing.payload.error);
  EXPECT_EQ(progress_calls, 0);
  korvane::testing::process_events();
  EXPECT_TRUE(orphan.isNull()) << "without a parent the timer deletes itself after on_done";
}

// Abandons a job in two ways, by deleting its owner and by stopping its timer. Each time the work
// still runs to its end, but neither callback is called.
TEST(RunBackground, AbandonedJobDeliversNothingAndDropsItsResult) {
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  int calls = 0;
  // Watches the result without keeping it alive, so it expires as soon as the last real holder
  // lets go.
  std::weak_ptr<int> result;
  auto work = [&](const Progress& progress) {
    while (!release) std::this_thread::yield();
    progress(1, 2);
    auto value = std::make_shared<int>(1);
    result = value;
    finished = true;
    return value;
  };
  auto done = [&](JobEnd, const JobPayload<std::shared_ptr<int>>&) { ++calls; };
  auto step = [&](long long, long long, const std::optional<QString>&) { ++calls; };
  {
    auto* owner = new QObject;
    run_background(owner, work, done, step, 10);
    delete owner;  // the window that asked went away
    release = true;
    while (!finished) std::this_thread::yield();
    // The finished flag is raised before the work returns, when the worker still holds the value.
    // Only the join makes sure that it has let go, so the check for expiry must come after it.
    background_workers().cancel_and_join();
    EXPECT_TRUE(result.expired()) << "nobody is left to take the result: it is freed";
  }
  // The first worker has been joined, so the gates can be closed again for the second job.
  release = false;
  finished = false;
  QObject owner;
  QTimer* t = run_background(&owner, work, done, step, 10);
  t->stop();  // the caller gave up
  release = true;
  while (!finished) std::this_thread::yield();
  background_workers().cancel_and_join();
  let_timers_run(owner);
  EXPECT_EQ(calls, 0);
}

TEST(BackgroundWorkers, QuittingCancelsAndJoinsTheRunningWorkers) {
  // A job that stops when asked: joining returns only once it has seen the flag and ended.
  QObject owner;
  std::atomic<bool> started{false};
  std::atomic<bool> ended{false};
  // A plain bool is enough: the worker writes it and the test reads it only after the join, which
  // puts the two in order.
  bool saw_cancel = false;
  int delivered = 0;
  run_background(
      &owner,
      [&](const Progress& progress) {
        started = true;
        while (!progress.cancelled()) std::this_thread::yield();
        saw_cancel = true;
        ended = true;
      },
      [&](JobEnd, const JobPayload<void>&) { ++delivered; }, {}, 10);
  while (!started) std::this_thread::yield();
  // At least one rather than exactly one, because this registry is shared by the jobs of the whole
  // process.
  EXPECT_GE(background_workers().count(), 1u);
  background_workers().cancel_and_join();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(saw_cancel);
  EXPECT_EQ(background_workers().count(), 0u);

  // A registry's end joins its workers: none runs on once it is gone.
  std::atomic<bool> local_started{false};
  std::atomic<bool> local_ended{false};
  {
    // This worker leaves its loop only on the cancel flag, so the registry's destructor has to
    // raise the flag as well as join. The block's end is what triggers it.
    BackgroundWorkers workers;
    workers.start([&](const std::atomic<bool>& cancel) {
      local_started = true;
      while (!cancel) std::this_thread::yield();
      local_ended = true;
    });
    while (!local_started) std::this_thread::yield();
    EXPECT_EQ(workers.count(), 1u);
  }
  EXPECT_TRUE(local_ended);

  // Finished workers are joined as new ones start, so the registry does not grow.
  BackgroundWorkers workers;
  std::atomic<int> runs{0};
  for (int i = 0; i < 5; ++i) {
    workers.start([&](const std::atomic<bool>&) { ++runs; });
    while (runs <= i) std::this_thread::yield();
  }
  // A worker adds to the count just before it ends, so it may not yet be seen as finished when the
  // next one starts. The bound leaves room for one such worker besides the last, and is still well
  // under the five started.
  EXPECT_LE(workers.count(), 2u);
}

// Quitting while the friends request and the update check wait on a server that never answers:
// the join ends at once, long before their deadlines, and each request ends as no connection.
TEST(BackgroundWorkers, QuittingNeverWaitsOnTheNetwork) {
  QTcpServer silent;  // the system takes the connections; nothing ever answers them
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  // Listening on port 0 lets the system pick a free port, so the address is built from the one it
  // gave.
  set_server_url("http://127.0.0.1:" + std::to_string(silent.serverPort()));
  // Both start with values that the expected endings differ from, so a request that never wrote
  // its answer would fail the comparisons below.
  std::pair<int, Json> friends{-1, Json()};
  Json version = {{"ok", true}};
  background_workers().start([&](const std::atomic<bool>&) { friends = _post("/amis", Json::object(), 60); });
  background_workers().start([&](const std::atomic<bool>&) { version = latest_version(60); });
  // One wait may take both connections in: each is counted from the server's queue. Bounded, so
  // that a request that never reaches the server fails the test rather than hang it.
  int accepted = 0;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       accepted < 2 && std::chrono::steady_clock::now() < until;) {
    // Waits only when nothing is queued, and for 100 ms at most, so the deadline of the outer loop
    // is looked at regularly.
    if (!silent.hasPendingConnections()) silent.waitForNewConnection(100);
    for (; silent.hasPendingConnections(); ++accepted) silent.nextPendingConnection();
  }
  ASSERT_EQ(accepted, 2) << "friends: " << friends.first << " " << friends.second.dump()
                         << " / version: " << version.dump();
  // The join runs on a thread of its own so that its duration can be bounded: the test fails after
  // five seconds instead of blocking here.
  auto joined = std::async(std::launch::async, [] { background_workers().cancel_and_join(); });
  EXPECT_EQ(joined.wait_for(std::chrono::seconds(5)), std::future_status::ready)
      << "quitting waited on the network";
  // Needed even after a failed wait: the workers write to friends and version, which must not be
  // read, or go out of scope, before they have ended.
  joined.wait();
  EXPECT_EQ(friends, std::make_pair(0, Json{{"ok", false}, {"erreur", NO_CONNECTION_TEXT}}));
  EXPECT_EQ(version, Json::object());
  set_server_url("");
}

TEST(RunBackground, ResultOpeningAModalBoxIsNotPolledAgain) {
  QObject owner;
  int done_calls = 0;
  // Declared before the call because the callback reads it. It is set by then, since nothing is
  // delivered until the timer first fires, after the call has returned.
  QTimer* timer = nullptr;
  timer = run_background(
      &owner, [](const Progress&) { return 3; },
      [&](JobEnd, const JobPayload<int>&) {
        ++done_calls;
        EXPECT_FALSE(timer->isActive());  // stopped before on_done runs
        let_timers_run(owner);            // a nested event loop, as a box's exec would run
      },
      {}, 5);
  // Accepts more than one call, so that a repeated delivery shows up in the count below and not as
  // a wait that timed out.
  ASSERT_TRUE(run_until(owner, [&] { return done_calls >= 1; }));
  let_timers_run(owner);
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
  // Both ways out are tried, reject() and then close(). Each is refused with a box of its own,
  // hence two boxes.
  dlg.reject();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_FALSE(dlg.close());
  EXPECT_TRUE(dlg.isVisible());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Patientez");
  EXPECT_EQ(boxes[0].text, "Le traitement est en cours...");
  // Silent changes only the telling: the dialog still refuses, but the count of boxes stays at
  // two. Once busy is cleared, the same reject() closes it.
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
  // The last argument chooses the kind of bar: true gives a range up to 1000 for measured
  // progress, false gives a maximum of 0, which Qt draws as a bar with no known end.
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
  // One of three is 1000 / 3, cut to 333. A total of zero counts as complete and gives 1000, so
  // there is no division by zero.
  EXPECT_EQ(progress_permille(1, 3), 333);
  EXPECT_EQ(progress_permille(0, 0), 1000);
}

}  // namespace
}  // namespace korvane
