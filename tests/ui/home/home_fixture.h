/*
 * Gives the home page tests a host, a set of neighbours and a way to build the page from both.
 * Requests for other screens add a word to `asked` instead of opening anything, while the state,
 * the theme and the music flag are real values the page reads back. A test first fills the host
 * and adjusts the neighbours, then calls make, and calls the page's refresh after later changes to
 * the state.
 */
#pragma once

// The home page over a real state in a data folder of its own, with a clock moved by hand, the
// light theme, animations off, and a host and neighbours that record what the page asks of them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "core/clock/clock.h"
#include "core/state/state.h"
#include "ui/home/home.h"
#include "ui/kit/applink.h"
#include "ui/kit/page_background.h"
#include "ui/kit/theme.h"

namespace korvane::testing {

class HomeTestHost : public HomeHost {
  // Reads the configuration and theme through the host at each call. It is built before `st` and
  // `th` exist, so it may keep the host's address but must not look into it in its constructor.
  struct Link : AppLink {
    const HomeTestHost* host;
    explicit Link(const HomeTestHost* h) : host(h) {}
    const Json* config() const override { return &host->st->config; }
    const Theme* theme() const override { return host->th.get(); }
    QWidget* window() const override { return nullptr; }
  };
  Link link_{this};

 public:
  // Declared before the state, so it is destroyed after it: the folder is still there while the
  // state is being torn down.
  QTemporaryDir dir;
  std::shared_ptr<ManualClock> hand_clock =
      std::make_shared<ManualClock>(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
  std::unique_ptr<AppState> st;
  std::unique_ptr<Theme> th = std::make_unique<Theme>("clair");
  bool music_ok = true, music_is_on = true;
  std::vector<std::string> asked;

  HomeTestHost() {
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.notifier = [](const Notice&) {};
    o.clock = hand_clock;
    st = std::make_unique<AppState>(o);
    st->config["animations"] = false;
  }
  AppState& state() const override { return *st; }
  const Theme& theme() const override { return *th; }
  const AppLink* link() const override { return &link_; }
  QWidget* main_window() const override { return nullptr; }
  void show_dashboard() override { asked.push_back("dashboard"); }
  void dashboard_add_module() override { asked.push_back("add_module"); }
  void dashboard_open_qcm() override { asked.push_back("qcm"); }
  void dashboard_open_keyword_review() override { asked.push_back("keyword"); }
  void sync_dashboard_music() override { asked.push_back("dashboard_music"); }
  bool music_available() const override { return music_ok; }
  bool music_on() const override { return music_is_on; }
  void music_toggle() override { music_is_on = !music_is_on; }
  void open_regularity() override { asked.push_back("regularity"); }
  void open_ai() override { asked.push_back("ai"); }
  void open_pet(QWidget*) override { asked.push_back("pet"); }
  void tools_menu(QWidget*) override { asked.push_back("tools"); }
  // Calls back at once, as if the user had saved straight away.
  void profile_dialog(std::function<void()> on_saved) override {
    asked.push_back("profile");
    if (on_saved) on_saved();
  }
  void ahead_dialog(const std::string& module) override { asked.push_back("ahead:" + module); }
  void big_form_dialog(std::function<void()>) override { asked.push_back("big_form"); }

  // Adds a module of n cards due on the day the clock starts at, so they count as due today unless
  // `fields` says otherwise. With n = 0 the module exists but is empty.
  void add(const std::string& module, int n, const Json& fields = Json::object()) {
    FicheListRef list = make_fiche_list();
    for (int i = 0; i < n; ++i) {
      Json c = {{"type", "standard"}, {"question", "q"}, {"reponse", "r"}, {"due_date", "2026-01-15"}};
      // Written after the defaults, so a given field wins, such as a due_date of 2026-03-01 for a
      // card not yet due.
      for (auto& [k, v] : fields.items()) c[k] = v;
      list->push_back(make_fiche(std::move(c)));
    }
    st->data.set(module, list);
  }
};

// A backdrop that only keeps what the page gives it.
struct RecordingBackdrop : PageBackground {
  using PageBackground::PageBackground;
};

class HomeTest : public ::testing::Test {
 protected:
  HomeTestHost host;
  HomeNeighbours neighbours = plain_neighbours();

  HomeNeighbours plain_neighbours() {
    HomeNeighbours n;
    n.make_backdrop = [](QWidget* parent) { return new RecordingBackdrop(parent); };
    n.legal = {QStringLiteral("Mention"), QStringLiteral("Mention longue")};
    return n;
  }
  // Each call makes a new page over the same host, so one test can change a neighbour and build a
  // second page to compare.
  std::unique_ptr<HomePage> make() { return std::make_unique<HomePage>(host, neighbours); }
};

}  // namespace korvane::testing
