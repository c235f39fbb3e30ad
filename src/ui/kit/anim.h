#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <vector>

class QAbstractAnimation;
class QPropertyAnimation;
class QVariantAnimation;
class QTimer;

namespace korvane {

class AppLink;

// --- the switch and the registry

// The "animations" setting, read afresh on every call (absent, or no controller/state: on).
bool enabled(const AppLink* app);
// Whether win is in front; a floating window whose host is win counts as win itself.
bool window_active(const QWidget* win);
// Declares the top-level window that a floating window belongs to.
void set_host(QWidget* floating, QWidget* host);
QWidget* host_of(const QWidget* window);

// Holds a started animation until it emits finished (an animation without a Qt parent is deleted
// then). Returns the same animation. An animation destroyed by its parent leaves by itself.
template <class A>
A* _keep(A* anim);
QAbstractAnimation* _keep_any(QAbstractAnimation* anim);
template <class A>
A* _keep(A* anim) {
  _keep_any(anim);
  return anim;
}
// Removes an animation from the registry (harmless when absent); its owner then deletes it.
void _release(QAbstractAnimation* anim);
bool is_running(const QAbstractAnimation* anim);
size_t running_count();

// --- fade, slides, pulse. Each applies its end state at once when the switch is off.
void fade_in(const AppLink* app, QWidget* widget, int ms = 170);
void slide_width(const AppLink* app, QWidget* widget, int end, int ms = 220,
                 std::function<void()> on_done = {});
QPropertyAnimation* slide_pos(const AppLink* app, QWidget* widget, QPoint end, int ms = 200,
                              std::function<void()> on_done = {});
// Reports a scale 1.0 -> peak -> 1.0 to on_value. A loop (owner's to stop, release and delete
// when it has no owner) never finishes. Null when the switch is off (on_value got 1.0 once).
QVariantAnimation* pulse(const AppLink* app, std::function<void(double)> on_value, double peak = 1.45,
                         int ms = 260, QObject* owner = nullptr, bool loop = false);

// --- card flip
// Runs change at once; when animations are on and target is shown, the old face narrows to a
// sliver and the new one widens back over 300 ms. keep_still widgets stay out of the pictures.
void flip(const AppLink* app, QWidget* target, const std::function<void()>& change,
          const std::vector<QWidget*>& keep_still = {});

class FlipOverlay : public QWidget {
  Q_OBJECT
 public:
  FlipOverlay(QWidget* target, QPixmap before, QPixmap after, QColor bg);
  void set_t(double t);
  double t = 0.0;
  QPixmap before;
  QPixmap after;
  QColor bg;
  // Width factor of the face drawn at progress t.
  static double width_factor(double t);

 protected:
  void paintEvent(QPaintEvent*) override;
};

// --- confetti
struct ConfettiPiece {
  double x, y, vx, vy, rot, vr, size;
  QColor color;
  bool round;
};
inline constexpr const char* CONFETTI_COLORS[] = {"#F43F5E", "#F59E0B", "#10B981", "#3B82F6",
                                                  "#8B5CF6", "#EC4899", "#14B8A6"};

class Confetti : public QWidget {
  Q_OBJECT
 public:
  explicit Confetti(QWidget* parent, int count = 140, int duration = 1800);
  std::vector<ConfettiPiece> parts;
  int elapsed = 0;
  int duration;
  QTimer* timer;
  // Opacity of the pieces at the current animation time.
  double fade() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  // One frame: the pieces move and fall, and the burst closes once its time is up.
  void _step();
};
// A burst over parent (nothing when animations are off or parent is null).
void confetti(const AppLink* app, QWidget* parent);

// --- page transition
class PageTransition : public QWidget {
  Q_OBJECT
 public:
  PageTransition(const AppLink* app, QWidget* host, std::function<void()> switch_page,
                 std::optional<QPointF> origin = std::nullopt, int ms = 700);
  std::vector<QColor> grad_stops;
  QPixmap logo;
  std::function<void()> switch_page;
  bool switched = false;
  QPointF origin;
  double max_r = 0;
  double t = 0.0;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // One step of the animation, value from 0 to 1: the page switches once the circle covers it.
  void _tick(double value);
};
void page_transition(const AppLink* app, QWidget* host, std::function<void()> switch_page,
                     std::optional<QPointF> origin = std::nullopt);

}  // namespace korvane
