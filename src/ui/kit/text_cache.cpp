#include "ui/kit/text_cache.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QThread>
#include <cmath>

namespace korvane {

namespace {

// A picture larger than this is drawn directly: a long text in a wide box is rare and changes often.
constexpr qint64 MAX_PICTURE_BYTES = 1 << 20;

bool whole(double v) {
  return v == std::floor(v);
}

}  // namespace

TextCacheStyle::TextCacheStyle(QStyle* base) : QProxyStyle(base) {}

void TextCacheStyle::drawItemText(QPainter* p, const QRect& rect, int flags, const QPalette& pal,
                                  bool enabled, const QString& text, QPalette::ColorRole role) const {
  if (text.isEmpty()) return;
  const QBrush brush = role != QPalette::NoRole ? pal.brush(role) : p->pen().brush();
  const QTransform& tf = p->worldTransform();
  const double dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
  const qint64 bytes = qint64(rect.width()) * rect.height() * 4 * qint64(std::ceil(dpr * dpr));
  // Only what a picture reproduces pixel for pixel: a plain colour laid normally at whole pixels,
  // on the interface thread where the cache lives. Disabled texts some styles draw twice or
  // dithered go the usual way.
  const bool plain =
      brush.style() == Qt::SolidPattern && tf.type() <= QTransform::TxTranslate && whole(tf.dx()) &&
      whole(tf.dy()) && p->compositionMode() == QPainter::CompositionMode_SourceOver && bytes > 0 &&
      bytes <= MAX_PICTURE_BYTES && QThread::currentThread() == qApp->thread() &&
      (enabled || (!proxy()->styleHint(SH_DitherDisabledText) && !proxy()->styleHint(SH_EtchDisabledText)));
  if (!plain) {
    QProxyStyle::drawItemText(p, rect, flags, pal, enabled, text, role);
    return;
  }
  const QFont& font = p->font();
  const QString key =
      text + QChar(0x1F) + font.key() + QChar(0x1F) + QString::number(brush.color().rgba(), 16) +
      QChar(0x1F) + QString::number(flags) + QChar(0x1F) + QString::number(rect.width()) + QChar('x') +
      QString::number(rect.height()) + QChar(0x1F) + QString::number(dpr) + QChar(0x1F) +
      QString::number(int(p->layoutDirection())) + QChar(0x1F) + QString::number(p->pen().widthF()) +
      QChar(0x1F) + QString::number(int(p->renderHints()));
  Picture* pic = cache_.object(key);
  if (pic) {
    ++hits;
  } else {
    ++misses;
    const QRect local(QPoint(0, 0), rect.size());
    const QFontMetrics fm(font, p->device());
    // Room for what glyphs draw beyond their advance: italic overhangs, antialiased edges.
    const int margin = 2 + fm.height() / 3;
    QRect area = fm.boundingRect(local, flags, text).adjusted(-margin, -margin, margin, margin);
    // The painter cuts a text that overflows its rectangle unless told not to.
    if (!(flags & Qt::TextDontClip)) area &= local;
    if (area.isEmpty()) return;
    auto made = std::make_unique<Picture>();
    made->at = area.topLeft();
    made->pixmap = QPixmap(QSize(int(std::ceil(area.width() * dpr)), int(std::ceil(area.height() * dpr))));
    made->pixmap.setDevicePixelRatio(dpr);
    made->pixmap.fill(Qt::transparent);
    {
      QPainter q(&made->pixmap);
      q.setRenderHints(p->renderHints());
      q.setLayoutDirection(p->layoutDirection());
      q.setFont(font);
      q.setPen(QPen(brush, p->pen().widthF()));
      q.translate(-area.topLeft());
      q.drawText(local, flags, text);
    }
    const qint64 cost = qint64(made->pixmap.width()) * made->pixmap.height() * 4;
    pic = made.get();
    if (!cache_.insert(key, made.release(), cost)) {
      // Larger than the whole cache: QCache has already let go of it.
      QProxyStyle::drawItemText(p, rect, flags, pal, enabled, text, role);
      return;
    }
  }
  p->drawPixmap(rect.topLeft() + pic->at, pic->pixmap);
}

}  // namespace korvane
