#pragma once

// The dashboard page over a real state in a data folder of its own, with a clock moved by hand,
// the light theme, animations off and plain neighbours that record what the page asks of them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "../../support/qstring_print.h"
#include "core/clock/clock.h"
#include "core/dashboard/browse.h"
#include "core/state/state.h"
#include "core/storage/jsonio.h"
#include "ui/dashboard/dashboard.h"
#include "ui/kit/applink.h"
#include "ui/kit/page_background.h"
#include "ui/kit/theme.h"

namespace korvane::testing {

struct PanelDouble : DraftPanel {
  QWidget w;
  int saves = 0, kept = 0;
  PanelDouble() { w.setFixedWidth(380); }
  QWidget* widget() override { return &w; }
  void keep_drafts() override { ++kept; }
  void save_current() override { ++saves; }
};

class PageHost : public DashboardHost {
  struct Link : AppLink {
    const PageHost* host;
    explicit Link(const PageHost* h) : host(h) {}
    const Json* config() const override { return &host->st->config; }
    const Theme* theme() const override { return &host->th; }
    QWidget* window() const override { return nullptr; }
  };
  Link link_{this};

 public:
  QTemporaryDir dir;
  std::shared_ptr<ManualClock> hand_clock = std::make_shared<ManualClock>();
  std::unique_ptr<AppState> st;
  mutable DashboardView shown;  // the page's filters and table, as the controller keeps them
  Theme th{"clair"};
  bool music_ok = true, music_is_on = false;
  std::vector<std::string> asked;
  std::vector<Notice> notices;       // the state's error boxes
  std::atomic<int> cards_writes{0};  // writes of the cards file (on the writer thread)

  PageHost() {
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.notifier = [this](const Notice& n) { notices.push_back(n); };
    o.clock = hand_clock;
    o.write_file = [this](const std::string& path, std::string_view bytes) {
      if (path.ends_with("modules_fiches.json")) ++cards_writes;
      write_atomically(path, bytes);
    };
    st = std::make_unique<AppState>(o);
    st->config["animations"] = false;
  }
  AppState& state() const override { return *st; }
  DashboardView& view() const override { return shown; }
  const Theme& theme() const override { return th; }
  const AppLink* link() const override { return &link_; }
  void show_home() override { asked.push_back("home"); }
  void toggle_fullscreen() override { asked.push_back("fullscreen"); }
  void register_fullscreen_button(QPushButton*, bool) override {}
  void start_browse() override { asked.push_back("browse"); }
  void start_srs() override { asked.push_back("srs"); }
  void open_ai() override { asked.push_back("ai"); }
  void update_window_title() override {}
  void pack_readonly(QWidget*, const QString& what) override {
    asked.push_back("pack:" + what.toStdString());
  }
  void open_ahead() override { asked.push_back("ahead"); }
  void open_module_view(const std::string& module) override { asked.push_back("view:" + module); }
  QWidget* main_window() const override { return nullptr; }
  bool music_available() const override { return music_ok; }
  bool music_on() const override { return music_is_on; }
  void music_toggle() override { music_is_on = !music_is_on; }
  void sync_home_music() override { asked.push_back("home_music"); }

  // The card actions' hand-overs, recorded.
  bool edit_result = false;
  std::vector<std::pair<FicheRef, std::string>> edited;
  std::vector<FicheList> handed;  // the cards of each browse, session or quiz, in order
  bool edit_fiche(const FicheRef& f, const std::string& module) override {
    edited.emplace_back(f, module);
    asked.push_back("edit");
    return edit_result;
  }
  void browse_from(const FicheRef& start) override {
    handed.push_back({start});
    asked.push_back("browse_from");
  }
  void browse_subset(const FicheList& cards, const std::optional<std::string>& label) override {
    handed.push_back(cards);
    asked.push_back("browse_subset:" + label.value_or("-"));
  }
  void srs_subset(const FicheList& cards, const std::optional<std::string>& label) override {
    handed.push_back(cards);
    asked.push_back("srs_subset:" + label.value_or("-"));
  }
  void quiz(const FicheList& cards, const QString& title) override {
    handed.push_back(cards);
    asked.push_back("quiz:" + title.toStdString());
  }
  std::string import_pack_picture(const std::string& ref) override { return "/images/" + ref.substr(7); }
  void show_tools_menu(QWidget*) override { asked.push_back("tools"); }
};

class DashboardTest : public ::testing::Test {
 protected:
  PageHost host;
  PanelDouble* panel = nullptr;  // owned by the page
  int badge_refreshes = 0;
  std::vector<std::string> menus;  // the menus the page ran, by their first entry
  // The last menu the page ran, as it was shown: the page deletes it at its next turn of the
  // event loop, so a test reads it (and triggers its entries) before then.
  QPointer<QMenu> shown_menu;

  FicheListRef add_module(const std::string& name, int cards = 0) {
    auto list = std::make_shared<FicheList>();
    for (int i = 0; i < cards; ++i)
      list->push_back(
          std::make_shared<Fiche>(Fiche{{"question", "q" + std::to_string(i)}, {"reponse", "r"}}));
    host.st->data.set(name, list);
    return list;
  }

  DashboardNeighbours neighbours() {
    DashboardNeighbours n;
    n.make_backdrop = [](QWidget* parent) { return new PageBackground(parent); };
    n.make_badge_strip = [this](QWidget* parent, std::function<void()>) {
      auto* strip = new QLabel(QStringLiteral("badges"), parent);
      return BadgeStripParts{strip, [this] { ++badge_refreshes; }};
    };
    n.make_form_panel = [this](FormPanelRequest) {
      auto p = std::make_unique<PanelDouble>();
      panel = p.get();
      return std::unique_ptr<DraftPanel>(std::move(p));
    };
    n.legal = {QStringLiteral("Mention"), QStringLiteral("Mention longue")};
    return n;
  }

  // A page of the given size, shown and laid out, its deferred calls run.
  std::unique_ptr<Dashboard> make(int width = 1600, int height = 900) {
    auto page = std::make_unique<Dashboard>(host, neighbours());
    page->exec_menu = [this](QMenu* menu, const QPoint&) {
      menus.push_back(menu->actions().isEmpty() ? std::string() : menu->actions()[0]->text().toStdString());
      shown_menu = menu;
      emit menu->aboutToHide();
    };
    page->resize(width, height);
    // The pointer far from the page: resting on the edge handle it would slide the sidebar in.
    QCursor::setPos(5000, 5000);
    page->show();
    settle();
    return page;
  }

  // Runs the posted calls and the layouts they cause, a bounded number of rounds.
  static void settle() {
    for (int i = 0; i < 6; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }
};

}  // namespace korvane::testing
