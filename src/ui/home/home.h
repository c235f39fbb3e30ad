#pragma once

// The home page: the greeting and the day, the streak (StreakCard), the next exam (ExamCard), the
// modules with cards due today (TodayList), the module in progress (ContinueCard), quick actions
// and the way to the dashboard. The page owns its parts and refreshes them together. It reads the state
// and hands every action to the controller through HomeHost; what it writes itself is the current
// module. Colours are read once, when it is built: a theme change builds a new page.

#include <QFrame>
#include <QMargins>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/home/home.h"
#include "core/test_seam.h"
#include "ui/home/continue_card.h"
#include "ui/home/exam_card.h"
#include "ui/home/home_host.h"
#include "ui/home/streak_card.h"
#include "ui/home/today_list.h"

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
  // The page is behind a window that holds the student's eyes (a review session): it counts
  // again when it shows, or at the next refresh, rather than at every change made there.
  void refresh_when_shown();
  void sync_music_button();

  // ---- its parts
  StreakCard& streak() const { return *streak_part; }
  ExamCard& exam() const { return *exam_part; }
  TodayList& today() const { return *today_part; }
  ContinueCard& resume() const { return *resume_part; }

  // How the page lays itself out: compact below COMPACT_H, the gap between its cards, the margins
  // around its column, its quick actions in their order and the button to the dashboard.
  struct Shown {
    bool compact = false;
    int gap = 0;
    QMargins margins;
    std::vector<const QPushButton*> quick;
    const QPushButton* dashboard = nullptr;
  };
  Shown shown() const;

  HomeHost& app;
  HomeNeighbours neighbours;
  QString col_a, col_b;
  PageBackground* sky = nullptr;
  QLabel* date_label = nullptr;
  QWidget* corner = nullptr;
  QPushButton* music_btn = nullptr;
  QPushButton* tools_btn = nullptr;
  QWidget* portrait = nullptr;
  QWidget* badge_strip = nullptr;
  QLabel* hello_label = nullptr;
  CatBubble* cat_line = nullptr;
  QWidget* welcome = nullptr;
  // How many times the page was refreshed (the controller's tests count them).
  int refreshes = 0;
  // A refresh is owed to the page for changes made while it was behind another window.
  bool stale = false;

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
  friend struct TestSeam<HomePage>;
  friend class StreakCard;
  friend class ExamCard;
  friend class TodayList;
  friend class ContinueCard;

  // Header actions.
  void _toggle_music();
  void _tools_menu();
  void _profile();
  void _badges();
  // Module launchers.
  // False when the name is neither a module nor the favourites: nothing changed.
  bool _on_module(const std::string& name);
  void _review(const std::string& module);
  void _ahead();
  void _qcm();
  void _keyword();
  void _new_fiche();
  void _first_module();
  // Heights and compact mode.
  void _apply_compact();
  // Greeting.
  void _fit_hello();
  HoverFrame* _tile(const QString& icon, const QString& title, const QString& text,
                    std::function<void()> command, const QString& col);
  static void _clear(QLayout* layout);
  QWidget* _column = nullptr;
  QVBoxLayout* _outer = nullptr;
  QVBoxLayout* _body = nullptr;
  std::vector<QPushButton*> _quick_btns;
  bool _compact = false;
  std::function<void()> _refresh_portrait;
  std::function<void()> _refresh_badges;
  QWidget* _left_box = nullptr;
  QPushButton* _dash_btn = nullptr;
  std::vector<QWidget*> _covers;

  void build_header(const Theme& th);
  void build_welcome(const Theme& th);
  void build_quick(const Theme& th);

  std::unique_ptr<StreakCard> streak_part;
  std::unique_ptr<ExamCard> exam_part;
  std::unique_ptr<TodayList> today_part;
  std::unique_ptr<ContinueCard> resume_part;
};

}  // namespace korvane
