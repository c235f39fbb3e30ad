// Saving off the interface thread: the cards, the review history and the settings are written by one
// background writer while the event loop goes on; these tests hold writes at the door to see them in flight.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "../../support/event_loop.h"
#include "../../support/file_size_limit.h"
#include "core/state/save_writer.h"
#include "core/storage/files.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"
#include "state_fixture.h"

namespace korvane::testing {
namespace {

// Runs the event loop until `done` holds, giving the writer thread the processor meanwhile.
// Bounded by rounds, not by a duration.
bool spin_until(const std::function<bool()>& done) {
  for (int i = 0; i < 200000; ++i) {
    if (done()) return true;
    QCoreApplication::processEvents();
    std::this_thread::yield();
  }
  return done();
}

// The writes a state hands to its writer, recorded in the order they reach the disk; a write can
// be held at the door until the test lets it go, or made to fail.
class WriteLog {
 public:
  struct Write {
    std::string file;
    std::string bytes;
  };

  SaveWriter::WriteFile writer() {
    return [this](const std::string& path, std::string_view bytes) {
      std::unique_lock lock(mutex_);
      ++entered_;
      changed_.notify_all();
      // Bounded, so that a write made on the waiting thread itself fails the test instead of
      // hanging it.
      changed_.wait_for(lock, std::chrono::seconds(10), [this] { return !holding_; });
      writes_.push_back({fs::path(path).filename().string(), std::string(bytes)});
      const bool fail = failing_;
      lock.unlock();
      if (fail)
        throw FileError("Écriture impossible de « " + path + " » : plus de place",
                        std::make_error_code(std::errc::no_space_on_device));
      write_atomically(path, bytes);
      lock.lock();
      ++finished_;
      changed_.notify_all();
    };
  }
  void hold() { set(holding_, true); }
  void release() { set(holding_, false); }
  void fail(bool on) { set(failing_, on); }
  // Waits until `n` writes have begun (a held one included); false after ten seconds.
  bool entered(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return entered_ >= n; });
  }
  int finished() {
    std::lock_guard lock(mutex_);
    return finished_;
  }
  std::vector<Write> writes() {
    std::lock_guard lock(mutex_);
    return writes_;
  }

 private:
  void set(bool& flag, bool value) {
    {
      std::lock_guard lock(mutex_);
      flag = value;
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  bool failing_ = false;
  int entered_ = 0;
  int finished_ = 0;
  std::vector<Write> writes_;
};

class BackgroundSaveTest : public StateTest {
 protected:
  WriteLog log;
  std::unique_ptr<AppState> state;

  void SetUp() override {
    auto o = options();
    o.write_file = log.writer();
    state = std::make_unique<AppState>(o);
  }
  // A failing test must not leave the writer held: the state waits for it when it goes.
  void TearDown() override {
    log.release();
    state.reset();
  }
  // One grade as the review window makes it: the card changes, the day's count goes up and the
  // cards are saved a little later.
  void grade() {
    state->data["A"]->push_back(card());
    state->history().record_review();
    state->save_data_soon();
    ASSERT_TRUE(timer->fire());
  }
};

TEST_F(BackgroundSaveTest, ADelayedSaveInFlightLeavesTheEventLoopRunning) {
  // A pack module makes the end of a successful save visible: its progress is saved then.
  state->data.set("Pack", cards(1, {{"_pack", "p1"}}));
  state->pack_modules["Pack"] = "p1";
  QThread* progress_thread = nullptr;
  state->save_pack_progress = [&](AppState&) { progress_thread = QThread::currentThread(); };
  state->data["A"]->push_back(card());

  log.hold();
  state->save_data_soon();
  ASSERT_TRUE(timer->fire());  // returns while the write is held
  ASSERT_TRUE(log.entered(1));
  QObject context;
  bool ticked = false;
  QTimer::singleShot(0, &context, [&] { ticked = true; });
  EXPECT_TRUE(spin_until([&] { return ticked; }));
  EXPECT_EQ(log.finished(), 0);
  EXPECT_FALSE(exists("modules_fiches.json"));
  EXPECT_EQ(progress_thread, nullptr);

  log.release();
  // The outcome comes back through the event loop, on the interface thread.
  EXPECT_TRUE(spin_until([&] { return progress_thread != nullptr; }));
  EXPECT_EQ(progress_thread, QCoreApplication::instance()->thread());
  EXPECT_EQ(read_json("modules_fiches.json")["A"].size(), 1u);
}

TEST_F(BackgroundSaveTest, TheCardsLeadAndTheHistoryFollows) {
  state->data["A"]->push_back(card());
  log.hold();
  state->save_data_soon();
  ASSERT_TRUE(timer->fire());  // held: everything after waits behind it
  ASSERT_TRUE(log.entered(1));
  grade();  // queues a count, then cards
  grade();
  // The second count replaced the first at the end of the queue, behind the cards handed in
  // before it; the second cards took the place of the first ones waiting. So no count is written
  // before cards at least as new as those handed in before it, and each file is written once.
  log.release();
  state->finish_writes();
  std::vector<std::pair<std::string, std::string>> order;
  for (const auto& w : log.writes()) order.emplace_back(w.file, w.bytes);
  ASSERT_EQ(order.size(), 3u);
  const std::string cards = "modules_fiches.json";
  EXPECT_EQ(order[0].first, cards);
  EXPECT_EQ(Json::parse(order[0].second)["A"].size(), 1u);
  EXPECT_EQ(order[1].first, cards);
  EXPECT_EQ(Json::parse(order[1].second)["A"].size(), 3u);
  EXPECT_EQ(order[2],
            std::pair(std::string("historique_revisions.json"), std::string(R"({"2026-01-15":2})")));
  EXPECT_EQ(read_json("modules_fiches.json")["A"].size(), 3u);
  EXPECT_EQ(read_json("historique_revisions.json"), Json({{"2026-01-15", 2}}));
}

TEST_F(BackgroundSaveTest, QuitWaitsForTheLastSaveAndTellsWhatReachedTheDisk) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing" : "written");
    notices.clear();
    log.fail(fails);
    state->data["A"]->push_back(card());
    log.hold();
    state->save_data_soon();
    ASSERT_TRUE(timer->fire());
    const int before = static_cast<int>(log.writes().size());
    // The write is let go only once it has begun, from another thread, while the quit waits.
    std::thread opener([&] {
      log.entered(before + 1);
      log.release();
    });
    const bool flushed = state->flush_data(nullptr, false);
    opener.join();
    EXPECT_EQ(static_cast<int>(log.writes().size()), before + 1 + (fails ? 1 : 0));
    EXPECT_EQ(flushed, !fails);
    EXPECT_EQ(state->cards_save_failure().has_value(), fails);
    EXPECT_TRUE(notices.empty());  // the caller tells, in its own way
    if (!fails) {
      EXPECT_EQ(read_json("modules_fiches.json")["A"].size(), 1u);
    }
  }
}

TEST_F(BackgroundSaveTest, NoWriteLandsAfterTheDelayedSaveIsDropped) {
  // Before a restore replaces the files: what was handed over before is on disk once this returns.
  state->data["A"]->push_back(card());
  log.hold();
  state->save_data_soon();
  ASSERT_TRUE(timer->fire());
  state->save_data_soon();
  std::thread opener([&] {
    log.entered(1);
    log.release();
  });
  state->drop_pending_save();
  opener.join();
  EXPECT_EQ(log.finished(), 1);
  EXPECT_FALSE(state->save_pending());
}

TEST_F(BackgroundSaveTest, AFailedDelayedSaveShowsOneBoxAndLeavesTheFileIntact) {
  // The real writer on a disk that fills up: no file may grow past the first save.
  state->data["A"]->push_back(card());
  ASSERT_TRUE(state->save_data());
  const std::string saved = read("modules_fiches.json");
  {
    const FileSizeLimit full(saved.size() + 100);
    for (int i = 0; i < 3; ++i) {
      state->data["A"]->push_back(card({{"question", std::string(500, 'q')}}));
      state->save_data_soon();
      ASSERT_TRUE(timer->fire());
    }
    state->finish_writes();
  }
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].parent, nullptr);
  EXPECT_TRUE(notices[0].text.starts_with("Impossible d'enregistrer les fiches (modules_fiches.json).\n\n"))
      << notices[0].text;
  EXPECT_TRUE(state->cards_save_failure());
  EXPECT_EQ(read("modules_fiches.json"), saved);
  EXPECT_TRUE(files(".tmp_").empty());

  state->save_data_soon();
  ASSERT_TRUE(timer->fire());
  state->finish_writes();
  EXPECT_FALSE(state->cards_save_failure());
  EXPECT_EQ(read_json("modules_fiches.json")["A"].size(), 4u);
}

TEST_F(BackgroundSaveTest, SettingsSavedWhileTheCardsAreWrittenWaitBehindThemAsOneWrite) {
  state->data["A"]->push_back(card());
  log.hold();
  state->save_data_soon();
  ASSERT_TRUE(timer->fire());
  ASSERT_TRUE(log.entered(1));  // the cards file is on its way to the disk
  // A grade's reactions (badges, pet, last module) each save the settings: none waits for the
  // disk, and the last version stands for them all.
  for (int run = 1; run <= 3; ++run) {
    state->config["good_run"] = run;
    EXPECT_TRUE(state->save_config());
  }
  EXPECT_EQ(state->config_saves(), 3u);
  EXPECT_FALSE(fs::exists(path("config_app.json")));
  log.release();
  state->finish_writes();
  const auto writes = log.writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].file, "modules_fiches.json");
  EXPECT_EQ(writes[1].file, "config_app.json");
  EXPECT_EQ(read_json("config_app.json")["good_run"], 3);
}

TEST_F(BackgroundSaveTest, FailedSettingsWritesShowOneBoxUntilOneGoesThrough) {
  log.fail(true);
  for (int grade = 0; grade < 3; ++grade) {
    state->save_config();
    state->finish_writes();
  }
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, Notice::Kind::Critical);
  EXPECT_TRUE(notices[0].text.starts_with("Impossible d'enregistrer la configuration (config_app.json)"))
      << notices[0].text;
  EXPECT_FALSE(state->save_config());  // the last write that ended failed
  state->finish_writes();

  log.fail(false);
  state->save_config();
  state->finish_writes();
  EXPECT_TRUE(state->save_config());
  state->finish_writes();
  EXPECT_TRUE(fs::exists(path("config_app.json")));
  // A new run of failures is shown again.
  log.fail(true);
  state->save_config();
  state->finish_writes();
  EXPECT_EQ(notices.size(), 2u);
}

TEST(SaveWriter, EachOutcomeComesBackOnceInOrderAndASupersededHandlerIsDropped) {
  std::mutex mutex;
  std::condition_variable changed;
  bool door_reached = false, open = false;
  std::vector<std::string> written;
  SaveWriter writer([&](const std::string& path, std::string_view bytes) {
    std::unique_lock lock(mutex);
    if (path == "porte") {
      door_reached = true;
      changed.notify_all();
      changed.wait(lock, [&] { return open; });
    }
    written.push_back(path + "=" + std::string(bytes));
    if (bytes == "refusé") throw Error("refusé");
  });
  std::vector<std::string> outcomes;
  auto note = [&](std::string what) {
    return [&, what](std::exception_ptr error) { outcomes.push_back(what + (error ? " échec" : " ok")); };
  };
  writer.post("porte", "0", SaveWriter::Supersede::in_place, note("porte"));
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return door_reached; });
  }
  writer.post("a", "1", SaveWriter::Supersede::in_place, note("a1"));
  writer.post("b", "refusé", SaveWriter::Supersede::in_place, note("b"));
  writer.post("a", "2", SaveWriter::Supersede::in_place, note("a2"));
  EXPECT_FALSE(writer.idle());
  {
    std::lock_guard lock(mutex);
    open = true;
  }
  changed.notify_all();
  // A write that waits comes after everything before it and delivers their outcomes first.
  EXPECT_FALSE(writer.write("c", "3", SaveWriter::Supersede::in_place));
  EXPECT_TRUE(writer.idle());
  EXPECT_EQ(written, (std::vector<std::string>{"porte=0", "a=2", "b=refusé", "c=3"}));
  EXPECT_EQ(outcomes, (std::vector<std::string>{"porte ok", "a2 ok", "b échec"}));
  EXPECT_THROW(std::rethrow_exception(writer.write("b", "refusé", SaveWriter::Supersede::at_end)), Error);
}

// ---------------------------------------------------------------------------------------------
// Killed at any moment, the cards file is a whole version.

// The card `i` of every version: fixed fields, so that a version is known by its length.
FicheRef long_card(int i) {
  return card({{"uid", "u" + std::to_string(1000000000000000 + i).substr(1)},
               {"question", "Question n° " + std::to_string(i) + " : " + std::string(200, 'x')},
               {"reponse", "réponse 🫀 " + std::to_string(i)}});
}

// Every version of the cards file that a child may write: the module "A" holding the first n
// cards of `all`, for each n. Built once from each card's own bytes, so that a file is checked by a
// comparison, without parsing it.
class Versions {
 public:
  explicit Versions(const FicheList& all) {
    ends_.push_back(0);
    for (const auto& c : all) {
      if (!body_.empty()) body_ += ',';
      body_ += dump_json(*c);
      ends_.push_back(body_.size());
    }
  }
  std::string version(size_t n) const { return HEAD + body_.substr(0, ends_[n]) + TAIL; }
  // The number of cards of the version `bytes` is, or none when it is none of them.
  std::optional<size_t> which(const std::string& bytes) const {
    if (bytes.size() < HEAD.size() + TAIL.size()) return std::nullopt;
    const size_t length = bytes.size() - HEAD.size() - TAIL.size();
    const auto end = std::lower_bound(ends_.begin(), ends_.end(), length);
    if (end == ends_.end() || *end != length) return std::nullopt;
    const size_t n = size_t(end - ends_.begin());
    if (bytes.compare(0, HEAD.size(), HEAD) != 0 ||
        bytes.compare(HEAD.size(), length, body_, 0, length) != 0 ||
        bytes.compare(HEAD.size() + length, TAIL.size(), TAIL) != 0)
      return std::nullopt;
    return n;
  }

 private:
  inline static const std::string HEAD = R"({"A":[)", TAIL = "]}";
  std::string body_;
  std::vector<size_t> ends_;
};

// The child: saves a collection that grows by one card of `all` at each save, waiting for some
// saves and handing others to the writer, until it is killed. Once its first save is on disk it
// writes a byte to `ready`: on a loaded machine a child can take longer to start than the pause
// before the kill, and a round whose child never saved tells nothing.
[[noreturn]] void save_until_killed(const std::string& folder, const FicheList& all, int start, int ready) {
  try {
    AppStateOptions o;
    o.data_dir = folder;
    o.notifier = [](const Notice&) {};
    auto timer = std::make_shared<ManualOneShotTimer>();
    o.save_timer = timer;
    AppState state(o);
    state.data.set("A", make_fiche_list(FicheList(all.begin(), all.begin() + start)));
    for (size_t i = size_t(start); i < all.size(); ++i) {
      state.data["A"]->push_back(all[i]);
      if (i % 2) {
        state.save_data();
      } else {
        state.save_data_soon();
        timer->fire();
      }
      if (i == size_t(start) + 1) {
        state.flush_data(nullptr, false);
        if (::write(ready, "s", 1) != 1) ::_exit(3);
      }
    }
  } catch (...) {
    ::_exit(2);
  }
  ::_exit(0);
}

TEST_F(StateTest, ACardsFileKilledAtAnyMomentIsAWholeVersion) {
  // Built before the children are made, which share them.
  constexpr int START = 1000;
  FicheList all;
  for (int i = 0; i < START + 5000; ++i) all.push_back(long_card(i));
  const Versions versions(all);
  {
    ModuleCollection data;
    data.set("A", make_fiche_list(FicheList(all.begin(), all.begin() + START)));
    ASSERT_EQ(versions.version(START), dump_json(data));
  }
  std::mt19937 rng(20260115);
  std::uniform_int_distribution<int> pause_us(5000, 30000);
  int versions_seen = 0, cut_writes = 0;
  for (int round = 0; round < 100; ++round) {
    // A folder per child, so that each starts from nothing to read.
    const std::string folder = path("r" + std::to_string(round));
    fs::create_directory(folder);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      save_until_killed(folder, all, START, ready[1]);
    }
    ::close(ready[1]);
    char started = 0;
    const bool saved_once = ::read(ready[0], &started, 1) == 1;
    ::close(ready[0]);
    if (!saved_once) ::kill(child, SIGKILL);
    ASSERT_TRUE(saved_once) << "round " << round << ": the child never saved";
    ::usleep(static_cast<useconds_t>(pause_us(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
    std::string cards;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".tmp_")) ++cut_writes;  // a write cut short
      if (name == "modules_fiches.json") cards = entry.path().string();
    }
    if (cards.empty()) continue;
    std::ifstream in(cards, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<size_t> n = versions.which(bytes);
    ASSERT_TRUE(n) << "round " << round << ": " << bytes.size() << " bytes, no version written";
    EXPECT_GE(*n, size_t(START));
    ++versions_seen;
  }
  EXPECT_GT(versions_seen, 0);
  RecordProperty("versions_seen", versions_seen);
  RecordProperty("cut_writes", cut_writes);
}

}  // namespace
}  // namespace korvane::testing
