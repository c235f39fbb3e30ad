/*
 * Paints the game field in its own W by H units, which frame() places and scales into the widget.
 * Fonts, colours, paths and fixed texts come from one shared Kit, and the clouds from a cache of
 * ready images, so a frame mostly just draws. The layers run from sky, clouds and hills through
 * falling objects and the cat to hearts, score texts and the panel, and later ones cover earlier
 * ones. The game state is only read. The first use of kit() has to come after the application
 * object exists.
 */
#include "art/game/play_area.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "art/cat/cat.h"
#include "art/raster/fill_engine.h"
#include "core/text/french.h"

namespace korvane::game {

namespace {

// The family stands for a narrow face that Debian replaces with a wider one; drawn semi-condensed,
// the rules still take their two lines inside the panel.
QFont game_font(int points, QFont::Weight weight) {
  QFont f(QStringLiteral("Segoe UI"), points, weight);
  f.setStretch(QFont::SemiCondensed);
  return f;
}

// Everything a frame draws with, made once on the first frame (fonts need the application).
struct Kit {
  QColor sky_top{"#9FD3F0"}, sky_low{"#E3F3FB"};
  QColor cloud{255, 255, 255, 235};
  QColor hill_back{"#9ED492"}, hill_front{"#6DBA62"};
  std::array<QColor, 3> leaf_cols{QColor(LEAF_COLS[0]), QColor(LEAF_COLS[1]), QColor(LEAF_COLS[2])};
  QColor croq{"#D9A441"}, croq_hi{"#F6DB8A"};
  QColor star{"#F2C230"};
  QColor drop{"#3B7BD1"}, drop_hi{"#A9CBF2"};
  QColor heart{"#F472B6"};
  QColor gold_txt{"#B45309"};
  QColor veil{255, 255, 255, 170};
  QColor text{"#1F2937"};
  QColor btn_fill{56, 132, 200, 150}, btn_hover{56, 132, 200, 215};
  QColor btn_text{"#FFFFFF"};
  QFont font_big = game_font(22, QFont::Bold);
  QFont font_mid = game_font(13, QFont::DemiBold);
  QFont font_pop = game_font(12, QFont::Bold);
  QFont font_btn = game_font(14, QFont::Bold);
  QPainterPath star_path = _star_path(), drop_path = _drop_path(), leaf_path = _leaf_path();
  QRectF area{0, 0, W, H};
  QRectF panel{PANEL.x, PANEL.y, PANEL.w, PANEL.h};
  QRectF btn{BTN.x, BTN.y, BTN.w, BTN.h};
  QRectF title{PANEL.x, PANEL.y + 14, PANEL.w, 40};
  QRectF body{PANEL.x + 24, PANEL.y + 58, PANEL.w - 48, 52};
  // Shares the button's row, as the lock text is shown only when there is no button.
  QRectF lock{PANEL.x + 20, BTN.y, PANEL.w - 40, BTN.h};
  QRectF badge{W - 110, 10, 100, 40};
  QString rules = QStringLiteral(
      "Feuille +1 · croquette dorée +5 · étoile ×2 pendant 5 s\nÉvitez la pluie\u00a0: 3 gouttes et la "
      "partie "
      "s'arrête");
  QString x2 = QStringLiteral("×2");
  // The texts a catch can raise, so that a frame converts none of them.
  std::array<std::pair<std::string, QString>, 6> pops{{{"+1", QStringLiteral("+1")},
                                                       {"+2", QStringLiteral("+2")},
                                                       {"+5", QStringLiteral("+5")},
                                                       {"+10", QStringLiteral("+10")},
                                                       {"💧", QStringLiteral("💧")},
                                                       {"×2", QStringLiteral("×2")}}};
  // A text outside the table still works; it is merely converted on each call.
  QString pop_text(const std::string& t) const {
    for (const auto& [key, shown] : pops)
      if (key == t) return shown;
    return QString::fromStdString(t);
  }
};

const Kit& kit() {
  static const Kit k;
  return k;
}

// A cloud of size factor k as the device shows it at scale d: its three ellipses, drawn once and
// copied. Blending a translucent fill costs many times a copy; the clouds are most of the sky.
constexpr double SPRITE_PAD = 2;

QImage cloud_sprite(double k, double d, qreal dpr) {
  // At k = 1 the three ellipses span x from -26 to 72 and y from -30 to 18, hence 98 by 48. The
  // padding on both sides leaves room for the antialiased edge: k = 1 at d = 1.5 gives 151 by 76
  // pixels. Change an ellipse and these numbers, the anchor below and the offsets in draw_clouds
  // must follow.
  QImage im(int(std::ceil(98 * k * d + 2 * SPRITE_PAD)), int(std::ceil(48 * k * d + 2 * SPRITE_PAD)),
            QImage::Format_ARGB32_Premultiplied);
  im.fill(Qt::transparent);
  QPainter q(&im);
  q.setRenderHint(QPainter::Antialiasing, true);
  q.setPen(Qt::NoPen);
  q.setBrush(kit().cloud);
  q.translate(SPRITE_PAD, SPRITE_PAD);
  q.scale(d, d);
  q.translate(26 * k, 30 * k);  // the cloud's anchor, its extent starting at (−26k, −30k)
  q.drawEllipse(QPointF(0, 0), 26 * k, 18 * k);
  q.drawEllipse(QPointF(24 * k, -8 * k), 28 * k, 22 * k);
  q.drawEllipse(QPointF(50 * k, 0), 22 * k, 16 * k);
  q.end();
  // Set after painting: d already counts in device pixels, and a ratio set earlier would make the
  // painter scale a second time.
  im.setDevicePixelRatio(dpr);
  return im;
}

// The sprites of the clouds in view, by size factor and device scale; a game shows five clouds, so
// the cache only fills up when the window is resized again and again, and then starts afresh.
const QImage& cloud_sprite_for(double k, double d, qreal dpr) {
  static std::map<std::tuple<long, long, long>, QImage> cache;
  // Rounding to four decimals gives integer keys, so tiny floating-point differences do not create
  // new sprites.
  const auto key = std::make_tuple(std::lround(k * 1e4), std::lround(d * 1e4), std::lround(dpr * 1e4));
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (cache.size() >= 64) cache.clear();
  // The reference holds until a later call empties the cache, so use it at once and do not store
  // it.
  return cache.emplace(key, cloud_sprite(k, d, dpr)).first->second;
}

void draw_clouds(QPainter& p, const std::vector<CloudRecord>& clouds) {
  const QTransform dev = p.deviceTransform();
  // One factor stands for both axes, which requires a painter scaled evenly and not rotated, as
  // paint_frame sets it up.
  const double d = dev.m11();
  const qreal dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
  p.save();
  p.resetTransform();
  for (const CloudRecord& c : clouds) {
    const QPointF at = dev.map(QPointF(c.x - 26 * c.s, c.y - 30 * c.s)) - QPointF(SPRITE_PAD, SPRITE_PAD);
    // Whole device pixels let the sprite be copied without resampling. The painter still applies
    // the device pixel ratio after resetTransform, so the position is divided by it: device x
    // 101.4 rounds to 101 and is passed as 50.5 at ratio 2.
    p.drawImage(QPointF(std::round(at.x()), std::round(at.y())) / dpr, cloud_sprite_for(c.s, d, dpr));
  }
  p.restore();
}

QColor with_alpha(const QColor& c, double a) {
  QColor out = c;
  // The clamp lets callers pass a plain ratio of remaining life, which may exceed 1.
  out.setAlphaF(static_cast<float>(std::clamp(a, 0.0, 1.0)));
  return out;
}

}  // namespace

QPainterPath _star_path() {
  QPainterPath path;
  for (int i = 0; i < 10; ++i) {
    // Starting at -90 degrees puts the first point at (0, -12), upwards, since y grows downwards.
    // Ten steps of 36 degrees at alternating radii make five points.
    const double a = (-90.0 + 36.0 * i) * std::numbers::pi / 180.0;
    const double r = i % 2 == 0 ? 12.0 : 5.0;
    const QPointF v(r * std::cos(a), r * std::sin(a));
    if (i == 0)
      path.moveTo(v);
    else
      path.lineTo(v);
  }
  path.closeSubpath();
  return path;
}

QPainterPath _drop_path() {
  QPainterPath path;
  path.moveTo(0, -12);
  // A quadratic curve gets only halfway to its control point here: x = 10 yields a half-width of
  // 5, near y = 1.25.
  path.quadTo(10, 4, 0, 9);
  path.quadTo(-10, 4, 0, -12);
  return path;
}

QPainterPath _leaf_path() {
  QPainterPath path;
  // For the same reason the leaf is 8 units thick, not 16. It is centred on the origin so that it
  // spins in place.
  path.moveTo(-12, 0);
  path.quadTo(0, -8, 12, 0);
  path.quadTo(0, 8, -12, 0);
  return path;
}

QString panel_title(const Game& g) {
  return g.message == "fin" ? fr::count(g.score, u"point") : QStringLiteral("Prêt\u00a0?");
}

QString panel_text(const Game& g) {
  return g.message == "fin" ? QString::fromStdString(g.message_sub) : kit().rules;
}

// Sets brushes but no pen, so the caller must have chosen NoPen or the shapes gain an outline. A
// kind other than the three named is drawn as a raindrop.
void _draw_obj(QPainter& p, const FallingObject& o) {
  const Kit& k = kit();
  p.save();
  p.translate(o.x, o.y);
  if (o.k == "leaf") {
    p.rotate(o.rot);
    // The clamp keeps a stray colour number inside the array of three.
    p.setBrush(k.leaf_cols[static_cast<size_t>(std::clamp(o.col, 0, 2))]);
    p.drawPath(k.leaf_path);
  } else if (o.k == "croq") {
    p.setBrush(k.croq);
    p.drawEllipse(QPointF(0, 0), 10, 9);
    p.setBrush(k.croq_hi);
    p.drawEllipse(QPointF(-3, -3), 3.5, 3);
  } else if (o.k == "star") {
    p.rotate(o.rot * 0.5);
    p.setBrush(k.star);
    p.drawPath(k.star_path);
  } else {
    p.setBrush(k.drop);
    p.drawPath(k.drop_path);
    p.setBrush(k.drop_hi);
    p.drawEllipse(QPointF(-3, 1), 2.2, 3);
  }
  p.restore();
}

namespace {

void paint_frame(QPainter& p, const Game& g, const QSizeF& size) {
  const Kit& k = kit();
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const Frame fr = frame(size.width(), size.height());
  p.translate(fr.ox, fr.oy);
  p.scale(fr.s, fr.s);
  // The clip is in game units because the transform is already set. It cuts off the hills, whose
  // ellipses reach past the sides and below the field.
  p.setClipRect(k.area);

  QLinearGradient sky(0, 0, 0, H);
  sky.setColorAt(0.0, k.sky_top);
  sky.setColorAt(1.0, k.sky_low);
  p.fillRect(k.area, sky);

  p.setPen(Qt::NoPen);
  draw_clouds(p, g.clouds);

  p.setBrush(k.hill_back);
  p.drawEllipse(QPointF(W * 0.25, H + 60), W * 0.55, 120);
  p.setBrush(k.hill_front);
  p.drawEllipse(QPointF(W * 0.7, H + 70), W * 0.6, 110);

  for (const FallingObject& o : g.objs) _draw_obj(p, o);

  p.save();
  p.translate(g.cat, CAT_Y);
  const double cat_scale = g.look.scale * 0.95;
  p.scale(cat_scale, cat_scale);
  // Doubling makes the purr reach full strength at 0.5.
  pet::draw_pet(p, g.look, g.t, false, std::min(1.0, g.purr * 2));
  p.restore();

  p.setPen(Qt::NoPen);
  for (const HeartRecord& h : g.hearts) {
    p.setBrush(with_alpha(k.heart, h.life));
    p.drawEllipse(QPointF(h.x, h.y), 5, 5);
  }

  p.setFont(k.font_pop);
  for (const PopRecord& pop : g.pops) {
    // Opaque until life drops below 0.5, then fading: 0.25 gives half.
    p.setPen(with_alpha(k.gold_txt, pop.life / 0.5));
    p.drawText(QRectF(pop.x - 30, pop.y - 12, 60, 24), Qt::AlignCenter, k.pop_text(pop.t));
  }

  if (g.mult > 1 && g.running) {
    p.setFont(k.font_big);
    p.setPen(k.gold_txt);
    p.drawText(k.badge, Qt::AlignRight | Qt::AlignVCenter, k.x2);
  }

  if (!g.running) {
    p.setPen(Qt::NoPen);
    p.setBrush(k.veil);
    p.drawRoundedRect(k.panel, 26, 26);
    p.setPen(k.text);
    p.setFont(k.font_big);
    p.drawText(k.title, Qt::AlignCenter, panel_title(g));
    p.setFont(k.font_mid);
    p.drawText(k.body, Qt::AlignCenter | Qt::TextWordWrap, panel_text(g));
    // The button takes precedence: a lock text set beside it is not shown. Text is drawn with the
    // pen and shapes with the brush, hence the switching between them.
    if (!g.button.empty()) {
      p.setPen(Qt::NoPen);
      p.setBrush(g.hover ? k.btn_hover : k.btn_fill);
      p.drawRoundedRect(k.btn, BTN.h / 2, BTN.h / 2);
      p.setPen(k.btn_text);
      p.setFont(k.font_btn);
      p.drawText(k.btn, Qt::AlignCenter, QString::fromStdString(g.button));
    } else if (!g.lock_text.empty()) {
      p.setPen(k.gold_txt);
      p.setFont(k.font_mid);
      p.drawText(k.lock, Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(g.lock_text));
    }
  }
  p.restore();
}

}  // namespace

void paint_play_area(QPainter& p, const Game& g, const QSizeF& size) {
  // Saved so that the caller gets its render hints back as they were.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  raster::paint_filled(p, QRectF(QPointF(), size), [&](QPainter& q) { paint_frame(q, g, size); });
  p.restore();
}

}  // namespace korvane::game
