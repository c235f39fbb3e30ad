#include "ui/messages/party.h"

#include "ui/kit/layer_paint.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <tuple>

namespace korvane {

namespace {

const CardStyle BIRTHDAY{"#FFE4EC", "#FFF3D6", "#E0457B", "#4A1730"};
const CardStyle CONGRATS{"#E3F2FF", "#E9FBEF", "#1F6F99", "#10283A"};
const CardStyle SIMPLE{"#F5F7FA", "#FFFFFF", "#475569", "#0F172A"};

}  // namespace

const char* const BALLOON_COLS[6] = {"#F472B6", "#FBBF24", "#60A5FA", "#A78BFA", "#34D399", "#FB7185"};

bool known_style(const QString& style) {
  return style == QLatin1String("anniversaire") || style == QLatin1String("felicitations") ||
         style == QLatin1String("simple");
}

const CardStyle& card_style(const QString& style) {
  if (style == QLatin1String("anniversaire")) return BIRTHDAY;
  if (style == QLatin1String("felicitations")) return CONGRATS;
  return SIMPLE;
}

Party::Party(const QString& style_name, QWidget* parent) : QWidget(parent), style(style_name) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  std::mt19937 rng{std::random_device{}()};
  auto uniform = [&rng](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  if (style == QLatin1String("anniversaire")) {
    for (int i = 0; i < 9; ++i) {
      Balloon b{};
      b.x = uniform(0.04, 0.96);
      b.y = uniform(0.2, 1.3);
      b.v = uniform(0.035, 0.07);
      b.s = uniform(0.8, 1.25);
      b.c = QColor(BALLOON_COLS[std::uniform_int_distribution<int>(0, 5)(rng)]);
      b.ph = uniform(0, 6.28);
      balloons.push_back(b);
    }
  }
  timer = new QTimer(this);
  timer->setInterval(40);
  connect(timer, &QTimer::timeout, this, &Party::step);
}

void Party::showEvent(QShowEvent*) {
  timer->start();
}

void Party::hideEvent(QHideEvent*) {
  // A hidden card costs nothing.
  timer->stop();
}

namespace {
// The cake's place: centred, its plate's top 150 pixels from the top.
constexpr double CAKE_BASE = 150;
}  // namespace

QRect Party::balloon_rect(const Balloon& b) const {
  const double r = 17 * b.s;
  const double X = b.x * width() + 6 * std::sin(1.3 * t + b.ph), Y = b.y * height();
  const double half = std::max(0.86 * r, 4.5) + 3;  // the body, or the string's bend and the knot
  return QRectF(X - half, Y - 1.05 * r - 3, 2 * half, (1.05 + 2.7) * r + 6).toAlignedRect();
}

QRect Party::flames_rect() const {
  // Three candles 20 pixels apart; a glow up to 10.7 × 13 pixels round each flame.
  const double cx = width() / 2.0;
  return QRectF(cx - 20 - 14, CAKE_BASE - 98 - 16, 40 + 28, 32).toAlignedRect();
}

void Party::step() {
  std::vector<QRect> before;
  for (const auto& b : balloons) before.push_back(balloon_rect(b));
  t += 0.04;
  for (auto& b : balloons) {
    b.y -= b.v * 0.04;
    if (b.y < -0.2) b.y = 1.15;
  }
  QRegion dirty;
  for (size_t i = 0; i < balloons.size(); ++i) {
    const QRect now = balloon_rect(balloons[i]);
    // A balloon moves less than a pixel a step: one rectangle covers both places, unless it
    // wrapped from the top to the bottom.
    if (now.intersects(before[i])) {
      dirty += now.united(before[i]);
    } else {
      dirty += now;
      dirty += before[i];
    }
  }
  if (style == QLatin1String("anniversaire")) dirty += flames_rect();
  last_dirty = dirty & rect();
  update(last_dirty);
}

void Party::paintEvent(QPaintEvent* e) {
  const double dpr = devicePixelRatioF();
  QRegion region = e->region() & rect();
  if (fit_picture(frame_, *this, QImage::Format_ARGB32_Premultiplied)) {
    region = rect();  // a new picture is painted whole
    const CardStyle& c = card_style(style);
    backdrop_ = QImage(frame_.size(), QImage::Format_ARGB32_Premultiplied);
    backdrop_.setDevicePixelRatio(dpr);
    QPainter bp(&backdrop_);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(c.top));
    g.setColorAt(1, QColor(c.bottom));
    bp.fillRect(rect(), g);
  }
  // Painted on a pool thread into the kept picture: the raster engine then fills each shape at
  // once instead of handing its scan lines to other threads and waiting.
  paint_into(frame_, region, [&](QPainter& p) { paint_frame(p, region); });
  blit_region(this, frame_, e->region() & rect());
}

void Party::paint_frame(QPainter& p, const QRegion& region) {
  // Rectangle by rectangle, each under a clip of its own: under the region's clip of many
  // rectangles the engine lays a picture span by span and hands the taller ones (a balloon at
  // twice the size) to its thread pool, waiting for them, where under one rectangle it blends the
  // rows at once. The rectangles do not overlap: no pixel is drawn twice.
  for (const QRect& r : region) {
    p.setClipRect(r);
    paint_piece(p, r);
  }
}

void Party::paint_piece(QPainter& p, const QRect& piece) {
  const CardStyle& c = card_style(style);
  const double ground_dpr = backdrop_.devicePixelRatio();
  p.drawImage(QRectF(piece), backdrop_,
              QRectF(QPointF(piece.topLeft()) * ground_dpr, QSizeF(piece.size()) * ground_dpr));
  p.setRenderHint(QPainter::Antialiasing);
  const double w = width(), h = height();
  for (size_t i = 0; i < balloons.size(); ++i) {
    const Balloon& b = balloons[i];
    if (!balloon_rect(b).intersects(piece)) continue;
    const double r = 17 * b.s;
    const double X = b.x * w + 6 * std::sin(1.3 * t + b.ph), Y = b.y * h;
    // Each balloon is drawn once per half-pixel place into a sprite and copied: its shape never
    // changes, only where it floats.
    const int left = int(std::ceil(std::max(0.86 * r, 4.5) + 3)), top = int(std::ceil(1.05 * r + 3));
    const double fx = std::floor(X), fy = std::floor(Y);
    const int qx = int(std::lround((X - fx) * 2)), qy = int(std::lround((Y - fy) * 2));
    const double dpr = p.device()->devicePixelRatioF();
    const auto key = std::tuple(i, qx, qy, int(std::lround(dpr * 100)));
    auto it = balloon_sprites_.find(key);
    if (it == balloon_sprites_.end()) {
      const QSizeF size(2 * left + 2, top + 2.7 * r + 6);
      QImage sprite((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
      sprite.setDevicePixelRatio(dpr);
      sprite.fill(Qt::transparent);
      QPainter sp(&sprite);
      sp.setRenderHint(QPainter::Antialiasing);
      paint_balloon(sp, b, QPointF(left + qx / 2.0, top + qy / 2.0));
      sp.end();
      it = balloon_sprites_.emplace(key, std::move(sprite)).first;
    }
    p.drawImage(QPointF(fx - left, fy - top), it->second);
  }
  if (style == QLatin1String("anniversaire")) {
    // The cake stands still but for its flames: its body is drawn once into a sprite and copied.
    const double dpr = p.device()->devicePixelRatioF();
    const double cx = w / 2;
    const QRect place(int(std::floor(cx)) - 76, int(CAKE_BASE) - 92, 152, 106);
    const auto key = std::tuple(place.left(), int(std::lround(dpr * 100)));
    if (cake_key_ != key) {
      cake_sprite_ = QImage((QSizeF(place.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
      cake_sprite_.setDevicePixelRatio(dpr);
      cake_sprite_.fill(Qt::transparent);
      QPainter sp(&cake_sprite_);
      sp.setRenderHint(QPainter::Antialiasing);
      sp.translate(-QPointF(place.topLeft()));
      cake_body(sp, cx, CAKE_BASE, QColor(c.accent));
      sp.end();
      cake_key_ = key;
    }
    if (piece.intersects(place)) p.drawImage(place.topLeft(), cake_sprite_);
    if (piece.intersects(flames_rect())) cake_flames(p, cx, CAKE_BASE);
  }
}

void Party::paint_balloon(QPainter& p, const Balloon& b, QPointF centre) {
  const double r = 17 * b.s;
  const double X = centre.x(), Y = centre.y();
  p.setPen(QPen(QColor(120, 90, 100, 120), 1));
  p.setBrush(Qt::NoBrush);
  QPainterPath string(QPointF(X, Y + 1.15 * r));
  string.cubicTo(QPointF(X - 4, Y + 1.6 * r), QPointF(X + 4, Y + 2.1 * r), QPointF(X, Y + 2.7 * r));
  p.drawPath(string);
  p.setPen(Qt::NoPen);
  QColor body = b.c;
  body.setAlpha(170);
  p.setBrush(body);
  p.drawEllipse(QPointF(X, Y), 0.86 * r, 1.05 * r);
  const QPointF knot[3] = {{X - 3, Y + 1.18 * r}, {X + 3, Y + 1.18 * r}, {X, Y + 1.02 * r}};
  p.drawPolygon(knot, 3);
  p.setBrush(QColor(255, 255, 255, 120));
  p.drawEllipse(QPointF(X - 0.3 * r, Y - 0.4 * r), 0.16 * r, 0.26 * r);
}

void Party::cake_body(QPainter& p, double cx, double base, const QColor& accent) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 25));
  p.drawEllipse(QPointF(cx, base + 4), 70, 8);
  p.setBrush(QColor("#FFFFFF"));
  p.drawRoundedRect(QRectF(cx - 74, base - 6, 148, 10), 5, 5);
  p.setBrush(QColor("#F9A8C9"));
  p.drawRoundedRect(QRectF(cx - 58, base - 40, 116, 36), 8, 8);
  p.setBrush(QColor("#FDE7F0"));
  p.drawRoundedRect(QRectF(cx - 38, base - 66, 76, 28), 7, 7);
  auto cream = [&p](double x0, double x1, double y) {
    QPainterPath path(QPointF(x0, y));
    for (int k = 0; k <= 7; ++k) path.lineTo(x0 + (x1 - x0) * k / 7, y + (k % 2 ? 6 : 2));
    path.lineTo(x1, y - 2);
    path.lineTo(x0, y - 2);
    path.closeSubpath();
    p.setBrush(QColor("#FFFFFF"));
    p.drawPath(path);
  };
  cream(cx - 58, cx + 58, base - 40);
  cream(cx - 38, cx + 38, base - 66);
  p.setBrush(accent);
  for (int k = 0; k < 6; ++k) p.drawEllipse(QPointF(cx - 45 + 18 * k, base - 18), 2.6, 2.6);
  for (int k = 0; k < 3; ++k) {
    const double x = cx - 20 + 20 * k;
    p.setBrush(QColor("#FFFFFF"));
    p.drawRoundedRect(QRectF(x - 3, base - 90, 6, 24), 2, 2);
    p.setBrush(QColor("#F472B6"));
    for (int st = 0; st < 3; ++st) p.drawRect(QRectF(x - 3, base - 86 + 7 * st, 6, 2));
  }
}

// Each candle's glow and flame, over its own candle only: the candles stand farther apart than a
// glow reaches. A flame is drawn once per two-hundredth of its flicker and half-pixel place into a
// sprite and copied: drawn as shapes, the glow's soft edge makes it one the engine hands to its
// thread pool, at every frame.
void Party::cake_flames(QPainter& p, double cx, double base) {
  const double dpr = p.device()->devicePixelRatioF();
  for (int k = 0; k < 3; ++k) {
    const double x = cx - 20 + 20 * k;
    const int flicker = int(std::lround(0.18 * std::sin(9 * t + 2 * k) * 200));
    const double fx = std::floor(x);
    const int qx = int(std::lround((x - fx) * 2));
    const auto key = std::tuple(flicker, qx, int(std::lround(dpr * 100)));
    auto it = flame_sprites_.find(key);
    if (it == flame_sprites_.end()) {
      QImage sprite((QSizeF(FLAME_W, FLAME_H) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
      sprite.setDevicePixelRatio(dpr);
      sprite.fill(Qt::transparent);
      QPainter sp(&sprite);
      sp.setRenderHint(QPainter::Antialiasing);
      paint_flame(sp, QPointF(FLAME_W / 2 + qx / 2.0, FLAME_H / 2), 1 + flicker / 200.0);
      sp.end();
      it = flame_sprites_.emplace(key, std::move(sprite)).first;
    }
    p.drawImage(QPointF(fx - FLAME_W / 2, base - 98 - FLAME_H / 2), it->second);
  }
}

void Party::paint_flame(QPainter& p, QPointF centre, double fl) {
  const double x = centre.x(), y = centre.y();
  p.setPen(Qt::NoPen);
  QColor glow("#FDE68A");
  glow.setAlpha(90);
  p.setBrush(glow);
  p.drawEllipse(centre, 9 * fl, 11 * fl);
  QPainterPath flame(QPointF(x, y - 10 - 4 * (fl - 1)));
  flame.quadTo(QPointF(x + 6 * fl, y), QPointF(x, y + 6));
  flame.quadTo(QPointF(x - 6 * fl, y), QPointF(x, y - 10 - 4 * (fl - 1)));
  flame.closeSubpath();
  p.setBrush(QColor("#F59E0B"));
  p.drawPath(flame);
}

}  // namespace korvane
