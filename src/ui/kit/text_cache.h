#pragma once

// Texts of labels and buttons kept as pictures between their changes. Every page lies on an
// animated background, so its labels and buttons are painted again with each frame that passes
// behind them; laying out and drawing a text anew each time, colour emoji above all (their glyphs
// are pictures the font engine decodes to measure and draw), costs far more than copying the
// text's picture. The style draws every item text of every widget through one bounded cache,
// keyed by all that changes the pixels: text, font, colour, alignment, size and pixel ratio.

#include <QCache>
#include <QPixmap>
#include <QProxyStyle>
#include <QString>

namespace korvane {

class TextCacheStyle : public QProxyStyle {
  Q_OBJECT
 public:
  // Takes `base` (may be null: the application's default style).
  explicit TextCacheStyle(QStyle* base = nullptr);

  void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                    const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

  // Bytes of pictures the cache holds at most.
  static constexpr int MAX_BYTES = 8 << 20;
  // Texts drawn from a picture made earlier, and pictures made: for the tests and benchmark.
  mutable long hits = 0, misses = 0;

 private:
  struct Picture {
    QPixmap pixmap;
    QPoint at;  // its top-left corner relative to the text's rectangle
  };
  mutable QCache<QString, Picture> cache_{MAX_BYTES};
};

}  // namespace korvane
