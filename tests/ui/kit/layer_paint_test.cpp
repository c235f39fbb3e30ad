#include "ui/kit/layer_paint.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPainterPath>
#include <QThread>
#include <QThreadPool>

namespace korvane {
namespace {

// Many antialiased shapes large enough for the engine to hand their fills to the pool, a
// translucent one over the others, and text.
void scene(QPainter& p) {
  p.fillRect(QRect(0, 0, 300, 200), QColor(51, 65, 85));
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 12; ++i) {
    QPainterPath path;
    path.addRoundedRect(QRectF(7.3 + i * 22.1, 10.6 + i * 9.4, 61.2, 47.7), 6, 6);
    p.setPen(QPen(QColor(56, 189, 248), 1.4));
    p.setBrush(QColor(30, 41, 59, 238));
    p.drawPath(path);
  }
  p.setPen(QPen(QColor(225, 29, 72, 95), 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(4.5, 190.2), QPointF(290.7, 20.1));
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(11);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(100, 80, 40, 20), Qt::AlignCenter, QStringLiteral("12"));
}

class Layered : public QWidget {
 public:
  Layered() { resize(300, 200); }
  QRect seen;
  QThread* ran_on = nullptr;

 protected:
  void paintEvent(QPaintEvent* e) override {
    paint_layered(this, e->region(), [this](QPainter& p, const QRect& area) {
      seen = area;
      ran_on = QThread::currentThread();
      scene(p);
    });
  }
};

TEST(LayerPaint, GivesTheSamePixelsAsPaintingOnTheWidget) {
  QImage direct(300, 200, QImage::Format_ARGB32_Premultiplied);
  direct.fill(Qt::transparent);
  {
    QPainter p(&direct);
    scene(p);
  }
  struct Case {
    const char* what;
    QRegion region;
  };
  const Case cases[] = {
      {"whole widget", QRegion(0, 0, 300, 200)},
      {"an exposed part only", QRegion(40, 30, 120, 90)},
  };
  for (const auto& c : cases) {
    Layered w;
    QImage shot(300, 200, QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    w.render(&shot, c.region.boundingRect().topLeft(), c.region, QWidget::RenderFlags());
    EXPECT_EQ(w.seen, c.region.boundingRect()) << c.what;
    // A pool thread, where fills run inline; a one-core machine has no thread to spare and
    // paints in place.
    if (QThreadPool::globalInstance()->maxThreadCount() > 1) {
      EXPECT_NE(w.ran_on, w.thread()) << c.what;
    }
    const QRect r = c.region.boundingRect();
    EXPECT_EQ(shot.copy(r), direct.copy(r)) << c.what;
    if (r != w.rect()) {  // nothing painted past the exposed part
      EXPECT_EQ(shot.pixel(r.right() + 1, r.bottom() + 1), 0u) << c.what;
    }
  }
}

}  // namespace
}  // namespace korvane
