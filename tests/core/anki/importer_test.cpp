/*
 * Runs whole imports, from the bytes of an exported text file to the cards and the report that
 * come out. The fixture's run() writes the deck, calls import_anki_txt and hands back both
 * results, so a test can check what was kept and what was said of the rest. Pictures have to be
 * written beside the deck before run(), because rows are resolved against that folder. The report
 * tells skipped, refused and failed rows apart, and the row numbers it gives start at 1 and leave
 * out the "#" header lines. Problems in one row leave the others importable, whereas a missing
 * file, a cancel or an oversized field ends the import with an exception.
 */
#include "core/anki/importer.h"

#include <gtest/gtest.h>

#include <QDir>

#include "../../support/pictures.h"
#include "anki_fixtures.h"
#include "core/storage/files.h"
#include "core/text/text_bound.h"

namespace korvane::anki {
namespace {

using testing::png_bytes;
using testing::write_bytes;

class AnkiImport : public ::testing::Test {
 protected:
  QString file(const QString& rel) const { return tmp.filePath(rel); }
  // Each call overwrites e/deck.txt, while pictures already written to e/ and images/ stay. When
  // calls is given it receives the (done, total) pairs in order; when null, the importer gets an
  // empty progress function.
  std::pair<FicheList, ImportReport> run(const QString& body,
                                         std::vector<std::pair<long long, long long>>* calls = nullptr,
                                         const ImportOptions& options = {}) {
    write_bytes(file("e/deck.txt"), body.toUtf8());
    ImportProgress progress;
    if (calls) progress = [calls](long long d, long long t) { calls->emplace_back(d, t); };
    // The empty list means no extra picture folders, so pictures are found through the deck's own
    // folder, e/.
    return import_anki_txt(file("e/deck.txt"), file("images"), {}, progress, options);
  }
  // The side is the JSON key of the card, "question" or "reponse"; get throws if the text there is
  // not a string.
  static QString text(const FicheRef& c, const char* side) {
    return QString::fromStdString((*c)[side]["text"].get<std::string>());
  }
  QTemporaryDir tmp;
};

TEST_F(AnkiImport, MissingFile) {
  try {
    import_anki_txt(file("nope.txt"), file("images"));
    // Reached when nothing was thrown; without it, an import that accepted a missing file would
    // pass the test.
    FAIL();
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Le fichier " + file("nope.txt").toStdString() + " est introuvable.");
  }
}

TEST_F(AnkiImport, ProgressCalls) {
  using Calls = std::vector<std::pair<long long, long long>>;
  struct Case {
    int rows;
    Calls calls;
  };
  // Progress comes every 20 rows and once at the end: 45 rows give 20, 40 and 45. With 40 rows the
  // last step is also the end and is reported once, and an empty file reports nothing.
  const Case cases[] = {{0, {}}, {45, {{20, 45}, {40, 45}, {45, 45}}}, {40, {{20, 40}, {40, 40}}}};
  for (const Case& c : cases) {
    QString body;
    for (int i = 0; i < c.rows; ++i) body += QString("q%1;r\n").arg(i);
    Calls calls;
    auto [cards, report] = run(body, &calls);
    EXPECT_EQ(calls, c.calls) << c.rows;
    EXPECT_EQ(report.rows_total, c.rows);
  }
}

TEST_F(AnkiImport, ClassicClozeTagsDeckAndSkippedRows) {
  write_bytes(file("e/p.png"), png_bytes(3, 3));
  write_bytes(file("e/p2.png"), png_bytes(4, 3));
  auto [cards, report] =
      run("#separator:tab\n#deck column:1\n#tags column:5\n#guid column:2\n"
          "Anat::Coude\tabc\t😀 <b>Q</b> x\tr1\t  t1  t2 \n"
          "D\tg\t{{c1::hidden::hint}} and {{c2::two::}}<img src=\"p.png\">\textra\t\n"
          "D\tg\t{{C1::no}}\t\t\n"
          "\tg\t<img src=\"p.png\">\tTitre\t\n"
          "D\tg\t  \t \t tags\n"
          "D\tg\t[sound:a.mp3]\t<div></div>\t\n"
          "D\tg\t<img src=\"p.png\"><img src=\"p2.png\">?\t\t\n"
          "D\n");
  // Eight rows give five cards: row 5 has blank fields, row 6 asks a sound alone and row 8 is a
  // lone deck cell. Columns 1, 2 and 5 are taken by the headers, which leaves columns 3 and 4 as
  // front and back.
  ASSERT_EQ(cards.size(), 5u);
  EXPECT_EQ((*cards[0])["type"], "standard");
  EXPECT_EQ((*cards[0])["question"],
            Json::parse(R"({"text":"😀 Q x","styles":[{"tag":"bold","start":"1.2","end":"1.3"}]})"));
  EXPECT_EQ(text(cards[0], "reponse"), "r1");
  // Tags are split on runs of spaces, and the spaces around them leave no empty tag.
  EXPECT_EQ((*cards[0])["tags"], Json::parse(R"(["t1","t2"])"));
  EXPECT_EQ((*cards[0])["_deck"], "Anat::Coude");

  EXPECT_EQ((*cards[1])["type"], "cloze");
  // The hole's number goes and its hint stays; an empty hint, as in "{{c2::two::}}", goes with its
  // "::".
  EXPECT_EQ(text(cards[1], "question"), "{{hidden::hint}} and {{two}}");
  EXPECT_EQ(text(cards[1], "reponse"), "extra");
  // Without tags the key is absent, whereas an empty deck cell still gives a "_deck" key holding
  // an empty string, as cards[3] shows.
  EXPECT_FALSE(cards[1]->contains("tags"));
  EXPECT_TRUE(QString::fromStdString((*cards[1])["image_path"]).endsWith("/p.png"));

  EXPECT_EQ((*cards[2])["type"], "standard");  // an upper-case C is no cloze
  EXPECT_EQ(text(cards[2], "reponse"), QString::fromUtf8("(Réponse non spécifiée)"));

  // A front made of a picture alone still needs a question text, so a fixed phrase stands in for
  // it.
  EXPECT_EQ(text(cards[3], "question"), "(Voir l'image)");
  EXPECT_EQ(text(cards[3], "reponse"), "Titre");
  EXPECT_EQ((*cards[3])["_deck"], "");
  EXPECT_TRUE(cards[3]->contains("image_path"));

  EXPECT_EQ((*cards[4])["image_paths"].size(), 2u);
  // With several pictures the list holds them all, and image_path repeats the first.
  EXPECT_EQ((*cards[4])["image_path"], (*cards[4])["image_paths"][0]);

  EXPECT_EQ(report.rows_total, 8);
  EXPECT_EQ(report.rows_skipped, 2);  // blank fields, a lone deck cell
  // A note that asked only a sound is refused, and said so: sounds are not imported.
  EXPECT_EQ(report.rows_refused,
            (std::vector<std::pair<long long, QString>>{
                {6, QString::fromUtf8("question faite d'un son seul, qui n'est pas importé")}}));
  EXPECT_EQ(report.counts["standard"], 4);
  EXPECT_EQ(report.counts["cloze"], 1);
  // The sound is counted although its row was refused.
  EXPECT_EQ(report.sounds_ignored, 1);
  // Three rows show p.png but it is copied once; p2.png differs in size, hence in bytes, and makes
  // the second copy.
  EXPECT_EQ(report.images_copied, 2);
}

// Small exports as the other program writes them: blocks that stand on their own lines, French
// ordinals raised, and a UTF-8 file with one byte typed in Latin-1 that keeps every other accent.
TEST_F(AnkiImport, ExportsKeepTheirLinesOrdinalsAndAccents) {
  struct Case {
    QByteArray bytes;
    QString question, answer;
    long long odd = 0;
  };
  // In the last case the literal is split after \xB0 because a hex escape takes every hex digit
  // that follows: written together, the "C" of "°C" would be read as part of the escape.
  const Case cases[] = {
      {QByteArray("#separator:tab\n#html:true\n"
                  "Crit\xC3\xA8res de Berlin\tPaO\xE2\x82\x82/FiO\xE2\x82\x82 \xE2\x89\xA4 300 mmHg<hr>"
                  "D\xC3\xA9lai &lt; 1 semaine<hr>Opacit\xC3\xA9s bilat\xC3\xA9rales\n"),
       QString::fromUtf8("Critères de Berlin"),
       QString::fromUtf8("PaO₂/FiO₂ ≤ 300 mmHg\nDélai < 1 semaine\nOpacités bilatérales")},
      {QByteArray(
           "#separator:tab\n<h3>M\xC3\xA9ningite</h3>Germe ?\t<blockquote>M\xC3\xA9ningocoque</blockquote>"
           "<dl><dt>Gram</dt><dd>n\xC3\xA9gatif</dd></dl>\n"),
       QString::fromUtf8("Méningite\nGerme ?"), QString::fromUtf8("Méningocoque\nGram\nnégatif")},
      {QByteArray("#separator:tab\nLa 1<sup>re</sup> cause au XIX<sup>e</sup> ?\t"
                  "M<sup>me</sup> B, 2<sup>nd</sup> cas, 5<sup>e</sup> jour, x<sup>q</sup>\n"),
       QString::fromUtf8("La 1ʳᵉ cause au XIXᵉ ?"), QString::fromUtf8("Mᵐᵉ B, 2ⁿᵈ cas, 5ᵉ jour, x^q")},
      {QByteArray("#separator:tab\nFi\xC3\xA8vre \xC3\xA0 partir de ?\t38 \xB0"
                  "C\n"
                  "Fr\xC3\xA9quence \xE2\x89\xA5 ?\t120/min\n"),
       QString::fromUtf8("Fièvre à partir de ?"), QString::fromUtf8("38 °C"), 1},
  };
  for (const Case& c : cases) {
    // The bytes are written directly instead of through run(), whose QString body is encoded to
    // valid UTF-8 and could not carry the stray byte.
    write_bytes(file("e/deck.txt"), c.bytes);
    auto [cards, report] = import_anki_txt(file("e/deck.txt"), file("images"));
    ASSERT_FALSE(cards.empty()) << c.bytes.toStdString();
    EXPECT_EQ(text(cards[0], "question"), c.question);
    EXPECT_EQ(text(cards[0], "reponse"), c.answer);
    EXPECT_EQ(report.odd_bytes, c.odd);
    EXPECT_EQ(report.summary().contains(QStringLiteral("hors UTF-8")), c.odd > 0);
  }
  // The second row of the export with a stray byte keeps its accents too.
  auto [cards, report] = import_anki_txt(file("e/deck.txt"), file("images"));
  // This import reads the deck.txt left by the last case of the loop, so the case with two rows
  // and the stray byte has to stay last.
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(text(cards[1], "question"), QString::fromUtf8("Fréquence ≥ ?"));
}

TEST_F(AnkiImport, AnswerPicturesAndFailingRows) {
  write_bytes(file("e/p.png"), png_bytes(3, 3));
  auto [cards, report] =
      run("q;<img src=\"p.png\">\n"
          "{{c1::image-occlusion:rect:left=0:top=0:width=.5:height=.5}};<img src=\"gone.png\">\n"
          "after;r\n"
          "<img src=\"m-ao-1-Q.svg\">;<img src=\"p.png\">\n");
  // Rows 2 and 4 are occlusion notes whose pictures are not in the folder. They give no card, and
  // row 3 between them is imported as usual.
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(text(cards[0], "reponse"), "(Voir l'image)");
  EXPECT_EQ((*cards[0])["answer_image_paths"].size(), 1u);
  // A picture on the back goes to answer_image_paths and leaves the question without one.
  EXPECT_FALSE(cards[0]->contains("image_path"));
  EXPECT_EQ(text(cards[1], "question"), "after");
  EXPECT_TRUE(report.rows_failed.empty());
  ASSERT_EQ(report.rows_refused.size(), 1u);
  EXPECT_EQ(report.rows_refused[0], std::make_pair(2LL, QString("image de l'occlusion introuvable")));
  // The two occlusion kinds are told apart: the row naming an .svg file counts as skipped and is
  // listed here, while the row with a text mask is refused with a reason. Both absent files still
  // appear among the missing images.
  EXPECT_EQ(report.io_skipped, QStringList{"fichier .svg absent du dossier\u00a0: m-ao-1-Q.svg"});
  EXPECT_EQ(report.rows_skipped, 1);
  EXPECT_EQ(report.missing_images, QStringList({"gone.png", "m-ao-1-Q.svg"}));
}

TEST_F(AnkiImport, CutPicturesAreLeftOutAsMissingOnes) {
  const QByteArray whole = korvane::testing::detailed("jpeg");
  write_bytes(file("e/coupee.jpg"), whole.left(whole.size() / 2));
  // Twenty bytes keep just the start of the file, whereas the half above keeps a header and part
  // of the picture.
  write_bytes(file("e/entete.jpg"), whole.left(20));
  write_bytes(file("e/entiere.jpg"), whole);
  auto [cards, report] =
      run("a;<img src=\"coupee.jpg\">\nb;<img src=\"entete.jpg\"><img src=\"entiere.jpg\">\n");
  ASSERT_EQ(cards.size(), 2u);
  // The card survives without its picture; either an absent key or an empty list will do.
  EXPECT_FALSE(cards[0]->contains("answer_image_paths") && !(*cards[0])["answer_image_paths"].empty());
  ASSERT_EQ((*cards[1])["answer_image_paths"].size(), 1u);
  EXPECT_TRUE(QString::fromStdString((*cards[1])["answer_image_paths"][0].get<std::string>())
                  .endsWith("entiere.jpg"));
  EXPECT_EQ(report.images_copied, 1);
  EXPECT_EQ(report.missing_images, QStringList({"coupee.jpg", "entete.jpg"}));
  // No partial copy may stay behind in the images folder.
  EXPECT_EQ(QDir(file("images")).entryList(QDir::Files), QStringList{"entiere.jpg"});
}

TEST_F(AnkiImport, ClozeNumbersAndHolesInsideHoles) {
  auto [cards, report] = run(QString::fromUtf8(
      "#separator:tab\n#html:true\n#notetype column:1\n#deck column:2\n"
      "Cloze\tPharmaco\tLa {{c1,2::warfarine}} est un {{c3::AVK}}.\t\n"
      "Cloze\tPharmaco\tLes {{c1,2::<b>AVK</b>::famille}} passent le placenta.\tTératogènes\n"
      "Cloze\tCardio\t{{c1::Le {{c2::nœud sinusal}} est le pacemaker}} physiologique.\t\n"));
  ASSERT_EQ(cards.size(), 3u);
  // A row gives one card however many hole numbers it has, even when one hole carries two, as in
  // "c1,2".
  EXPECT_EQ(report.counts["cloze"], 3);
  for (const FicheRef& c : cards) EXPECT_EQ((*c)["type"], "cloze");
  EXPECT_EQ(text(cards[0], "question"), "La {{warfarine}} est un {{AVK}}.");
  // Style offsets are counted in the final text, braces included and hole number gone: "Les {{" is
  // six characters, so AVK runs from 1.6 to 1.9.
  EXPECT_EQ((*cards[1])["question"], Json::parse(R"({"text":"Les {{AVK::famille}} passent le placenta.",)"
                                                 R"("styles":[{"tag":"bold","start":"1.6","end":"1.9"}]})"));
  EXPECT_EQ(text(cards[1], "reponse"), QString::fromUtf8("Tératogènes"));
  // The inner hole loses its marks and its words stay inside the outer one, since a hole in the
  // card holds no other.
  EXPECT_EQ(text(cards[2], "question"),
            QString::fromUtf8("{{Le nœud sinusal est le pacemaker}} physiologique."));
}

TEST_F(AnkiImport, RowsThatGiveNoQuestionFailWithTheirReason) {
  // Notes without HTML: a front that was only a picture is an empty first field.
  auto [notes, notes_report] =
      run(QString::fromUtf8("#separator:tab\n#html:false\n#notetype column:1\n#deck column:2\n"
                            "Basic\tAnatomie\t\tOreillette droite\n"
                            "Basic\tAnatomie\tVentricule\tgauche\n"));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(text(notes[0], "question"), "Ventricule");
  // The answer and deck of row 1 are filled, so the row is refused with a reason instead of being
  // skipped as blank.
  EXPECT_EQ(notes_report.rows_refused, (std::vector<std::pair<long long, QString>>{{1, "question vide"}}));
  EXPECT_EQ(notes_report.rows_skipped, 0);

  // Cards rendered with their template: the code is no text, and a card made of it alone fails.
  write_bytes(file("e/cœur face.png"), png_bytes(4, 4));
  // Doubled quotes stand for one quote inside a quoted field, and line breaks there belong to the
  // field. The two notes built below therefore span many lines but count as rows 1 and 2.
  const QString script = QStringLiteral(
      "<script>\ntry {\n    anki.imageOcclusion.setup();\n} catch (exc) {\n"
      "    document.getElementById(\"\"err\"\").innerHTML = `Erreur<br><br>${exc}`;\n}\n</script>");
  auto [cards, report] =
      run(QString::fromUtf8("#separator:tab\n#html:true\n") + "\"<div id=\"\"err\"\"></div>" +
          "<div id=\"\"image-occlusion-container\"\"><img src=\"\"cœur face.png\"\">" +
          "<canvas id=\"\"image-occlusion-canvas\"\"></canvas></div>\n" + script + "\"\t\"" + script +
          "<div>Oreillette</div>\"\n" + "\"<div id=\"\"image-occlusion-container\"\"></div>" + script +
          "\"\t\"" + script + "\"\n");
  ASSERT_EQ(cards.size(), 1u);
  // Once the script is dropped the front holds just the picture, so the fixed phrase becomes the
  // question.
  EXPECT_EQ(text(cards[0], "question"), "(Voir l'image)");
  EXPECT_EQ(text(cards[0], "reponse"), "Oreillette");
  EXPECT_TRUE(cards[0]->contains("image_path"));
  ASSERT_EQ(report.rows_refused.size(), 1u);
  EXPECT_EQ(report.rows_refused[0].first, 2);
  EXPECT_EQ(report.rows_refused[0].second,
            QString::fromUtf8("ni texte ni image en dehors des scripts et des styles du modèle"));
}

// Rows read whole but with nothing to ask are refused with their reason; a row whose picture the
// codec cannot open could not be read.
TEST_F(AnkiImport, RefusedRowsAreToldApartFromUnreadableOnes) {
  const QByteArray whole = korvane::testing::detailed("jpeg");
  write_bytes(file("e/coupee.jpg"), whole.left(whole.size() / 2));
  // A readable picture, so that row 5 can be refused for nothing but its mask of zero width and
  // height.
  write_bytes(file("e/p.png"), png_bytes(10, 10));
  auto [cards, report] = run(QString::fromUtf8(
      "#separator:tab\n#html:true\n"
      "&nbsp;\tRéponse\n"
      "<div>&nbsp;</div>\tRéponse\n"
      "[sound:souffle.mp3]\tInsuffisance mitrale\n"
      "Bonne\tligne\n"
      "{{c1::image-occlusion:rect:left=0:top=0:width=0:height=0}}<img src=\"p.png\">\t\n"
      "{{c1::image-occlusion:rect:left=0:top=0:width=.5:height=.5}}<img src=\"coupee.jpg\">\t\n"
      "&nbsp;\t&nbsp;\n"));
  ASSERT_EQ(cards.size(), 1u);
  using Rows = std::vector<std::pair<long long, QString>>;
  EXPECT_EQ(report.rows_refused,
            (Rows{{1, "question vide"},
                  {2, "question vide"},
                  {3, QString::fromUtf8("question faite d'un son seul, qui n'est pas importé")},
                  {5, "aucun masque exploitable"},
                  {7, "question vide"}}));
  // Row 6 has a usable mask, but occlusion needs the picture opened, and half a jpeg does not
  // decode. In an ordinary row such a picture is merely left out as missing.
  ASSERT_EQ(report.rows_failed.size(), 1u);
  EXPECT_EQ(report.rows_failed[0].first, 6);
  EXPECT_TRUE(report.rows_failed[0].second.startsWith(QString::fromUtf8("Image illisible\u00a0: coupee.jpg")))
      << report.rows_failed[0].second.toStdString();
  // Row 7 holds a non-breaking space reference on each side and is refused, unlike a row whose
  // fields hold plain spaces, which is skipped.
  EXPECT_EQ(report.rows_skipped, 0);
}

// An export written without HTML holds plain text: what lies between "<" and ">" and the
// references are the student's own words.
TEST_F(AnkiImport, PlainTextExportsKeepTheirFieldsAsWritten) {
  // The file really exists, so the zero copies checked at the end show that the img text was not
  // taken for a picture.
  write_bytes(file("e/p.png"), png_bytes(3, 3));
  auto [cards, report] =
      run(QString::fromUtf8("#separator:tab\n#html:false\n"
                            "Hyperkaliémie si K+ > 5 ; hypo si K+ < 3,5 et Na+ > 145\tSeuils\n"
                            "Écrire <b> en HTML ?\tLa balise <b> met en gras, &lt; s'écrit &amp;lt;\n"
                            "{{c1::<i>AVK</i>}} & <script>\t<img src=\"p.png\">\n"));
  ASSERT_EQ(cards.size(), 3u);
  // Read as HTML, everything from "< 3,5" to the next ">" could pass for a tag and vanish from the
  // question.
  EXPECT_EQ((*cards[0])["question"]["text"], "Hyperkaliémie si K+ > 5 ; hypo si K+ < 3,5 et Na+ > 145");
  EXPECT_EQ((*cards[1])["question"], Json::parse(R"({"text":"Écrire <b> en HTML ?","styles":[]})"));
  EXPECT_EQ((*cards[1])["reponse"]["text"], "La balise <b> met en gras, &lt; s'écrit &amp;lt;");
  // Holes are still recognised without HTML; the tags inside and after them stay as text.
  EXPECT_EQ((*cards[2])["type"], "cloze");
  EXPECT_EQ((*cards[2])["question"]["text"], "{{<i>AVK</i>}} & <script>");
  EXPECT_EQ((*cards[2])["reponse"]["text"], "<img src=\"p.png\">");
  EXPECT_EQ(report.images_copied, 0);
}

// A reversed note gives both its cards; the optional kind only when its third field is filled,
// and that field reaches no card.
TEST_F(AnkiImport, ReversedNoteTypesGiveTheirTwoCards) {
  auto [cards, report] =
      run(QString::fromUtf8("#separator:tab\n#notetype column:1\n#tags column:5\n"
                            "Basic (and reversed card)\tParacétamol\tN-acétylcystéine\t\tx\n"
                            "Basic (optional reversed card)\tAVK\tVitamine K\ty\tx\n"
                            "Basic (optional reversed card)\tHéparine\tProtamine\t\t\n"
                            "Basique (avec carte inversée)\tQ\t<b>R</b>\t\t\n"
                            "Basic (and reversed card)\tSans dos\t\t\t\n"
                            "Basic (and reversed card)\t{{c1::trou}}\tsuite\t\t\n"
                            "Basic\tRecto\tVerso\t\t\n"));
  std::vector<std::pair<std::string, std::string>> faces;
  for (const FicheRef& c : cards) faces.emplace_back((*c)["question"]["text"], (*c)["reponse"]["text"]);
  // Seven rows give ten cards. Rows 1, 2 and 4 give two each; row 3 has an empty third field. Row
  // 5 has no back to ask, and row 6 is a cloze, so neither is reversed despite its note type.
  const std::vector<std::pair<std::string, std::string>> expected = {{"Paracétamol", "N-acétylcystéine"},
                                                                     {"N-acétylcystéine", "Paracétamol"},
                                                                     {"AVK", "Vitamine K"},
                                                                     {"Vitamine K", "AVK"},
                                                                     {"Héparine", "Protamine"},
                                                                     {"Q", "R"},
                                                                     {"R", "Q"},
                                                                     {"Sans dos", "(Réponse non spécifiée)"},
                                                                     {"{{trou}}", "suite"},
                                                                     {"Recto", "Verso"}};
  EXPECT_EQ(faces, expected);
  EXPECT_EQ((*cards[1])["tags"], Json::parse(R"(["x"])"));
  // This is the reversed card of row 4: the bold of its back moves with the text to the question
  // side.
  EXPECT_EQ((*cards[6])["question"]["styles"].size(), 1u);
  EXPECT_EQ(report.counts["standard"], 9);
  EXPECT_EQ(report.imported(), 10);
}

TEST_F(AnkiImport, CancelStopsBeforeTheNextRow) {
  QString body;
  for (int i = 0; i < 100; ++i) body += QString("q%1;r\n").arg(i);
  std::vector<std::pair<long long, long long>> calls;
  ImportOptions options;
  // Becomes true once progress has been reported for row 40. It reads the vector that run() fills,
  // so both have to refer to the same object.
  options.cancelled = [&calls] { return calls.size() == 2; };
  EXPECT_THROW(run(body, &calls, options), ImportCancelled);
  // No report for row 60 means that the cancel was seen within the 20 rows after the second
  // report.
  EXPECT_EQ(calls, (std::vector<std::pair<long long, long long>>{{20, 100}, {40, 100}}));
}

TEST_F(AnkiImport, OversizedFieldEndsTheImport) {
  ImportOptions options;
  // "short" fits in 8 characters, but the second field has 19. The whole import throws, where a
  // bad picture or an empty question would be noted in the report.
  options.field_limit = 8;
  EXPECT_THROW(run("short;a much longer field\n", nullptr, options), Error);
}

}  // namespace
}  // namespace korvane::anki

namespace korvane::anki {
namespace {

// The unnamed namespace reopened above is the same one throughout this source file, so the
// AnkiImport fixture is still visible here.
TEST_F(AnkiImport, AFieldBeyondTheCardBoundIsCutAndTheReportSaysSo) {
  // Half emoji: the bound counts code points, not UTF-16 units.
  QString big;
  for (long long i = 0; i < text::MAX_TEXT_CHARS + 1000; ++i)
    big += i % 2 ? QStringLiteral("e") : QStringLiteral("🧠");
  auto [cards, report] =
      run("#separator:tab\n#html:false\n#tags column:3\nCourt\t" + big + "\t" + big + "\nQ2\tR2\tanat\n");
  ASSERT_EQ(cards.size(), 2u);
  const std::string answer = (*cards[0])["reponse"]["text"].get<std::string>();
  // The length is exactly the bound with the note included, so text is removed to make room for
  // the note.
  EXPECT_EQ(text::utf8_length(answer), text::MAX_TEXT_CHARS);
  EXPECT_TRUE(answer.ends_with(text::CUT_NOTE));
  EXPECT_EQ(text::texts_beyond_bound(*cards[0]), 0) << "its tag too";
  // The long text sits in both the answer and the tag column. It holds no space, so it is a single
  // tag, and each of the two counts as one cut.
  EXPECT_EQ(report.texts_cut, 2);
  EXPECT_TRUE(report.summary().contains(text::cut_texts_line(2))) << report.summary().toStdString();
  // The row after the cut one is imported as usual.
  EXPECT_EQ(text(cards[1], "reponse"), QStringLiteral("R2"));
}

}  // namespace
}  // namespace korvane::anki
