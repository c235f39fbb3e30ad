#pragma once

// What the dashboard page needs of the rest of the program. The controller fills both: the host
// with its own flows, the neighbours with the units the page shows but does not own (the backdrop,
// the badge strip, the corner bar, the card form, the legal mention), so that each can be swapped
// for its real unit without touching the page. Everything runs on the GUI thread.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/fiche.h"
#include "ui/kit/app_host.h"
#include "ui/kit/footer.h"
#include "ui/kit/page_parts.h"

class QPushButton;
class QWidget;

namespace korvane {

class AppLink;
class AppState;
struct DashboardView;
class PageBackground;
class Theme;

class DashboardHost : public AppHost {
 public:
  // What the page shows (its filters, its table's cards), kept by the host across rebuilds of the page.
  virtual DashboardView& view() const = 0;
  virtual void show_home() = 0;
  virtual void toggle_fullscreen() = 0;
  virtual void register_fullscreen_button(QPushButton* button, bool short_form) = 0;
  virtual void start_browse() = 0;
  virtual void start_srs() = 0;
  virtual void open_ai() = 0;
  virtual void update_window_title() = 0;
  // The information box "Pack" over parent: `what` is read-only.
  virtual void pack_readonly(QWidget* parent, const QString& what) = 0;
  // Studying the current module ahead of its dates.
  virtual void open_ahead() = 0;
  // The read-only preview window of a module.
  virtual void open_module_view(const std::string& module) = 0;

  // Background music: whether it can play at all, whether it is on, the student's switch, and the
  // home page's button brought in line after this page switched it.
  virtual bool music_available() const = 0;
  virtual bool music_on() const = 0;
  virtual void music_toggle() = 0;
  virtual void sync_home_music() = 0;

  // ---- what the card actions hand over
  // Edits one card of `module`; true when it was changed (a pack card is refused by the host).
  virtual bool edit_fiche(const FicheRef& fiche, const std::string& module) = 0;
  // Free browsing of the current module from that card; of exactly those cards, in their order.
  virtual void browse_from(const FicheRef& start) = 0;
  virtual void browse_subset(const FicheList& cards, const std::optional<std::string>& label) = 0;
  // A spaced-repetition session on the due ones of those cards.
  virtual void srs_subset(const FicheList& cards, const std::optional<std::string>& label) = 0;
  // The scored multiple-choice training over those cards (the host keeps the QCM ones).
  virtual void quiz(const FicheList& cards, const QString& title) = 0;
  // A pack picture copied into the image folder; empty when the pack cannot supply it.
  virtual std::string import_pack_picture(const std::string& pack_path) = 0;
  // The "Menu & outils" popup above the anchor; returns once it has closed.
  virtual void show_tools_menu(QWidget* anchor) = 0;
};

// The "Nouvelle fiche" form as the page holds it in its drawer: its widget and the draft calls.
class DraftPanel {
 public:
  virtual ~DraftPanel() = default;
  virtual QWidget* widget() = 0;
  // Puts the typed texts into the shared draft, so that a rebuilt page or the large form finds them.
  virtual void keep_drafts() = 0;
  // Saves the card of the active tab (nothing on a tab that has no card to save).
  virtual void save_current() = 0;
};

struct FormPanelRequest {
  QWidget* parent = nullptr;  // the widget the form is made in
  int width = 0;
  std::vector<QWidget*> head_extra;  // shown in the form's head, after its module button
  std::function<void()> on_expand;   // the head's "⤢" button
  std::function<void()> on_saved;    // after each saved card
};

struct DashboardNeighbours {
  // The backdrop for the chosen setting, a plain child of parent.
  std::function<PageBackground*(QWidget* parent)> make_backdrop;
  // The compact strip of badges, a child of parent; on_click opens the badges window.
  std::function<BadgeStripParts(QWidget* parent, std::function<void()> on_click)> make_badge_strip;
  std::function<void()> badges_dialog;
  // The corner bar kept in parent's top-right corner, with its home button.
  std::function<CornerBarParts(QWidget* parent)> make_corner_bar;
  std::function<std::unique_ptr<DraftPanel>(FormPanelRequest request)> make_form_panel;
  // The large form, sharing the panel's draft; returns when its window has closed.
  std::function<void(DraftPanel& panel, std::function<void()> on_saved)> big_form_dialog;
  LegalMention legal;
  // Translates the English cards of a module and of its sub-modules in the background.
  std::function<void(const std::string& module)> translate_module = [](const std::string&) {};
};

}  // namespace korvane
