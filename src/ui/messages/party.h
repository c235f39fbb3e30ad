#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

class QPainter;
class QTimer;

namespace korvane {

struct CardStyle {
  const char* top;
  const char* bottom;
  const char* accent;
  const char* ink;
};
// The colours of a card style; "simple" for any name it does not know.
const CardStyle& card_style(const QString& style);
bool known_style(const QString& style);
extern const char* const BALLOON_COLS[6];

// The animated background of a message card: a gradient, and for birthdays rising balloons and a
// cake with flickering candles. Its 40 ms timer runs only while it is shown, and each step repaints
// only what moved.
class Party : public QWidget {
  Q_OBJECT
 public:
  explicit Party(const QString& style, QWidget* parent = nullptr);

  struct Balloon {
    double x, y, v, s;
    QColor c;
    double ph;
  };
  QString style;
  double t = 0;
  std::vector<Balloon> balloons;
  QTimer* timer = nullptr;
  // What the last step asked to repaint: where the balloons were and are, and the candles' flames.
  QRegion last_dirty;

  void step();

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  // The cake without its flames, and the candles' glows and flames over it.
  void cake_body(QPainter& p, double cx, double base, const QColor& accent);
  void cake_flames(QPainter& p, double cx, double base);
  // One candle's glow and flame round `centre`, at the flicker `fl`.
  void paint_flame(QPainter& p, QPointF centre, double fl);
  // Everything a balloon draws at the current time: body, knot, string and sway.
  QRect balloon_rect(const Balloon& b) const;
  QRect flames_rect() const;
  void paint_frame(QPainter& p, const QRegion& region);
  // What of the frame lies in `piece`, under a clip to it.
  void paint_piece(QPainter& p, const QRect& piece);
  void paint_balloon(QPainter& p, const Balloon& b, QPointF centre);
  std::map<std::tuple<size_t, int, int, int>, QImage> balloon_sprites_;
  // The card as last painted, kept so that a step repaints only its region, and its gradient.
  QImage frame_, backdrop_;
  // The cake's body as drawn once, for the place (its left edge) and pixel ratio (in hundredths).
  QImage cake_sprite_;
  std::optional<std::tuple<int, int>> cake_key_;
  // The flames drawn so far, by flicker (in two-hundredths), half-pixel place and pixel ratio (in
  // hundredths); a sprite holds the widest glow, 10.7 × 13 pixels round its centre.
  static constexpr int FLAME_W = 24, FLAME_H = 28;
  std::map<std::tuple<int, int, int>, QImage> flame_sprites_;
};

}  // namespace korvane
