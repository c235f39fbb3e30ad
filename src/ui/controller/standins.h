#pragma once

// Thin stand-ins for the pages, review windows and tool windows that the controller opens and
// that arrive with their own units. Each keeps the interface the controller relies on, so that
// the program runs end to end now; the real units replace them one by one.

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/storage/fiche.h"
#include "ui/cards/card_host.h"
#include "ui/cards/form_panel.h"

class QLabel;

namespace korvane {

class AppState;
class KorvaneApp;
class Theme;

// What the pages need of the controller: the data, the theme and the flows they start. The
// controller answers it through an adapter; a page never holds the whole controller.
class PageHost : public CardFormHost {
 public:
  virtual void show_home() = 0;
  virtual void start_srs() = 0;
  virtual void start_browse() = 0;
  virtual void update_window_title() = 0;
};

// What a page background offers the controller: the animated sky redraws the cat; the other
// backgrounds apply the economy setting at once.
class PageBackground : public QWidget {
 public:
  using QWidget::QWidget;
  virtual void refresh_pet() {}
  // False for a background that reads the economy setting by itself at every frame.
  virtual bool has_apply_eco() const { return false; }
  virtual void apply_eco() {}
};

// The home page: greeting and the day's reviews.
class HomePage : public QWidget {
  Q_OBJECT
 public:
  explicit HomePage(PageHost& app, QWidget* parent = nullptr);
  void refresh();
  PageBackground* sky = nullptr;
  int refreshes = 0;

 signals:
  void open_dashboard();
  void launch_browse();
  void launch_srs();

 private:
  PageHost& app_;
  QLabel* summary_ = nullptr;
};

// The sidebar tree of the dashboard: only what the controller touches.
struct ModuleTree {
  std::set<std::string> _expanded;
};

// The dashboard page.
class Dashboard : public QWidget {
  Q_OBJECT
 public:
  explicit Dashboard(PageHost& app, QWidget* parent = nullptr);
  void refresh();
  void update_module_list();
  void on_module_select(const std::string& name, bool force = false);
  void update_fiches_list();
  void update_keyword_button();
  void refresh_counts();
  void set_module_title();
  // The cards the table shows (identities) and its filter label, when the table narrows the module.
  struct TableFilter {
    std::optional<std::vector<const Fiche*>> ids;
    std::optional<std::string> label;
  };
  TableFilter table_filter(const std::string& module) const;

  ModuleTree* tree = &tree_;
  // The "Nouvelle fiche" form, in place of the drawer.
  FormPanel* form_panel = nullptr;
  PageBackground* sky = nullptr;
  // What a real table would show: tests and the stand-in set it.
  TableFilter shown_filter;
  std::vector<std::string> calls;

 private:
  PageHost& app_;
  ModuleTree tree_;
  QLabel* summary_ = nullptr;
};

// What the controller hands to the review windows (review_wiring.h builds them).
struct BrowseRequest {
  std::string module;
  FicheList cards;
  int pos = 0;
  std::optional<std::string> label;
  bool keyword = false;
  std::optional<std::vector<const Fiche*>> table_ids;
  std::optional<std::string> table_label;
};
struct SrsRequest {
  std::string module;
  FicheList due;
  std::optional<std::string> label;
};

// The dates on which the course documents and the pet cat open.
inline constexpr const char* COURS_RELEASE = "2026-12-01";
bool cours_released(const std::string& today);
// "1er décembre", "15 décembre": the day and the French month, no year.
std::string release_label(const std::string& date);
// The configured "pet_release" when it is a valid date, else the built-in date.

}  // namespace korvane
