#include "core/review/images.h"

#include "../../support/event_loop.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageIOHandler>
#include <QImageWriter>
#include <QTemporaryDir>

namespace korvane {
namespace {

QString write_png(const QTemporaryDir& dir, const QString& name, QImage img) {
  const QString path = dir.filePath(name);
  EXPECT_TRUE(img.save(path, "PNG"));
  return path;
}

QImage plain(int w, int h, const QColor& colour) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  return img;
}

// A JPEG of `img` stored on its side, with the EXIF orientation "rotate 90°".
QString write_turned_jpeg(const QTemporaryDir& dir, const QString& name, const QImage& img) {
  const QString path = dir.filePath(name);
  QImageWriter writer(path, "jpeg");
  writer.setTransformation(QImageIOHandler::TransformationRotate90);
  EXPECT_TRUE(writer.write(img)) << writer.errorString().toStdString();
  return path;
}

TEST(FitScale, FitsShrinksAndBounds) {
  EXPECT_DOUBLE_EQ(fit_scale(0, 100, 50, 50), 1.0);
  EXPECT_DOUBLE_EQ(fit_scale(100, 0, 50, 50), 1.0);
  EXPECT_DOUBLE_EQ(fit_scale(400, 300, 0, 0), 0.02);
  EXPECT_DOUBLE_EQ(fit_scale(400, 300, 800, 600), 1.0);
  EXPECT_DOUBLE_EQ(fit_scale(400, 300, 800, 600, 3.0), 2.0);
  EXPECT_DOUBLE_EQ(fit_scale(1600, 1200, 800, 500), 500.0 / 1200.0);
  EXPECT_DOUBLE_EQ(fit_scale(5000, 100, 50, 50), 0.02);
}

TEST(LoadImage, PutsTransparentPicturesOnWhite) {
  QTemporaryDir dir;
  QImage clear(20, 10, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  const QImage img = load_image(write_png(dir, "clear.png", clear));
  ASSERT_FALSE(img.isNull());
  EXPECT_FALSE(img.hasAlphaChannel());
  EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));

  QImage jpeg(20, 10, QImage::Format_RGB32);
  jpeg.fill(QColor(10, 20, 30));
  const QString jpg = dir.filePath("plain.jpg");
  ASSERT_TRUE(jpeg.save(jpg, "JPEG", 100));
  const QImage opaque = load_image(jpg);
  EXPECT_EQ(opaque.size(), QSize(20, 10));
  EXPECT_NEAR(opaque.pixelColor(5, 5).blue(), 30, 3);
}

TEST(LoadImage, FollowsTheExifOrientation) {
  // A picture 40 wide and 20 high stored with "rotate 90°" shows 20 wide and 40 high.
  QTemporaryDir dir;
  EXPECT_EQ(load_image(write_turned_jpeg(dir, "turned.jpg", plain(40, 20, Qt::red))).size(), QSize(20, 40));
}

TEST(LoadImage, KeepsTheLastPicturesInItsCache) {
  clear_image_cache();
  QTemporaryDir dir;
  const QImage img = plain(8, 8, Qt::blue);
  const QString first = write_png(dir, "first.png", img);
  const QImage a = load_image(first);
  ASSERT_FALSE(a.isNull());
  ASSERT_TRUE(QFile::remove(first));
  EXPECT_EQ(load_image(first).cacheKey(), a.cacheKey());  // not read again
  EXPECT_EQ(load_image(first, {4, 4}).cacheKey(), a.cacheKey());

  const QString missing = dir.filePath("missing.png");
  EXPECT_TRUE(load_image(missing).isNull());
  write_png(dir, "missing.png", img);
  EXPECT_TRUE(load_image(missing).isNull());  // a null result is kept too
  clear_image_cache();
  EXPECT_TRUE(load_image(first).isNull());
  EXPECT_FALSE(load_image(missing).isNull());
}

// The cache is bounded by the bytes of its pictures, however few they are: seventeen pictures of
// 2,048 × 2,048 (16 MB each) overflow it, and the oldest goes.
TEST(LoadImage, TheCacheHoldsNoMoreBytesThanItsBudget) {
  clear_image_cache();
  QTemporaryDir dir;
  const QImage picture = plain(2048, 2048, Qt::darkCyan);
  const qint64 each = picture.sizeInBytes();
  const int count = int(IMAGE_CACHE_BYTES / each) + 1;
  ASSERT_LT(count, 48);  // fewer than a bound by count would have kept
  const QString first = write_png(dir, "p0.png", picture);
  for (int i = 1; i < count; ++i) ASSERT_TRUE(QFile::copy(first, dir.filePath(QString("p%1.png").arg(i))));
  const qint64 first_key = load_image(first).cacheKey();
  for (int i = 1; i < count; ++i) {
    ASSERT_EQ(load_image(dir.filePath(QString("p%1.png").arg(i))).size(), picture.size());
    EXPECT_LE(image_cache_bytes(), IMAGE_CACHE_BYTES);
  }
  EXPECT_EQ(image_cache_bytes(), (count - 1) * each);
  EXPECT_NE(load_image(first).cacheKey(), first_key);  // dropped, so decoded again
  clear_image_cache();
  EXPECT_EQ(image_cache_bytes(), 0);
}

// A picture is decoded at the size it is shown, its proportions kept (and turned upright first);
// a smaller size is served from the larger picture kept, a larger one decodes it again, never above
// the picture's own size.
TEST(LoadImage, DecodesAtTheSizeAsked) {
  clear_image_cache();
  QTemporaryDir dir;
  const QImage wide = plain(2000, 1000, Qt::red);
  const QString png = write_png(dir, "wide.png", wide);
  const QString jpg = write_turned_jpeg(dir, "turned.jpg", wide);
  EXPECT_EQ(image_size(png), QSize(2000, 1000));
  EXPECT_EQ(image_size(jpg), QSize(1000, 2000));

  const QImage small = load_image(png, {400, 400});
  EXPECT_EQ(small.size(), QSize(400, 200));
  EXPECT_EQ(load_image(png, {300, 150}).cacheKey(), small.cacheKey());
  EXPECT_EQ(load_image(png, {800, 800}).size(), QSize(800, 400));  // a zoom decodes again
  EXPECT_EQ(load_image(png, {4000, 4000}).size(), QSize(2000, 1000));
  EXPECT_EQ(load_image(png).size(), QSize(2000, 1000));
  EXPECT_EQ(load_image(jpg, {300, 300}).size(), QSize(150, 300));
  EXPECT_EQ(load_image(jpg).size(), QSize(1000, 2000));
}

TEST(LoadImage, DecodesPackPicturesFromTheirBytes) {
  QImage img(6, 4, QImage::Format_RGB32);
  img.fill(Qt::green);
  QByteArray png;
  {
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
  }
  QStringList asked;
  set_pack_image_source([&](const QString& path) {
    asked << path;
    return path == "pack://anat/ok.png" ? png : QByteArray();
  });
  EXPECT_EQ(load_image("pack://anat/ok.png").size(), QSize(6, 4));
  EXPECT_TRUE(load_image("pack://anat/gone.png").isNull());
  EXPECT_EQ(asked, QStringList({"pack://anat/ok.png", "pack://anat/gone.png"}));
  set_pack_image_source({});
}

TEST(PreloadLater, ReadsTheCardsPicturesOnceBackInTheEventLoop) {
  QTemporaryDir dir;
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::yellow);
  const QString q = write_png(dir, "q.png", img), a = write_png(dir, "a.png", img);
  preload_later(nullptr);
  preload_later(make_fiche(Json{{"image_path", q.toStdString()}, {"answer_image_paths", {a.toStdString()}}}),
                0);
  // Changed before the event loop runs: the pictures read are these, not the first ones.
  img.fill(Qt::blue);
  write_png(dir, "q.png", img);
  write_png(dir, "a.png", img);
  testing::process_events();
  ASSERT_TRUE(QFile::remove(q));
  ASSERT_TRUE(QFile::remove(a));
  for (const QString& path : {q, a}) {
    const QImage cached = load_image(path);
    ASSERT_FALSE(cached.isNull()) << path.toStdString();
    EXPECT_EQ(cached.pixelColor(0, 0), QColor(Qt::blue)) << path.toStdString();
  }
}

TEST(PreloadLater, ReadsAnOcclusionPlateWholeAsItsCanvasShowsIt) {
  QTemporaryDir dir;
  QImage img(400, 300, QImage::Format_RGB32);
  img.fill(Qt::green);
  const QString small = write_png(dir, "vignette.png", img), plate = write_png(dir, "planche.png", img);
  // The last picture shown was small: a plain card's pictures are read ahead at that size.
  ASSERT_EQ(load_image(small, QSize(100, 100)).width(), 100);
  preload_later(make_fiche(Json{{"type", "image_occlusion"}, {"image_path", plate.toStdString()}}), 0);
  testing::process_events();
  ASSERT_TRUE(QFile::remove(plate));
  EXPECT_EQ(load_image(plate).size(), QSize(400, 300));  // from what was read ahead
}

}  // namespace
}  // namespace korvane
