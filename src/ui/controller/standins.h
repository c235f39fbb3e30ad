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
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/module_tree.h"
#include "ui/home/home.h"
#include "ui/kit/page_background.h"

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

// The units the dashboard shows, the chosen backdrop first, and those that arrive later: a badge
// strip, a corner bar, a simple "Nouvelle fiche" form and the legal mention.
DashboardNeighbours dashboard_neighbours(KorvaneApp& app);
// The same backdrop, corner bar and badge strip for the home page, with the character's round
// portrait, the student's display name and the play units' services.
HomeNeighbours home_neighbours(KorvaneApp& app);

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

}  // namespace korvane
