#pragma once

// The floating companion: a small figure standing in a bottom corner of her host window (the main
// window, or a review window beside its card), who floats, blinks, speaks in a bubble, answers
// clicks and can be dragged to a place remembered relative to the host's size.
//
// She is a frameless child of her host, raised over its other widgets, rather than a window of her
// own: transparent parts of a tool window are not click-through on Linux, and moves of top-level
// tool windows are ignored under Wayland. Her mask is her figure and her bubble, so a click
// anywhere else reaches the host's widgets underneath. GUI thread only.

#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/config/settings.h"
#include "core/play/chibi_talk.h"
#include "core/test_seam.h"

class QTimer;

namespace korvane {
class AppState;
}

namespace korvane::chibi {

class Companion : public QWidget {
  Q_OBJECT
 public:
  // The default top-left corner in host coordinates, or none when what it measures is gone.
  using Anchor = std::function<std::optional<QPoint>(const Companion&)>;
  struct Options {
    int height = CHIBI_H;
    bool left = false;  // she stands at the left with her bubble at her right
    const settings::Setting<Json>* position = &settings::CHIBI_POS;  // where her place is kept
    Anchor anchor;
    Draw draw;  // empty: a generator of her own
    // She leaves on her own the controls and texts she would stand over; false: she keeps her
    // place and only makes way for the pointer and the keys.
    bool keep_clear = true;
  };

  static constexpr int BUBBLE_W = 250;

  Companion(AppState& state, QWidget* host, Options options);
  Companion(AppState& state, QWidget* host);
  ~Companion() override;

  // Her place: saved, or the default one, inside the host; then out of the way of the page.
  void place();
  QPoint home_place() const;
  // When she or her bubble stands over a control, a field, a text or a picture of the page, she
  // moves to the nearest free place of the window; with room for her alone, she keeps her line to
  // herself; with none, she waits out of sight until the page leaves her room. She looks again
  // whenever the page is laid out anew.
  void keep_clear();
  // Where the host's controls, fields, texts and pictures lie, in host coordinates.
  QRegion work_region() const;
  // Out of sight for want of a free place.
  bool blocked() const { return _blocked; }
  // Shown in her place while the host shows and she is not paused; hidden otherwise.
  void follow();
  bool host_shown() const;

  // Shows a line (already formatted) for a while, with a pose when one is given.
  void say(const QString& text, double seconds = 8.0, const QString& pose = {});
  // One line of the pool, not among the last ones said, through the first-name rule.
  QString pick(const Pool& pool);
  void poked();

  AppState& state;
  QPointer<QWidget> host;
  const int h;
  const bool left;
  const settings::Setting<Json>& position;
  Anchor anchor;
  Draw draw;
  const bool clears;

  int ratings = 0;
  int talk_at = 2;  // clicks in a row before she asks for calm
  bool paused = false;
  bool quiet = false;

  // What she shows: her line (empty while her bubble is away) and the monotonic second it goes,
  // the pose she holds, and where her figure at rest and the bubble of her line lie in her.
  struct Shown {
    QString line;
    double line_until = 0;
    QString pose;
    QRectF figure;
    QRectF bubble;  // empty while she says nothing
  };
  Shown shown() const;

  // What her figure shows at a time, to the pixel: the frame, the float and hop rounded to whole
  // pixels and the sway to a quarter of a degree. She is repainted only when it changes.
  struct Pose {
    QString frame;
    int bob = 0;   // pixels, positive downwards
    int tilt = 0;  // quarters of a degree, positive clockwise
    int lift = 0;  // the float alone, in pixels: the shadow follows it
    double opacity = 1.0;
    bool operator==(const Pose&) const = default;
  };
  // Her figure as it stands now, and as her last paint showed it (none before her first paint).
  Pose pose() const { return pose_at(now()); }
  const std::optional<Pose>& painted() const { return _painted; }

  // How much of her shows: 1 in full, down to FADED while the student works under her.
  double opacity() const { return _opacity; }
  static constexpr double FADED = 0.12;
  // Seconds she stays out of the way after the pointer left the work under her or the last key.
  static constexpr double WORK_GRACE = 1.2;
  // A control, a field or a text of her host lies under this point of hers.
  bool work_under(QPoint local);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  friend struct korvane::TestSeam<Companion>;

  QPoint _local_default() const;
  QFont _bubble_font() const;
  QRectF _bubble_rect(const QRectF& r) const;
  void _tick();
  QRectF _chibi_rect() const;
  bool _on_her(QPointF p) const;
  double now() const;
  void _paint_bubble(QPainter& p, const QRectF& r, const QRegion& region);
  void draw_bubble(QPainter& p, const QRectF& r, const QRectF& rect) const;
  // What the bubble covers: its box with the outline, the tail and the shadow.
  static QRect bubble_area(const QRectF& rect);
  QPoint clamp(QPoint local) const;
  // The input mask: her figure with room for the float and the hop, and the bubble with its tail.
  void update_mask();
  // Where her figure may be drawn, with its float, hop, sway and shadow.
  QRect figure_area() const;
  Pose pose_at(double t_now) const;
  // A picture drawn once and laid at whole pixels, with where it holds colour: for each row of its
  // logical pixels, the span [first, second) of its coloured pixels, empty when first >= second.
  struct Kept {
    QPixmap pixmap;
    QPointF at;  // where it lies in her, before the float
    std::vector<std::pair<int, int>> ink;
  };
  // Her frame tilted as a pose asks, drawn once per frame and tilt: a picture laid at the pose's
  // float instead of a smoothly rotated frame at every repaint.
  const Kept& tilted(const QString& frame, int tilt);
  // Her shadow for a float, drawn once per pixel of float rather than filled at every repaint.
  const Kept& shadow(int lift);
  // Drops the kept pictures when her figure's rectangle or the screen's pixel ratio changed.
  void keep_for(const QRectF& r, double dpr);
  // Where paints of two poses put colour: a step repaints only these pixels of the pose she leaves
  // and of the one she takes, not her whole box, since all under them is painted again with her.
  QRegion drawn(const Pose& one, const Pose& other);
  // Shows what she is now in a paint of her whole box.
  void repaint_all();
  // A paint pass of her window is about to run: she moves in it when her figure changed, so that
  // a page whose backdrop animates beneath her pays one pass for both.
  void on_window_pass();
  // Whether her window has been repainting on its own, pass after pass, so that her next step
  // may wait for its next pass instead of asking for one of her own.
  bool window_repaints(double t) const;
  // Stays out of the way until WORK_GRACE after now; eases back afterwards.
  void make_way();
  void ease();

  double _t0 = 0, _blink_until = 0, _next_blink = 0;
  QString _pose = QStringLiteral("salut");
  double _pose_until = 0;
  QString _text;
  double _text_until = 0;
  std::optional<std::pair<QPoint, QPoint>> _press;  // pointer on screen, her place in the host
  bool _moved = false;
  std::deque<QString> _recent;
  std::vector<double> _clicks;
  QTimer* _timer = nullptr;
  double _hop_t = -10;
  int _silent = 0;

  // The bubble's line as last measured and as last drawn.
  mutable QString _measured_text;
  mutable std::optional<QSizeF> _measured;
  struct BubblePicture {
    QString text;
    QRect area;
    QPixmap pixmap;
  } _bubble;
  static constexpr int CLEAR_EVERY = 10;  // ticks between two looks at the page beneath
  int _clear_ticks = 0;
  bool _blocked = false;
  double _opacity = 1.0;
  double _work_until = -1.0;
  bool _filtering = false;
  bool _mask_stale = false;      // the bubble is gone but the mask still holds its place
  std::optional<Pose> _painted;  // what her last paint showed
  // Passes of her window she did not ask for: when the last came and how many came in a row,
  // each within RIDE_GAP of the one before; whether the next pass is one she asked for; and
  // since when a change of her figure waits for a pass.
  static constexpr double RIDE_GAP = 0.08;
  double _last_pass = -1.0;
  int _passes_in_row = 0;
  bool _asked_pass = false;
  std::optional<double> _waiting_since;
  // Tells her of her window's passes; a filter of its own, as the host and the application
  // already show every event to her own filter.
  QObject* _passes = nullptr;
  std::map<std::pair<QString, int>, Kept> _tilted;  // by frame and tilt
  std::map<int, Kept> _shadows;                     // by float
  QRectF _kept_for;                                 // the figure rectangle the kept pictures were drawn for
  double _kept_dpr = 0;
};

}  // namespace korvane::chibi
