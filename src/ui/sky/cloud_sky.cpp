#include "ui/sky/cloud_sky.h"

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "art/sky/colours.h"
#include "core/config/settings.h"
#include "ui/kit/anim.h"
#include "ui/kit/applink.h"
#include "ui/kit/layer_paint.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

constexpr int OPEN_PET_MS = 450;
constexpr int VISIT_TOAST_MS = 4500;

std::string theme_name(const AppLink* app) {
  const Theme* th = app ? app->theme() : nullptr;
  return th ? th->name() : std::string(DEFAULT_THEME);
}

}  // namespace

bool SkyHost::window_active(const QWidget* win) const {
  return korvane::window_active(win);
}

QPoint SkyHost::cursor_pos() const {
  // Nowhere near any page while the pointer is outside the program's windows.
  return pointer_position().value_or(QPoint(-1000000, -1000000));
}

const Clock& SkyHost::clock() const {
  return *system_clock();
}

CloudSky::CloudSky(std::unique_ptr<SkyHost> host, QWidget* parent, bool framed)
    : PageBackground(parent),
      scene(theme_name(host->link()), framed),
      host_(std::move(host)),
      framed_(framed) {
  const AppLink* app = host_->link();
  scene.eco_source = [app] {
    const Json* cfg = app ? app->config() : nullptr;
    return cfg && settings::SKY_MODE.read(*cfg) == "eco";
  };
  scene.lag_asked_source = [app] {
    const Json* cfg = app ? app->config() : nullptr;
    return cfg && settings::SKY_LAG_ASKED.read(*cfg);
  };
  if (host_->offers_sky_eco())
    scene.offer_eco = [this] {
      // Asked from the event loop, once this frame is over: the question is a modal box.
      QTimer::singleShot(0, this, [this] { host_->offer_sky_eco(); });
    };
  setMouseTracking(true);
  // Behind a page the sky covers all of itself; in a frame its rounded corners show the parent.
  if (!framed_) setAttribute(Qt::WA_OpaquePaintEvent);
  timer = new QTimer(this);
  timer->setInterval(framed_ ? sky::FRAMED_PERIOD_MS : sky::PERIOD_MS);
  connect(timer, &QTimer::timeout, this, &CloudSky::step);
  setMinimumHeight(120);
  sky::SkyColours colours = sky::sky_colours(theme_name(host_->link()));
  colours.caption_font = font();
  colours.caption_font.setPixelSize(12);
  painter_ = std::make_unique<sky::SkyPainter>(std::move(colours), framed_, scene.cat_scale);
  refresh_pet();
}

CloudSky::~CloudSky() {
  if (filtering_) qApp->removeEventFilter(this);
}

void CloudSky::repaint_all() {
  ++full_repaints;
  stale_.mark_all(rect());
  update();
}

// ---------------------------------------------------------------- the cats

void CloudSky::refresh_pet() {
  std::optional<pet::PetLook> look;
  try {
    look = host_->pet_look();
  } catch (...) {
    look.reset();  // a cat whose look cannot be made is not drawn; the sky goes on
  }
  scene.set_pet(std::move(look));
  repaint_all();
}

bool CloudSky::start_visit(const pet::PetLook& look, const QString& text) {
  if (scene.visitor || !isVisible()) return false;
  // A stopped sky would never move the visitor, yet the friend would count as seen.
  if (!timer->isActive()) return false;
  scene.set_size(width(), height());
  if (!scene.start_visit(look, text.toStdString())) return false;
  repaint_all();
  return true;
}

void CloudSky::press_at(QPointF pos) {
  scene.set_size(width(), height());
  const bool running = timer->isActive();
  const sky::PressResult r = scene.press_at(pos, running);
  if (r.toast) toast(this, QString::fromStdString(*r.toast), VISIT_TOAST_MS);
  if (r.open_pet) {
    // A named child of the sky: it dies with the sky, and a test finds it and runs it at once.
    auto* later = new QTimer(this);
    later->setObjectName(QStringLiteral("open_pet"));
    later->setSingleShot(true);
    connect(later, &QTimer::timeout, this, [this, later] {
      later->deleteLater();
      host_->open_pet(window());
    });
    later->start(OPEN_PET_MS);
  }
  if (!running) repaint_all();
}

// ---------------------------------------------------------------- the frame

void CloudSky::step() {
  if (!framed_ && covers_moved()) {
    scene.last_rects.clear();
    repaint_all();
  }
  QWidget* win = window();
  if (win->isMinimized() || !host_->window_active(win)) {
    scene.lag.last.reset();
    return;
  }
  const double dt = timer->interval() / 1000.0;
  scene.watch_lag(host_->clock().monotonic(), dt);
  scene.set_size(width(), height());
  if (!framed_) track_cursor();
  if (scene.advance(dt)) repaint_all();
  if (framed_ && !scene.eco()) {
    repaint_all();
    return;
  }
  const double dpr = devicePixelRatioF();
  // The cats by the pixels they changed: a cat sitting still but for its tail repaints the tail.
  const sky::SkyFrameInput in = frame_input();
  const std::vector<QRect> cats = painter_->cat_changes(in);
  // The cards as the frame's input found them, rather than asked of the widgets again.
  std::vector<QRect> cards;
  if (in.covers) {
    for (const sky::Cover& c : *in.covers)
      if (c.visible) cards.push_back(c.rect.toRect());
  } else {
    cards = cover_rects();
  }
  const QRegion region =
      scene.frame_region(scene.moving_rects(scene.width(), scene.height(), dpr, false), cards, dpr, cats);
  if (region.isEmpty()) return;
  ++region_repaints;
  last_region = region;
  stale_.mark(region);
  update(region);
}

// ---------------------------------------------------------------- covers

std::vector<QWidget*> CloudSky::live_covers() const {
  std::vector<QWidget*> out;
  if (!covers) return out;
  for (QWidget* w : covers()) {
    if (w) {
      // A guard is made once per cover: making one takes a lock shared by the whole program.
      auto it = cover_guards_.find(w);
      if (it == cover_guards_.end())
        cover_guards_.emplace(w, QPointer<QWidget>(w));
      else if (!it->second)
        w = nullptr;  // destroyed since we first saw it
    }
    out.push_back(w);
  }
  return out;
}

std::vector<sky::Cover> CloudSky::cover_records() const {
  std::vector<sky::Cover> out;
  const QWidget* win = window();
  const QPoint origin = mapTo(win, QPoint(0, 0));
  for (QWidget* w : live_covers()) {
    if (!w) continue;
    // Within the sky's own window, a sum of positions up to it: no mapping through the screen.
    const QPoint at = w->window() == win ? w->mapTo(win, QPoint(0, 0)) - origin
                                         : mapFromGlobal(w->mapToGlobal(QPoint(0, 0)));
    out.push_back({QRectF(QRect(at, w->size())), w->isVisible()});
  }
  return out;
}

std::vector<QRect> CloudSky::cover_rects() const {
  std::vector<QRect> out;
  for (const sky::Cover& c : cover_records())
    if (c.visible) out.push_back(c.rect.toRect());
  return out;
}

std::vector<CloudSky::CoverEntry> CloudSky::cover_snapshot() const {
  std::vector<CoverEntry> snap;
  for (QWidget* w : live_covers()) {
    if (!w)
      snap.emplace_back(std::nullopt);
    else
      snap.emplace_back(std::tuple{w->isVisible(), w->mapTo(w->window(), QPoint(0, 0)), w->size()});
  }
  return snap;
}

bool CloudSky::covers_moved() {
  if (!covers) return false;
  std::vector<CoverEntry> snap = cover_snapshot();
  if (cover_geo_ && *cover_geo_ == snap) return false;
  cover_geo_ = std::move(snap);
  return true;
}

// ---------------------------------------------------------------- bare page space

bool CloudSky::is_backdrop(const QWidget* wdg, QPoint g) const {
  const QWidget* page = parentWidget();
  if (!wdg || !page || wdg == this) return false;
  if (wdg != page) {
    if (!page->isAncestorOf(wdg)) return false;
    // Only plain containers: every control, label and card is a class of its own.
    const QMetaObject* mo = wdg->metaObject();
    if (mo != &QWidget::staticMetaObject && mo != &QFrame::staticMetaObject) return false;
  }
  if (covers)
    for (QWidget* c : live_covers())
      if (c && c->isVisible() && QRect(c->mapToGlobal(QPoint(0, 0)), c->size()).contains(g)) return false;
  return true;
}

QWidget* CloudSky::widget_at(QPoint g) const {
  // From the sky's own window rather than the screen: this also works where the program cannot
  // ask which window lies under a point.
  QWidget* win = window();
  const QPoint local = win->mapFromGlobal(g);
  if (QWidget* w = win->childAt(local)) return w;
  return win->rect().contains(local) ? win : nullptr;
}

void CloudSky::track_cursor() {
  const QPoint g = host_->cursor_pos();
  const QPointF pos = mapFromGlobal(QPointF(g));
  const bool over = rect().contains(pos.toPoint()) && is_backdrop(widget_at(g), g);
  scene.mouse = over ? std::optional<QPointF>(pos) : std::nullopt;
  set_page_cursor(over && scene.cat_at(pos).has_value());
}

void CloudSky::set_page_cursor(bool hand) {
  QWidget* page = parentWidget();
  if (!page || hand == hand_) return;
  hand_ = hand;
  if (hand)
    page->setCursor(Qt::PointingHandCursor);
  else
    page->unsetCursor();
}

// ---------------------------------------------------------------- events

void CloudSky::showEvent(QShowEvent* e) {
  PageBackground::showEvent(e);
  refresh_pet();
  if (enabled(host_->link())) timer->start(framed_ ? sky::FRAMED_PERIOD_MS : sky::PERIOD_MS);
  if (!framed_ && !filtering_) {
    qApp->installEventFilter(this);
    filtering_ = true;
  }
}

void CloudSky::hideEvent(QHideEvent* e) {
  PageBackground::hideEvent(e);
  timer->stop();
  if (filtering_) {
    qApp->removeEventFilter(this);
    filtering_ = false;
  }
  set_page_cursor(false);
}

bool CloudSky::eventFilter(QObject* obj, QEvent* ev) {
  if (ev->type() != QEvent::MouseButtonPress) return false;
  if (!isVisible() || !obj->isWidgetType()) return false;
  const auto* me = static_cast<QMouseEvent*>(ev);
  const QPoint g = me->globalPosition().toPoint();
  if (!is_backdrop(static_cast<QWidget*>(obj), g)) return false;
  const QPointF pos = mapFromGlobal(me->globalPosition());
  if (!rect().contains(pos.toPoint()) || me->button() != Qt::LeftButton) return false;
  scene.set_size(width(), height());
  if (!scene.cat_at(pos) && !scene.has(sky::Cat::walker)) return false;
  press_at(pos);
  return true;
}

void CloudSky::mouseMoveEvent(QMouseEvent* e) {
  scene.set_size(width(), height());
  scene.mouse = e->position();
  setCursor(scene.cat_at(e->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  PageBackground::mouseMoveEvent(e);
}

void CloudSky::leaveEvent(QEvent* e) {
  scene.mouse.reset();
  PageBackground::leaveEvent(e);
}

void CloudSky::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    PageBackground::mousePressEvent(e);
    return;
  }
  press_at(e->position());
}

void CloudSky::resizeEvent(QResizeEvent* e) {
  PageBackground::resizeEvent(e);
  scene.set_size(width(), height());
}

sky::SkyFrameInput CloudSky::frame_input() const {
  using sky::Cat;
  sky::SkyFrameInput in;
  in.w = std::max(1, width());
  in.h = std::max(1, height());
  in.dpr = devicePixelRatioF();
  in.t = scene.t;
  in.eco = scene.eco();
  in.clouds.reserve(scene.clouds.size());
  for (const sky::Cloud& c : scene.clouds)
    in.clouds.push_back({sky::cloud_x_on_pixels(c.x, in.w, in.dpr), c.y, c.s});
  in.flock = scene.flock;

  const sky::Walker& wk = scene.walker;
  in.walker_feet = scene.cat_pos(Cat::walker, in.w, in.h);
  in.walker = {wk.face, wk.step, wk.v, wk.jump, wk.sad};
  in.walker_gaze = QPointF(scene.gaze_walker.x, scene.gaze_walker.y);

  in.sitter_feet = scene.cat_pos(Cat::sitter, in.w, in.h);
  in.sitter_blink = scene.sitter.blink;
  in.sitter_gaze = QPointF(scene.gaze_sitter.x, scene.gaze_sitter.y);
  in.pet = scene.pet ? &*scene.pet : nullptr;
  in.pointer_over = scene.mouse.has_value();
  if (scene.visitor)
    in.visitor = sky::SkyFrameInput::Visitor{scene.cat_pos(Cat::visitor, in.w, in.h), scene.visitor->blink,
                                             &scene.visitor->look, scene.visit_alpha()};

  in.ball = scene.ball;
  in.hearts = scene.hearts;
  in.leaves = scene.leaves;
  if (covers && !framed_) in.covers = cover_records();
  return in;
}

void CloudSky::paintEvent(QPaintEvent* e) {
  const QRegion region = e->region() & rect();
  if (region.isEmpty()) return;
  // Behind a page the picture is opaque: without an alpha channel it is copied onto the widget
  // rather than blended.
  const bool fresh =
      fit_picture(picture_, *this, framed_ ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (fresh) picture_.fill(Qt::transparent);
  // Only the frames' own changes are trusted to be known: without them running, or under cards
  // that moved since, the whole repaint is drawn.
  std::vector<CoverEntry> under = cover_snapshot();
  if (fresh || !timer->isActive() || painted_covers_ != under) {
    stale_.mark_all(rect());
    painted_covers_ = std::move(under);
  }
  const QRegion draw = stale_.take(region);
  ++frames_painted;
  if (!draw.isEmpty()) paint_fresh(draw);
  if (blit_region(this, picture_, region)) ++frames_copied;
}

void CloudSky::paint_fresh(const QRegion& region) {
  for (const QRect& r : region) pixels_drawn += long(r.width()) * r.height();
  // Read on this thread: the covers are widgets. The painting itself touches no widget.
  const sky::SkyFrameInput in = frame_input();
  const QRect all = rect();
  paint_into(picture_, region, [&](QPainter& p) {
    if (framed_) {
      // The framed sky's corners are see-through: what was there must not show through again.
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.fillRect(all, Qt::transparent);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter_->paint(p, in, region);
  });
}

}  // namespace korvane
