/*
 * Pins down how picture names found in notes become files on disk, then copies in an images
 * folder. The disk tests build small folder trees under the fixture's temporary folder.
 * ImageResolver is checked first: it tries a direct path, then an index of the subfolders, within
 * limits on depth, file count and links. ImportContext is then driven over such a tree, and its
 * shared report must account for copies, reuses and names it could not use. The last test touches
 * no file and decides which side of a card a picture goes to.
 */
#include "core/anki/images.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QImageReader>

#include <filesystem>

#include "anki_fixtures.h"

namespace korvane::anki {
namespace {

using testing::jpeg_bytes;
using testing::png_bytes;
using testing::write_bytes;

class AnkiImages : public ::testing::Test {
 protected:
  QString path(const QString& rel) const { return tmp.filePath(rel); }
  // The default content is no real picture, which is enough for lookups by name; tests that copy
  // pictures pass encoded bytes.
  void put(const QString& rel, const QByteArray& bytes = "x") const { write_bytes(path(rel), bytes); }
  QTemporaryDir tmp;
};

TEST_F(AnkiImages, DirectLowerCaseAndNormalisedLookups) {
  put("export/Photo 1.JPG", "direct");
  put("export/sub/deep.PNG", "lower");
  put("export/sub/photo_2.jpg", "norm");
  put("media/only.png", "media");
  put("export/first.png", "export");
  put("media/first.png", "media");
  put("export/sub/first.png", "sub");
  ImageResolver r(path("export"), {path("media"), path("missing"), ""});
  // The missing folder and the empty name are dropped, and the rest keep their order, which
  // decides who wins when a name exists twice.
  EXPECT_EQ(r.dirs, QStringList({path("export"), path("media")}));
  // The folder part of the name is ignored: "media\Photo 1.JPG" is found in export/.
  EXPECT_EQ(r.find("media\\Photo 1.JPG"), path("export/Photo 1.JPG"));
  EXPECT_FALSE(r.index_built());  // a direct hit needs no index
  EXPECT_EQ(r.find("x/DEEP.png"), path("export/sub/deep.PNG"));
  // Spaces, underscores and case are levelled, so "Photo 2.JPG" and "photo_2.jpg" both become
  // "photo2.jpg".
  EXPECT_EQ(r.find("Photo 2.JPG"), path("export/sub/photo_2.jpg"));
  EXPECT_EQ(r.find("only.png"), path("media/only.png"));
  EXPECT_EQ(r.find("first.png"), path("export/first.png"));
  EXPECT_EQ(r.find(" "), std::nullopt);
  EXPECT_EQ(r.find("nothing.png"), std::nullopt);
  EXPECT_EQ(ImageResolver::norm_name("Photo 1.JPG"), "photo1.jpg");
  EXPECT_EQ(ImageResolver::norm_name("photo_1.jpg"), "photo1.jpg");
}

TEST_F(AnkiImages, IndexDepthDotFoldersAndFileLimit) {
  put("e/1/2/3/4/four.png");
  put("e/1/2/3/4/5/five.png");
  put("e/.hidden/dot.png");
  ImageResolver r(path("e"));
  EXPECT_TRUE(r.find("four.png"));
  EXPECT_FALSE(r.find("five.png"));
  EXPECT_FALSE(r.find("dot.png"));

  // Past the limit (3 files here), folders walked later are not indexed.
  // Past the limit (3 files here) after a folder, nothing more is indexed; the folder in progress is
  // indexed whole. Which of a/ and b/ comes first is the listing's business.
  for (const char* f : {"a1", "a2", "a3", "a4", "b1", "b2", "b3", "b4"})
    put(QString("l/") + f[0] + "/" + f + ".png");
  // Placed in a subfolder so that a direct hit in l2 cannot find it: the file limit is shared by
  // the search folders.
  put("l2/sub/other.png");
  ImageResolver limited(path("l"), {path("l2")}, 3);
  // As booleans, "!=" asks for exactly one of the two.
  EXPECT_TRUE(limited.find("a4.png").has_value() != limited.find("b4.png").has_value());
  EXPECT_FALSE(limited.find("other.png"));
}

TEST_F(AnkiImages, LinksNeverPullOutsideFilesIn) {
  namespace fs = std::filesystem;
  put("secret/passwd.png", "secret");
  put("e/real.png", "real");
  fs::create_directories(path("e/sub").toStdString());
  // Three ways out of e/: a link a direct lookup meets, one the index meets, and a linked folder.
  fs::create_symlink(path("secret/passwd.png").toStdString(), path("e/passwd.png").toStdString());
  fs::create_symlink(path("secret/passwd.png").toStdString(), path("e/sub/hidden.png").toStdString());
  fs::create_directory_symlink(path("secret").toStdString(), path("e/linked").toStdString());
  fs::create_symlink(path("e/real.png").toStdString(), path("e/sub/alias.png").toStdString());
  ImageResolver r(path("e"));
  EXPECT_EQ(r.find("passwd.png"), std::nullopt);
  EXPECT_EQ(r.find("hidden.png"), std::nullopt);
  EXPECT_EQ(r.find("../secret/passwd.png"), std::nullopt);
  EXPECT_EQ(r.find("linked/passwd.png"), std::nullopt);
  EXPECT_EQ(r.find("alias.png"), path("e/sub/alias.png"));  // a link inside the search folders is fine
}

TEST_F(AnkiImages, ContextCopiesOnceAndReports) {
  put("e/a.png", png_bytes(4, 4));
  put("e/b.png", png_bytes(4, 4));  // same bytes under another name
  write_bytes(path("e/deck.txt"), "x");
  ImportContext ctx(path("e/deck.txt"), path("images"), {path("nowhere")});
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(ctx.get_image("a.png"));
  EXPECT_TRUE(ctx.get_image("b.png"));
  EXPECT_EQ(
      ctx.get_images({"a.png", "x.SVG", "x.SVG", "http://w/p.png", "data:xx", "gone.png", "a.png"}).size(),
      2);
  // Twenty-two requests for a.png make one copy, and b.png, with the same bytes, counts as the one
  // reuse.
  EXPECT_EQ(ctx.report.images_copied, 1);
  EXPECT_EQ(ctx.report.images_reused, 1);
  EXPECT_EQ(ctx.report.unsupported_images, QStringList{"x.SVG"});
  EXPECT_EQ(ctx.report.missing_images, QStringList({"http://w/p.png", "data:xx", "gone.png"}));
  EXPECT_EQ(testing::file_count(path("images")), 1);
}

TEST_F(AnkiImages, UprightCopies) {
  // A private temporary folder, so that the check below sees only this test's folders.
  const QByteArray old_tmp = qgetenv("TMPDIR");
  QDir().mkpath(path("t"));
  // Set before the context exists, since Qt takes its temporary path from this variable on Unix.
  qputenv("TMPDIR", path("t").toUtf8());
  put("e/photo.jpg", jpeg_bytes(40, 20, 6));
  put("e/clear.png", png_bytes(6, 3, Qt::green, true));
  ImportContext ctx(path("e/deck.txt"), path("images"));
  QString stored = ctx.oriented_image(path("e/photo.jpg"), "photo.jpg");
  EXPECT_EQ(QFileInfo(stored).fileName(), "photo_oriente.jpg");
  QImageReader reader(stored);
  EXPECT_EQ(reader.size(), QSize(20, 40));
  // The pixels themselves were turned, 40 by 20 becoming 20 by 40, so the copy needs no
  // orientation mark.
  EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationNone);
  EXPECT_EQ(ctx.oriented_image(path("e/photo.jpg"), "photo.jpg"), stored);
  EXPECT_EQ(ctx.report.images_copied, 1);

  QImage png(ctx.oriented_image(path("e/clear.png"), "clear.png"));
  EXPECT_TRUE(png.hasAlphaChannel());
  EXPECT_EQ(qAlpha(png.pixel(0, 0)), 100);

  // The temporary folders are gone.
  EXPECT_TRUE(QDir(path("t")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  if (old_tmp.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", old_tmp);
}

TEST(AnkiImageSides, QuestionOrAnswer) {
  ImportReport report;
  Entry q("question", report), pic("<img src=\"p.png\">", report), text("texte", report),
      text_pic("autre <img src=\"t.png\">", report), q_pic("Q <img src=\"q.png\">", report);
  using Sides = std::pair<QStringList, QStringList>;
  // The pair is question side, then answer side. A lone picture is the answer until another entry
  // brings text, as in the next check.
  EXPECT_EQ(assign_image_sides({&q, &pic}, &q), Sides({}, {"p.png"}));
  EXPECT_EQ(assign_image_sides({&q, &pic, &text}, &q), Sides({"p.png"}, {}));
  EXPECT_EQ(assign_image_sides({&pic}, nullptr), Sides({"p.png"}, {}));
  EXPECT_EQ(assign_image_sides({&q_pic, &text_pic}, &q_pic), Sides({"q.png"}, {"t.png"}));
}

}  // namespace
}  // namespace korvane::anki
