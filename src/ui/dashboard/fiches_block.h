#pragma once

// The dashboard's card block: the toolbar (search, filters, the drawer's buttons, the expand and
// hide buttons) over the card table, the height of rows the student drags with the grip under it,
// and the sky that shows below a shortened table.

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/dashboard/browse.h"
#include "core/dashboard/fiche_rows.h"
#include "core/state/due_rules.h"
#include "core/text/haystacks.h"

class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace korvane {

class Card;
class Dashboard;
class FicheTable;
class PageBackground;
class TableGrip;

// The main panel lets the sky through when the sky shows.
QString main_panel_sheet(bool sky_on);

class FichesBlock {
 public:
  explicit FichesBlock(Dashboard& page);

  // The card with its toolbar and table, then the sky behind the page and the table's grip; the
  // spacer below comes after the page's music button, and joins the body with the card.
  void build(QFrame* panel);
  void build_spacer(QFrame* panel, QHBoxLayout* body);

  int table_rows() const;
  void drag_table_to(int h);
  void save_table_rows();
  void toggle_table_hidden();
  void toggle_table_expanded();

  void apply_sky_visibility();
  void toggle_sky(bool on);

  void set_fiche_filter(const std::string& key);
  // A search typed is still going through the view's cards; the table shows it once done.
  bool searching() const;

  QLineEdit* fiche_search = nullptr;
  QButtonGroup* filter_group = nullptr;
  QPushButton* expand_btn = nullptr;
  QPushButton* hide_btn = nullptr;
  FicheTable* table = nullptr;
  PageBackground* sky = nullptr;
  TableGrip* table_grip = nullptr;
  QWidget* sky_spacer = nullptr;
  // The view of the last table fill: module, filter, search as typed and type filter.
  using RowsView = std::tuple<std::optional<std::string>, std::string, std::string, std::optional<QString>>;

  // What the block shows: the table's mode ("rows", "full" or "hidden"), the kind of card the
  // table keeps (none: every kind), the rows a drag of the grip under way gives, and the view the
  // table was last filled for.
  struct Shown {
    std::string mode;
    std::optional<QString> kind;
    std::optional<int> dragged_rows;
    std::optional<RowsView> filled_for;
  };
  Shown shown() const;
  // The card holding the toolbar and the table.
  const QWidget& card() const;
  // The toolbar's two rows, each its widgets from the left, and the gap between them: the filters
  // go down to the second row when the first has no room for them.
  struct Toolbar {
    std::vector<const QWidget*> first, second;
    int gap = 0;
  };
  Toolbar toolbar() const;

 private:
  friend class Dashboard;
  friend class DashboardSidebar;
  friend class DashboardHeader;
  friend class FormDrawer;
  friend class ModuleSwitcher;

  void _arrange_toolbar(bool compact);
  // The first toolbar row cannot hold the filters beside its other buttons at the card's width.
  bool _toolbar_crowded() const;
  int _row_h() const;
  int _table_extra() const;
  int _card_room() const;
  int _max_table_rows() const;
  std::string _table_mode() const;
  void _apply_table_rows(std::optional<int> rows = std::nullopt);
  void _apply_table_rows_now(std::optional<int> rows = std::nullopt);
  void _fit_sky();
  bool _sky_on() const;
  void _fill_table();
  void _show_fill(TableFill fill);
  void _start_search();
  void _search_step();
  void _on_fiche_search(const QString& text);
  void _on_star(const FicheRowRef& row);
  QHBoxLayout* _toolbar_row1 = nullptr;
  QHBoxLayout* _toolbar_row2 = nullptr;
  QVBoxLayout* _toolbar_box = nullptr;
  bool _toolbar_compact = false;
  std::vector<QPushButton*> _filter_btns;
  std::optional<QString> _type_filter;
  Card* _fiches_card = nullptr;
  QVBoxLayout* _left = nullptr;
  std::optional<int> _drag_rows;
  std::optional<RowsView> _rows_view;
  // The modules out of review when the table was last filled: its marks and the header's count of
  // due cards were read against them (none before the first fill).
  std::optional<NameSet> _excluded;
  // The searchable texts of the cards the table searched, kept from one key to the next.
  HaystackCache _haystacks{HaystackCache::Checks::UNTIL_CHANGED};
  std::unique_ptr<TableSearch> _search;
  unsigned _search_round = 0;

  Dashboard& page;
};

}  // namespace korvane
