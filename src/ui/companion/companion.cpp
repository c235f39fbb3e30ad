#include "ui/companion/companion.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "art/chibi/frames.h"
#include "core/state/state.h"
#include "ui/kit/anim.h"
#include "ui/kit/clear_place.h"
#include "ui/kit/layer_paint.h"
#include "ui/kit/theme.h"

namespace korvane::chibi {

namespace {

constexpr double PI = std::numbers::pi;

// Runs `on_pass` as a window is about to run a paint pass.
class PassWatch : public QObject {
 public:
  PassWatch(std::function<void()> on_pass, QObject* parent) : QObject(parent), on_pass_(std::move(on_pass)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest) on_pass_();
    return false;
  }

 private:
  std::function<void()> on_pass_;
};

// Each mark keeps its word: the space before it becomes a no-break space.
QString keep_marks(QString text) {
  for (const QString& mark :
       {QStringLiteral("?"), QStringLiteral("!"), QStringLiteral(":"), QStringLiteral("…")})
    text.replace(QStringLiteral(" ") + mark, QChar(0x00A0) + mark);
  return text;
}

// The widget a click at p of parent would reach, leaving `skip` (and what it holds) out.
QWidget* widget_under(QWidget* parent, QPoint p, const QWidget* skip) {
  const QObjectList& kids = parent->children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    auto* w = qobject_cast<QWidget*>(*it);
    if (!w || w == skip || w->isWindow() || w->isHidden() ||
        w->testAttribute(Qt::WA_TransparentForMouseEvents) || !w->geometry().contains(p))
      continue;
    const QPoint inside = p - w->pos();
    if (!w->mask().isEmpty() && !w->mask().contains(inside)) continue;
    if (QWidget* deeper = widget_under(w, inside, skip)) return deeper;
    return w;
  }
  return nullptr;
}

// Makes `span` reach [lo, hi) as well; an empty span (first >= second) becomes it.
void widen(std::pair<int, int>& span, int lo, int hi) {
  if (span.first >= span.second)
    span = {lo, hi};
  else
    span = {std::min(span.first, lo), std::max(span.second, hi)};
}

// Where a picture holds colour, row by row of its logical pixels: the span of its coloured pixels,
// a pixel wider on each side and reaching a row further up and down, for a picture laid between
// pixels; empty rows are {0, 0}.
std::vector<std::pair<int, int>> ink_of(const QPixmap& pic) {
  const QImage img = pic.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const double dpr = pic.devicePixelRatio();
  std::vector<std::pair<int, int>> rows(static_cast<size_t>(std::ceil(img.height() / dpr)) + 2, {0, 0});
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    int lo = 0, hi = img.width() - 1;
    while (lo <= hi && !qAlpha(line[lo])) ++lo;
    while (hi >= lo && !qAlpha(line[hi])) --hi;
    if (lo > hi) continue;
    const int row = static_cast<int>(y / dpr);
    const int l = static_cast<int>(std::floor(lo / dpr)) - 1,
              r = static_cast<int>(std::ceil((hi + 1) / dpr)) + 1;
    for (int i = std::max(0, row - 1); i <= std::min(static_cast<int>(rows.size()) - 1, row + 1); ++i)
      widen(rows[static_cast<size_t>(i)], l, r);
  }
  return rows;
}

}  // namespace

Companion::Companion(AppState& state_, QWidget* host_, Options options)
    : QWidget(host_),
      state(state_),
      host(host_),
      h(options.height),
      left(options.left),
      position(*options.position),
      anchor(std::move(options.anchor)),
      draw(options.draw ? std::move(options.draw) : default_draw()),
      clears(options.keep_clear) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  // The pointer over her tells her when the student reaches for what lies beneath.
  setMouseTracking(true);
  _t0 = now();
  _next_blink = _t0 + 2.0 + 3.0 * draw();
  resize(BUBBLE_W + static_cast<int>(h * 0.55) + 30, h + 120);
  _timer = new QTimer(this);
  connect(_timer, &QTimer::timeout, this, [this] { _tick(); });
  _timer->start(50);
  host->installEventFilter(this);
  if (clears) {
    // A page laid out anew (an answer shown, a bar that comes, a list scrolled) may now lie
    // under her, or leave her room again.
    auto* watch = new LayoutWatch(
        host, [this] { keep_clear(); }, this);
    watch->ignore(this);
  }
  update_mask();
  follow();
}

Companion::Companion(AppState& state_, QWidget* host_) : Companion(state_, host_, Options()) {}

Companion::~Companion() {
  if (_filtering) qApp->removeEventFilter(this);
}

double Companion::now() const {
  return state.clock().monotonic();
}

bool Companion::host_shown() const {
  return host && host->isVisible() && !(host->windowState() & Qt::WindowMinimized);
}

QPoint Companion::_local_default() const {
  if (anchor)
    if (std::optional<QPoint> p = anchor(*this)) return *p;
  return {host->width() - width() - 18, host->height() - height() - 70};
}

QPoint Companion::clamp(QPoint p) const {
  return {std::max(0, std::min(p.x(), host->width() - width())),
          std::max(0, std::min(p.y(), host->height() - height()))};
}

QPoint Companion::home_place() const {
  QPoint p;
  if (const auto saved = saved_position(state.config, position.key))
    p = QPoint(static_cast<int>(saved->first * std::max(1, host->width() - width())),
               static_cast<int>(saved->second * std::max(1, host->height() - height())));
  else
    p = _local_default();
  return clamp(p);
}

void Companion::place() {
  if (!host) return;
  move(home_place());
  keep_clear();
}

QRegion Companion::work_region() const {
  return host ? korvane::work_region(host, {this}) : QRegion();
}

void Companion::keep_clear() {
  if (!host || !clears || _press) return;
  // Out of sight she looks again only while her page shows her.
  if (!isVisible() && !(_blocked && host_shown() && !paused)) return;
  const QRegion work = work_region();
  const QPoint home = home_place();
  const auto place_of = [&](const QRegion& mine) -> std::optional<QPoint> {
    const auto clear_at = [&](QPoint p) { return !work.intersects(mine.translated(p)); };
    if (clear_at(home)) return home;
    // Already aside and still clear, she stays rather than hop closer at each change.
    if (isVisible() && clear_at(pos()) && host->rect().contains(mine.translated(pos()).boundingRect()))
      return pos();
    // What she shows stays inside the window; the empty rest of her box may reach past its edge,
    // so that her figure alone finds room in a narrow free column.
    const QRect shown = mine.boundingRect();
    const QRect span(QPoint(-shown.left(), -shown.top()),
                     QPoint(host->width() - 1 - shown.right(), host->height() - 1 - shown.bottom()));
    return free_place(work, mine, home, span);
  };
  std::optional<QPoint> at = place_of(mask().isEmpty() ? QRegion(rect()) : mask());
  if (!at && !_text.isEmpty()) {
    // No room for her line: she keeps it to herself rather than say it over the page.
    at = place_of(QRegion(figure_area()));
    if (at) {
      // The page is painted again where the bubble stood: a mask that shrinks alone leaves it on
      // the screen.
      const QRegion bubble = mask() - QRegion(figure_area());
      _text.clear();
      update_mask();
      if (QWidget* under = parentWidget()) under->update(bubble.translated(pos()));
      repaint_all();
    }
  }
  if (at) {
    if (pos() != *at) move(*at);
    if (_blocked) {
      _blocked = false;
      show();
      raise();
    }
    return;
  }
  // Nowhere free: she waits out of sight until the page leaves her room.
  _blocked = true;
  hide();
}

bool Companion::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() && isVisible()) {
    // Typing in a field she stands over: she steps out of its way.
    auto* w = static_cast<QWidget*>(watched);
    if (w != this && w->window() == window() &&
        mask().intersects(QRect(mapFromGlobal(w->mapToGlobal(QPoint())), w->size())))
      make_way();
  }
  if (watched == host) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::WindowStateChange:
        QTimer::singleShot(0, this, [this] { follow(); });
        break;
      case QEvent::Hide:
        hide();
        break;
      default:
        break;
    }
  }
  return false;
}

void Companion::follow() {
  if (!host_shown() || paused) {
    hide();
    return;
  }
  if (!clears) {
    place();
    show();
    raise();
    return;
  }
  // Out of sight, she shows again only where she finds room.
  if (!isVisible()) _blocked = true;
  place();
  if (isVisible()) raise();
}

void Companion::say(const QString& text, double seconds, const QString& pose) {
  _text = keep_marks(text);
  _text_until = now() + seconds;
  if (!pose.isEmpty()) {
    _pose = pose;
    _pose_until = now() + seconds;
  }
  update_mask();
  // Her bubble is drawn whole over the page, whatever was raised since she last spoke, and
  // never over what the student reads or works with.
  raise();
  keep_clear();
  repaint_all();
}

QFont Companion::_bubble_font() const {
  QFont f(QString::fromLatin1(FONT_FAMILY));
  f.setPixelSize(13);
  f.setBold(true);
  return f;
}

QRectF Companion::_bubble_rect(const QRectF& r) const {
  // The line is measured once: her mask, her hit test and every paint ask for its box.
  if (_measured_text != _text || !_measured) {
    const QFontMetricsF fm(_bubble_font());
    _measured = fm.boundingRect(QRectF(0, 0, BUBBLE_W - 28, 400), Qt::TextWordWrap, _text).size();
    _measured_text = _text;
  }
  const double bw = _measured->width() + 28, bh = _measured->height() + 22;
  const double x = left ? std::min(width() - bw - 4, r.right() - 26) : std::max(4.0, r.left() - bw + 26);
  const double y = std::max(4.0, r.top() + 4 - bh);
  return {x, y, bw, bh};
}

Companion::Shown Companion::shown() const {
  const QRectF figure = _chibi_rect();
  return {_text, _text_until, _pose, figure, _text.isEmpty() ? QRectF() : _bubble_rect(figure)};
}

void Companion::_tick() {
  const double t = now();
  if (t >= _next_blink) {
    _blink_until = t + 0.14;
    _next_blink = t + 2.5 + 3.5 * draw();
    if (draw() < 0.18) _next_blink = t + 0.35;
  }
  bool whole = false;
  // The bubble's place is painted once more without it, under the mask that still holds it, and
  // the mask let go of it at the next step: a mask that shrinks alone leaves the old bubble on
  // the screen.
  if (_mask_stale) {
    _mask_stale = false;
    update_mask();
  }
  if (!_text.isEmpty() && t > _text_until) {
    _text.clear();
    _mask_stale = true;
    whole = true;
  }
  if (_pose != QLatin1String("salut") && t > _pose_until) _pose = QStringLiteral("salut");
  if (!isVisible()) {
    // Waiting out of sight, she looks for room twice a second.
    if (_blocked && ++_clear_ticks >= CLEAR_EVERY) {
      _clear_ticks = 0;
      if (window_active(window())) keep_clear();
    }
    return;
  }
  // The page beneath her changes (an answer shown, a bar that comes): she looks twice a second.
  if (++_clear_ticks >= CLEAR_EVERY || whole) {
    _clear_ticks = 0;
    if (window_active(window())) keep_clear();
  }
  if (testAttribute(Qt::WA_TransparentForMouseEvents)) {
    // Let through, she no longer hears the pointer: she looks where it is.
    const QPoint at = mapFromGlobal(QCursor::pos());
    if (mask().contains(at) && work_under(at)) make_way();
  }
  const double before = _opacity;
  ease();
  whole = whole || _opacity != before;
  // While her window is in the background she stands still, and costs nothing. In front, a step
  // repaints her only when her figure moved by a pixel or changed its frame: everything under her
  // is painted again with her.
  if (whole) {
    repaint_all();
  } else if (window_active(window())) {
    const Pose next = pose_at(t);
    if (_painted == next) {
      _waiting_since.reset();
    } else {
      // Over a backdrop that repaints every frame, her change waits for its next pass, a few
      // hundredths of a second at most: two passes a frame would copy everything beneath her twice.
      if (!_waiting_since) _waiting_since = t;
      if (window_repaints(t) && t - *_waiting_since < RIDE_GAP) return;
      update(_painted ? drawn(*_painted, next) : QRegion(figure_area()));
      _painted = next;
      _asked_pass = true;
      _waiting_since.reset();
    }
  }
}

bool Companion::window_repaints(double t) const {
  return _passes_in_row >= 2 && t - _last_pass < RIDE_GAP;
}

void Companion::on_window_pass() {
  const double t = now();
  if (_asked_pass) {
    _asked_pass = false;
  } else {
    _passes_in_row = t - _last_pass < RIDE_GAP ? std::min(_passes_in_row + 1, 2) : 0;
    _last_pass = t;
  }
  if (!_painted || !isVisible() || !window_active(window())) return;
  // Asked for before the pass paints, her change joins it.
  const Pose next = pose_at(t);
  if (*_painted != next) {
    update(drawn(*_painted, next));
    _painted = next;
  }
  _waiting_since.reset();
}

void Companion::make_way() {
  if (_press) return;  // she is being dragged
  _work_until = now() + WORK_GRACE;
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void Companion::ease() {
  const double target = now() < _work_until ? FADED : 1.0;
  if (_opacity < target)
    _opacity = std::min(target, _opacity + 0.2);
  else
    _opacity = std::max(target, _opacity - 0.3);
  if (_opacity >= 1.0 && now() >= _work_until) setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

bool Companion::work_under(QPoint local) {
  if (!host) return false;
  for (QWidget* w = widget_under(host, mapTo(host, local), this); w && w != host; w = w->parentWidget())
    if (is_work(w)) return true;
  return false;
}

QRect Companion::figure_area() const {
  // The pixmap starts 8 px above r and floats 4 px, hops 7 px, and rocks by 2°; the shadow lies
  // under her feet.
  return _chibi_rect().adjusted(-10, -24, 10, 6).toAlignedRect();
}

QRectF Companion::_chibi_rect() const {
  const QPixmap pix = frame(QStringLiteral("salut"), h, devicePixelRatioF());
  const double w = pix.isNull() ? 0.0 : pix.width() / pix.devicePixelRatio();
  return {left ? 6.0 : width() - w - 6.0, static_cast<double>(height() - h - 6), w, static_cast<double>(h)};
}

void Companion::update_mask() {
  QRegion region(figure_area());
  if (!_text.isEmpty()) region += bubble_area(_bubble_rect(_chibi_rect()));
  setMask(region);
}

Companion::Pose Companion::pose_at(double t_now) const {
  const double t = t_now - _t0;
  const double lift = 4.0 * std::sin(1.7 * t);
  double bob = lift;
  const double e = t_now - _hop_t;
  if (e >= 0 && e < 0.35) bob -= 7 * std::sin(PI * e / 0.35);
  const bool blink = _pose == QLatin1String("salut") && t_now < _blink_until;
  return {blink ? QStringLiteral("cligne") : _pose, static_cast<int>(std::lround(bob)),
          static_cast<int>(std::lround(4 * 2.0 * std::sin(0.9 * t))), static_cast<int>(std::lround(lift)),
          _opacity};
}

void Companion::keep_for(const QRectF& r, double dpr) {
  if (r == _kept_for && dpr == _kept_dpr) return;
  _tilted.clear();
  _shadows.clear();
  _kept_for = r;
  _kept_dpr = dpr;
}

const Companion::Kept& Companion::tilted(const QString& name, int tilt) {
  auto [it, fresh] = _tilted.try_emplace({name, tilt});
  if (!fresh) return it->second;
  const QRectF& r = _kept_for;
  const double dpr = _kept_dpr;
  // The frame's rectangle starts 8 px above r, rocked about the middle of r's base line; 2° move
  // her corners by less than 10 px sideways and 4 px up or down.
  const QRectF area = r.adjusted(-10, -12, 10, -4);
  QPixmap pic(QSize(int(std::ceil(area.width() * dpr)), int(std::ceil(area.height() * dpr))));
  pic.setDevicePixelRatio(dpr);
  pic.fill(Qt::transparent);
  const QPixmap pix = frame(name, h, dpr);
  if (!pix.isNull()) {
    QPainter q(&pic);
    q.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    q.translate(-area.topLeft());
    q.translate(r.center().x(), r.bottom());
    q.rotate(tilt / 4.0);
    q.translate(-r.center().x(), -r.bottom());
    q.drawPixmap(QPointF(r.left(), r.top() - 8), pix);
  }
  it->second = {pic, area.topLeft(), ink_of(pic)};
  return it->second;
}

const Companion::Kept& Companion::shadow(int lift) {
  auto [it, fresh] = _shadows.try_emplace(lift);
  if (!fresh) return it->second;
  const QRectF& r = _kept_for;
  const double dpr = _kept_dpr;
  // The shadow is widest when she floats highest; it neither sways nor follows the hop.
  const double sw = r.width() * (0.62 - 0.03 * lift / 4.0);
  const QPointF centre(r.center().x(), r.bottom() - 2);
  const QRect area =
      QRectF(centre.x() - sw / 2, centre.y() - 5, sw, 10).toAlignedRect().adjusted(-1, -1, 1, 1);
  QPixmap pic(area.size() * dpr);
  pic.setDevicePixelRatio(dpr);
  pic.fill(Qt::transparent);
  {
    QPainter q(&pic);
    q.setRenderHint(QPainter::Antialiasing);
    q.translate(-area.topLeft());
    q.setPen(Qt::NoPen);
    q.setBrush(QColor(61, 36, 51, 34));
    q.drawEllipse(centre, sw / 2, 5);
  }
  it->second = {pic, area.topLeft(),
                std::vector(static_cast<size_t>(area.height()), std::pair{0, area.width()})};
  return it->second;
}

QRegion Companion::drawn(const Pose& one, const Pose& other) {
  keep_for(_chibi_rect(), devicePixelRatioF());
  // One rectangle per band of her rows, as wide as the colour of both poses in it: a few dozen
  // rectangles for everything under her to repaint and for the copy to the screen.
  constexpr int BAND = 8;
  std::vector<std::pair<int, int>> bands(static_cast<size_t>((height() + BAND - 1) / BAND), {0, 0});
  const auto add = [&](const Kept& kept, QPoint at) {
    for (size_t y = 0; y < kept.ink.size(); ++y) {
      const auto [lo, hi] = kept.ink[y];
      const int row = static_cast<int>(y) + at.y();
      if (lo >= hi || row < 0 || row >= height()) continue;
      const int x0 = std::max(0, lo + at.x()), x1 = std::min(width(), hi + at.x());
      if (x0 < x1) widen(bands[static_cast<size_t>(row / BAND)], x0, x1);
    }
  };
  for (const Pose* pose : {&one, &other}) {
    const Kept& figure = tilted(pose->frame, pose->tilt);
    const QPointF at = figure.at + QPointF(0, pose->bob);
    add(figure, QPoint(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))));
    const Kept& under = shadow(pose->lift);
    add(under, under.at.toPoint());
  }
  std::vector<QRect> rects;
  for (size_t i = 0; i < bands.size(); ++i)
    if (bands[i].first < bands[i].second) {
      const int top = static_cast<int>(i) * BAND;
      rects.emplace_back(bands[i].first, top, bands[i].second - bands[i].first,
                         std::min(BAND, height() - top));
    }
  QRegion out;
  out.setRects(rects.data(), static_cast<int>(rects.size()));
  return out;
}

void Companion::repaint_all() {
  _painted = pose_at(now());
  _asked_pass = true;
  update();
}

void Companion::paintEvent(QPaintEvent* event) {
  keep_for(_chibi_rect(), devicePixelRatioF());
  // A paint asked for by what lies beneath her covers only part of her: she is drawn there as she
  // stands on the screen, and moves only in a paint that holds all she changes.
  const Pose pose = pose_at(now());
  if (!_painted || (*_painted != pose && (drawn(*_painted, pose) - event->region()).isEmpty()))
    _painted = pose;
  // A child paints over her host's own pixels: clearing to transparent would punch black holes.
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  p.setOpacity(_opacity);
  const Kept& under = shadow(_painted->lift);
  p.drawPixmap(under.at, under.pixmap);
  // Whole pixels of float on a picture of the device's own pixels: a plain copy, no resampling.
  const Kept& figure = tilted(_painted->frame, _painted->tilt);
  draw_in_bands(p, event->region(), figure.at + QPointF(0, _painted->bob), figure.pixmap);
  if (!_text.isEmpty()) _paint_bubble(p, _kept_for, event->region());
}

void Companion::_paint_bubble(QPainter& p, const QRectF& r, const QRegion& region) {
  // Drawn once per line as a picture: she repaints twenty times a second while the bubble stands
  // still, and laying out its text (emoji above all) costs more than all the rest of her frame.
  const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const QRectF rect = _bubble_rect(r);
  const QRect area = bubble_area(rect);
  if (_bubble.text != _text || _bubble.area != area || _bubble.pixmap.devicePixelRatio() != dpr) {
    QPixmap pix(QSize(int(std::ceil(area.width() * dpr)), int(std::ceil(area.height() * dpr))));
    pix.setDevicePixelRatio(dpr);
    pix.fill(Qt::transparent);
    QPainter q(&pix);
    q.setRenderHints(p.renderHints());
    q.translate(-area.topLeft());
    draw_bubble(q, r, rect);
    q.end();
    _bubble = {_text, area, std::move(pix)};
  }
  draw_in_bands(p, region, area.topLeft(), _bubble.pixmap);
}

QRect Companion::bubble_area(const QRectF& rect) {
  // The bubble with its outline, its tail 12 px below it and its shadow 2 px lower still.
  return rect.adjusted(-3, -3, 3, 17).toAlignedRect();
}

void Companion::draw_bubble(QPainter& p, const QRectF& r, const QRectF& rect) const {
  p.setFont(_bubble_font());
  QPainterPath path;
  path.addRoundedRect(rect, 14, 14);
  QPainterPath tail;
  const double b = rect.bottom();
  if (left) {
    const double tx = std::max(rect.left() + 26, r.center().x() + 10);
    tail.moveTo(tx + 9, b - 1);
    tail.lineTo(tx - 9, b - 1);
    tail.lineTo(tx - 14, b + 12);
  } else {
    const double tx = std::min(rect.right() - 26, r.center().x() - 10);
    tail.moveTo(tx - 9, b - 1);
    tail.lineTo(tx + 9, b - 1);
    tail.lineTo(tx + 14, b + 12);
  }
  tail.closeSubpath();
  path = path.united(tail);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 30));
  p.drawPath(path.translated(0, 2));
  p.setPen(QPen(PINK, 1.6));
  p.setBrush(QColor(0xFF, 0xF7, 0xFA));
  p.drawPath(path);
  p.setPen(INK);
  p.drawText(rect.adjusted(14, 10, -14, -10), Qt::TextWordWrap, _text);
}

bool Companion::_on_her(QPointF pt) const {
  const QRectF r = _chibi_rect();
  if (r.adjusted(-4, -14, 4, 4).contains(pt)) return true;
  return !_text.isEmpty() && _bubble_rect(r).adjusted(0, 0, 0, 12).contains(pt);
}

void Companion::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !_on_her(event->position())) {
    event->ignore();
    return;
  }
  _press = std::pair{event->globalPosition().toPoint(), pos()};
  _moved = false;
}

void Companion::enterEvent(QEnterEvent* event) {
  if (work_under(event->position().toPoint())) make_way();
  QWidget::enterEvent(event);
}

void Companion::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!_filtering) qApp->installEventFilter(this);
  _filtering = true;
  if (!_passes) _passes = new PassWatch([this] { on_window_pass(); }, this);
  window()->installEventFilter(_passes);
}

void Companion::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (_filtering) qApp->removeEventFilter(this);
  _filtering = false;
  if (_passes) window()->removeEventFilter(_passes);
}

void Companion::mouseMoveEvent(QMouseEvent* event) {
  if (!_press) {
    if (work_under(event->position().toPoint())) make_way();
    return;
  }
  const QPoint d = event->globalPosition().toPoint() - _press->first;
  if (d.manhattanLength() > 6) {
    _moved = true;
    move(clamp(_press->second + d));
  }
}

void Companion::mouseReleaseEvent(QMouseEvent*) {
  if (!_press) return;
  _press.reset();
  if (_moved) {
    position.write(state.config, Json::array({position_fraction(x(), host->width() - width()),
                                              position_fraction(y(), host->height() - height())}));
    state.save_config(host);
  } else {
    poked();
  }
}

QString Companion::pick(const Pool& pool) {
  std::vector<QString> last;
  if (pool.size > 1) {
    const size_t keep = std::min<size_t>(8, pool.size - 1);
    const size_t from = _recent.size() > keep ? _recent.size() - keep : 0;
    last.assign(_recent.begin() + static_cast<std::ptrdiff_t>(from), _recent.end());
  }
  std::vector<QString> fresh;
  for (int i = 0; i < pool.size; ++i)
    if (std::find(last.begin(), last.end(), pool.at(i)) == last.end()) fresh.push_back(pool.at(i));
  if (fresh.empty())
    for (int i = 0; i < pool.size; ++i) fresh.push_back(pool.at(i));
  const QString chosen = fresh[below(draw, static_cast<int>(fresh.size()))];
  _recent.push_back(chosen);
  while (_recent.size() > 8) _recent.pop_front();
  return fmt(chosen, first_name(state.config));
}

void Companion::poked() {
  const double t = now();
  if (draw() < 0.3) _hop_t = t;
  std::erase_if(_clicks, [t](double c) { return t - c >= 4.0; });
  _clicks.push_back(t);
  ++_silent;
  if (_silent < talk_at) {
    repaint_all();
    return;
  }
  _silent = 0;
  if (quiet) {
    talk_at = 5 + below(draw, 4);
    say(pick(REVIEW_HUSH), 4.0);
    return;
  }
  talk_at = 2 + below(draw, 2);
  if (_clicks.size() >= 5)
    say(pick(TICKLED), 5.0, QStringLiteral("coeur"));
  else if (draw() < 0.3)
    say(pick(CHEERS), 7.0, draw() < 0.5 ? QStringLiteral("coeur") : QString());
  else
    say(pick(POKES), 5.0);
}

}  // namespace korvane::chibi
