/*
 * Checks the cropping of pictures, from the frame drawn on screen to the copy kept in the image
 * folder. The geometry tests use plain numbers: which grip a point touches, how a drag moves the
 * frame, and which whole pixels the frame covers. The other tests work on real images; those of
 * the CropToStore fixture write a source into a temporary root, crop it into an image folder under
 * that root, then read the stored copy back. They check its name, format and pixels, and several
 * also check that no working folder remains.
 */
#include "core/text/imaging.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include "../../support/pictures.h"
#include "core/error.h"

namespace korvane::imaging {
namespace {

// Grips reach to both sides of an edge: with the default reach a point 9 pixels away still takes
// it, and one 10 pixels away does not. Corners win over sides, and the rest of the inside means
// "move".
TEST(CropGeometry, HitTest) {
  const Frame frame{100, 100, 300, 200};
  const std::vector<std::tuple<double, double, const char*>> cases = {
      {95, 95, "nw"},     {200, 105, "n"}, {308, 150, "e"}, {300, 200, "se"}, {200, 209, "s"},
      {200, 150, "move"}, {310, 150, ""},  {200, 210, ""},  {91, 150, "w"},   {100, 191, "sw"},
  };
  for (const auto& [x, y, want] : cases)
    EXPECT_EQ(hit_test(frame, x, y).toStdString(), want) << x << "," << y;
  // In a frame 10 wide the point is within reach of the left and right edges at once, and the left
  // one wins; in the next check the top wins over the bottom too.
  EXPECT_EQ(hit_test({100, 100, 110, 200}, 105, 150), "w");
  EXPECT_EQ(hit_test({100, 100, 110, 105}, 105, 102), "nw");
  // The last argument widens the reach: 20 pixels inside the left edge is a move by default, but
  // "w" with a reach of 30.
  EXPECT_EQ(hit_test(frame, 120, 150, 30), "w");
}

// px, py is where the button went down and x, y where the pointer is now, in an image of 200 ×
// 100. A move keeps the size and stops at the borders: 480 to the right would put the frame at
// 490, so it ends at 150 to 200. A resize puts the edge at the pointer but keeps 8 pixels: "se" at
// x = 12 gives 18, which is 10 + 8. "draw" sorts its two corners, and an unknown mode returns the
// start.
TEST(CropGeometry, DragRect) {
  const Frame start{10, 10, 60, 40};
  struct Case {
    const char* mode;
    double px, py, x, y;
    Frame want;
  };
  const std::vector<Case> cases = {
      {"move", 20, 20, 500, 20, {150, 10, 200, 40}}, {"move", 20, 20, -500, -500, {0, 0, 50, 30}},
      {"draw", 50, 60, -20, 10, {0, 10, 50, 60}},    {"se", 20, 20, 12, 500, {10, 10, 18, 100}},
      {"nw", 20, 20, 100, 100, {52, 32, 60, 40}},    {"e", 20, 20, 35, 20, {10, 10, 35, 40}},
      {"zzz", 20, 20, 35, 20, {10, 10, 60, 40}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(drag_rect(start, c.mode, c.px, c.py, c.x, c.y, 200, 100), c.want) << c.mode;
  // A frame wider than the image stays at 0; in a 5-pixel image a dragged right edge goes past it.
  EXPECT_EQ(drag_rect({0, 0, 300, 40}, "move", 0, 0, 50, 0, 200, 100), (Frame{0, 0, 300, 40}));
  // The minimum of 8 pixels wins over the image border, so a caller cannot assume that the dragged
  // frame lies inside the image.
  EXPECT_EQ(drag_rect({0, 0, 5, 5}, "e", 0, 0, 3, 3, 5, 5), (Frame{0, 0, 8, 5}));
  // When the bounds cross, the lower one wins.
  EXPECT_EQ(clamp(5, 10, 2), 10);
}

// Halves go to the even number, so 10.5 gives 10 and 3.5 gives 4. The box also keeps at least one
// pixel inside the image: 0.2 rounds to 0 and is pushed to 1, and a left edge of 49.6 rounds to 50
// but is held at 49 in an image 50 wide.
TEST(CropGeometry, CropBoxRoundsHalfToEven) {
  EXPECT_EQ(crop_box({10.5, 2.5, 11.4, 3.5}, 100, 100), (Box{10, 2, 11, 4}));
  EXPECT_EQ(crop_box({-5, -5, 0.2, 0.2}, 50, 40), (Box{0, 0, 1, 1}));
  EXPECT_EQ(crop_box({0, 0, 900, 900}, 50, 40), (Box{0, 0, 50, 40}));
  EXPECT_EQ(crop_box({49.6, 39.6, 60, 60}, 50, 40), (Box{49, 39, 50, 40}));
  EXPECT_EQ(crop_box({1.5, 0.5, 4.5, 3.5}, 10, 10), (Box{2, 0, 4, 4}));
}

TEST(CropImages, FlattenWhite) {
  // A "@2x" picture has a device pixel ratio of 2: still every pixel is flattened.
  for (const double dpr : {1.0, 2.0}) {
    QImage im(3, 1, QImage::Format_ARGB32);
    im.setPixelColor(0, 0, QColor(255, 0, 0, 255));
    // Fully transparent blue must come out white: the colour hidden under a zero alpha may not
    // show through.
    im.setPixelColor(1, 0, QColor(0, 0, 255, 0));
    im.setPixelColor(2, 0, QColor(0, 0, 0, 128));
    im.setDevicePixelRatio(dpr);
    const QImage flat = flatten_white(im);
    EXPECT_FALSE(flat.hasAlphaChannel());
    EXPECT_EQ(flat.size(), QSize(3, 1));
    EXPECT_EQ(flat.devicePixelRatio(), dpr);
    EXPECT_EQ(flat.pixelColor(0, 0), QColor(255, 0, 0)) << dpr;
    EXPECT_EQ(flat.pixelColor(1, 0), QColor(255, 255, 255)) << dpr;
    // Black at alpha 128 over white leaves 255 - 128 = 127; the margin of 2 allows for rounding in
    // the blend.
    EXPECT_NEAR(flat.pixelColor(2, 0).red(), 127, 2) << dpr;
  }
}

// Every crop runs with its own temporary folder so that the check for leftovers sees only its own.
class CropToStore : public ::testing::Test {
 protected:
  // The folder must exist before TMPDIR names it, and the old value is read first so that TearDown
  // can put it back. The root itself was created earlier, with the fixture, under the previous
  // temporary folder.
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    old_tmp = qgetenv("TMPDIR");
    ASSERT_TRUE(QDir().mkpath(tmp_dir()));
    qputenv("TMPDIR", tmp_dir().toUtf8());
  }
  void TearDown() override { qputenv("TMPDIR", old_tmp); }

  QString tmp_dir() const { return QDir(root.path()).filePath("tmp"); }
  QString images() const { return QDir(root.path()).filePath("images_stockees"); }
  QString src(const QString& name) const { return QDir(root.path()).filePath(name); }
  // The pattern has to match the names of the working folders that the crop creates; if the two
  // drift apart, this list is empty whatever was left and the checks on it prove nothing.
  QStringList leftovers() const {
    return QDir(tmp_dir()).entryList({"korvane_crop_*"}, QDir::Dirs | QDir::NoDotAndDotDot);
  }
  // The format is passed apart from the name, so a file without an extension can still be written
  // as PNG. A function that returns a value cannot use ASSERT_TRUE, hence EXPECT_TRUE.
  QString save(const QImage& im, const QString& name, const char* format) const {
    QImageWriter w(src(name), format);
    EXPECT_TRUE(w.write(im)) << w.errorString().toStdString();
    return src(name);
  }
  static QImage two_colours(int w, int h) { return testing::two_colours(w, h); }

  QTemporaryDir root;
  QByteArray old_tmp;
};

// JPEG sources stay JPEG and get the extension ".jpg"; the other formats tried here become PNG.
// Only the last extension is replaced, so "deux.points.bmp" keeps its first point.
TEST_F(CropToStore, NamesAndFormats) {
  struct Case {
    QString file;
    const char* format;
    QString stored;
    QByteArray stored_format;
  };
  const std::vector<Case> cases = {
      {"Photo.JPG", "jpeg", "Photo_rogne.jpg", "jpeg"},
      {"scan.jpeg", "jpeg", "scan_rogne.jpg", "jpeg"},
      {"schema.png", "png", "schema_rogne.png", "png"},
      {"planche.webp", "webp", "planche_rogne.png", "png"},
      {"sans_extension", "png", "sans_extension_rogne.png", "png"},
      {"deux.points.bmp", "bmp", "deux.points_rogne.png", "png"},
  };
  int shade = 0;
  for (const auto& c : cases) {
    // A different corner pixel each time, or the store would rightly reuse the previous copy.
    QImage im = two_colours(32, 16);
    im.setPixelColor(0, 0, QColor(shade, shade, 0));
    // Six cases take the shade from 0 to 200, which stays within the 255 a colour component
    // allows.
    shade += 40;
    const QString path = save(im, c.file, c.format);
    const QString stored = crop_to_store(path, {0, 0, 8, 8}, images());
    EXPECT_EQ(stored.toStdString(), QDir(images()).filePath(c.stored).toStdString());
    QImageReader back(stored);
    EXPECT_EQ(back.format(), c.stored_format) << c.file.toStdString();
    EXPECT_EQ(back.size(), QSize(8, 8));
    EXPECT_TRUE(QFile::exists(path));
  }
  EXPECT_TRUE(leftovers().isEmpty());
}

// The sampling factors of each colour component, read from the JPEG frame header (SOF0..SOF2).
std::vector<int> jpeg_sampling(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray b = f.readAll();
  // Starts after the two bytes that open a JPEG, then goes from segment to segment. The bound
  // keeps the component count at i + 9 readable.
  for (qsizetype i = 2; i + 9 < b.size();) {
    if (static_cast<uchar>(b[i]) != 0xFF) return {};
    const uchar marker = static_cast<uchar>(b[i + 1]);
    const int len = (static_cast<uchar>(b[i + 2]) << 8) | static_cast<uchar>(b[i + 3]);
    if (marker >= 0xC0 && marker <= 0xC2) {
      // After the marker come the length (2 bytes), the precision (1), the height and the width (2
      // each), which puts the component count at offset 9. Three bytes per component follow, with
      // the sampling factors in the second, at 11, 14 and 17.
      const int n = static_cast<uchar>(b[i + 9]);
      std::vector<int> out;
      for (int c = 0; c < n; ++c) out.push_back(static_cast<uchar>(b[i + 11 + 3 * c]));
      return out;
    }
    // The stored length counts its own two bytes but not the two of the marker.
    i += 2 + len;
  }
  return {};
}

TEST_F(CropToStore, JpegCopiesKeepFullColourResolution) {
  // Qt's own writer gives 0x22 for the luma (chroma halved both ways); the copy must not.
  QImage im(40, 40, QImage::Format_RGB32);
  im.fill(Qt::white);
  // A red line one pixel wide is the kind of detail that halved chroma would smear; it lies inside
  // the 16 × 16 crop.
  for (int y = 0; y < 40; ++y) im.setPixelColor(7, y, Qt::red);
  const QString stored = crop_to_store(save(im, "lignes.jpg", "jpeg"), {0, 0, 16, 16}, images());
  // The high half of the byte is the horizontal factor and the low half the vertical one: 0x11 for
  // all three components means that none is reduced.
  EXPECT_EQ(jpeg_sampling(stored), (std::vector<int>{0x11, 0x11, 0x11}));
  EXPECT_EQ(QImage(stored).size(), QSize(16, 16));
}

TEST_F(CropToStore, PixelModes) {
  QImage palette(16, 16, QImage::Format_Indexed8);
  palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0)});
  // Fills with index 1 of the table, which is green. The copy is expected to have real colours in
  // place of the palette.
  palette.fill(1);
  const QImage back_palette(crop_to_store(save(palette, "palette.png", "png"), {0, 0, 4, 4}, images()));
  EXPECT_EQ(back_palette.format(), QImage::Format_ARGB32);
  EXPECT_EQ(back_palette.pixelColor(0, 0), QColor(0, 255, 0));

  QImage grey(16, 16, QImage::Format_Grayscale8);
  grey.fill(128);
  EXPECT_EQ(QImage(crop_to_store(save(grey, "gris.png", "png"), {0, 0, 4, 4}, images())).format(),
            QImage::Format_Grayscale8);

  QImage alpha(16, 16, QImage::Format_ARGB32);
  alpha.fill(QColor(0, 0, 255, 100));
  const QImage back_alpha(crop_to_store(save(alpha, "alpha.png", "png"), {0, 0, 4, 4}, images()));
  EXPECT_TRUE(back_alpha.hasAlphaChannel());
  EXPECT_EQ(back_alpha.pixelColor(1, 1).alpha(), 100);
}

TEST_F(CropToStore, IdenticalCopyIsReusedOtherwiseNumbered) {
  const QString path = save(two_colours(32, 16), "coupe.png", "png");
  const QString first = crop_to_store(path, {0, 0, 8, 8}, images());
  const QString again = crop_to_store(path, {0, 0, 8, 8}, images());
  EXPECT_EQ(again.toStdString(), first.toStdString());
  // Cropping the same area twice must leave a single file, not merely return the same name.
  EXPECT_EQ(QDir(images()).entryList(QDir::Files).size(), 1);
  // The right half is blue where the first crop was red, so the same base name now holds other
  // pixels and the copy takes the suffix _1.
  const QString other = crop_to_store(path, {16, 0, 32, 8}, images());
  EXPECT_EQ(other.toStdString(), QDir(images()).filePath("coupe_rogne_1.png").toStdString());
  EXPECT_EQ(QImage(other).pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(CropToStore, FailuresLeaveNothingBehind) {
  EXPECT_THROW(crop_to_store(src("absente.png"), {0, 0, 1, 1}, images()), Error);
  QFile bad(src("pas_une_image.png"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("bonjour");
  bad.close();
  // The name says PNG but the content is text: an extension alone does not make a file readable.
  EXPECT_THROW(open_oriented(bad.fileName()), Error);

  // An image folder that is a file: the copy cannot be stored after the temporary file was written.
  const QString path = save(two_colours(8, 8), "ok.png", "png");
  QFile blocker(images());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_THROW(crop_to_store(path, {0, 0, 4, 4}, images()), Error);
  EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(CropToStore, ExifOrientationIsApplied) {
  // Stored 32 × 16, red on the left half: upright it is 16 × 32, red on the top half.
  QFile f(src("telephone.jpg"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(testing::with_orientation_6(two_colours(32, 16)));
  f.close();

  const QImage upright = open_oriented(f.fileName());
  EXPECT_EQ(upright.size(), QSize(16, 32));
  // Qt keeps this limit for the whole process, which is why it can be read here once the picture
  // has been opened.
  EXPECT_EQ(QImageReader::allocationLimit(), IMAGE_ALLOCATION_LIMIT_MB);

  const QImage top(crop_to_store(f.fileName(), {0, 0, 16, 8}, images()));
  ASSERT_EQ(top.size(), QSize(16, 8));
  const QColor c = top.pixelColor(8, 4);
  EXPECT_GT(c.red(), 200);
  EXPECT_LT(c.blue(), 60);
  // Crop boxes are in upright coordinates: rows 24 to 32 exist in the turned picture but not in
  // the stored one, which is 16 high. The colours are compared with wide margins because JPEG is
  // lossy.
  const QImage bottom(crop_to_store(f.fileName(), {0, 24, 16, 32}, images()));
  EXPECT_GT(bottom.pixelColor(8, 4).blue(), 200);
}

}  // namespace
}  // namespace korvane::imaging
