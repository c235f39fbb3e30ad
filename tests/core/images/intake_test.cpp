#include "core/images/intake.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "../../support/pictures.h"
#include "core/error.h"
#include "core/text/imaging.h"

namespace korvane::images {
namespace {

using korvane::testing::plain_png;
using korvane::testing::two_colours;
using korvane::testing::with_orientation_6;
using korvane::testing::write_bytes;
using korvane::testing::write_picture;

// A folder of sources, an image folder and a private temporary folder (TMPDIR), so that the check
// for leftover paste folders sees only this test's own.
class Intake : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    old_tmp = qgetenv("TMPDIR");
    ASSERT_TRUE(QDir().mkpath(path("tmp")));
    ASSERT_TRUE(QDir().mkpath(path("src")));
    qputenv("TMPDIR", path("tmp").toUtf8());
    write_picture(src("a.png"), two_colours(20, 10));
    write_picture(src("B.JPG"), two_colours(12, 12), "jpeg");
    write_picture(src("c.png"), two_colours(6, 30));
    write_bytes(src("corrupt.png"), "not a picture at all");
    write_bytes(src("notes.txt"), "plain text");
    write_picture(src(".png"), two_colours(4, 4));
    ASSERT_TRUE(QDir().mkpath(src("x.png")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(src("pipe.png")).constData(), 0600), 0);
    QFile big(src("big.png"));  // sparse: 100 MB and one byte cost nothing on disk
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(MAX_IMAGE_BYTES + 1));
  }
  void TearDown() override { qputenv("TMPDIR", old_tmp); }

  QString path(const QString& name) const { return QDir(root.path()).filePath(name); }
  QString src(const QString& name) const { return path("src/" + name); }
  QString images() const { return path("images_stockees"); }
  QStringList leftovers() const {
    return QDir(path("tmp")).entryList({"korvane_paste_*"}, QDir::Dirs | QDir::NoDotAndDotDot);
  }
  // `bytes`, written as the source `name`, fail the check with a message that starts with `reason`
  // and reach the image folder by no way in: chosen, dropped, or pasted as a file of `paste_type`.
  void expect_refused_on_every_path(const QString& name, const QByteArray& bytes, const QString& paste_type,
                                    const QString& reason);

  QTemporaryDir root;
  QByteArray old_tmp;
};

QStringList names(const QStringList& paths) {
  QStringList out;
  for (const QString& p : paths) out << QFileInfo(p).fileName();
  return out;
}

TEST_F(Intake, MimeHelpersOverHandBuiltData) {
  struct Case {
    const char* what;
    QStringList locals;  // file names in the source folder
    QStringList remote;  // other addresses
    bool image_data;
    bool has_images, web_link;
    QStringList stored;  // names of the stored copies, in order
  };
  const std::vector<Case> cases = {
      {"image data only", {}, {}, true, true, false, {"image_collee.png"}},
      {"one picture", {"a.png"}, {}, false, true, false, {"a.png"}},
      {"capital extension", {"B.JPG"}, {}, false, true, false, {"B.JPG"}},
      {"text file", {"notes.txt"}, {}, false, false, false, {}},
      {"leading dot only", {".png"}, {}, false, false, false, {}},
      {"a corrupt one among three",
       {"a.png", "corrupt.png", "c.png"},
       {},
       false,
       true,
       false,
       {"a.png", "c.png"}},
      {"files win over image data", {"c.png"}, {}, true, true, false, {"c.png"}},
      {"no picture file, image data", {"notes.txt"}, {}, true, true, false, {"image_collee.png"}},
      {"same file twice", {"a.png", "a.png"}, {}, false, true, false, {"a.png", "a.png"}},
      {"folder, pipe and huge file", {"x.png", "pipe.png", "big.png"}, {}, false, true, false, {}},
      {"web picture with query", {}, {"https://exemple.fr/img/coeur.png?w=300#top"}, false, false, true, {}},
      {"web picture and web page",
       {},
       {"http://exemple.fr/a.jpg", "https://exemple.fr/page"},
       false,
       false,
       false,
       {}},
      {"other scheme", {}, {"ftp://exemple.fr/a.jpg"}, false, false, false, {}},
      {"web picture with its data",
       {},
       {"https://exemple.fr/a.jpg"},
       true,
       true,
       false,
       {"image_collee.png"}},
      {"web address beside a local picture",
       {"a.png"},
       {"https://exemple.fr/a.jpg"},
       false,
       true,
       false,
       {"a.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(images()).removeRecursively();
    QMimeData md;
    QList<QUrl> urls;
    for (const QString& name : c.locals) urls << QUrl::fromLocalFile(src(name));
    for (const QString& address : c.remote) urls << QUrl(address);
    if (!urls.isEmpty()) md.setUrls(urls);
    if (c.image_data) md.setImageData(two_colours(8, 8));
    EXPECT_EQ(mime_has_images(&md), c.has_images);
    EXPECT_EQ(web_image_link(&md), c.web_link);
    const QStringList stored = images_from_mime(&md, images());
    EXPECT_EQ(names(stored), c.stored);
    for (const QString& p : stored) EXPECT_TRUE(p.startsWith(QDir(images()).absolutePath() + "/"));
    EXPECT_TRUE(leftovers().isEmpty());
  }
  EXPECT_FALSE(mime_has_images(nullptr));
  EXPECT_FALSE(web_image_link(nullptr));
  EXPECT_TRUE(images_from_mime(nullptr, images()).isEmpty());
  EXPECT_TRUE(QFileInfo(src("a.png")).isFile());  // sources are copied, never moved
}

TEST_F(Intake, AFileAlreadyInTheImageFolderIsNotCopiedAgain) {
  const QString first = _store(src("a.png"), images());
  QMimeData md;
  md.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(src("a.png"))});
  EXPECT_EQ(images_from_mime(&md, images()), QStringList({first, first}));
  EXPECT_EQ(QDir(images()).entryList(QDir::Files).size(), 1);
}

TEST_F(Intake, VerificationRefusesWhatIsNoRegularPicture) {
  EXPECT_NO_THROW(verify_image_file(src("B.JPG")));
  for (const char* name : {"x.png", "pipe.png", "big.png", "corrupt.png", "missing.png"})
    EXPECT_THROW(verify_image_file(src(name)), Error) << name;
}

// Only what a paste from another program carries: the bytes of a picture file, and the promise of
// a Qt image that Qt would decode whole from them.
class PastedFile : public QMimeData {
 public:
  PastedFile(QString type, QByteArray bytes) : type_(std::move(type)), bytes_(std::move(bytes)) {}
  QStringList formats() const override { return {type_, QStringLiteral("application/x-qt-image")}; }
  bool hasFormat(const QString& f) const override { return formats().contains(f); }
  mutable int whole_decodes = 0;

 protected:
  QVariant retrieveData(const QString& f, QMetaType) const override {
    if (f == type_) return bytes_;
    if (f != QLatin1String("application/x-qt-image")) return {};
    ++whole_decodes;
    return QImage::fromData(bytes_);
  }

 private:
  QString type_;
  QByteArray bytes_;
};

void Intake::expect_refused_on_every_path(const QString& name, const QByteArray& bytes,
                                          const QString& paste_type, const QString& reason) {
  const QString file = write_bytes(src(name), bytes);
  try {
    verify_image_file(file);
    ADD_FAILURE() << "accepted";
  } catch (const Error& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(reason)) << e.what();
  }
  EXPECT_THROW(take_in(file, images()), Error);
  QMimeData dropped;
  dropped.setUrls({QUrl::fromLocalFile(file)});
  EXPECT_TRUE(images_from_mime(&dropped, images()).isEmpty());
  PastedFile pasted(paste_type, bytes);
  const QStringList from_paste = images_from_mime(&pasted, images());
  // Nor through Qt's own decoding of the same bytes, which takes what the check refuses.
  EXPECT_TRUE(from_paste.isEmpty()) << from_paste.join(",").toStdString();
  EXPECT_EQ(pasted.whole_decodes, 0);
  EXPECT_TRUE(QDir(images()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(Intake, CutPicturesAreRefusedOnEveryPath) {
  const QByteArray jpeg = korvane::testing::detailed("jpeg"), png = korvane::testing::detailed("png");
  const QByteArray gif = korvane::testing::detailed_gif();
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"cut.jpg", jpeg.left(jpeg.size() / 2)},
      {"header.jpg", jpeg.left(20)},
      // The end-of-picture marker right after part of the data: libjpeg decodes the rest as grey.
      {"segment.jpg", jpeg.left(jpeg.size() / 2) + QByteArray("\xFF\xD9", 2)},
      {"cut.png", png.left(png.size() / 2)},
      {"header.png", png.left(40)},
      // Qt paints what a cut GIF lacks transparent, and takes it whole.
      {"cut.gif", gif.left(gif.size() / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A cut picture that Qt itself decodes with grey in its lower part must not come in by paste.
    expect_refused_on_every_path(c.name, c.bytes,
                                 "image/" + QFileInfo(c.name).suffix().replace("jpg", "jpeg"), "Image ");
  }
  // The whole pictures go in.
  EXPECT_NO_THROW(take_in(write_bytes(src("whole.jpg"), jpeg), images()));
  EXPECT_NO_THROW(take_in(write_bytes(src("whole.png"), png), images()));
  EXPECT_NO_THROW(take_in(write_bytes(src("whole.gif"), gif), images()));
  EXPECT_TRUE(leftovers().isEmpty());
}

// Qt's reader explains itself in English ("Unable to read image data."): the student reads why in
// French, whatever the reader's reason.
TEST_F(Intake, RefusalsSayWhyInFrench) {
  const QByteArray png = korvane::testing::detailed("png");
  struct Case {
    const char* name;
    QByteArray bytes;  // none: the file is not there
    const char* message;
  } cases[] = {
      {"texte.png", "not a picture at all", "Image illisible\u00a0: format d'image non reconnu."},
      {"coupee.png", png.left(png.size() / 2),
       "Image illisible ou incomplète\u00a0: données d'image invalides ou incomplètes."},
      {"absente.png", {}, "fichier introuvable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = c.bytes.isNull() ? src(c.name) : write_bytes(src(c.name), c.bytes);
    std::string said;
    try {
      if (c.bytes.isNull())
        imaging::open_oriented(file);  // a stored picture gone from the image folder
      else
        verify_image_file(file);
    } catch (const Error& e) {
      said = e.what();
    }
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    for (const char* english : {"Unable", "image data", "Unsupported", "not found"})
      EXPECT_EQ(said.find(english), std::string::npos) << said;
  }
}

// What the reader finds in the bytes decides, not the name: a drawing that would show other files
// and addresses, or an icon, under a picture's name is refused, and so is a GIF that announces a
// vast picture and holds no pixel of it (Qt would paint it whole, transparent, at every show).
TEST_F(Intake, FilesThatOnlyPassForPicturesAreRefusedOnEveryPath) {
  const QByteArray drawing = korvane::testing::drawing_of(src("a.png"));
  QByteArray icon;
  QBuffer buf(&icon);
  buf.open(QIODevice::WriteOnly);
  ASSERT_TRUE(two_colours(16, 16).save(&buf, "ico"));
  const QByteArray empty = korvane::testing::empty_gif(10000, 10000);
  ASSERT_LT(empty.size(), 40);
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* reason;  // how the message starts
  } cases[] = {
      {"dessin.png", drawing, "Format d'image non accepté (svg)"},
      {"dessin.jpg", drawing, "Format d'image non accepté (svg)"},
      {"icone.png", icon, "Format d'image non accepté (ico)"},
      {"vide.gif", empty, "Image incomplète"},
      {"vide.png", empty, "Image incomplète"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refused_on_every_path(c.name, c.bytes, QStringLiteral("image/png"), QString::fromUtf8(c.reason));
  }
  EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(Intake, PicturesOverThePixelCapAreScaledDownOnIntake) {
  // 20,000 × 6,000: 120 megapixels in a file of a few kilobytes.
  const QByteArray big = plain_png(20000, 6000);
  ASSERT_LT(big.size(), 1 << 20);
  const QString file = write_bytes(src("immense.png"), big);
  const auto within_cap = [](const QSize& s) {
    return qint64(s.width()) * s.height() <= imaging::MAX_IMAGE_PIXELS && s.width() > 3 * s.height() &&
           s.width() < 4 * s.height() && s.width() > 15000;
  };
  const QImage smaller = verify_image_file(file);
  EXPECT_TRUE(within_cap(smaller.size())) << smaller.width() << "x" << smaller.height();
  EXPECT_TRUE(verify_image_file(src("a.png")).isNull()) << "a picture within the cap is kept as it is";

  // Stored scaled down, and as PNG; a source within the cap keeps its own bytes.
  const QString stored = take_in(file, images());
  EXPECT_EQ(QFileInfo(stored).fileName(), "immense.png");
  EXPECT_TRUE(within_cap(QImageReader(stored).size())) << QImageReader(stored).size().width();
  EXPECT_EQ(QFileInfo(take_in(src("a.png"), images())).size(), QFileInfo(src("a.png")).size());

  // A paste of the file's bytes never decodes it whole.
  PastedFile pasted(QStringLiteral("image/png"), big);
  const QStringList from_paste = images_from_mime(&pasted, images());
  ASSERT_EQ(from_paste.size(), 1);
  EXPECT_TRUE(within_cap(QImageReader(from_paste[0]).size()));
  EXPECT_EQ(pasted.whole_decodes, 0);

  // A picture stored before the cap (a restored backup) is shown scaled down too.
  EXPECT_TRUE(within_cap(imaging::open_oriented(file).size()));
  EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(Intake, AFailedPasteWriteGivesNothing) {
  // A folder path so long that the folder can be made but no file inside it can be named.
  QString deep = path("tmp");
  while (deep.size() < 4066 - 201) deep += "/" + QString(200, u'd');
  deep += "/" + QString(4066 - deep.size() - 1, u'e');
  ASSERT_EQ(deep.size(), 4066);
  ASSERT_TRUE(QDir().mkpath(deep));
  EXPECT_TRUE(store_pasted(two_colours(8, 8), images(), deep).isEmpty());
  EXPECT_TRUE(QDir(deep).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  EXPECT_TRUE(store_pasted(QImage(), images()).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(images()));
}

TEST_F(Intake, LoadWhiteGivesAnUprightOpaquePicture) {
  QImage clear(4, 2, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  clear.setPixelColor(0, 0, QColor(0, 128, 0));
  const QImage flat = _load_white(write_picture(src("clear.png"), clear));
  EXPECT_EQ(flat.format(), QImage::Format_RGB888);
  EXPECT_EQ(flat.pixelColor(0, 0), QColor(0, 128, 0));
  EXPECT_EQ(flat.pixelColor(3, 1), QColor(Qt::white));

  // Stored 32 × 16, red on the left: upright it is 16 × 32, red at the top.
  const QImage upright = _load_white(write_bytes(src("tel.jpg"), with_orientation_6(two_colours(32, 16))));
  EXPECT_EQ(upright.format(), QImage::Format_RGB888);
  ASSERT_EQ(upright.size(), QSize(16, 32));
  EXPECT_GT(upright.pixelColor(8, 4).red(), 200);
  EXPECT_GT(upright.pixelColor(8, 28).blue(), 200);
  EXPECT_THROW(_load_white(src("corrupt.png")), Error);
}

}  // namespace
}  // namespace korvane::images
