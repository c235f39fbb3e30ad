#pragma once

// What the home page needs of the rest of the program. The controller fills both: the host with
// its own flows and windows, the neighbours with the units the page shows but does not own (the
// backdrop, the corner bar, the badge strip, the portrait, the badges and exams services, the
// cat's sentence), so that each can be swapped for its real unit without touching the page.
// Everything runs on the GUI thread.

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/home/home.h"
#include "ui/kit/app_host.h"
#include "ui/kit/footer.h"
#include "ui/kit/page_parts.h"

class QWidget;

namespace korvane {

class AppLink;
class AppState;
class PageBackground;
class Theme;

class HomeHost : public AppHost {
 public:
  virtual void show_dashboard() = 0;
  // Each asks the dashboard the controller holds at the moment of the call (built if needed).
  virtual void dashboard_add_module() = 0;
  virtual void dashboard_open_qcm() = 0;
  virtual void dashboard_open_keyword_review() = 0;
  // Brings the dashboard's music button in line, when the dashboard exists.
  virtual void sync_dashboard_music() = 0;

  virtual bool music_available() const = 0;
  virtual bool music_on() const = 0;
  virtual void music_toggle() = 0;

  virtual void open_regularity() = 0;
  virtual void open_ai() = 0;
  virtual void open_pet(QWidget* parent) = 0;
  // The "Menu & outils" popup above anchor; returns once it has closed.
  virtual void tools_menu(QWidget* anchor) = 0;
  // Modal windows; each returns once closed.
  virtual void profile_dialog(std::function<void()> on_saved) = 0;
  virtual void ahead_dialog(const std::string& module) = 0;
  virtual void big_form_dialog(std::function<void()> on_saved) = 0;
};

struct HomeNeighbours {
  std::function<PageBackground*(QWidget* parent)> make_backdrop;
  std::function<CornerBarParts(QWidget* parent)> make_corner_bar;
  std::function<BadgeStripParts(QWidget* parent, std::function<void()> on_click)> make_badge_strip;
  std::function<PortraitParts(QWidget* parent, int size, std::function<void()> on_click)> make_portrait;
  LegalMention legal;

  // The profile's name ("Docteur" when none).
  std::function<QString(AppState&)> display_name;
  // The cat's sentence for the line under the greeting; may throw, may be empty.
  std::function<QString(AppState&, int due_left)> message_for;
  // Streak freezes used now, badges newly earned, freezes in reserve.
  std::function<int(AppState&, QWidget* parent)> update_gels;
  std::function<std::vector<std::string>(AppState&, QWidget* parent)> sync_badges;
  std::function<int(AppState&)> gels;
  std::function<void(const std::vector<std::string>& ids, QWidget* parent)> announce;
  std::function<void()> badges_dialog;
  // Upcoming exams, nearest first, and the readiness of one.
  std::function<std::vector<home::Exam>(AppState&)> exams;
  std::function<home::Readiness(AppState&, const home::Exam&)> readiness;
  std::function<void(std::function<void()> on_change)> exams_dialog;
};

}  // namespace korvane
