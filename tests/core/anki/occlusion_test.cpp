/*
 * Checks how two kinds of Anki image occlusion note become cards: notes whose fields hold
 * image-occlusion cloze markers, and add-on notes that point to SVG mask drawings. The fixtures
 * write small pictures and drawings into a temporary folder, and the row converters read them back
 * through a shared ImportContext. Masks end up as [left, top, right, bottom] in picture pixels,
 * either from fractions of the shown picture or by scaling the drawing to it. Refusals are
 * compared by their French text, and some also by what they leave in the report, which accumulates
 * within one test.
 */
#include "core/anki/occlusion.h"

#include <gtest/gtest.h>

#include <memory>

#include "anki_fixtures.h"

namespace korvane::anki {
namespace {

using testing::jpeg_bytes;
using testing::png_bytes;
using testing::write_bytes;

// Members are destroyed in reverse order: first the entries, which were built with the context's
// report, then the context, then the folder it points into. Keep the fields in this order.
class AnkiOcclusion : public ::testing::Test {
 protected:
  void SetUp() override {
    // No test writes deck.txt. Its path sets the folder that put() fills, so a picture named in a
    // field is found beside the deck.
    ctx = std::make_unique<ImportContext>(tmp.filePath("e/deck.txt"), tmp.filePath("images"));
  }
  void put(const QString& rel, const QByteArray& bytes) const {
    write_bytes(tmp.filePath("e/" + rel), bytes);
  }
  // Returns bare pointers, as convert_io_row takes them. The entries themselves stay in `owned`
  // until the test ends, so a second call leaves the earlier pointers valid.
  std::vector<const Entry*> entries(std::initializer_list<QString> raws) {
    std::vector<const Entry*> out;
    for (const QString& r : raws) {
      owned.push_back(std::make_unique<Entry>(r, ctx->report));
      out.push_back(owned.back().get());
    }
    return out;
  }
  // Gives the message of the refusal, or an empty string when the row converts. An exception of
  // another type goes through and fails the test.
  QString failure_io(std::initializer_list<QString> raws) {
    try {
      convert_io_row(entries(raws), *ctx);
    } catch (const Error& e) {
      return QString::fromStdString(e.what());
    }
    return {};
  }
  // Works like failure_io for add-on rows, but catches NoteRefused, the type that refuses a single
  // note.
  QString failure_ioe(const QStringList& fields) {
    try {
      convert_ioe_row(fields, *ctx);
    } catch (const NoteRefused& e) {
      return QString::fromStdString(e.what());
    }
    return {};
  }
  QTemporaryDir tmp;
  std::unique_ptr<ImportContext> ctx;
  std::vector<std::unique_ptr<Entry>> owned;
};

TEST(AnkiOcclusionShapes, ParamsAndRectangles) {
  // Keys are trimmed and put in lower case, a part without "=" is dropped, the first "=" splits
  // key from value, and a repeated key keeps its last value: LEFT=.5 gives way to left=.25.
  auto p = io_params(" LEFT = .5 :noeq:a=b=c:left=.25");
  EXPECT_EQ(p, (std::map<QString, QString>{{"left", ".25"}, {"a", "b=c"}}));
  struct Case {
    const char* kind;
    const char* params;
    // Empty when the shape gives no mask: unknown kind, missing or unreadable number, or no
    // positive size.
    std::optional<Json> rect;
  };
  // On a 1000 x 500 picture, left=.1 and width=.3 give 100 to 400, and top=.25 and height=.05 give
  // 125 to 150. An ellipse's left and top are the corner of its box, not its centre: rx=.05 makes
  // it 100 wide. Results are rounded to hundredths (0.1234 becomes 0.12) and are not clipped to
  // the picture, hence -100 and 1100. At 45 degrees the far end of the 300 side lands at 100 +
  // 212.13 = 312.13, and the 50 side reaches back to 100 - 35.36 = 64.64.
  const Case cases[] = {
      {"rect", "left=.1:top=.25:width=.3:height=.05", Json::parse("[100.0,125.0,400.0,150.0]")},
      {"ellipse", "left=0.1:top=0.2:rx=0.05:ry=0.1", Json::parse("[100.0,100.0,200.0,200.0]")},
      {"polygon", "points=.1,.2,9 .3,.1 .2,.4", Json::parse("[100.0,50.0,300.0,200.0]")},
      {"rect", "left=-.1:top=0:width=1.2:height=1e-1", Json::parse("[-100.0,0.0,1100.0,50.0]")},
      {"rect", "left=0.0001234:top=0:width=.5:height=.5", Json::parse("[0.12,0.0,500.12,250.0]")},
      {"rect", "left=.1:top=.1:width=0:height=.1", std::nullopt},
      {"rect", "left=.1:top=.1:width=.1:height=-.1", std::nullopt},
      {"rect", "left=.1:top=.1:width=.1", std::nullopt},
      {"rect", "left=x:top=.1:width=.1:height=.1", std::nullopt},
      {"polygon", "points=", std::nullopt},
      {"polygon", "points=.1,.1 .2", std::nullopt},
      {"text", "left=.1:top=.1:width=.1:height=.1", std::nullopt},
      // A turned shape turns about its top-left corner, clockwise on screen, in pixels of the
      // picture (here 300 x 50 at (100, 100)); its mask is the box of the turned shape.
      {"rect", "left=.1:top=.2:width=.3:height=.1:angle=45", Json::parse("[64.64,100.0,312.13,347.49]")},
      {"rect", "left=.1:top=.2:width=.3:height=.1:angle=90", Json::parse("[50.0,100.0,100.0,400.0]")},
      {"rect", "left=.1:top=.2:width=.3:height=.1:angle=-90", Json::parse("[100.0,-200.0,150.0,100.0]")},
      {"rect", "left=.1:top=.2:width=.3:height=.1:angle=360", Json::parse("[100.0,100.0,400.0,150.0]")},
      {"rect", "left=.1:top=.2:width=.3:height=.1:angle=x", std::nullopt},
      // An ellipse 200 x 100 turned a quarter: 100 x 200, its centre turned about the corner.
      {"ellipse", "left=.1:top=.2:rx=.1:ry=.1:angle=90", Json::parse("[0.0,100.0,100.0,300.0]")},
      // Polygon points are written where the shape stands.
      {"polygon", "points=.1,.2 .3,.1 .2,.4:angle=30", Json::parse("[100.0,50.0,300.0,200.0]")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shape_to_rect(c.kind, io_params(c.params), 1000, 500), c.rect) << c.kind << " " << c.params;
}

TEST_F(AnkiOcclusion, NativeNotesOneCardPerClozeNumber) {
  put("p.png", png_bytes(1000, 500));
  // These literals join into one field. The c7 mask repeats the c3 rectangle, and c2 is a circle,
  // which gives no mask, so three numbers remain: 1, 3 and 7.
  auto cards = convert_io_row(entries({"{{c3::image-occlusion:rect:left=.1:top=.1:width=.1:height=.1}}"
                                       "{{C01::IMAGE-OCCLUSION:RECT:LEFT=.5:TOP=.5:WIDTH=.1:HEIGHT=.1}}"
                                       "{{c7::image-occlusion:rect:left=.1:top=.1:width=.1:height=.1}}"
                                       "{{c1::image-occlusion:ellipse:left=0.1:top=0.2:rx=0.05:ry=0.1}}"
                                       "{{c2::image-occlusion:circle:left=0:top=0}}",
                                       "<img src=\"p.png\">", "Titre<br>du coude", "une", "deux"}),
                              *ctx);
  // A failed size check must stop the test here, because the lines below index the cards.
  ASSERT_EQ(cards.size(), 3u);
  const Json all =
      Json::parse("[[100.0,50.0,200.0,100.0],[500.0,250.0,600.0,300.0],[100.0,100.0,200.0,200.0]]");
  // target_rect is the first mask of the card's group. target_rects holds the whole group, in
  // field order, and is there because number 1 has two masks.
  EXPECT_EQ((*cards[0])["target_rect"], all[1]);
  EXPECT_EQ((*cards[0])["target_rects"],
            Json::parse("[[500.0,250.0,600.0,300.0],[100.0,100.0,200.0,200.0]]"));
  EXPECT_EQ((*cards[0])["answer"], "Masque n°1 — Titre du coude");
  // Cards follow the cloze numbers, not the order of the field: c3 comes first in the text but is
  // the second card.
  EXPECT_EQ((*cards[1])["target_rect"], all[0]);
  EXPECT_FALSE(cards[1]->contains("target_rects"));
  // The number shown is the card's rank, not its cloze number: c3 is shown as 2 and c7 as 3, with
  // no gap for the unusable c2.
  EXPECT_EQ((*cards[1])["answer"], "Masque n°2 — Titre du coude");
  EXPECT_EQ((*cards[2])["answer"], "Masque n°3 — Titre du coude");
  for (const FicheRef& c : cards) {
    // Each card carries the masks of the whole note, in field order, with the rectangle shared by
    // c3 and c7 listed once.
    EXPECT_EQ((*c)["all_rects"], all);
    // The first text field is the title, and the later ones are joined by a blank line.
    EXPECT_EQ((*c)["extra"], "une\n\ndeux");
    EXPECT_EQ((*c)["type"], "image_occlusion");
    EXPECT_EQ((*c)["ease"], 2.5);
    EXPECT_EQ((*c)["image_path"], (*cards[0])["image_path"]);
  }
  // The order of the keys is checked as well as their names. The expected list is not
  // alphabetical, so a Json type that sorted its keys would fail here.
  std::vector<std::string> keys;
  for (auto it = cards[0]->begin(); it != cards[0]->end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"type", "image_path", "target_rect", "all_rects", "answer",
                                            "target_rects", "interval", "repetition", "ease", "due_date",
                                            "extra"}));

  // A field with both text and a marker is a marker field; no text field: no header, no extra.
  auto bare = convert_io_row(
      entries({"Texte {{c1::image-occlusion:rect:left=0:top=0:width=.5:height=.5}}", "<img src=\"p.png\">"}),
      *ctx);
  EXPECT_EQ((*bare[0])["answer"], "Masque n°1");
  EXPECT_FALSE(bare[0]->contains("extra"));
}

TEST_F(AnkiOcclusion, NativeNotesOnATurnedPhotoUseItsUprightSize) {
  // Stored 400 x 200, shown 200 x 400 (EXIF orientation 6): the masks are fractions of what is shown.
  put("turned.jpg", jpeg_bytes(400, 200, 6));
  auto cards = convert_io_row(
      entries({"{{c1::image-occlusion:rect:left=.5:top=.5:width=.5:height=.5}}", "<img src=\"turned.jpg\">"}),
      *ctx);
  // Half of 200 and half of 400 give the corner (100, 200). Measured on the stored 400 x 200, the
  // same mask would start at (200, 100).
  EXPECT_EQ((*cards[0])["target_rect"], Json::parse("[100.0,200.0,200.0,400.0]"));
}

TEST_F(AnkiOcclusion, NativeNoteFailures) {
  put("p.png", png_bytes(10, 10));
  // The file exists but cannot be decoded, which must give another message than a missing file.
  put("bad.png", "not a picture");
  const QString usable = "{{c1::image-occlusion:rect:left=0:top=0:width=.5:height=.5}}";
  EXPECT_EQ(failure_io({usable, "<img src=\"gone.png\">"}), "image de l'occlusion introuvable");
  // This mask is unusable too, yet the missing picture is the reason given: the picture comes
  // before the masks.
  EXPECT_EQ(
      failure_io({"{{c1::image-occlusion:rect:left=0:top=0:width=0:height=.5}}", "<img src=\"gone.png\">"}),
      "image de l'occlusion introuvable");
  // With the picture present, the note is refused because neither marker leaves a mask: one has no
  // width, the other no points.
  EXPECT_EQ(failure_io({"{{c1::image-occlusion:rect:left=0:top=0:width=0:height=.5}}"
                        "{{c2::image-occlusion:polygon:points=}}",
                        "<img src=\"p.png\">"}),
            "aucun masque exploitable");
  EXPECT_TRUE(failure_io({usable, "<img src=\"bad.png\">"}).startsWith("Image illisible"));
}

// The add-on's notes: a picture, Q/A/O mask drawings, an identifier and texts.
class AnkiIoe : public AnkiOcclusion {
 protected:
  void SetUp() override {
    // The base class creates ctx. Without this call the tests would dereference a null pointer.
    AnkiOcclusion::SetUp();
    put("coude.png", png_bytes(200, 100));
    // Masks in a 400 x 200 drawing: the picture is half that size.
    put("coude-ao-O.svg", svg({{"m-1", "0 0 40 20"},
                               {"m-2", "100 100 20 20"},
                               {"m-3", "200 50 40 40"},
                               {"m-3b", "300 20 10 10"}}));
  }
  // Builds a drawing from pairs of id and "x y width height". Each string needs four parts
  // separated by single spaces, since they are read by index. `size` is the width and height of
  // the viewBox, which sets the scale to the picture.
  static QByteArray svg(const std::vector<std::pair<QString, QString>>& rects, const char* size = "400 200") {
    QByteArray out = QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ") + size + "\">";
    for (const auto& [id, xywh] : rects) {
      QStringList v = xywh.split(' ');
      // One call fills the five places in a single pass, so a "%1" inside an id would not be
      // replaced in turn.
      out += QString("<rect id=\"%1\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\"/>")
                 .arg(id, v[0], v[1], v[2], v[3])
                 .toUtf8();
    }
    return out + "</svg>";
  }
  static QString img(const QString& name) { return "<img src=\"" + name + "\">"; }
};

TEST_F(AnkiIoe, NumberFromTheMaskNames) {
  // The file names say 3 and the identifier says 5: the number in the names wins.
  put("coude-ao-3-Q.svg", svg({{"m-3", "200 50 40 40"}}));
  put("coude-ao-3-A.svg", svg({}));
  auto cards =
      convert_ioe_row({"0123456789abcdef-ao-5", "Le <b>coude</b>", img("coude.png"), "Remarque", "", "Source",
                       img("coude-ao-3-Q.svg"), img("coude-ao-3-A.svg"), img("coude-ao-O.svg")},
                      *ctx);
  ASSERT_EQ(cards.size(), 1u);
  const Fiche& c = *cards[0];
  EXPECT_EQ(c["answer"], "Masque n°3 — Le coude");
  // Shape m-3 is "200 50 40 40" in a drawing twice the picture's size, so it becomes 100, 25 to
  // 120, 45.
  EXPECT_EQ(c["target_rect"], Json::parse("[100.0,25.0,120.0,45.0]"));
  EXPECT_FALSE(c.contains("target_rects"));  // m-3b ends in "3b": no number
  // The pool comes from the O drawing and includes the shapes that are not the target.
  EXPECT_EQ(c["all_rects"], Json::parse("[[0.0,0.0,20.0,10.0],[50.0,50.0,60.0,60.0],[100.0,25.0,120.0,45.0],"
                                        "[150.0,10.0,155.0,15.0]]"));
  // The empty field between the two texts leaves no extra blank lines.
  EXPECT_EQ(c["extra"], "Remarque\n\nSource");
  EXPECT_FALSE(c.contains("question"));
}

TEST_F(AnkiIoe, NumberFromTheIdentifierAndTargetsFromQMinusA) {
  // This time there is no O drawing, so both the targets and the pool must come from the Q and A
  // drawings.
  put("coude-Q.svg", svg({{"q-1", "0 0 40 20"}, {"q-4", "100 100 20 20"}, {"x", "300 20 10 10"}}));
  put("coude-A.svg", svg({{"a", "0 0 40.04 20"}}));
  // Number 4 from the identifier: the Q shape whose id ends in -4.
  auto by_id = convert_ioe_row(
      {"0123456789abcdef0-ao-4", "!!", "Titre", img("coude.png"), img("coude-Q.svg"), img("coude-A.svg")},
      *ctx);
  // "!!" stands before "Titre" but is not taken as the title.
  EXPECT_EQ((*by_id[0])["answer"], "Masque n°4 — Titre");
  EXPECT_EQ((*by_id[0])["target_rect"], Json::parse("[50.0,50.0,60.0,60.0]"));
  // The pool: Q shapes, then A shapes with new keys (40.04 rounds to the same tenth).
  EXPECT_EQ((*by_id[0])["all_rects"].size(), 3u);

  // No number: every Q shape the A mask lacks.
  auto no_number = convert_ioe_row({"Titre", img("coude.png"), img("coude-Q.svg"), img("coude-A.svg")}, *ctx);
  // With neither a numbered name nor an identifier, the card is shown as number 1.
  EXPECT_EQ((*no_number[0])["answer"], "Masque n°1 — Titre");
  // q-1 is also in the A drawing, its width of 40.04 counting as 40, so q-4 and x remain. For x,
  // "300 20 10 10" halves to 150, 10 to 155, 15.
  EXPECT_EQ((*no_number[0])["target_rects"], Json::parse("[[50.0,50.0,60.0,60.0],[150.0,10.0,155.0,15.0]]"));
}

TEST_F(AnkiIoe, SourceDrawingPosition) {
  put("coude-source_svg.svg", svg({{"a", "0 0 40 20"}, {"b", "100 100 20 20"}, {"c", "200 50 40 40"}}));
  auto cards =
      convert_ioe_row({"0123456789abcdef-ao-2", img("coude.png"), img("coude-source_svg.svg")}, *ctx);
  // Here the number is a position counted from zero, as the ids carry no numbers: 2 picks the
  // third shape, c.
  EXPECT_EQ((*cards[0])["target_rect"], Json::parse("[100.0,25.0,120.0,45.0]"));
  // Position 3 is past the last of the three shapes, so the note is refused instead of taking a
  // neighbour.
  EXPECT_EQ(failure_ioe({"0123456789abcdef-ao-3", img("coude.png"), img("coude-source_svg.svg")}),
            "masque n°3 introuvable dans les .svg (coude-source_svg.svg)");
}

TEST_F(AnkiIoe, Refusals) {
  put("bad-Q.svg", "<svg");
  struct Case {
    QStringList fields;
    const char* reason;
  };
  // The fourth row names a Q drawing that does not exist, but the O drawing can be read, so the
  // reason is the mask that was not found and not the absent file. An unreadable drawing, as in
  // the last row, is refused with the same words as an absent one.
  const Case cases[] = {
      {{img("coude.png"), img("plain.svg")}, "nom de masque non reconnu\u00a0: plain.svg"},
      {{img("coude-ao-O.svg")}, "image de base absente de la carte"},
      {{img("coude.png"), img("gone-ao-1-Q.svg")}, "fichier .svg absent du dossier\u00a0: gone-ao-1-Q.svg"},
      {{img("coude.png"), img("coude-ao-9-Q.svg"), img("coude-ao-O.svg")},
       "masque n°9 introuvable dans les .svg (coude-ao-9-Q.svg)"},
      {{img("nowhere.png"), img("coude-ao-O.svg"), "0123456789abcdef-ao-1"}, "image de base introuvable"},
      {{img("coude.png"), img("bad-Q.svg")}, "fichier .svg absent du dossier\u00a0: bad-Q.svg"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure_ioe(c.fields), QString::fromUtf8(c.reason));
  // The rows share one report, so names appear in row order. plain.svg is not among them although
  // no such file exists: its name is refused first. bad-Q.svg exists, so it goes to io_skipped.
  EXPECT_EQ(ctx->report.missing_images, QStringList({"gone-ao-1-Q.svg", "coude-ao-9-Q.svg", "nowhere.png"}));
  ASSERT_EQ(ctx->report.io_skipped.size(), 1);  // the unreadable drawing, once
  EXPECT_TRUE(ctx->report.io_skipped[0].startsWith("SVG illisible (bad-Q.svg)\u00a0: "));
}

TEST_F(AnkiIoe, TurnedPhotoFollowsTheDrawingsProportions) {
  put("photo.jpg", jpeg_bytes(400, 300, 6));
  // Orientation 6 shows the 400 x 300 photo as 300 x 400. One drawing has the shown proportions
  // and the other the stored ones.
  put("tall-O.svg", svg({{"m-1", "0 0 150 200"}}, "300 400"));
  put("wide-O.svg", svg({{"m-1", "0 0 200 150"}}, "400 300"));
  auto tall = convert_ioe_row({"0123456789abcdef-ao-1", img("photo.jpg"), img("tall-O.svg")}, *ctx);
  // The drawing matches the photo as shown, so the card uses an upright copy under another name,
  // and the mask keeps its numbers at scale 1.
  EXPECT_TRUE(QString::fromStdString((*tall[0])["image_path"]).endsWith("photo_oriente.jpg"));
  EXPECT_EQ((*tall[0])["target_rect"], Json::parse("[0.0,0.0,150.0,200.0]"));
  auto wide = convert_ioe_row({"0123456789abcdef-ao-1", img("photo.jpg"), img("wide-O.svg")}, *ctx);
  // The drawing matches the photo as stored, so the card keeps the plain file. Turning it would
  // put the masks in the wrong place.
  EXPECT_TRUE(QString::fromStdString((*wide[0])["image_path"]).endsWith("/photo.jpg"));
  EXPECT_EQ((*wide[0])["target_rect"], Json::parse("[0.0,0.0,200.0,150.0]"));
}

TEST(AnkiIoeCards, FindBroken) {
  auto card = [](const char* json) { return make_fiche(Json::parse(json)); };
  FicheRef broken = card(R"({"type":"standard","question":" 0123456789abcdef-ao-1 "})");
  FicheList all = {broken, card(R"({"type":"image_occlusion","question":"0123456789abcdef-ao-1"})"),
                   card(R"({"question":"0123456789ABCDEF-AO-1"})"),
                   card(R"({"question":"0123456789abcde-ao-1"})")};
  // The spaces around the identifier do not matter. The image_occlusion card has the same
  // identifier and is left alone, as are the two cards without a type, one in capitals and one
  // with 15 characters before "-ao-".
  EXPECT_EQ(find_broken_ioe_cards(all), FicheList{broken});
}

}  // namespace
}  // namespace korvane::anki
