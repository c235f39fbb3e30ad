#pragma once

// The animated sky laid under a whole page: the scene of art/sky driven by one frame timer, the
// page-wide watch of presses on bare page space, the pointer and the page's hand cursor, and the
// repaint of only what moved. The timer runs only while the sky is shown and animations are on.

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QSize>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "art/sky/paint_frame.h"
#include "art/sky/scene.h"
#include "core/clock/clock.h"
#include "core/play/pet.h"
#include "ui/kit/app_host.h"
#include "ui/kit/layer_paint.h"
#include "ui/kit/page_background.h"

class QTimer;

namespace korvane {

// What the sky needs of the program. It reads the configuration and theme ("sky_mode",
// "sky_lag_asked", "animations") through link(), whose null gives the defaults; every call of its
// own has a default too.
class SkyHost : public AppHost {
 public:
  // The look of the student's cat; may throw, which leaves the sky without it. None: no cat.
  virtual std::optional<pet::PetLook> pet_look() const { return std::nullopt; }
  // Opens the pet window over the given window; none by default.
  virtual void open_pet(QWidget* /*over*/) {}
  // Whether the sky may ask once to switch to economy mode, and the asking.
  virtual bool offers_sky_eco() const { return false; }
  virtual void offer_sky_eco() {}
  // Whether a top-level window is in front; by default the kit's window_active.
  virtual bool window_active(const QWidget* win) const;
  // The pointer's global position; by default where the program's windows last saw it.
  virtual QPoint cursor_pos() const;
  // The monotonic clock of the lag watch; by default the program's clock.
  virtual const Clock& clock() const;
};

class CloudSky : public PageBackground {
  Q_OBJECT

 public:
  // framed: the sky in a frame of its own; every page lays the unframed sky. The sky keeps its
  // host, which its queued calls reach, for as long as it lives.
  CloudSky(std::unique_ptr<SkyHost> host, QWidget* parent, bool framed = false);
  ~CloudSky() override;

  void refresh_pet() override;
  // A friend's cat comes to sit beside the student's; false when the sky refuses it.
  bool start_visit(const pet::PetLook& look, const QString& text);

  // One tick of the frame timer.
  void step();
  // A left press at a point of the sky.
  void press_at(QPointF pos);
  // Whether wdg, found under the global point g, is bare page space lying on the sky.
  bool is_backdrop(const QWidget* wdg, QPoint g) const;
  void track_cursor();
  void set_page_cursor(bool hand);
  // True when the covers moved, changed size or visibility since the previous call.
  bool covers_moved();

  bool framed() const { return framed_; }
  bool page_hand() const { return hand_; }
  // What the next frame paints, read from the scene and the covers now.
  sky::SkyFrameInput frame_input() const;
  // The painting of the frames and its kept pictures, for the tests and the benchmark.
  const sky::SkyPainter& painter() const { return *painter_; }

  sky::SkyScene scene;
  QTimer* timer = nullptr;

  // What the sky asked to repaint, for the tests and the benchmark.
  int full_repaints = 0;
  int region_repaints = 0;
  QRegion last_region;
  // Frames painted, whole or in part; and of them, pixels drawn anew rather than copied from the
  // kept picture, in logical pixels.
  int frames_painted = 0;
  long pixels_drawn = 0;
  // Of the frames painted, those copied into the window row by row rather than through a painter.
  int frames_copied = 0;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool eventFilter(QObject* obj, QEvent* ev) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  using CoverEntry = std::optional<std::tuple<bool, QPoint, QSize>>;
  std::vector<CoverEntry> cover_snapshot() const;
  // The covers of the page now; a destroyed one is null.
  std::vector<QWidget*> live_covers() const;
  // Every live cover's rectangle in the sky's coordinates, through the window's coordinates (or
  // global ones for a cover in another window), so that a card in any widget of the window lands
  // where it is seen.
  std::vector<sky::Cover> cover_records() const;
  // The visible covers' rectangles in the sky's coordinates.
  std::vector<QRect> cover_rects() const;
  QWidget* widget_at(QPoint g) const;
  void repaint_all();
  // Paints `region` of the kept picture anew.
  void paint_fresh(const QRegion& region);

  std::unique_ptr<SkyHost> host_;
  bool framed_ = false;
  std::unique_ptr<sky::SkyPainter> painter_;
  // The picture of the sky at the widget's size and ratio, kept between frames: each frame paints
  // only its repaint region into it and copies that region onto the widget.
  QImage picture_;
  // What of picture_ the frames changed since it was last painted, and the covers it was painted
  // under: a page that moves a card asks for a repaint of its own.
  StaleArea stale_;
  std::optional<std::vector<CoverEntry>> painted_covers_;
  bool hand_ = false;
  bool filtering_ = false;
  std::optional<std::vector<CoverEntry>> cover_geo_;
  // Every cover seen, guarded, so that one destroyed since is known without touching it.
  mutable std::map<const QWidget*, QPointer<QWidget>> cover_guards_;
};

}  // namespace korvane
