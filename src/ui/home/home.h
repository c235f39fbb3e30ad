#pragma once

// The home page: the greeting and the day, the streak, the next exam, the modules with cards due
// today, the module in progress, quick actions and the way to the dashboard. It reads the state
// and hands every action to the controller through HomeHost; what it writes itself is the current
// module. Colours are read once, when it is built: a theme change builds a new page.

#include <QFrame>
#include <QPointer>
#include <optional>
#include <string>
#include <vector>

#include "core/home/home.h"
#include "ui/home/home_host.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QVariantAnimation;
class QVBoxLayout;

namespace korvane {

class CatBubble;
class HoverFrame;
class RowsArea;

class HomePage : public QFrame {
  Q_OBJECT
 public:
  static constexpr int COMPACT_H = home::COMPACT_H;
  static constexpr int HEAD_H = 116;
  static constexpr int HELLO_PT = 22;
  static constexpr double FLAME_PEAK = 1.22;

  HomePage(HomeHost& app, HomeNeighbours neighbours, QWidget* parent = nullptr);

  void refresh();
  void sync_music_button();

  // Header actions.
  void _toggle_music();
  void _tools_menu();
  void _profile();
  void _badges();

  // Exam card.
  void _refresh_exam();
  void _exams();
  void _exam_review();

  // Module launchers.
  void _show_module();
  // False when the name is neither a module nor the favourites: nothing changed.
  bool _on_module(const std::string& name);
  void _review(const std::string& module);
  void _ahead();
  void _qcm();
  void _keyword();
  void _new_fiche();
  void _first_module();
  void _pick_module();
  // The menu _pick_module shows, built but not run (the caller owns it).
  class QMenu* _module_menu();

  // Heights and compact mode.
  int _rows_min() const;
  void _apply_compact();
  void _update_more_hint();

  // Flame and greeting.
  void _animate_flame(bool on);
  void _stop_flame();
  void _fit_hello();

  HoverFrame* _tile(const QString& icon, const QString& title, const QString& text,
                    std::function<void()> command, const QString& col);
  static void _clear(QLayout* layout);

  HomeHost& app;
  HomeNeighbours neighbours;
  QString col_a, col_b;
  QPointer<QVariantAnimation> _flame_anim;
  PageBackground* sky = nullptr;
  QLabel* date_label = nullptr;
  QWidget* corner = nullptr;
  QPushButton* music_btn = nullptr;
  QWidget* _column = nullptr;
  QPushButton* tools_btn = nullptr;
  QVBoxLayout* _outer = nullptr;
  QVBoxLayout* _body = nullptr;
  std::vector<QPushButton*> _quick_btns;
  bool _compact = false;
  QWidget* portrait = nullptr;
  std::function<void()> _refresh_portrait;
  QWidget* badge_strip = nullptr;
  std::function<void()> _refresh_badges;
  QLabel* hello_label = nullptr;
  CatBubble* cat_line = nullptr;
  QWidget* _left_box = nullptr;

  QLabel* flame = nullptr;
  QLabel* streak_text = nullptr;
  QLabel* gel_text = nullptr;
  QLabel* forecast = nullptr;
  HoverFrame* _streak = nullptr;

  QLabel* exam_title = nullptr;
  QProgressBar* exam_bar = nullptr;
  QLabel* exam_pct = nullptr;
  QLabel* exam_hint = nullptr;
  QPushButton* exam_btn = nullptr;
  QWidget* exam_card = nullptr;
  std::optional<std::string> _exam_module;
  QWidget* welcome = nullptr;
  QLabel* today_title = nullptr;
  QGridLayout* rows = nullptr;
  RowsArea* rows_area = nullptr;
  int _n_due_modules = 0;
  QLabel* more_hint = nullptr;
  QWidget* today_card = nullptr;

  QLabel* mod_name = nullptr;
  QPushButton* mod_btn = nullptr;
  QPushButton* btn_srs = nullptr;
  QWidget* cont_card = nullptr;
  QPushButton* _dash_btn = nullptr;
  std::vector<QWidget*> _covers;
  // The today list's rows as built so far (those past the modules due are hidden), and its
  // all-reviewed row.
  struct TodayRow {
    QLabel* name = nullptr;
    QLabel* count = nullptr;
    QPushButton* review = nullptr;
    std::string module;
  };
  std::vector<TodayRow> _today_rows;
  // The today list as last counted, of which the rows past _today_rows are still to be made.
  home::Dues _ordered;
  bool _growing = false;
  QLabel* _all_done = nullptr;
  QPushButton* _ahead_btn = nullptr;

  std::optional<home::RowsMetrics> _rows_metrics;
  // The rows shown at once: those in view and a few more. The rest of a long list is made just
  // after, a few rows every frame, so that a start with hundreds of modules due is not held up by
  // rows nobody sees yet.
  static constexpr size_t FIRST_ROWS = 8;
  static constexpr size_t ROWS_PER_TURN = 8;
  static constexpr int ROWS_EVERY_MS = 16;
  // How many times the page was refreshed (the controller's tests count them).
  int refreshes = 0;

 signals:
  void open_dashboard();
  void launch_browse();
  void launch_srs();
  void module_changed(const QString& name);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build_header(const Theme& th);
  void build_streak(const Theme& th, QHBoxLayout* head);
  void build_cards(const Theme& th);
  void build_continue(const Theme& th);
  void fill_rows(const home::Dues& ordered);
  void _fill_row(size_t r);
  void _start_growing();
  void _grow_rows();
  void _fit_rows();
};

}  // namespace korvane
