#pragma once

// What the dashboard shows of the collection, worked out without any widget: the arguments of the
// sidebar tree, the cards of the current view, the table's rows under its filters and search, the
// header's figures and the keyword button, and the review on/off entries of the sidebar menus.

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/dashboard/fiche_rows.h"
#include "core/dashboard/tree_plan.h"
#include "core/state/card_changes.h"
#include "core/state/state.h"
#include "core/text/haystacks.h"

namespace korvane {

// ---- the sidebar tree

struct TreeArguments {
  std::vector<std::string> names;
  DueCounts due;
  std::vector<FolderRecord> folders;  // the student's, then the packs', untangled
  Json folder_records = Json::array();
  long long favorites = 0;  // starred cards due
  Json module_folders = Json::object();
  std::map<std::string, std::string, std::less<>> icons;
  std::set<std::string, std::less<>> paused;
  NameSet pack_folders;  // the folders that installed packs declare
};
// What the sidebar counted, kept from one rebuild to the next: a module's due count is made again
// only when its list, the day, the daily intake of new cards, the modules out of review or one of its
// cards changed since (AppState::card_changes); the starred cards are gathered again only when a
// changed card was starred or unstarred, and counted again after any change. A rebuild after a
// review session thus costs the modules the session changed and the starred cards.
struct KeptCounts {
  CardChanges::Mark seen = 0;
  std::string today;
  int new_per_day = -1;
  NameSet excluded;
  struct Module {
    const FicheList* list = nullptr;
    size_t size = 0;
    int due = 0;
  };
  std::unordered_map<std::string, Module> modules;
  std::vector<ModuleCard> favorites;
  std::unordered_set<const Fiche*> starred;
  long long favorites_due = 0;
};
// `today` is read once by the caller and handed to every count. With `kept`, the counts kept there
// stand for what did not change, and it is brought up to date.
TreeArguments tree_arguments(const AppState& st, const std::string& today, KeptCounts* kept = nullptr);

// ---- the cards of the current view

struct ViewCard {
  std::string module;   // the card's own module
  long long index = 0;  // its position in that module's list
  FicheRef fiche;
};
using ViewCards = std::vector<ViewCard>;

// The favourites, the module's own cards or, for a module without cards of its own, those of its
// sub-modules in display order.
ViewCards visible_pairs(const AppState& st, const std::optional<std::string>& name);
// The view spans several modules because the module holds no card of its own.
bool tree_view(const std::optional<std::string>& name, const ViewCards& pairs);

// ---- the card table

struct TableQuery {
  std::string filter = "all";   // "all", "due", "new" or "fav"
  std::string query;            // as typed
  std::optional<QString> type;  // a card-type label
};
struct TableFill {
  LazyFicheRows rows;
  QString empty_text;
  FicheList shown;  // the very records of the rows, in row order
};
// The cards' searchable texts are read from `haystacks` when given, and kept there.
TableFill fill_table(const std::optional<std::string>& name, ViewCards pairs, const TableQuery& q,
                     const std::string& today, const NameSet& excluded, HaystackCache* haystacks = nullptr);

// The same fill for the view of `name` (visible_pairs), made a part at a time, so that the
// interface runs between the parts while a search goes over a whole folder. The view's lists are
// read part by part as they stand then: whoever changes cards starts a new fill.
class TableSearch {
 public:
  TableSearch(const AppState& st, const std::optional<std::string>& name, const TableQuery& q,
              const std::string& today, HaystackCache* haystacks = nullptr);
  ~TableSearch();
  TableSearch(const TableSearch&) = delete;
  TableSearch& operator=(const TableSearch&) = delete;
  // Gathers and looks at about `cards` more cards of the view; true once every card was.
  bool step(size_t cards);
  // The fill, the cards not looked at yet looked at first.
  TableFill take();

  struct Work;

 private:
  std::unique_ptr<Work> work_;
};

// What the dashboard page shows, kept by the interface across rebuilds of the page, in memory only:
// the sidebar's module search, the table's filter and search, and what the table last showed (its
// module key and its cards, by identity).
struct DashboardView {
  std::string module_filter;
  std::string fiche_filter = "all";
  std::string fiche_query;
  std::pair<std::optional<std::string>, FicheList> table_view;
};

struct BrowseFilter {
  std::optional<std::vector<const Fiche*>> ids;
  std::optional<std::string> label;
};
// What the table narrows `module` to for free browsing: nothing unless a filter or a search is on
// and the table shows that module.
BrowseFilter browse_filter(const DashboardView& view, const std::string& module);

// ---- the header's figures and the keyword button

struct HeaderFigures {
  QString line;  // rich text
  QString button;
};
HeaderFigures header_figures(const AppState& st, const std::optional<std::string>& name,
                             const ViewCards& pairs, const std::string& today, const QString& danger);

struct KeywordButton {
  QString text;
  QString style;
};
KeywordButton keyword_button(const std::string& keyword, const QString& accent);

// ---- review on and off

struct SrsEntry {
  QString text;
  bool enabled = true;
  std::string kind;  // "modules" or "folders"
  std::string name;  // what the entry switches
  bool off = true;
};
// None for a name that is no module (the favourites among them).
std::optional<SrsEntry> srs_module_entry(const AppState& st, const std::string& name);
SrsEntry srs_folder_entry(const AppState& st, const std::string& name);

struct ToastText {
  QString text;
  int ms = 0;
};
ToastText srs_toast(bool off, int days, int per_day);

}  // namespace korvane
