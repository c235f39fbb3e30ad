/*
 * Exports a course page to disk and reads the result back: PDFs through poppler, ODTs as zip
 * packages through libzip. A path passed to export_course is used directly; without one, the save
 * question is asked, and the fixture answers it with `answer` after recording what was proposed.
 * The first tests call export_course on a bare editor, while the later ones open a course window
 * and go through run_export and ai_cards. Tests that rely on the question must set `answer` before
 * the export.
 */
#include "ui/cours/export.h"

#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>

#include "core/clock/clock.h"
#include "core/cours/passage.h"
#include "core/error.h"
#include "cours_fixture.h"
#include "ui/cours/cours_edit.h"

namespace korvane::cours {
namespace {

// The save question is a replaceable hook, so the fixture swaps in its own and puts the former one
// back at the end. The hook captures `this`; left installed, it would point at a destroyed fixture
// in the next test.
struct ExportTest : CoursFixture {
  CoursEdit edit;
  SaveAsker previous;
  std::vector<std::pair<QString, QString>> asked;  // caption, proposed
  // Given back for each question. Left empty, as it is at the start, it counts as a cancelled
  // dialog.
  QString answer;
  ExportTest() {
    previous =
        set_save_asker([this](QWidget*, const QString& caption, const QString& proposed, const QString&) {
          asked.emplace_back(caption, proposed);
          return answer;
        });
    // "Cardiologie" and "soixante" are the words the tests look for in the written files.
    edit.setHtml("<h1>Cardiologie</h1><p>Le <b>cœur</b> bat soixante fois.</p>");
  }
  ~ExportTest() override { set_save_asker(previous); }
};

// Gives the unpacked bytes of one entry. An archive that won't open, an absent entry and an empty
// entry all give an empty string.
std::string zip_entry(const QString& path, const char* name) {
  int err = 0;
  zip_t* z = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &err);
  if (!z) return {};
  std::string out;
  if (zip_file_t* f = zip_fopen(z, name, 0)) {
    char buf[4096];
    // Signed, because zip_fread returns -1 on error and 0 at the end; the loop stops on both.
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    // The entry is closed before the archive it was opened from.
    zip_fclose(f);
  }
  zip_close(z);
  return out;
}

// The colon stays in the PDF's title; only proposed file names have it replaced.
TEST_F(ExportTest, PdfIsA4WithTheTitleAndTheText) {
  const QString path = tmp.path() + "/page.pdf";
  const auto got = export_course(nullptr, &edit, "Cœur : valves", "pdf", path);
  ASSERT_EQ(got, path);
  EXPECT_TRUE(asked.empty());
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path.toStdString()));
  ASSERT_TRUE(doc);
  // Sizes are in bytes: the 13 characters make 14, since "œ" takes two in UTF-8.
  EXPECT_EQ(doc->get_title().to_utf8().size(), std::string("Cœur : valves").size());
  const std::vector<char> t = doc->get_title().to_utf8();
  EXPECT_EQ(std::string(t.begin(), t.end()), "Cœur : valves");
  ASSERT_GE(doc->pages(), 1);
  // create_page hands over ownership. Declared after the document, the page is destroyed before
  // it.
  std::unique_ptr<poppler::page> page(doc->create_page(0));
  const poppler::rectf box = page->page_rect();
  // 210 mm × 72 / 25.4 = 595.28 points, and 297 mm gives 841.89.
  EXPECT_NEAR(box.width(), 595.3, 1.0);  // A4 in points
  EXPECT_NEAR(box.height(), 841.9, 1.0);
  const std::vector<char> text = page->text().to_utf8();
  const std::string s(text.begin(), text.end());
  EXPECT_NE(s.find("Cardiologie"), std::string::npos) << s;
  EXPECT_NE(s.find("soixante"), std::string::npos) << s;
}

// The writer's 16 mm on each side are the only margins on paper: the text starts 16 mm from the
// left and top edges and a long paragraph fills the 178 mm between the side margins.
TEST_F(ExportTest, PdfMarginsAreTheWritersSixteenMillimetres) {
  // 1600 characters wrap over several lines, so at least one line runs to the right margin.
  QString words;
  for (int i = 0; i < 400; ++i) words += "mot ";
  edit.setHtml("<p>" + words + "</p>");
  const QString path = tmp.path() + "/page.pdf";
  ASSERT_EQ(export_course(nullptr, &edit, "Cœur", "pdf", path), path);
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path.toStdString()));
  ASSERT_TRUE(doc);
  std::unique_ptr<poppler::page> page(doc->create_page(0));
  // Points per millimetre, about 2.83: a 16 mm margin is some 45 points.
  const double mm = 72.0 / 25.4;
  // Extreme start values, replaced by the first box. On a page without text they stay and the
  // margin checks fail.
  double left = 1e9, right = 0, top = 1e9;
  // Each box bounds a piece of text, so the smallest left and top and the largest right give the
  // extent of everything printed.
  for (const poppler::text_box& box : page->text_list()) {
    left = std::min(left, box.bbox().left());
    right = std::max(right, box.bbox().right());
    top = std::min(top, box.bbox().top());
  }
  EXPECT_NEAR(left / mm, 16, 1);
  EXPECT_NEAR(top / mm, 16, 2);
  // The right margin begins 194 mm from the left edge; half a millimetre is allowed for rounding.
  EXPECT_LE(right / mm, 210 - 16 + 0.5);
  EXPECT_GE((right - left) / mm, 178 - 8);  // a full line, short of one word at most
}

TEST_F(ExportTest, OdtIsAZipWithTheContent) {
  const QString path = tmp.path() + "/page.odt";
  ASSERT_EQ(export_course(nullptr, &edit, "x", "odt", path), path);
  const std::string content = zip_entry(path, "content.xml");
  EXPECT_NE(content.find("soixante"), std::string::npos);
  // Any other format than "pdf" gives the same kind of file.
  ASSERT_EQ(export_course(nullptr, &edit, "x", "docx", tmp.path() + "/autre"), tmp.path() + "/autre");
  // The path is used as given: no extension is added to "autre".
  EXPECT_FALSE(zip_entry(tmp.path() + "/autre", "content.xml").empty());
}

// The ODT opens on the course's title, as the PDF does, and describes itself in a meta.xml that the
// manifest lists; the package keeps its uncompressed mimetype first.
TEST_F(ExportTest, OdtCarriesTheTitleAndItsDescription) {
  // Fixes the time for the whole test, so that both dates in meta.xml can be compared exactly.
  DefaultClockScope clock(std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7))));
  const QString path = tmp.path() + "/page.odt";
  // The outer spaces must be trimmed and the &, < and > escaped in the XML.
  ASSERT_EQ(export_course(nullptr, &edit, " Cœur & <valves> ", "odt", path), path);
  const QString content = QString::fromStdString(zip_entry(path, "content.xml"));
  // The repeated group skips tags opened between the heading and its text. The closing "<" makes
  // the title end right after "valves>", so a trailing space would not match.
  const QRegularExpression title(
      R"(<text:h text:style-name="p\d+" text:outline-level="1">(<[^>]*>)*Cœur &amp; &lt;valves&gt;<)");
  const auto first = title.match(content);
  ASSERT_TRUE(first.hasMatch()) << content.toStdString();
  // The added title must come before the page's own first heading.
  EXPECT_LT(first.capturedStart(), content.indexOf("Cardiologie"));

  const std::string meta = zip_entry(path, "meta.xml");
  QXmlStreamReader xml(QByteArray::fromStdString(meta));
  std::map<QString, QString> fields;
  // The office: elements are containers, and readElementText raises an error when it meets a child
  // element. It leaves the reader on the end tag, from which the loop goes on to the next field.
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.prefix() != QLatin1String("office"))
      fields[xml.qualifiedName().toString()] = xml.readElementText();
  EXPECT_FALSE(xml.hasError()) << meta;
  // The whole map is compared, so an extra field fails as a missing one does. The reader has
  // already undone the escaping, hence the plain & and <.
  EXPECT_EQ(fields, (std::map<QString, QString>{{"dc:title", "Cœur & <valves>"},
                                                {"dc:date", "2026-03-04T09:05:07"},
                                                {"meta:creation-date", "2026-03-04T09:05:07"},
                                                {"meta:generator", "Sollvanta"}}));
  EXPECT_NE(
      zip_entry(path, "META-INF/manifest.xml")
          .find(R"(<manifest:file-entry manifest:media-type="text/xml" manifest:full-path="meta.xml"/>)"),
      std::string::npos);
  int err = 0;
  zip_t* z = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &err);
  ASSERT_TRUE(z);
  zip_stat_t st;
  // Index 0 is the first entry. OpenDocument wants the type there uncompressed so that it can be
  // recognised from the file's leading bytes.
  ASSERT_EQ(zip_stat_index(z, 0, 0, &st), 0);
  EXPECT_STREQ(st.name, "mimetype");
  EXPECT_EQ(st.comp_method, ZIP_CM_STORE);
  zip_close(z);

  // A blank title puts nothing on top and names no title.
  ASSERT_EQ(export_course(nullptr, &edit, "  ", "odt", path), path);
  EXPECT_EQ(zip_entry(path, "meta.xml").find("dc:title"), std::string::npos);
  // Finds the first heading of the document; group 2 is its text. With no title added, that is the
  // page's own h1.
  const auto heading = QRegularExpression(R"(<text:h[^>]*>(<[^>]*>)*([^<]*)<)")
                           .match(QString::fromStdString(zip_entry(path, "content.xml")));
  EXPECT_EQ(heading.captured(2), "Cardiologie");
}

TEST_F(ExportTest, TheQuestionProposesTheTitleAndMayBeCancelled) {
  answer.clear();
  EXPECT_EQ(export_course(nullptr, &edit, "Cœur : valves / souffles ?", "pdf"), std::nullopt);
  EXPECT_EQ(export_course(nullptr, &edit, "Anatomie > Cœur", "odt"), std::nullopt);
  EXPECT_EQ(export_course(nullptr, &edit, "  ", "pdf"), std::nullopt);
  // Each of : / ? and > becomes "_" in the proposed name, so "valves / souffles ?" gives "valves _
  // souffles _". A blank title falls back to "cours".
  const QString docs = QDir::home().filePath("Documents") + "/";
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0],
            (std::pair<QString, QString>{"Exporter en PDF", docs + "Cœur _ valves _ souffles _.pdf"}));
  EXPECT_EQ(asked[1],
            (std::pair<QString, QString>{"Exporter pour Word / LibreOffice", docs + "Anatomie _ Cœur.odt"}));
  EXPECT_EQ(asked[2].second, docs + "cours.pdf");
  // A chosen path is returned unchanged once the file is written.
  answer = tmp.path() + "/choisi.pdf";
  EXPECT_EQ(export_course(nullptr, &edit, "t", "pdf"), answer);
  EXPECT_GT(QFileInfo(answer).size(), 0);
}

TEST_F(ExportTest, NothingWrittenIsAnError) {
  // A folder in the file's place: neither writer can write there.
  const QString blocked = tmp.path() + "/dossier.pdf";
  // Creates dossier.pdf itself as a folder, with x inside so that it isn't empty.
  QDir().mkpath(blocked + "/x");
  EXPECT_THROW(export_course(nullptr, &edit, "t", "pdf", blocked), Error);
  // The export does not create missing parent folders.
  const QString missing_parent = tmp.path() + "/absent/page.odt";
  EXPECT_THROW(export_course(nullptr, &edit, "t", "odt", missing_parent), Error);
  try {
    // The throw itself is checked above; this run is for the message.
    export_course(nullptr, &edit, "t", "pdf", blocked);
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "écriture du document impossible");
  }
}

TEST_F(ExportTest, WindowExportToastsTheFileNameAndTheHandOffCleansUp) {
  std::string words;
  // One word short of the 40 that ai_cards asks for: it warns and hands nothing over until "
  // quarante" is typed.
  for (int i = 0; i < 39; ++i) words += "mot ";
  put_courses(Json::array(
      {course("a", "Cardio: 1/2", "Cardio", "2025-03-03 10:00", ("<p>" + words + "</p>").c_str(), "")}));
  CoursWindow& win = open();
  win.ai_cards();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Fiches avec l'IA");
  EXPECT_TRUE(host->handoffs.empty());
  type(" quarante");
  win.ai_cards();
  ASSERT_EQ(host->handoffs.size(), 1u);
  const auto& h = host->handoffs[0];
  // Recorded during the hand-off, since the temporary folder no longer exists when the test looks.
  EXPECT_TRUE(h.existed);
  EXPECT_GT(h.size, 0);
  EXPECT_EQ(QFileInfo(h.pdf).fileName(), "Cardio_ 1_2.pdf");
  EXPECT_TRUE(QFileInfo(h.pdf).dir().dirName().startsWith("sollvanta_cours_"));
  EXPECT_EQ(h.module, "Cardio");
  // The source keeps the raw title; only the file name is cleaned.
  EXPECT_EQ(h.source, "Cardio: 1/2");
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(h.pdf).absolutePath()));  // the folder is gone

  answer = tmp.path() + "/sortie.pdf";
  win.run_export("pdf");
  QLabel* shown = current_toast(win.dlg);
  ASSERT_TRUE(shown);
  // Only the start is compared, as the tip's wording follows. The ODT toast below is compared
  // whole: it has no tip.
  EXPECT_TRUE(shown->text().startsWith("📤 Exporté\u00a0: sortie.pdf\n💡 Astuce\u00a0: "));
  answer = tmp.path() + "/sortie.odt";
  win.run_export("odt");
  ASSERT_TRUE(current_toast(win.dlg));
  EXPECT_EQ(current_toast(win.dlg)->text(), "📤 Exporté\u00a0: sortie.odt");
  // The box about the short page is already in the list, so only the increase counts.
  const size_t before = boxes.size();
  answer = tmp.path() + "/absent/x.pdf";
  win.run_export("pdf");
  ASSERT_EQ(boxes.size(), before + 1);
  EXPECT_EQ(boxes.back().title, "Exporter");
  EXPECT_TRUE(boxes.back().text.startsWith("Export impossible\u00a0: "));
}

// What leaves the program through the window's export: the PDF shows the course's title and no
// mark of the passages made into cards; the ODT has real headings in the page's font.
TEST_F(ExportTest, ExportsCarryTheTitleRealHeadingsAndNoCardMarks) {
  put_courses(Json::array({course("a", "Cœur et valves", "Cardio", "2025-03-03 10:00",
                                  "<h1>Valves</h1><h2>Mitrale</h2><p>Le cœur bat soixante fois.</p>", "")}));
  CoursWindow& win = open();
  QTextCursor c(win.edit->document());
  // An index in the plain text serves as a cursor position here, because each block break counts
  // as one character in both.
  c.setPosition(win.edit->toPlainText().indexOf("cœur"));
  c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
  QTextCharFormat mark;
  // Draws by hand the dotted underline that marks a passage made into a card.
  mark.setUnderlineStyle(QTextCharFormat::DotLine);
  mark.setUnderlineColor(QColor(CARD_MARK));
  c.mergeCharFormat(mark);

  answer = tmp.path() + "/sortie.pdf";
  win.run_export("pdf");
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(answer.toStdString()));
  ASSERT_TRUE(doc);
  std::unique_ptr<poppler::page> page(doc->create_page(0));
  const std::vector<char> text = page->text().to_utf8();
  const std::string s(text.begin(), text.end());
  // rfind limited to position 0 is a "starts with" test: nothing may be printed before the title.
  EXPECT_EQ(s.rfind("Cœur et valves", 0), 0u) << s;
  EXPECT_NE(s.find("Mitrale"), std::string::npos) << s;
  poppler::page_renderer renderer;
  // 144 dpi gives two pixels per point, about 1191 × 1684 for A4, enough for thin dots to show.
  const poppler::image shot = renderer.render_page(page.get(), 144, 144);
  // The loop below reads each pixel as one 32-bit ARGB value, which holds only for this format.
  ASSERT_EQ(shot.format(), poppler::image::format_argb32);
  const QColor green(CARD_MARK);
  int marked = 0;
  for (int y = 0; y < shot.height(); ++y) {
    // Rows are found by their length in bytes, which may include padding beyond the width.
    const auto* row =
        reinterpret_cast<const uint32_t*>(shot.const_data() + size_t(y) * size_t(shot.bytes_per_row()));
    for (int x = 0; x < shot.width(); ++x) {
      const QColor px = QColor::fromRgb(row[x]);
      // Within 40 on each channel, so that dots blended with the paper by smoothing count too.
      marked += std::abs(px.red() - green.red()) < 40 && std::abs(px.green() - green.green()) < 40 &&
                std::abs(px.blue() - green.blue()) < 40;
    }
  }
  EXPECT_EQ(marked, 0);
  // The page itself keeps its mark.
  EXPECT_EQ(c.charFormat().underlineStyle(), QTextCharFormat::DotLine);

  answer = tmp.path() + "/sortie.odt";
  win.run_export("odt");
  const std::string content = zip_entry(answer, "content.xml");
  const QRegularExpression h1(R"(<text:h text:style-name="p\d+" text:outline-level="1">(<[^>]*>)*Valves<)");
  const QRegularExpression h2(R"(<text:h text:style-name="p\d+" text:outline-level="2">(<[^>]*>)*Mitrale<)");
  EXPECT_TRUE(h1.match(QString::fromStdString(content)).hasMatch()) << content;
  EXPECT_TRUE(h2.match(QString::fromStdString(content)).hasMatch()) << content;
  EXPECT_NE(content.find("<text:p text:style-name=\"p"), std::string::npos);  // the paragraph stays one
  // Each run of text names the page's font, not a generic one.
  const QString xml = QString::fromStdString(content);
  for (const char* word : {"Valves", "Mitrale", "soixante"}) {
    // Goes from a word to the style named by its span, then to that style's font. The re delimiter
    // is needed because the pattern itself contains )", which would end a plain raw string.
    const auto span =
        QRegularExpression(QString::fromLatin1(R"re(<text:span text:style-name="(c\d+)">[^<]*)re") + word)
            .match(xml);
    ASSERT_TRUE(span.hasMatch()) << word;
    const QRegularExpression style(
        QString::fromLatin1(
            R"re(<style:style style:name="%1" style:family="text">\s*<style:text-properties [^>]*fo:font-family="([^"]*)")re")
            .arg(span.captured(1)));
    EXPECT_EQ(style.match(xml).captured(1), FONT_FAMILY) << word;
  }
  // The underline must not reach the ODT as a dotted line either.
  EXPECT_EQ(content.find("dotted"), std::string::npos);
}

}  // namespace
}  // namespace korvane::cours
