#pragma once

#include <QFrame>
#include <QString>
#include <QTableView>
#include <functional>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/dashboard/fiche_rows.h"
#include "core/test_seam.h"
#include "ui/dashboard/fiche_model.h"

class QLabel;
class QPushButton;

namespace korvane {

class AppLink;
class Theme;

// The card table's view. A ticked row is a selected row; the tick and star columns add their own
// gestures (toggle on press, Shift ranges, ticking by dragging over the boxes, star clicks), every
// other press is the standard table view's.
class FicheView : public QTableView {
  Q_OBJECT
 public:
  explicit FicheView(QWidget* parent = nullptr);

  struct CheckDrag {
    int row;
    bool on;
    std::set<int> before;
  };

 signals:
  void open_requested();
  void star_clicked(int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend struct TestSeam<FicheView>;
  std::optional<CheckDrag> _check_drag;
  std::optional<int> _last_check;
  // Ticks (on) or unticks every row from a to b, both included; the other rows keep their state.
  void _set_rows(int a, int b, bool on);
};

// One of the page's buttons under the table, acting on the ticked cards.
struct FicheAction {
  QString text;
  std::function<void()> callback;
  QString color;        // "#RRGGBB"
  bool single = false;  // shown only while exactly one card is ticked
};

// The dashboard's card table: the view of the current list, a footer with the counts, the select
// buttons and the page's actions, and a text over an empty list. It keeps no card data: the page
// refills it whole with set_rows (its rows made as they are shown) and repaints one row with
// refresh_row.
class FicheTable : public QFrame {
  Q_OBJECT
 public:
  FicheTable(const Theme& theme, const std::vector<FicheAction>& actions = {}, QWidget* parent = nullptr);

  const Theme& theme;
  // A row's star scale while its pop runs, keyed by the record's address (the running animation
  // holds the record, so the address cannot be reused meanwhile).
  std::unordered_map<const FicheRow*, double> star_scale;
  FicheModel* model = nullptr;
  FicheView* view = nullptr;
  QLabel* empty = nullptr;
  QLabel* count_label = nullptr;
  QPushButton* all_btn = nullptr;
  QPushButton* none_btn = nullptr;
  std::vector<QPushButton*> action_btns;  // each carries the boolean property "_single"

  void set_rows(LazyFicheRows rows, const QString& empty_text = {}, bool keep_scroll = false);
  void refresh_row(const FicheRowRef& row);
  void pop_star(const AppLink* app, const FicheRowRef& row);
  FicheRows selected_rows() const;
  std::vector<long long> curselection() const;
  void select_all(bool state = true);
  void set_kind_header(const std::optional<QString>& kind);

 signals:
  void open_requested();
  void star_toggled(korvane::FicheRowRef row);
  void kind_clicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _on_head_click(int section);
  void _update_footer();
  void _place_empty();

  std::vector<int> selected_row_numbers() const;
};

}  // namespace korvane
