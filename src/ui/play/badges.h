#pragma once

// The badges as the student sees them: the new-badge message and the badge strip (full, or compact
// in the page headers). The records and rules are core/play/badges.h.

#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/app_host.h"

namespace korvane {

// What the badge widgets and windows need of the program; the controller implements it and keeps
// it for the whole run, as the strips in the pages hold it. The main window is the default parent
// of the windows and of a new-badge message shown without one.
class BadgesHost : public AppHost {
 public:
  // A short sound ("badge"); silent when the student turned sounds off.
  virtual void sfx(const QString& kind) = 0;
};

namespace badges {

// One message for a batch of new badges (the last one named, the others counted) and the badge
// sound; nothing for an empty batch.
void announce(BadgesHost& host, const std::vector<std::string>& ids, QWidget* parent = nullptr);

// "7 mars 2026" and "7 mars" of a stored day; "?" and "gagné" when it names no day.
QString _fr(const std::string& iso);
QString _fr_short(const std::string& iso);

struct BadgeItem {
  QString kind;  // "streak", "surprise" or "more"
  bool on = false;
  QString col;
  QString text;
  QString name;
  QString sub;
  QString tip;
  std::optional<double> progress;
};

// The shown entry of a secret surprise not earned yet: it gives nothing away.
BadgeItem secret_placeholder();

}  // namespace badges

// The row of regularity badges. Owners call refresh() when their page refreshes; it has no timer.
class BadgeStrip : public QWidget {
  Q_OBJECT
 public:
  BadgeStrip(BadgesHost& host, int size = 46, bool captions = true, QWidget* parent = nullptr,
             bool compact = false);

  void refresh();
  // The arc drawn on a badge still to earn, in sixteenths of a degree (0 when none is drawn).
  static int arc_span(const badges::BadgeItem& item);
  // Where each of `items` lies in the strip, in their order.
  std::vector<QRectF> item_rects() const { return _rects(); }

  // The diameter of a streak badge, every other measure following from it (not `size`, which
  // would hide QWidget::size).
  int badge_size;
  bool captions;
  bool compact;
  std::vector<badges::BadgeItem> items;

 signals:
  void clicked();

 protected:
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  // (gap, caption height).
  std::pair<int, int> _layout() const;
  std::vector<badges::BadgeItem> _compact(const std::vector<badges::BadgeItem>& items) const;
  std::vector<QRectF> _rects() const;
  void paint_strip(QPainter& p) const;

  BadgesHost& host_;
  QPixmap picture_;  // the strip as last drawn; none until painted, dropped by refresh()
};

}  // namespace korvane
