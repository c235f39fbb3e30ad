#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../support/event_loop.h"
#include "core/review/choice.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "platform/paths.h"
#include "ui/controller/defaults.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/controller/page_host.h"
#include "ui/controller/review_wiring.h"
#include "ui/dashboard/module_tree.h"
#include "ui/kit/page_background.h"
#include "ui/kit/widgets.h"
#include "ui/review/srs_window.h"

namespace korvane {

// The entry of a menu or of its sub-menus that reads `text`; null when there is none.
inline QAction* find_in(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions()) {
    if (a->text() == text) return a;
    if (a->menu())
      if (QAction* in = find_in(a->menu(), text)) return in;
  }
  return nullptr;
}

// Fires `timer`, which a read-only view shows, as the end of its interval would: it is found among
// the timers under `root`, as time passing finds it. Returns whether it fired (a timer that has
// stopped, or that is not under `root`, does not).
inline bool fire_timer(QObject& root, const QTimer* timer) {
  if (!timer) return false;
  for (QTimer* t : root.findChildren<QTimer*>())
    if (t == timer) return korvane::testing::fire_timers(*t) > 0;
  return false;
}

// A standard card whose review fell due long ago.
inline Json due_card(const char* question) {
  return {{"type", "standard"}, {"question", question}, {"reponse", "r"}, {"due_date", "2000-01-01"}};
}

// A controller over an empty data folder whose neighbouring windows only record that they were
// asked for, and whose message boxes are recorded instead of shown.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(DATA_DIR()))
      if (entry.path().filename() != ".config" && entry.path().filename() != ".cache")
        fs::remove_all(entry.path());
    // The image folder is made once per run, when first asked for: each test starts with it again.
    fs::create_directories(IMAGES_DIR());
    previous_ = set_notifier([this](const BoxRequest& r) {
      boxes.push_back(r);
      BoxAnswer a;
      a.yes = answer_yes;
      return a;
    });
    services = default_services();
    auto record = [this](std::string name) { return [this, name](KorvaneApp&) { calls.push_back(name); }; };
    services.offer_cloud_restore = [this](KorvaneApp&) {
      calls.push_back("offer_cloud_restore");
      return accept_restore;
    };
    services.tour_maybe_show = record("tour");
    services.chibi_tick = record("chibi_tick");
    services.ia_restore = record("ia_restore");
    services.messages_check = record("messages");
    for (auto* slot : {&services.about_dialog, &services.tour_dialog, &services.todo_dialog,
                       &services.calendar_dialog, &services.help_dialog, &services.srs_settings_dialog,
                       &services.stats_dialog, &services.regularity_dialog, &services.ai_assistant_dialog,
                       &services.import_cards, &services.export_pack_dialog, &services.pet_teaser_dialog,
                       &services.pet_dialog, &services.auto_backup_dialog})
      *slot = [this, slot](KorvaneApp&) { calls.push_back(name_of(slot)); };
    // Windows with no slot of their own are watched through their registration.
    for (const char* key : {"chrono", "jardin"})
      services.windows[key].open = [this, name = std::string(key)](KorvaneApp&, QWidget*) {
        calls.push_back(name);
      };
    services.game_dialog = [this](KorvaneApp&, QWidget*) { calls.push_back("game"); };
    services.cours_dialog = [this](KorvaneApp&, QWidget*, std::optional<std::string>) {
      calls.push_back("cours");
    };
    services.shortcuts_dialog = [this](KorvaneApp&) {
      calls.push_back("shortcuts");
      return shortcuts_saved;
    };
    services.profile_dialog = [this](KorvaneApp&, std::function<void()> on_saved) {
      calls.push_back("profile");
      on_saved();
    };
    services.ahead_dialog = [this](KorvaneApp&, const std::string& module, bool bravo) {
      calls.push_back("ahead:" + module + (bravo ? ":bravo" : ""));
    };
    services.keyword_filter = [](const FicheList& cards, const QString& query) {
      FicheList out;  // a card matches when its question is the query
      for (const auto& c : cards)
        if (c->value("question", "") == query.toStdString()) out.push_back(c);
      return out;
    };
    services.make_browse = [this](KorvaneApp& app, BrowseRequest r) -> QDialog* {
      browse = std::make_shared<BrowseRequest>(r);
      return make_browse_window(app, std::move(r));
    };
    services.make_srs = [this](KorvaneApp& app, SrsRequest r) -> QDialog* {
      srs = std::make_shared<SrsRequest>(r);
      return make_srs_window(app, std::move(r));
    };
    services.relaunch = [this] {
      calls.push_back("relaunch");
      return relaunch_ok;
    };
    // The daily backup's default folder lies beside the data folder, shared by the program's tests
    // and outside its temporary folder: each test keeps its own, or tests would see each other's
    // archives (and leave them behind).
    services.default_auto_dir = [dir = backups_.path().toStdString()] { return dir + "/sauvegardes"; };
  }

  void TearDown() override {
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    set_notifier(previous_);
  }

  KorvaneApp& make(KorvaneApp::Mark mark = {}) {
    app = std::make_unique<KorvaneApp>(*static_cast<QApplication*>(QCoreApplication::instance()), mark,
                                       services);
    // Page switches happen at once, without the transition's delay.
    app->state->config["animations"] = false;
    return *app;
  }

  // Lets queued single shots and deferred deletions run.
  static void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  // Runs the event loop, stepping the polling timer of a job of the window as `job` shows it (none
  // before the job starts), until `done` holds; by default, until the job has started and ended.
  static bool until_job_ends(KorvaneApp& a, const std::function<const QTimer*()>& job,
                             std::function<bool()> done = {}) {
    if (!done)
      done = [&job] {
        const QTimer* timer = job();
        return timer && !timer->isActive();
      };
    for (int i = 0; i < 200000; ++i) {
      if (done()) return true;
      korvane::testing::process_events(1);
      fire_timer(*a.window, job());
      std::this_thread::yield();
    }
    return done();
  }

  // Runs the event loop, stepping the automatic backup's polling timer, until done holds. The
  // start-up's daily backup lands on a worker's schedule: a test that counts writes lets it land.
  static bool until_backup_ends(KorvaneApp& a, const std::function<bool()>& done) {
    return until_job_ends(
        a, [&a] { return a.auto_backup_job(); }, done);
  }

  // A module of cards, made current.
  FicheListRef add_module(const std::string& name, std::vector<Json> cards, bool make_current = true) {
    FicheListRef list = make_fiche_list();
    for (auto& c : cards) list->push_back(make_fiche(std::move(c)));
    app->state->data.set(name, list);
    if (make_current) app->state->current_module = name;
    return list;
  }

  // A shown window of `size` over the module "Anatomie" of `n` due cards, its table asked for 8 rows.
  KorvaneApp& make_shown_with_due_cards(QSize size, int n) {
    KorvaneApp& a = make();
    a.window->resize(size);
    a.window->show();
    settle();
    std::vector<Json> cards;
    for (int i = 0; i < n; ++i) cards.push_back(due_card(("Question " + std::to_string(i)).c_str()));
    add_module("Anatomie", cards);
    a.state->config["table_rows"] = 8;
    return a;
  }

  bool called(const std::string& name) const {
    return std::find(calls.begin(), calls.end(), name) != calls.end();
  }
  // Puts back the real window registered under key, in place of the one that records the ask.
  void real_window(const std::string& key) { services.windows[key] = default_services().windows.at(key); }
  QString last_box_text() const { return boxes.empty() ? QString() : boxes.back().text; }
  // What a corner pill tells: its text or, where the room of the window's bottom row cut it, the
  // whole text that heads its tooltip.
  static QString pill_says(const QPushButton* pill) {
    if (!pill) return {};
    if (!pill->text().endsWith(QChar(0x2026))) return pill->text();
    return pill->toolTip().section(QStringLiteral("\n\n"), 0, 0);
  }
  QString last_box_title() const { return boxes.empty() ? QString() : boxes.back().title; }

  std::string name_of(const void* slot) const {
    const ControllerServices& s = services;
    const std::pair<const void*, const char*> names[] = {{&s.about_dialog, "about"},
                                                         {&s.tour_dialog, "tour_dialog"},
                                                         {&s.todo_dialog, "todo"},
                                                         {&s.calendar_dialog, "calendar"},
                                                         {&s.help_dialog, "help"},
                                                         {&s.srs_settings_dialog, "srs_settings"},
                                                         {&s.stats_dialog, "stats"},
                                                         {&s.regularity_dialog, "regularity"},
                                                         {&s.ai_assistant_dialog, "ai"},
                                                         {&s.import_cards, "import"},
                                                         {&s.export_pack_dialog, "export"},
                                                         {&s.pet_teaser_dialog, "pet_teaser"},
                                                         {&s.pet_dialog, "pet"},
                                                         {&s.auto_backup_dialog, "auto_backup_dialog"}};
    for (const auto& [p, n] : names)
      if (p == slot) return n;
    return "?";
  }

  QTemporaryDir backups_;
  ControllerServices services;
  std::unique_ptr<KorvaneApp> app;
  std::vector<std::string> calls;
  std::vector<BoxRequest> boxes;
  std::shared_ptr<BrowseRequest> browse;
  std::shared_ptr<SrsRequest> srs;
  bool answer_yes = true;
  bool accept_restore = false;
  bool shortcuts_saved = false;
  bool relaunch_ok = true;

 private:
  Notifier previous_;
};

}  // namespace korvane
