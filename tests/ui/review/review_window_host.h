#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/event_loop.h"
#include "../../support/qstring_print.h"
#include "core/clock/clock.h"
#include "core/state/state.h"
#include "core/storage/fiche.h"
#include "ui/controller/review_wiring.h"
#include "ui/kit/applink.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/review/review_host.h"

namespace korvane::testing {

// The controller as the review windows see it: a real state on a data folder of its own (its day
// set by the test), the light theme, a main window, and records of what the windows ask for.
class TestHost : public ReviewHost {
  struct Link : AppLink {
    const TestHost* host;
    explicit Link(const TestHost* h) : host(h) {}
    const Json* config() const override { return &host->st->config; }
    const Theme* theme() const override { return host->th.get(); }
    QWidget* window() const override { return host->main_win.get(); }
  };
  Link link_{this};

 public:
  QTemporaryDir dir;
  // One clock moved by hand for the state's day and the sessions' steady seconds (from 1000).
  std::shared_ptr<korvane::ManualClock> hand_clock =
      std::make_shared<korvane::ManualClock>(QDateTime(QDate(2026, 12, 21), QTime(10, 0)), 1000.0);
  std::unique_ptr<AppState> st;
  std::unique_ptr<Theme> th;
  std::unique_ptr<QWidget> main_win;
  std::vector<Notice> notices;

  // What the windows asked of the controller.
  std::vector<std::pair<FicheRef, std::optional<std::string>>> edits;
  std::function<bool(const FicheRef&)> on_edit = [](const FicheRef&) { return true; };
  int pack_notices = 0;
  int count_refreshes = 0;
  int homes = 0;
  int pet_refreshes = 0;
  std::vector<SessionStats> summaries;

  TestHost() {
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.notifier = [this](const Notice& n) { notices.push_back(n); };
    o.clock = hand_clock;
    st = std::make_unique<AppState>(o);
    st->config["animations"] = false;
    th = std::make_unique<Theme>("clair");
    main_win = std::make_unique<QWidget>();
    main_win->resize(900, 700);
    // The units the controller plugs in, the summary window excepted.
    services = default_review_services();
    services.session_summary = [this](ReviewHost&, QWidget*, const SessionStats& s) {
      summaries.push_back(s);
    };
  }

  // ReviewHost
  AppState& state() const override { return *st; }
  const Theme& theme() const override { return *th; }
  const Clock& clock() const override { return *hand_clock; }
  const AppLink* link() const override { return &link_; }
  QWidget* main_window() const override { return main_win.get(); }
  bool edit_fiche(const FicheRef& f, QWidget*, const std::optional<std::string>& module) override {
    edits.emplace_back(f, module);
    return on_edit(f);
  }
  void pack_readonly(QWidget*, const QString&) override { ++pack_notices; }
  void refresh_counts_live() override { ++count_refreshes; }
  void show_home() override { ++homes; }
  void refresh_pet() override { ++pet_refreshes; }

  // Data folder.
  std::string path(const std::string& name) const {
    return (std::filesystem::path(dir.path().toStdString()) / name).string();
  }
  std::optional<Json> read_json(const std::string& name) const {
    st->finish_writes();  // the history and the settings are written on the state's background writer
    std::ifstream in(path(name), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return Json::parse(ss.str());
  }
  std::string today() const { return st->today(); }
};

// A card of the collection, completed like a card the student wrote.
inline FicheRef card(const std::string& question, Json fields = Json::object()) {
  Json c = {{"type", "standard"}, {"question", question}, {"reponse", "r: " + question}, {"interval", 0},
            {"repetition", 0},    {"ease", 2.5},          {"due_date", "2026-12-21"}};
  for (auto& [k, v] : fields.items()) c[k] = v;
  return make_fiche(std::move(c));
}

inline FicheListRef module_of_cards(TestHost& host, const std::string& name, FicheList cards) {
  host.st->data[name] = make_fiche_list(std::move(cards));
  return host.st->data.get(name);
}

// Message boxes answered without showing them.
struct Boxes {
  std::vector<BoxRequest> shown;
  bool answer = true;
  Notifier previous;
  Boxes() {
    previous = set_notifier([this](const BoxRequest& r) {
      shown.push_back(r);
      return BoxAnswer{answer, std::nullopt};
    });
  }
  ~Boxes() { set_notifier(previous); }
  bool any_titled(const QString& title) const {
    for (const auto& r : shown)
      if (r.title == title) return true;
    return false;
  }
};

// Handles what the windows posted (deferred calls, deletions), without letting any time pass.
inline void handle_posted() {
  process_events();
}

}  // namespace korvane::testing
