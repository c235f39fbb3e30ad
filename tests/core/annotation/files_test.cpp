/*
 * Checks how an annotated copy of a picture is named, stored and read back, and how a drawing's
 * undo history behaves. The fixture gives each file test a temporary folder of its own, with
 * pictures under "images". Saving burns the strokes into a new picture and writes a JSON sidecar
 * next to it. Reading goes the other way, from the stored picture to its source and strokes. The
 * tests run that round trip once, then put hand-written sidecars beside a picture to see when
 * reading falls back to the picture itself. The drawing test touches no files and works on stroke
 * lists in memory.
 */
#include "core/annotation/files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../../support/pictures.h"
#include "core/annotation/drawing.h"

namespace korvane::annotation {
namespace {

class AnnotationFilesTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return QDir(root.path()).filePath(name); }
  QString images() const { return path("images"); }
  // mkpath also succeeds when the folder is already there, so a test can call this several times
  // in any order.
  QString picture(const QString& name, int w = 40, int h = 30) {
    QDir().mkpath(images());
    return testing::write_picture(QDir(images()).filePath(name), testing::two_colours(w, h));
  }
  // A file that cannot be opened gives a null string, which compares equal to an empty one.
  static QString read(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // Taken before and after a save: equal lists show that the save left no working folder behind in
  // the system's temporary directory.
  QStringList temp_dirs() const {
    return QDir(QDir::tempPath()).entryList({ANNOT_TEMP_PREFIX + "*"}, QDir::Dirs);
  }
  QTemporaryDir root;
  // On the 40 × 30 picture this pen line runs almost level from (2,10) to (38,10.5) and is 6 wide,
  // so pixel (20,10) lies well inside it.
  const Json strokes = Json::parse(R"([{"t":"pen","c":"#E11D48","w":6.0,"pts":[[2,10,1.0],[38,10.5,1.0]]}])");
};

// JPEG sources keep a JPEG name, spelt ".jpg", and the other sources here become PNG. A stem
// already ending in "_annote" is not suffixed again, but "coeur_annote_1" does not end that way
// and gets a second suffix. For "/x/.png" the whole file name counts as the stem.
TEST_F(AnnotationFilesTest, AnnotatedNames) {
  for (const auto& [source, name] : std::vector<std::pair<QString, QString>>{
           {"/x/Schema.JPEG", "Schema_annote.jpg"},
           {"/x/plan.webp", "plan_annote.png"},
           {"/x/plan", "plan_annote.png"},
           {"/x/coeur_annote.png", "coeur_annote.png"},
           {"/x/coeur_annote_1.png", "coeur_annote_1_annote.png"},
           {"/x/_annote.png", "_annote.png"},
           {"/x/.png", ".png_annote.png"},
       })
    EXPECT_EQ(annotated_name(source), name) << source.toStdString();
}

TEST_F(AnnotationFilesTest, SidecarBytesAreCompactAsciiJson) {
  const Json st =
      Json::parse(R"([{"t":"text","c":"#FFFFFF","w":7.0,"pts":[[1.5,2,1]],"s":"Aorte é 🫀"}])");
  EXPECT_EQ(sidecar_bytes("/données/cœur.png", st),
            R"({"v":1,"source":"/donn\u00e9es/c\u0153ur.png","strokes":[{"t":"text","c":"#FFFFFF","w":7.0,)"
            R"("pts":[[1.5,2,1]],"s":"Aorte \u00e9 \ud83e\udec0"}]})");
}

TEST_F(AnnotationFilesTest, SaveStoresThePictureAndItsSidecar) {
  const QString src = picture("plan.png");
  QFile f(src);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  const QImage base = load_qimage(src);
  const QStringList temps_before = temp_dirs();

  const QString stored = save_annotated(src, base, strokes, images());
  EXPECT_EQ(QFileInfo(stored).fileName(), "plan_annote.png");
  EXPECT_EQ(QFileInfo(stored).absolutePath(), QFileInfo(images()).absoluteFilePath());
  EXPECT_EQ(QImage(stored).pixel(20, 10), qRgb(0xE1, 0x1D, 0x48));  // the stroke burnt in
  EXPECT_EQ(read(stored + SIDECAR), QString::fromStdString(sidecar_bytes(src, strokes)));
  // The sidecar's temporary name must be gone once the save returns.
  EXPECT_FALSE(QFileInfo::exists(stored + SIDECAR + ".tmp"));
  EXPECT_TRUE(is_annotated(stored));
  EXPECT_FALSE(is_annotated(src));
  EXPECT_FALSE(is_annotated(""));
  EXPECT_EQ(temp_dirs(), temps_before);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);  // the source is only read

  // The same drawing again: the same stored picture, its sidecar rewritten.
  EXPECT_EQ(save_annotated(src, base, strokes, images()), stored);
  // A JPEG source gives a JPEG.
  const QString jpeg =
      testing::write_picture(QDir(images()).filePath("photo.jpeg"), testing::two_colours(40, 30), "jpeg");
  const QString stored_jpeg = save_annotated(jpeg, load_qimage(jpeg), strokes, images());
  EXPECT_EQ(QFileInfo(stored_jpeg).fileName(), "photo_annote.jpg");
  QFile j(stored_jpeg);
  ASSERT_TRUE(j.open(QIODevice::ReadOnly));
  // FF D8 opens every JPEG stream, so this checks the encoding itself and not just the extension.
  EXPECT_TRUE(j.read(2) == QByteArray("\xFF\xD8"));

  const auto [source, read_back] = read_sidecar(stored, images());
  // Canonical paths are compared because the same file may be reached through a link or written
  // differently.
  EXPECT_EQ(QFileInfo(source).canonicalFilePath(), QFileInfo(src).canonicalFilePath());
  EXPECT_EQ(read_back, strokes);
}

TEST_F(AnnotationFilesTest, ReadSidecarFallsBackToThePictureItself) {
  const QString src = picture("coeur.png");
  const QString annotated = picture("coeur_annote.png");
  const QString elsewhere = path("ailleurs.png");
  testing::write_picture(elsewhere, testing::two_colours(4, 4));
  const QString moved = QStringLiteral("/ancien/dossier/coeur.png");
  struct Case {
    const char* what;
    QByteArray sidecar;  // empty: none written
    QString source;      // expected; empty: the annotated picture itself with no strokes
  };
  // The valid sidecars differ in where their source lies. One naming a folder that no longer
  // exists still finds "coeur.png" by its file name in the image folder, while a source that
  // exists outside that folder is not accepted. Malformed content falls back like an absent
  // sidecar, without an exception.
  const std::vector<Case> cases = {
      {"no sidecar", {}, {}},
      {"source beside", R"({"v":1,"source":")" + src.toUtf8() + R"(","strokes":[]})", src},
      {"data folder moved", R"({"source":")" + moved.toUtf8() + R"(","strokes":[],"v":1})", src},
      {"source outside the image folder",
       R"({"v":1,"source":")" + elsewhere.toUtf8() + R"(","strokes":[]})",
       {}},
      {"invalid json", "{nope", {}},
      {"strokes as an object", R"({"v":1,"source":")" + src.toUtf8() + R"(","strokes":{}})", {}},
      {"null source", R"({"v":1,"source":null,"strokes":[]})", {}},
      {"an array", "[1,2]", {}},
      {"not utf-8", "{\"source\":\"\xff\",\"strokes\":[]}", {}},
  };
  for (const auto& c : cases) {
    // The cases share one annotated picture, so the sidecar of the previous case has to go first.
    QFile::remove(annotated + SIDECAR);
    if (!c.sidecar.isEmpty()) testing::write_bytes(annotated + SIDECAR, c.sidecar);
    const auto [source, st] = read_sidecar(annotated, images());
    EXPECT_EQ(QFileInfo(source).absoluteFilePath(),
              QFileInfo(c.source.isEmpty() ? annotated : c.source).absoluteFilePath())
        << c.what;
    // The valid sidecars also hold an empty stroke list, so this one expectation fits both
    // outcomes.
    EXPECT_EQ(st, Json::array()) << c.what;
  }
  // With the source gone from the image folder too, the file name lookup finds nothing and the
  // annotated picture stands for itself. It still counts as annotated.
  QFile::remove(src);
  testing::write_bytes(annotated + SIDECAR, R"({"v":1,"source":")" + src.toUtf8() + R"(","strokes":[]})");
  EXPECT_EQ(read_sidecar(annotated, images()).first, annotated);  // source deleted
  EXPECT_TRUE(is_annotated(annotated));
}

// The three pens lie at y 0, 5 and 10, so the point (50,5) is at distance 5, 0 and 5 from them,
// all within the tolerance of 8. Each call still removes a single stroke, and the fourth finds
// nothing.
TEST(Drawing, UndoRedoClearAndErase) {
  const Json a = Json::parse(R"({"t":"pen","c":"#000000","w":2,"pts":[[0,0,1],[100,0,1]]})");
  const Json b = Json::parse(R"({"t":"pen","c":"#000000","w":2,"pts":[[0,5,1],[100,5,1]]})");
  const Json c = Json::parse(R"({"t":"pen","c":"#000000","w":2,"pts":[[0,10,1],[100,10,1]]})");
  Drawing d;
  int changes = 0;
  d.on_change = [&] { ++changes; };
  d.add(a);
  d.add(b);
  d.add(c);
  // Sweeping over the three removes the topmost first, one per position.
  EXPECT_TRUE(d.erase_at(50, 5, 8));
  EXPECT_TRUE(d.erase_at(50, 5, 8));
  EXPECT_TRUE(d.erase_at(50, 5, 8));
  EXPECT_FALSE(d.erase_at(50, 5, 8));
  // Three additions and three erasures, each its own step.
  EXPECT_EQ(d.undo_stack.size(), 6u);
  for (int i = 0; i < 3; ++i) d.undo();
  // Undoing an erasure puts the stroke back at its former place, so the order is the original one.
  EXPECT_EQ(d.strokes, Json::array({a, b, c}));
  EXPECT_TRUE(d.clear());
  EXPECT_TRUE(d.strokes.empty());
  d.undo();
  EXPECT_EQ(d.strokes, Json::array({a, b, c}));
  d.redo();
  EXPECT_TRUE(d.strokes.empty());
  EXPECT_FALSE(d.clear());  // nothing to clear: nothing recorded
  d.undo();
  d.add(a);  // a new step empties the redo list
  EXPECT_TRUE(d.redo_stack.empty());
  EXPECT_FALSE(d.redo());
  // Two equal records: undoing the later addition removes the first equal one.
  Drawing twins(Json::array({a}));
  twins.add(b);
  twins.add(a);
  twins.undo();
  // The list was a, b, a. Removal goes by equality from the front, which leaves b, a and not a, b.
  EXPECT_EQ(twins.strokes, Json::array({b, a}));
  // 3 additions, 3 erasures, 3 undos, then clear, undo, redo, undo and add make 14. The calls that
  // returned false do not notify, and twins has no callback.
  EXPECT_EQ(changes, 14);
  // Halves go to the even neighbour: 0.25 gives 0.2 and 2.5 gives 2.
  EXPECT_DOUBLE_EQ(round_to(0.25, 1), 0.2);
  EXPECT_DOUBLE_EQ(round_to(2.5, 0), 2);
}

}  // namespace
}  // namespace korvane::annotation
