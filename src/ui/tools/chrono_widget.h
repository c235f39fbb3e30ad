#pragma once

// The small floating window of the stopwatch and the Pomodoro: a frameless tool window over the
// main window, whose controls show under the pointer, whose digits fill their boxes, with a fixed
// one-line mini mode. Closing only hides it, so both timers go on.

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/storage/fiche.h"
#include "core/tools/chrono.h"

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QSizeGrip;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace korvane {

class ToolWindowsHost;

class ChronoWidget : public QWidget {
  Q_OBJECT
 public:
  explicit ChronoWidget(std::shared_ptr<ToolWindowsHost> host);

  Json& cfg();
  void save();
  chrono::Durations durations() { return chrono::durations(cfg()); }

  // Timer operations of the buttons; each refreshes the display.
  void sw_toggle();
  void sw_lap();
  void sw_reset();
  void pm_toggle();
  void pm_skip();
  void pm_settings();
  // After the durations dialog accepted new values.
  void apply_durations(const chrono::Durations& d);

  void tick();
  void set_tab(const std::string& key);
  void set_mini(bool on);
  void set_hover(bool on);
  void place();
  void close_();
  void apply_scale();
  void fit_clock();
  QSize min_size();

  chrono::Timers timers;
  std::string theme_name;
  bool wanted = false;
  std::string tab = "watch";
  bool mini = false;
  bool hover = false;
  // Counts the refits, so that a test sees that a second's tick does not refit.
  int refits = 0;

  QTimer* timer = nullptr;
  std::map<std::string, QPushButton*> tab_btns;
  QWidget *top = nullptr, *sw_row = nullptr, *pm_row = nullptr;
  QPushButton *mini_btn = nullptr, *sw_go = nullptr, *pm_go = nullptr;
  QStackedWidget* pages = nullptr;
  QLabel *sw_label = nullptr, *laps_label = nullptr, *pm_title = nullptr, *pm_label = nullptr,
         *pm_dots = nullptr, *mini_label = nullptr;
  QProgressBar* pm_bar = nullptr;
  QSizeGrip* grip = nullptr;

 protected:
  bool eventFilter(QObject* obj, QEvent* ev) override;
  void resizeEvent(QResizeEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  void build();
  void restyle_tabs();
  void fit_label(QLabel* lb);
  void apply_min_size();
  void remember_size();
  void app_state(Qt::ApplicationState st);
  void announce();
  QPushButton* icon_button(const QString& text, const QString& tip, std::function<void()> fn);

  std::shared_ptr<ToolWindowsHost> host_;
  Json palette_;
  QVBoxLayout* outer_ = nullptr;
  QButtonGroup* tabs_ = nullptr;
  QTimer *save_size_ = nullptr, *unhover_ = nullptr;
  std::optional<QPoint> drag_;
  double k_ = 0;
  std::optional<std::array<QString, 3>> shape_;
  QString pm_col_;
};

// The Pomodoro durations dialog over `parent`; the new durations when "Enregistrer" was chosen.
std::optional<chrono::Durations> pomodoro_dialog(QWidget* parent, const chrono::Durations& current);

// The one floating window of the run: built at the first call, rebuilt with the same running
// timers when the theme changed, then placed, shown, raised and refreshed.
ChronoWidget* open_chrono(std::shared_ptr<ToolWindowsHost> host);
// The window kept for the run, or null before the first opening.
ChronoWidget* chrono_window();

}  // namespace korvane
