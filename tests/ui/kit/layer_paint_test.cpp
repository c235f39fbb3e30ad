#include "ui/kit/layer_paint.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QPaintEvent>
#include <QPainterPath>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <functional>

#include "../../support/drawn_by_qt.h"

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

// A region to paint, and what it stands for.
struct RegionCase {
  const char* what;
  QRegion region;
};

// The scene painted straight onto a transparent picture of `size`.
QImage painted_scene(QSize size) {
  QImage direct(size, QImage::Format_ARGB32_Premultiplied);
  direct.fill(Qt::transparent);
  QPainter p(&direct);
  scene(p);
  return direct;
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
  const QImage direct = painted_scene(QSize(300, 200));
  const RegionCase cases[] = {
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

// A frame's small region is painted where it is asked, a large one on a pool thread: either
// gives the pixels of the same painting clipped to the region, and nothing past it.
TEST(LayerPaint, PaintIntoGivesTheClippedPaintingWhateverTheRegionsSize) {
  const QImage direct = painted_scene(QSize(400, 200));
  const RegionCase cases[] = {
      {"a few small rectangles", QRegion(10, 12, 30, 20) + QRegion(150, 90, 44, 37)},
      {"the whole picture", QRegion(0, 0, 400, 200)},
  };
  for (const auto& c : cases) {
    QImage target(400, 200, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    paint_into(target, c.region, scene);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 400; ++x) {
        const QRgb want = c.region.contains(QPoint(x, y)) ? direct.pixel(x, y) : 0u;
        ASSERT_EQ(target.pixel(x, y), want) << c.what << " at " << x << "," << y;
      }
  }
}

// A tall picture drawn a band at a time within a paint's region gives what one draw clipped to
// that region gives, at any ratio and place, and nothing past the region.
TEST(LayerPaint, DrawInBandsGivesTheClippedDraw) {
  struct Case {
    const char* what;
    double dpr;
    QPointF at;
  };
  const Case cases[] = {
      {"whole pixels", 1.0, QPointF(12, 9)},
      {"whole pixels, the picture above and left of the paint", 1.0, QPointF(-30, -20)},
      {"a fraction of a pixel", 1.0, QPointF(12.5, 9.25)},
      {"a ratio of two", 2.0, QPointF(7, 5)},
      {"a ratio of one and a half", 1.5, QPointF(7.5, 5)},
  };
  QRegion region = QRegion(0, 0, 90, 260) + QRegion(60, 40, 140, 30) + QRegion(150, 100, 40, 170);
  for (const auto& c : cases) {
    QPixmap pic(QSize(int(160 * c.dpr), int(240 * c.dpr)));
    pic.setDevicePixelRatio(c.dpr);
    pic.fill(Qt::transparent);
    {
      QPainter q(&pic);
      scene(q);
      q.fillRect(QRectF(0, 200, 160, 40), QColor(200, 120, 40, 150));
    }
    const auto target = [&] {
      QImage img(int(220 * c.dpr), int(280 * c.dpr), QImage::Format_ARGB32_Premultiplied);
      img.setDevicePixelRatio(c.dpr);
      img.fill(QColor(240, 240, 230));
      return img;
    };
    QImage once = target(), banded = target();
    {
      QPainter p(&once);
      p.setClipRegion(region);
      p.drawPixmap(c.at, pic);
    }
    {
      QPainter p(&banded);
      p.setClipRegion(region);
      draw_in_bands(p, region, c.at, pic);
    }
    EXPECT_EQ(banded, once) << c.what;
  }
}

// The kept shadow looks as Qt's own effect drawn afresh, and is blurred again only when its
// widget changes, however often what lies under it is repainted.
TEST(LayerPaint, KeptDropShadowLooksAsTheEffectAndBlursOncePerLook) {
  QWidget page;
  page.resize(560, 160);
  page.setStyleSheet(QStringLiteral("QWidget { background: #E8F1F8; }"));
  const auto button = [&](int x) {
    auto* b = new QPushButton(QStringLiteral("Ouvrir le tableau de bord"), &page);
    b->setStyleSheet(
        QStringLiteral("QPushButton { color: white; border: none; border-radius: 15px; "
                       "background: #0F6FA8; padding: 8px 28px; }"));
    b->setGeometry(x, 40, 220, 46);
    return b;
  };
  QPushButton* plain = button(30);
  QPushButton* kept = button(310);
  auto* theirs = new QGraphicsDropShadowEffect(plain);
  auto* ours = new KeptDropShadow(kept);
  for (QGraphicsDropShadowEffect* e : {theirs, static_cast<QGraphicsDropShadowEffect*>(ours)}) {
    e->setBlurRadius(28);
    e->setOffset(0, 6);
    e->setColor(QColor(15, 111, 168, 110));
  }
  plain->setGraphicsEffect(theirs);
  kept->setGraphicsEffect(ours);
  page.show();
  QImage shot;
  for (int i = 0; i < 4; ++i) shot = page.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(ours->made, 1) << "four repaints, one blur";
  EXPECT_LE(testing::compare_pixels(shot.copy(0, 0, 280, 160), shot.copy(280, 0, 280, 160)).worst, 3);
  EXPECT_NE(shot.pixel(420, 90), shot.pixel(420, 150)) << "a shadow under the button";
  kept->setText(QStringLiteral("Autre"));
  page.grab();
  EXPECT_EQ(ours->made, 2) << "a new look, a new blur";
}

// Counts the paint events a widget receives.
class Paints : public QObject {
 public:
  explicit Paints(QWidget* w) { w->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    return false;
  }
};

// A background repainted under the shaded button, or beside it within its shadow, lays the kept
// picture again without drawing the button; each change of the button's own look draws it anew.
TEST(LayerPaint, KeptDropShadowDrawsItsWidgetOnlyWhenItsLookChanges) {
  QWidget page;
  page.resize(400, 180);
  auto* under = new QWidget(&page);
  under->setGeometry(page.rect());
  under->setAutoFillBackground(true);
  auto* button = new QPushButton(QStringLiteral("Ouvrir le tableau de bord"), &page);
  const QString sheet = QStringLiteral(
      "QPushButton { color: white; border: none; border-radius: 15px; background: #0F6FA8; "
      "padding: 8px 28px; }");
  button->setStyleSheet(sheet);
  button->setGeometry(90, 50, 220, 46);
  auto* shadow = new KeptDropShadow(button);
  shadow->setBlurRadius(28);
  shadow->setOffset(0, 6);
  button->setGraphicsEffect(shadow);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  under->repaint();
  Paints paints(button);
  struct Case {
    const char* what;
    std::function<void()> act;
    bool drawn;
  };
  const Case cases[] = {
      {"the background under it", [&] { under->repaint(); }, false},
      {"its shadow's edge beside it", [&] { under->repaint(QRect(90, 100, 220, 12)); }, false},
      {"the background again", [&] { under->repaint(); }, false},
      {"its text", [&] { button->setText(QStringLiteral("Autre texte")); }, true},
      {"its size", [&] { button->resize(240, 46); }, true},
      {"pressed", [&] { button->setDown(true); }, true},
      {"let go", [&] { button->setDown(false); }, true},
      {"disabled", [&] { button->setEnabled(false); }, true},
      {"its style sheet",
       [&] { button->setStyleSheet(sheet + QStringLiteral("QPushButton { color: black; }")); }, true},
      {"the background after all that", [&] { under->repaint(); }, false},
  };
  for (const Case& c : cases) {
    const int before = paints.count;
    c.act();
    under->repaint();
    EXPECT_EQ(paints.count > before, c.drawn) << c.what;
  }
}

}  // namespace
}  // namespace korvane
