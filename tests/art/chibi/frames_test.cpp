#include "art/chibi/frames.h"

#include <gtest/gtest.h>

#include <QImage>

namespace korvane::chibi {
namespace {

// The picture at its own size: ratio 1, 440 high.
QImage picture(const char* pose) {
  return frame(QString::fromLatin1(pose), 440, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(ChibiFrames, ThePicturesShareOneSizeAndTheFigureFillsTheirHeight) {
  for (const char* pose : POSES) {
    const QImage img = picture(pose);
    ASSERT_EQ(img.size(), QSize(231, 440)) << pose;
    EXPECT_TRUE(img.hasAlphaChannel());
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << "transparent around her";
    int first = -1, last = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (qAlpha(img.pixel(x, y)) > 0) {
          if (first < 0) first = y;
          last = y;
          break;
        }
    EXPECT_LE(first, 4) << pose;
    EXPECT_GE(last, 435) << pose;
  }
}

TEST(ChibiFrames, TheBlinkChangesOnlyTheFace) {
  const QImage open = picture("salut"), shut = picture("cligne");
  int changed = 0;
  QRect box;
  for (int y = 0; y < open.height(); ++y)
    for (int x = 0; x < open.width(); ++x)
      if (open.pixel(x, y) != shut.pixel(x, y)) {
        ++changed;
        box |= QRect(x, y, 1, 1);
      }
  EXPECT_GT(changed, 200);
  // The eyes, the cheeks and nothing else: inside the face, between the hair and the chin.
  EXPECT_TRUE(QRect(50, 80, 131, 90).contains(box))
      << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
}

TEST(ChibiFrames, FramesAreScaledOncePerPoseHeightAndRatio) {
  const int before = frame_decodes();
  const QPixmap a = frame(QStringLiteral("coeur"), 180, 1.25);
  EXPECT_EQ(frame_decodes(), before + 1);
  EXPECT_EQ(a.height(), 225);
  EXPECT_DOUBLE_EQ(a.devicePixelRatio(), 1.25);
  EXPECT_EQ(frame(QStringLiteral("coeur"), 180, 1.25).cacheKey(), a.cacheKey());
  EXPECT_EQ(frame_decodes(), before + 1);

  // Ratios equal to two decimals share the entry made for the first.
  const QPixmap one = frame(QStringLiteral("coeur"), 120, 1.0);
  const QPixmap near = frame(QStringLiteral("coeur"), 120, 1.004);
  EXPECT_EQ(near.cacheKey(), one.cacheKey());
  EXPECT_DOUBLE_EQ(near.devicePixelRatio(), 1.0);
  EXPECT_EQ(frame_decodes(), before + 2);

  EXPECT_EQ(frame(QStringLiteral("coeur"), 120, 1.5).height(), 180);
  EXPECT_EQ(frame(QStringLiteral("coeur"), 180, 1.33).height(), 239);  // cut toward zero
  // Every pose at one height has the same size, so a pose change never moves her.
  for (const char* pose : POSES)
    EXPECT_EQ(frame(QString::fromLatin1(pose), 120, 1.5).size(), QSize(95, 180)) << pose;
}

TEST(ChibiFrames, AnUnknownPoseShowsTheRestingOne) {
  EXPECT_EQ(frame(QStringLiteral("danse"), 150, 1.0).cacheKey(),
            frame(QStringLiteral("salut"), 150, 1.0).cacheKey());
}

}  // namespace
}  // namespace korvane::chibi
