/*
 * Turns the badge records into a toast and into a strip of painted badges. BadgeStrip::refresh()
 * reads the host's state into items, shortens them in compact mode, then sizes the widget from the
 * rectangles of _rects(). Painting and tooltips use those same rectangles, matched to items by
 * index. The painted strip is kept as a pixmap until the next refresh or a change of size or pixel
 * ratio, so a change in the records shows only after refresh().
 */
#include "ui/play/badges.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/play/badges.h"
#include "core/state/state.h"
#include "core/storage/days.h"
#include "core/storage/values.h"
#include "core/text/french.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace badges {

namespace {

// Indexed by month() - 1, so the twelve entries must stay in calendar order.
const char* const MONTHS[] = {"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                              "juil.", "août",  "sept.", "oct.", "nov.", "déc."};

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

QDate day_of(const std::string& iso) {
  return days::parse(std::string_view(iso));
}

}  // namespace

// With three ids the toast describes the third and counts the two others; the sound is played once
// for the whole batch.
void announce(BadgesHost& host, const std::vector<std::string>& ids, QWidget* parent) {
  if (ids.empty()) return;
  const Description d = describe(ids.back());
  QString more;
  if (ids.size() > 1) {
    const size_t n = ids.size() - 1;
    more = QStringLiteral("  (+") + fr::count(static_cast<long long>(n), u"autre") + QStringLiteral(")");
  }
  toast(
      parent ? parent : host.main_window(),
      QStringLiteral("🏅  Nouveau badge\u00a0: ") + qs(d.name) + QStringLiteral(" — ") + qs(d.text) + more,
      4500);
  host.sfx(QStringLiteral("badge"));
}

QString _fr(const std::string& iso) {
  // The validity check comes before the month lookup, as an invalid date has month 0 and would
  // index MONTHS at -1.
  const QDate d = day_of(iso);
  if (!d.isValid()) return QStringLiteral("?");
  return QString::number(d.day()) + " " + QString::fromUtf8(MONTHS[d.month() - 1]) + " " +
         QString::number(d.year());
}

QString _fr_short(const std::string& iso) {
  const QDate d = day_of(iso);
  if (!d.isValid()) return QStringLiteral("gagné");
  return QString::number(d.day()) + " " + QString::fromUtf8(MONTHS[d.month() - 1]);
}

// progress stays empty, so no arc hints at how near the badge is, and the "surprise" kind gives it
// the same small circle as its neighbours.
BadgeItem secret_placeholder() {
  BadgeItem it;
  it.kind = "surprise";
  it.on = false;
  it.text = "?";
  it.name = "Secret";
  it.tip = QStringLiteral("Badge secret\u00a0: à découvrir en révisant");
  return it;
}

}  // namespace badges

using badges::BadgeItem;

BadgeStrip::BadgeStrip(BadgesHost& host, int size, bool captions_, QWidget* parent, bool compact_)
    : QWidget(parent), badge_size(size), captions(captions_), compact(compact_), host_(host) {
  setCursor(Qt::PointingHandCursor);
  setMouseTracking(true);
  // Fills items and sets the fixed size, so the strip can be laid out before its owner first calls
  // refresh().
  refresh();
}

void BadgeStrip::refresh() {
  const AppState& st = host_.state();
  const Json& got = badges::earned(st);
  const int best = badges::best_streak(st);
  const int cur = st.history().streak();
  std::vector<BadgeItem> list;
  for (const badges::StreakBadge& b : badges::STREAK_BADGES) {
    const Json& date = text::member(got, badges::sid(b.days));
    const std::string day = date.is_string() ? date.get<std::string>() : std::string();
    BadgeItem it;
    it.kind = "streak";
    // A streak badge counts as earned only with a non-empty date string, whereas a surprise below
    // needs just its key in the record; one without a date string still shows as earned, with "?"
    // for the day.
    it.on = !day.empty();
    it.col = b.col;
    it.text = QString::fromUtf8(b.short_label);
    it.name = QString::fromUtf8(b.name);
    const QString title =
        QStringLiteral("Badge ") + QString::fromUtf8(b.metal) + " · " + QString::fromUtf8(b.name);
    if (it.on) {
      it.tip = title + QStringLiteral(" — gagné le ") + badges::_fr(day);
      it.sub = badges::_fr_short(day);
    } else {
      it.tip = title + " — " + QString::number(b.days) +
               QStringLiteral(" jours d'affilée (série actuelle\u00a0: ") + fr::number(cur) +
               QStringLiteral(" j, record\u00a0: ") + fr::number(best) + " j)";
      // A streak that reached a badge not recorded yet is 0 days away, never a negative count.
      it.sub = cur != 0 ? QString(QStringLiteral("dans ") + QString::number(std::max(0, b.days - cur)) + " j")
                        : QString(QString::number(b.days) + " j");
    }
    // A streak of 3 towards 7 days gives about 0.43; the cap keeps a longer streak from passing
    // one full turn.
    it.progress = std::min(1.0, double(cur) / b.days);
    list.push_back(it);
  }
  for (const badges::Surprise& s : badges::SURPRISES) {
    const bool on = got.contains(s.id);
    if (s.secret && !on) {
      list.push_back(badges::secret_placeholder());
      continue;
    }
    BadgeItem it;
    it.kind = "surprise";
    it.on = on;
    it.text = QString::fromUtf8(s.icon);
    it.name = QString::fromUtf8(s.name);
    it.tip = it.name + " — " + QString::fromUtf8(s.text);
    if (on) {
      const Json& date = got[s.id];
      it.tip +=
          QStringLiteral(" (gagné le ") + badges::_fr(date.is_string() ? date.get<std::string>() : "") + ")";
    }
    list.push_back(it);
  }
  // items must be set before _rects() is called below, since the rectangles are computed from
  // them.
  items = compact ? _compact(list) : std::move(list);
  const int caption_h = _layout().second;
  double right = 0;
  for (const QRectF& r : _rects()) right = std::max(right, r.x() + r.width());
  // The 4 extra pixels of height are the 2 that _rects() leaves above a streak badge and 2 more
  // below the captions.
  setFixedSize(int(right) + 2, badge_size + caption_h + 4);
  // The size may be unchanged although the badges differ, so the old picture is dropped explicitly
  // to force a new drawing.
  picture_ = QPixmap();
  update();
}

// A badge size of 46 gives a gap of 15. The 30 pixels of caption hold the two lines of
// paint_strip(), the second set 13 pixels under the first.
std::pair<int, int> BadgeStrip::_layout() const {
  return {std::max(8, badge_size / 3), captions ? 30 : 0};
}

// Keeps the last streak badge won, the first one still to win, and a pill counting the rest. With
// two streak badges and two surprises won, one streak badge is shown and the pill reads +3. The
// pointers refer into the list passed in, so what they point to is copied into the result.
std::vector<BadgeItem> BadgeStrip::_compact(const std::vector<BadgeItem>& all) const {
  std::vector<const BadgeItem*> streak, won;
  int surprises = 0;
  for (const auto& it : all) {
    if (it.kind == "streak") {
      streak.push_back(&it);
      if (it.on) won.push_back(&it);
    } else if (it.kind == "surprise" && it.on) {
      ++surprises;
    }
  }
  std::vector<BadgeItem> out;
  if (!won.empty()) out.push_back(*won.back());
  for (const BadgeItem* it : streak)
    if (!it->on) {
      out.push_back(*it);
      break;
    }
  // The streak badge already shown is taken off the count; without any win the subtraction is
  // skipped, or it would give -1.
  const int others = (won.empty() ? 0 : int(won.size()) - 1) + surprises;
  BadgeItem pill;
  pill.kind = "more";
  pill.on = true;
  if (others > 0) {
    pill.text = QStringLiteral("🏅 +") + QString::number(others);
    pill.tip = fr::count(others, u"autre badge gagné", u"autres badges gagnés") +
               QStringLiteral(" · cliquez pour voir tous vos badges");
  } else {
    pill.text = QStringLiteral("🏅");
    pill.tip = QStringLiteral("Voir tous les badges à gagner");
  }
  out.push_back(pill);
  return out;
}

std::vector<QRectF> BadgeStrip::_rects() const {
  const int gap = _layout().first;
  const int small = int(badge_size * 0.72);
  std::vector<QRectF> out;
  double x = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const BadgeItem& it = items[i];
    if (it.kind == "more") {
      const double w = badge_size * 1.35, h = badge_size * 0.62;
      x += 4;
      out.emplace_back(x, (badge_size - h) / 2 + 2, w, h);
      x += w + gap / 2;
      continue;
    }
    const bool streak = it.kind == "streak";
    const int s = streak ? badge_size : small;
    out.emplace_back(x, (badge_size - s) / 2.0 + 2, s, s);
    x += s + (streak ? gap : gap / 2);
    // The wider space that sets two groups apart follows the sixth entry by its position, not its
    // kind, so changing the number of streak badges at the head of the list means changing this
    // index too.
    if (i == 5 && !compact) x += 14;
  }
  return out;
}

// Qt counts arcs in sixteenths of a degree, so 5760 is a full circle, and a negative span runs
// clockwise. A progress of 0.25 gives -1440, a quarter turn.
int BadgeStrip::arc_span(const BadgeItem& item) {
  if (item.kind != "streak" || item.on || !item.progress || *item.progress <= 0) return 0;
  return int(std::trunc(-5760 * *item.progress));
}

void BadgeStrip::mouseMoveEvent(QMouseEvent* e) {
  const std::vector<QRectF> rects = _rects();
  const QPointF pos = e->position();
  // The hit area reaches 30 pixels below the circle to take in the caption. Neighbouring areas can
  // overlap by a pixel or so between small badges, and there the first in order wins.
  for (size_t i = 0; i < items.size() && i < rects.size(); ++i)
    if (rects[i].adjusted(-4, -4, 4, 30).contains(pos)) {
      setToolTip(items[i].tip);
      return;
    }
  setToolTip(QStringLiteral("Mes badges de régularité"));
}

void BadgeStrip::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) emit clicked();
}

void BadgeStrip::paintEvent(QPaintEvent*) {
  // The strip stands over the animated sky, which has it repainted with every cloud passing
  // behind it; its emoji are costly to lay out each time. It is drawn once per refresh and then
  // laid as a picture.
  const double dpr = devicePixelRatioF();
  // The pixmap is made in device pixels, so moving the window to a screen with another ratio
  // redraws it instead of stretching it.
  if (picture_.isNull() || picture_.size() != size() * dpr || picture_.devicePixelRatio() != dpr) {
    picture_ = QPixmap(size() * dpr);
    picture_.setDevicePixelRatio(dpr);
    picture_.fill(Qt::transparent);
    QPainter pp(&picture_);
    paint_strip(pp);
  }
  QPainter p(this);
  p.drawPixmap(0, 0, picture_);
}

void BadgeStrip::paint_strip(QPainter& p) const {
  p.setRenderHint(QPainter::Antialiasing);
  const Theme& theme = host_.theme();
  const QColor muted(theme.role("fg_muted")), border(theme.role("border")), text(theme.role("fg_text")),
      panel(theme.role("bg_panel"));
  const std::vector<QRectF> rects = _rects();
  for (size_t i = 0; i < items.size() && i < rects.size(); ++i) {
    const BadgeItem& it = items[i];
    const QRectF r = rects[i];
    if (it.kind == "more") {
      p.setPen(QPen(border, 1.2));
      p.setBrush(panel);
      p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
      p.setPen(text);
      p.setFont(korvane::font(std::max(8, int(r.height() * 0.42)), "bold"));
      p.drawText(r, Qt::AlignCenter, it.text);
      continue;
    }
    const bool streak = it.kind == "streak";
    const double s = r.width();
    if (it.on) {
      // refresh() gives surprises no colour, so they fall back to this gold.
      const QColor col(it.col.isEmpty() ? QStringLiteral("#D4A72C") : it.col);
      p.setPen(Qt::NoPen);
      p.setBrush(col.darker(125));
      p.drawEllipse(r);
      const QRectF inner = r.adjusted(s * 0.09, s * 0.09, -s * 0.09, -s * 0.09);
      // A surprise keeps the panel colour inside its ring, while a streak badge is filled with its
      // own colour and takes white text.
      p.setBrush(streak ? col : panel);
      p.drawEllipse(inner);
      p.setPen(QPen(col.lighter(135), std::max(1.0, s / 30)));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(inner.adjusted(s * 0.05, s * 0.05, -s * 0.05, -s * 0.05));
      p.setPen(streak ? QColor("#FFFFFF") : text);
    } else {
      p.setPen(QPen(border, std::max(1.0, s / 24), Qt::DashLine));
      p.setBrush(panel);
      p.drawEllipse(r.adjusted(1, 1, -1, -1));
      if (const int span = arc_span(it); span != 0) {
        p.setPen(QPen(QColor(it.col), std::max(2.0, s / 16)));
        p.setBrush(Qt::NoBrush);
        // 1440 sixteenths is 90 degrees, the top of the circle, from where the arc grows clockwise
        // over the dashed ring.
        p.drawArc(r.adjusted(2, 2, -2, -2), 1440, span);
      }
      p.setPen(muted);
    }
    p.setFont(korvane::font(std::max(8, int(s * (streak ? 0.24 : 0.42))), "bold"));
    p.drawText(r, Qt::AlignCenter, it.text);
    if (captions && streak) {
      // The caption box is 14 pixels wider than the badge on both sides, so a name longer than the
      // circle still stays centred under it.
      const QRectF cap(r.x() - 14, r.y() + r.height() + 2, s + 28, 14);
      p.setPen(text);
      p.setFont(korvane::font(10, "bold"));
      p.drawText(cap, Qt::AlignCenter, it.name);
      p.setPen(muted);
      p.setFont(korvane::font(9));
      p.drawText(cap.translated(0, 13), Qt::AlignCenter, it.sub);
    }
  }
}

}  // namespace korvane
