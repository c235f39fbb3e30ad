/*
 * Runs short interface effects and keeps a registry of animations in progress. The entry points
 * ask enabled() first; when effects are off they go straight to the final state or callback, and
 * the purely decorative ones do nothing. Otherwise a Qt animation changes a property or repaints a
 * temporary overlay, then cleans up at its end. The card flip plays two screenshots taken around
 * the change, while the page transition makes the change midway, under full cover. Confetti runs
 * on a plain timer, outside the registry.
 */
#include "ui/kit/anim.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "art/brand/artwork.h"
#include "core/config/settings.h"
#include "ui/kit/applink.h"
#include "ui/kit/theme.h"

namespace korvane {
namespace {

constexpr const char* HOST_PROPERTY = "korvane_host";

// Holds bare addresses for lookup and counting only. It owns nothing, so an entry must be erased
// no later than its animation's destruction.
std::set<const QAbstractAnimation*>& registry() {
  static std::set<const QAbstractAnimation*> running;
  return running;
}

}  // namespace

// Effects are on by default: a null app or one without a configuration gives true, and only the
// setting itself can turn them off.
bool enabled(const AppLink* app) {
  if (!app) return true;
  const Json* config = app->config();
  return !config || settings::ANIMATIONS.read(*config);
}

// The host is stored as a QPointer inside a property, so host_of gives null, not a dangling
// pointer, once the host is destroyed. Passing a null host clears the link.
void set_host(QWidget* floating, QWidget* host) {
  if (floating) floating->setProperty(HOST_PROPERTY, QVariant::fromValue(QPointer<QWidget>(host)));
}

QWidget* host_of(const QWidget* window) {
  if (!window) return nullptr;
  return window->property(HOST_PROPERTY).value<QPointer<QWidget>>().data();
}

// A window also counts as active while a floating window that names it as host has the focus. Only
// one link is followed: the host of a host is not considered.
bool window_active(const QWidget* win) {
  if (win && win->isActiveWindow()) return true;
  QWidget* active = QApplication::activeWindow();
  if (!active) return false;
  QWidget* host = host_of(active);
  return host && host == win;
}

// Records the animation until it finishes or is destroyed, and returns it so that calls can be
// chained. Null passes straight through.
QAbstractAnimation* _keep_any(QAbstractAnimation* anim) {
  if (!anim) return anim;
  registry().insert(anim);
  // Decided once, here: giving the animation a parent later does not cancel its deletion at the
  // end.
  const bool orphan = anim->parent() == nullptr;
  QObject::connect(anim, &QAbstractAnimation::finished, anim, [anim, orphan] {
    registry().erase(anim);
    // Nothing else holds an animation without a parent: it goes once it has run to its end.
    if (orphan) anim->deleteLater();
  });
  // Covers an animation destroyed midway, for instance together with its parent widget. Without
  // this its address would stay registered, and a new animation placed there could pass for a
  // running one. Erasing twice does no harm.
  QObject::connect(anim, &QObject::destroyed, [anim] { registry().erase(anim); });
  return anim;
}

// Only forgets the animation; it neither stops nor deletes it. An address that is not registered
// is ignored.
void _release(QAbstractAnimation* anim) {
  registry().erase(anim);
}
bool is_running(const QAbstractAnimation* anim) {
  return registry().count(anim) > 0;
}
size_t running_count() {
  return registry().size();
}

// --- fade, slides, pulse

namespace {

// Runs an eased-out animation of one property of `target`, owned by `widget`, from `from` to `to`;
// `on_done` runs when it has reached its end (and not once `widget` is gone).
QPropertyAnimation* ease_out(QObject* target, const char* property, QWidget* widget, const QVariant& from,
                             const QVariant& to, int ms, std::function<void()> on_done) {
  auto* anim = new QPropertyAnimation(target, property, widget);
  anim->setDuration(ms);
  anim->setStartValue(from);
  anim->setEndValue(to);
  anim->setEasingCurve(QEasingCurve::OutCubic);
  if (on_done)
    QObject::connect(anim, &QAbstractAnimation::finished, widget, [cb = std::move(on_done)] { cb(); });
  _keep(anim)->start();
  return anim;
}

}  // namespace

void fade_in(const AppLink* app, QWidget* widget, int ms) {
  if (!enabled(app) || !widget) return;
  auto* effect = new QGraphicsOpacityEffect(widget);
  // Set to transparent before the effect is attached, so the widget does not flash at full opacity
  // ahead of the first tick.
  effect->setOpacity(0.0);
  widget->setGraphicsEffect(effect);
  QPointer<QWidget> guard(widget);
  // Removing the effect also deletes it, and the widget goes back to painting directly instead of
  // through an offscreen picture.
  ease_out(effect, "opacity", widget, 0.0, 1.0, ms, [guard] {
    if (guard) guard->setGraphicsEffect(nullptr);
  });
}

void slide_width(const AppLink* app, QWidget* widget, int end, int ms, std::function<void()> on_done) {
  // With effects off, on_done runs before this function returns; otherwise it comes later, from
  // the event loop. Callers have to cope with both.
  if (!enabled(app)) {
    widget->setMaximumWidth(end);
    if (on_done) on_done();
    return;
  }
  // A widget without a limit reports a maximum of 16777215, and a slide from there would spend
  // nearly all its time on widths nobody can see. Such a value is replaced by the real width:
  // unlimited at 420 wide starts from 420, while a limit of 300 starts from 300.
  const int current = widget->maximumWidth();
  ease_out(widget, "maximumWidth", widget, current < 10000 ? current : widget->width(), end, ms,
           std::move(on_done));
}

QPropertyAnimation* slide_pos(const AppLink* app, QWidget* widget, QPoint end, int ms,
                              std::function<void()> on_done) {
  if (!enabled(app)) {
    widget->move(end);
    if (on_done) on_done();
    return nullptr;
  }
  return ease_out(widget, "pos", widget, widget->pos(), end, ms, std::move(on_done));
}

// With effects off the callback gets the resting value 1.0 once and the result is null, so callers
// must test it before using the animation.
QVariantAnimation* pulse(const AppLink* app, std::function<void(double)> on_value, double peak, int ms,
                         QObject* owner, bool loop) {
  if (!enabled(app)) {
    on_value(1.0);
    return nullptr;
  }
  auto* anim = new QVariantAnimation(owner);
  anim->setDuration(ms);
  anim->setStartValue(1.0);
  // The easing bends progress before the key values are looked up, so the peak falls where eased
  // progress reaches 0.45: about 468 ms into a pulse of 1000 ms.
  anim->setKeyValueAt(0.45, peak);
  anim->setEndValue(1.0);
  anim->setEasingCurve(QEasingCurve::InOutSine);
  QObject::connect(anim, &QVariantAnimation::valueChanged, anim,
                   [cb = std::move(on_value)](const QVariant& v) { cb(v.toDouble()); });
  // A looping pulse has no end of its own and runs until it is stopped or destroyed, so it needs
  // an owner or a caller who keeps the pointer. Starting and ending at 1.0 makes the repeats join
  // smoothly.
  if (loop) anim->setLoopCount(-1);
  _keep(anim)->start();
  return anim;
}

// --- card flip

FlipOverlay::FlipOverlay(QWidget* target, QPixmap b, QPixmap a, QColor fill)
    : QWidget(target), before(std::move(b)), after(std::move(a)), bg(fill) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(0, 0, target->width(), target->height());
  show();
  raise();
}

void FlipOverlay::set_t(double value) {
  t = value;
  update();
}

// Goes from 1 down to the edge-on view and back: t = 0.25 gives 0.5, t = 0.5 gives the floor of
// 0.02, t = 1 gives 1. The floor keeps the transform from collapsing to zero width.
double FlipOverlay::width_factor(double t) {
  return std::max(0.02, std::abs(1.0 - 2.0 * t));
}

void FlipOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.fillRect(rect(), bg);
  // The faces change at the halfway point, when the card is at its narrowest and the swap does not
  // show.
  const QPixmap& face = t < 0.5 ? before : after;
  const double w = width();
  QTransform tr;
  // Moving the origin to the middle before scaling squeezes the face towards its centre line. At
  // width 400 and factor 0.5 it covers x from 100 to 300.
  tr.translate(w / 2.0, 0);
  tr.scale(width_factor(t), 1.0);
  tr.translate(-w / 2.0, 0);
  p.setTransform(tr);
  p.drawPixmap(0, 0, face);
}

namespace {

// Photographs the target's area without the keep_still widgets, which would otherwise turn with
// the card. Only those that were visible are recorded, so a widget that was already hidden stays
// hidden.
QPixmap snap(QWidget* target, QWidget* window, const std::vector<QWidget*>& keep_still) {
  std::vector<QWidget*> hidden;
  for (QWidget* w : keep_still) {
    if (w && w->isVisible()) {
      w->hide();
      hidden.push_back(w);
    }
  }
  // The destructor brings the widgets back after the picture has been taken, and also if the grab
  // throws. It raises them too, so they end up above their siblings.
  struct Restore {
    std::vector<QWidget*>& widgets;
    ~Restore() {
      for (QWidget* w : widgets) {
        w->show();
        w->raise();
      }
    }
  } restore{hidden};
  // Grabbing from the window, not the target, also catches the background that its ancestors paint
  // behind it.
  return window->grab(QRect(target->mapTo(window, QPoint(0, 0)), target->size()));
}

}  // namespace

void flip(const AppLink* app, QWidget* target, const std::function<void()>& change,
          const std::vector<QWidget*>& keep_still) {
  // The change is made even when there is nothing to animate, including for a null or hidden
  // target.
  if (!enabled(app) || !target || !target->isVisible()) {
    change();
    return;
  }
  // An overlay from a flip still under way is hidden at once, since deleteLater waits for the
  // event loop and the old overlay would appear in the new pictures.
  for (FlipOverlay* old : target->findChildren<FlipOverlay*>()) {
    old->hide();
    old->deleteLater();
  }
  QWidget* window = target->window();
  QPixmap before = snap(target, window, keep_still);
  change();
  // change() may leave its layout work queued. Delivering it now and activating the layout makes
  // the second picture show the final arrangement.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (target->layout()) target->layout()->activate();
  QPixmap after = snap(target, window, keep_still);
  QColor fill = target->palette().color(QPalette::Window);
  if (app && app->theme() && app->theme()->c().contains("bg_main"))
    fill = QColor(app->theme()->role("bg_main"));
  auto* overlay = new FlipOverlay(target, std::move(before), std::move(after), fill);
  auto* anim = new QVariantAnimation(target);
  anim->setDuration(300);
  anim->setStartValue(0.0);
  anim->setEndValue(1.0);
  anim->setEasingCurve(QEasingCurve::InOutQuad);
  QObject::connect(anim, &QVariantAnimation::valueChanged, overlay,
                   [overlay](const QVariant& v) { overlay->set_t(v.toDouble()); });
  QObject::connect(anim, &QAbstractAnimation::finished, overlay, &QObject::deleteLater);
  // The animation has done its work once the overlay is gone.
  QObject::connect(anim, &QAbstractAnimation::finished, anim, &QObject::deleteLater);
  _keep(anim)->start();
}

// --- confetti

Confetti::Confetti(QWidget* parent, int count, int dur) : QWidget(parent), duration(dur) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setGeometry(parent->rect());
  // The floor of 200 keeps the launch points and speeds reasonable when the parent is tiny or has
  // not been laid out yet.
  const double w = std::max(200, width());
  const double h = std::max(200, height());
  std::mt19937 rng(std::random_device{}());
  auto uniform = [&rng](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  constexpr int colours = static_cast<int>(std::size(CONFETTI_COLORS));
  parts.reserve(static_cast<size_t>(std::max(0, count)));
  for (int i = 0; i < count; ++i) {
    const bool left = uniform(0, 1) < 0.5;
    const double theta = uniform(58, 82) * std::numbers::pi / 180.0;
    const double k = uniform(0.75, 1.15);
    ConfettiPiece piece{};
    piece.rot = uniform(0, 360);
    piece.vr = uniform(-540, 540);
    piece.size = uniform(6, 11);
    piece.color = QColor(CONFETTI_COLORS[std::uniform_int_distribution<int>(0, colours - 1)(rng)]);
    piece.round = uniform(0, 1) < 0.3;
    piece.x = left ? 0.06 * w : 0.94 * w;
    piece.y = h + 10;
    // Speed grows with the height, as gravity does in _step, so the arc looks alike at any size.
    // With h = 800, k = 1 and 70 degrees, the upward speed is about 1316 against a gravity of
    // 1520, which lifts the piece roughly 570 pixels.
    const double speed = k * h * 1.75;
    piece.vx = std::cos(theta) * speed * (left ? 1 : -1);
    piece.vy = -std::sin(theta) * speed;
    parts.push_back(piece);
  }
  timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &Confetti::_step);
  timer->start(16);
  show();
  raise();
}

// Time advances by a fixed 16 ms per tick to match the timer, not by the clock, so late ticks slow
// the pieces down instead of making them jump.
void Confetti::_step() {
  elapsed += 16;
  const double g = height() * 1.9;
  const double dt = 0.016;
  for (ConfettiPiece& p : parts) {
    p.vy += g * dt;
    p.vx *= 0.99;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    p.rot += p.vr * dt;
  }
  if (elapsed >= duration) {
    timer->stop();
    deleteLater();
    return;
  }
  update();
}

double Confetti::fade() const {
  // Full opacity until the last 400 ms, then a straight fade: 0.5 with 200 ms left.
  return std::clamp((duration - elapsed) / 400.0, 0.0, 1.0);
}

void Confetti::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double alpha = fade();
  p.setPen(Qt::NoPen);
  for (const ConfettiPiece& piece : parts) {
    QColor c = piece.color;
    c.setAlphaF(static_cast<float>(alpha));
    p.setBrush(c);
    p.save();
    p.translate(piece.x, piece.y);
    p.rotate(piece.rot);
    const double s = piece.size;
    if (piece.round)
      p.drawEllipse(QRectF(-s / 2, -s / 2, s, s));
    else
      p.drawRect(QRectF(-s / 2, -s / 4, s, s / 2));
    p.restore();
  }
}

void confetti(const AppLink* app, QWidget* parent) {
  if (!enabled(app) || !parent) return;
  // Not a leak: the parent owns the widget, and it deletes itself when its time is up.
  new Confetti(parent);
}

// --- page transition

PageTransition::PageTransition(const AppLink* app, QWidget* host, std::function<void()> sw,
                               std::optional<QPointF> from, int ms)
    : QWidget(host), switch_page(std::move(sw)) {
  const Theme* th = app ? app->theme() : nullptr;
  QStringList stops;
  QStringList logo_stops;
  if (th) {
    const Json& c = th->c();
    if (c.contains("logo")) {
      for (const Json& s : c["logo"]) logo_stops << QString::fromStdString(s.get<std::string>());
    }
    if (th->gradient() && !th->gradient()->isEmpty()) {
      stops = *th->gradient();
    } else {
      const QString accent = th->role("accent");
      // Without a gradient the cover runs from the accent to the last logo colour, or is plain
      // accent when the theme lists no logo colours.
      stops = {accent, logo_stops.isEmpty() ? accent : logo_stops.last()};
    }
  } else {
    stops = BRAND_STOPS();
  }
  for (const QString& s : stops) grad_stops.emplace_back(s);
  logo = logo_pixmap(logo_stops, 96);
  setGeometry(host->rect());
  origin = from.value_or(QPointF(width() / 2.0, height() / 2.0));
  // The distance to the farthest corner plus a margin of 20. From (100, 100) in a 400 × 300 host
  // that is hypot(300, 200) + 20, about 381, enough for the circle to cover everything.
  max_r =
      std::hypot(std::max(origin.x(), width() - origin.x()), std::max(origin.y(), height() - origin.y())) +
      20;
  show();
  raise();
  auto* anim = new QVariantAnimation(this);
  anim->setDuration(ms);
  anim->setStartValue(0.0);
  anim->setEndValue(1.0);
  connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { _tick(v.toDouble()); });
  connect(anim, &QAbstractAnimation::finished, this, &QObject::deleteLater);
  _keep(anim)->start();
}

void PageTransition::_tick(double value) {
  t = value;
  // Ticks rarely land on 0.38 exactly, so the first one at or past it makes the switch, and the
  // flag keeps it to a single call. The cover is complete by then. The raise puts the overlay back
  // above a page that switch_page may have brought to the front.
  if (t >= 0.38 && !switched) {
    switched = true;
    switch_page();
    raise();
  }
  update();
}

void PageTransition::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = width(), h = height();
  const QEasingCurve ease(QEasingCurve::InOutCubic);
  QPainterPath shape;
  if (t < 0.38) {
    const double r = max_r * ease.valueForProgress(t / 0.38);
    shape.addEllipse(origin, r, r);
  } else if (t < 0.62) {
    shape.addRect(0, 0, w, h);
  } else {
    // The opening grows from the centre, not from origin. max_r still suffices, since the farthest
    // corner is at least half the diagonal away from any point.
    const double r = max_r * ease.valueForProgress((t - 0.62) / 0.38);
    QPainterPath hole;
    hole.addEllipse(QPointF(w / 2, h / 2), r, r);
    shape.addRect(0, 0, w, h);
    shape = shape.subtracted(hole);
  }
  QLinearGradient g(0, 0, w, h);
  const size_t n = grad_stops.size();
  // Spreads the colours evenly: three land at 0, 0.5 and 1. The max with 1 avoids dividing by zero
  // when there is a single colour.
  for (size_t i = 0; i < n; ++i) g.setColorAt(double(i) / double(std::max<size_t>(1, n - 1)), grad_stops[i]);
  p.fillPath(shape, g);

  if (t > 0.15 && t < 0.85) {
    double scale, angle = 0, opacity;
    if (t < 0.45) {
      // The logo turns from -120 degrees to upright while growing from 0.3 to 1.1, and is fully
      // opaque at k = 2/3, which is t = 0.35.
      const double k = (t - 0.15) / 0.3;
      scale = 0.3 + 0.8 * k;
      angle = -120 * (1 - k);
      opacity = std::min(1.0, 1.5 * k);
    } else if (t < 0.62) {
      const double k = (t - 0.45) / 0.17;
      scale = 1.1 - 0.1 * std::sin(k * std::numbers::pi);
      opacity = 1.0;
    } else {
      // k reaches 1 at t = 0.85, just where drawing stops, so the logo has already faded out and
      // does not vanish abruptly.
      const double k = (t - 0.62) / 0.23;
      scale = 1.0 + 0.4 * k;
      opacity = std::max(0.0, 1 - k);
    }
    p.save();
    p.setOpacity(opacity);
    p.translate(w / 2, h / 2);
    p.rotate(angle);
    p.scale(scale, scale);
    p.drawPixmap(QRectF(-48, -48, 96, 96), logo, QRectF(logo.rect()));
    p.restore();
  }
}

void PageTransition::mousePressEvent(QMouseEvent* event) {
  // Accepting the press keeps it from passing on to the host while the pages are changing.
  event->accept();
}

void page_transition(const AppLink* app, QWidget* host, std::function<void()> switch_page,
                     std::optional<QPointF> origin) {
  if (!enabled(app) || !host || !host->isVisible()) {
    switch_page();
    return;
  }
  // Ownership goes to the host, and the overlay deletes itself at the end. switch_page runs later,
  // so what it captures must still be alive then; if the host is destroyed before the switch, it
  // is not called.
  new PageTransition(app, host, std::move(switch_page), origin);
}

}  // namespace korvane
