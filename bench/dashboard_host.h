/*
 * Builds an AppState over a temporary folder and puts a Dashboard on top of it, so that a
 * benchmark can drive the page without the application's main window. The constructor makes the
 * state; make_page then passes the page a reference to this object, which has to outlive it. The
 * state() call and the Link returned by link() lead to the same AppState, so a config change made
 * through one is seen through the other. Queries about a window or music answer null or false.
 */
#pragma once
// The dashboard's host for the benchmarks: a real state in a temporary folder on a hand-set clock,
// and the controller's calls that the page's browsing never makes left empty.
#include <QLabel>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>

#include "core/clock/clock.h"
#include "core/dashboard/browse.h"
#include "core/state/state.h"
#include "ui/dashboard/dashboard.h"
#include "ui/kit/applink.h"
#include "ui/kit/page_background.h"
#include "ui/kit/theme.h"

namespace korvane {

class DashboardBenchHost : public DashboardHost {
  struct Link : AppLink {
    const DashboardBenchHost* host;
    explicit Link(const DashboardBenchHost* h) : host(h) {}
    const Json* config() const override { return &host->st->config; }
    const Theme* theme() const override { return &host->th; }
    QWidget* window() const override { return nullptr; }
  };
  // Link only stores the pointer here, before st exists; its config() dereferences st, so it must
  // not be called until the constructor has filled it.
  Link link_{this};
  // Mutable because view() is const yet hands out a reference that can be written through.
  mutable DashboardView shown_;

 public:
  // Declared before st and so destroyed after it: the folder is removed only once the state that
  // uses it is gone.
  QTemporaryDir dir;
  std::unique_ptr<AppState> st;
  Theme th{"clair"};
  DashboardBenchHost() {
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.notifier = [](const Notice&) {};
    o.clock = std::make_shared<ManualClock>();
    st = std::make_unique<AppState>(o);
    st->config["animations"] = false;
  }
  AppState& state() const override { return *st; }
  DashboardView& view() const override { return shown_; }
  const Theme& theme() const override { return th; }
  const AppLink* link() const override { return &link_; }
  void show_home() override {}
  void toggle_fullscreen() override {}
  void register_fullscreen_button(QPushButton*, bool) override {}
  void start_browse() override {}
  void start_srs() override {}
  void open_ai() override {}
  void update_window_title() override {}
  void pack_readonly(QWidget*, const QString&) override {}
  void open_ahead() override {}
  void open_module_view(const std::string&) override {}
  QWidget* main_window() const override { return nullptr; }
  bool music_available() const override { return false; }
  bool music_on() const override { return false; }
  void music_toggle() override {}
  void sync_home_music() override {}
  bool edit_fiche(const FicheRef&, const std::string&) override { return false; }
  void browse_from(const FicheRef&) override {}
  void browse_subset(const FicheList&, const std::optional<std::string>&) override {}
  void srs_subset(const FicheList&, const std::optional<std::string>&) override {}
  void quiz(const FicheList&, const QString&) override {}
  // The page over this host, 1400 × 900, with a plain backdrop and badge strip.
  std::unique_ptr<Dashboard> make_page() {
    DashboardNeighbours n;
    n.make_backdrop = [](QWidget* parent) { return new PageBackground(parent); };
    n.make_badge_strip = [](QWidget* parent, std::function<void()>) {
      return BadgeStripParts{new QLabel(parent), [] {}};
    };
    auto page = std::make_unique<Dashboard>(*this, std::move(n));
    page->resize(1400, 900);
    return page;
  }
  std::string import_pack_picture(const std::string&) override { return {}; }
  void show_tools_menu(QWidget*) override {}
};

}  // namespace korvane
