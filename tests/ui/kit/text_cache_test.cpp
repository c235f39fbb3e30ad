#include "ui/kit/text_cache.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <functional>
#include <memory>

namespace korvane {
namespace {

// The widget's picture at a pixel ratio, on a white ground.
QImage shot(QWidget& w, double dpr) {
  QImage img(QSize(int(w.width() * dpr), int(w.height() * dpr)), QImage::Format_RGB32);
  img.setDevicePixelRatio(dpr);
  img.fill(Qt::white);
  w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  return img;
}

// Pixels whose colour differs by more than antialiasing may: a text in a picture laid over the
// ground is blended once more than one drawn straight on it.
int differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 40 || std::abs(qGreen(p) - qGreen(q)) > 40 ||
          std::abs(qBlue(p) - qBlue(q)) > 40)
        ++n;
    }
  return n;
}

struct Change {
  const char* what;
  std::function<void(QLabel&, QPushButton&)> apply;
};

// A label and a button drawn through the cache look as drawn directly, the first time and when
// copied from the picture; and whatever changes what they show (text, colour, font, size,
// alignment, state, pixel ratio) is drawn anew rather than taken from an old picture.
TEST(TextCacheStyle, TextsFromTheirPicturesLookDrawnAndFollowEveryChange) {
  std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
  TextCacheStyle cached(QStyleFactory::create(QStringLiteral("Fusion")));
  QWidget holder;
  holder.resize(420, 100);
  auto* label = new QLabel(QString::fromUtf8("📅 Mes examens"), &holder);
  label->setGeometry(0, 0, 260, 40);
  auto* button = new QPushButton(QString::fromUtf8("🗑 Supprimer"), &holder);
  button->setGeometry(0, 50, 200, 40);
  double dpr = 1.0;
  const std::vector<Change> changes = {
      {"nothing", [](QLabel&, QPushButton&) {}},
      {"text",
       [](QLabel& l, QPushButton& b) {
         l.setText(QString::fromUtf8("📅 Mes exemens"));
         b.setText(QString::fromUtf8("🗑 Supprimez"));
       }},
      {"colour",
       [](QLabel& l, QPushButton& b) {
         QPalette p = l.palette();
         p.setColor(QPalette::WindowText, QColor(200, 30, 30));
         p.setColor(QPalette::ButtonText, QColor(30, 30, 200));
         l.setPalette(p);
         b.setPalette(p);
       }},
      {"font size",
       [](QLabel& l, QPushButton& b) {
         QFont f = l.font();
         f.setPixelSize(19);
         l.setFont(f);
         b.setFont(f);
       }},
      {"bold",
       [](QLabel& l, QPushButton& b) {
         QFont f = l.font();
         f.setBold(true);
         l.setFont(f);
         b.setFont(f);
       }},
      {"alignment", [](QLabel& l, QPushButton&) { l.setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
      {"width",
       [](QLabel& l, QPushButton& b) {
         l.resize(330, 40);
         b.resize(260, 40);
       }},
      {"disabled",
       [](QLabel& l, QPushButton& b) {
         l.setEnabled(false);
         b.setEnabled(false);
       }},
  };
  for (const double ratio : {1.0, 2.0}) {
    dpr = ratio;
    for (const Change& c : changes) {
      SCOPED_TRACE(std::string(c.what) + " at ratio " + std::to_string(dpr));
      c.apply(*label, *button);
      for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(button)})
        w->setStyle(plain.get());
      const QImage want = shot(holder, dpr);
      for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(button)}) w->setStyle(&cached);
      const QImage first = shot(holder, dpr);
      const long made_first = cached.misses;
      const QImage again = shot(holder, dpr);
      EXPECT_LE(differing(first, want), 12);
      EXPECT_EQ(again, first);
      // The second paint makes no picture: it copies those of the first.
      EXPECT_EQ(cached.misses, made_first);
    }
  }
  for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(button)}) w->setStyle(nullptr);
}

}  // namespace
}  // namespace korvane
