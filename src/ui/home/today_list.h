#pragma once

// The home page's card of the modules with cards due today: one row per module, most due first,
// each with its count and a review button; an all-reviewed line with a review-ahead button when
// none is due. Past five rows the list scrolls, and a hint says how many modules it holds.

#include <optional>
#include <string>
#include <vector>

#include "core/home/home.h"

class QGridLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

namespace korvane {

class HomePage;
class RowsArea;
class Theme;

class TodayList {
 public:
  explicit TodayList(HomePage& page);

  void build(const Theme& th, QVBoxLayout* body);
  // The list as counted by the page's refresh, with its title.
  void show(const home::Dues& ordered, long long total_due);
  void fill_rows(const home::Dues& ordered);

  QLabel* today_title = nullptr;
  QGridLayout* rows = nullptr;
  RowsArea* rows_area = nullptr;
  QLabel* more_hint = nullptr;
  QWidget* today_card = nullptr;
  // The today list's rows as built so far (those past the modules due are hidden), and its
  // all-reviewed row.
  struct TodayRow {
    QLabel* name = nullptr;
    QLabel* count = nullptr;
    QPushButton* review = nullptr;
    std::string module;
  };
  // The rows made at once: those in view and a few more. The rest of a long list is made as the
  // list is scrolled towards them, a few rows ahead of the view: a start with hundreds of modules
  // due is not held up by rows nobody sees yet, and each row's widgets cost memory (their look,
  // fonts and layout) for as long as the page lives.
  static constexpr size_t FIRST_ROWS = 8;
  static constexpr size_t ROWS_PER_TURN = 8;

  // How many modules the last count found due, how many rows are made so far (the list's first
  // ones), and the measures its rows are laid out with (none before the first count).
  int due_modules() const { return _n_due_modules; }
  size_t rows_made() const { return _today_rows.size(); }
  const std::optional<home::RowsMetrics>& metrics() const { return _rows_metrics; }

 private:
  friend class HomePage;
  friend class StreakCard;
  friend class ExamCard;
  friend class ContinueCard;

  void _fill_row(size_t r);
  // Makes rows until those the view reaches, and a turn's worth past them, are made.
  void _grow_to_view();
  // Holds the place of the rows not made yet, so that the scroll bar tells the whole list.
  void _place_unmade();
  void _fit_rows();
  int _rows_min() const;
  void _update_more_hint();
  int _n_due_modules = 0;
  std::vector<TodayRow> _today_rows;
  // The today list as last counted, of which the rows past _today_rows are still to be made.
  home::Dues _ordered;
  QSpacerItem* _unmade = nullptr;
  QLabel* _all_done = nullptr;
  QPushButton* _ahead_btn = nullptr;
  std::optional<home::RowsMetrics> _rows_metrics;

  HomePage& page;
};

}  // namespace korvane
