#include "ui/preview/module_document.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTextDocument>
#include <functional>

#include "core/cards/card_form.h"
#include "core/review/images.h"
#include "core/text/richtext.h"
#include "ui/kit/shown_text.h"
#include "ui/kit/theme.h"

namespace korvane {
namespace {

std::vector<ModuleCard> cards(const std::string& module, std::vector<Json> records) {
  std::vector<ModuleCard> out;
  for (auto& r : records) out.emplace_back(module, make_fiche(std::move(r)));
  return out;
}

class Document : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.module = "Anatomie";
    ctx.palette = &theme.c();
    ctx.today = QDate(2025, 3, 10);
  }
  Theme theme{"clair"};
  DocumentContext ctx;
};

TEST(PreviewSearch, WordsAndCountLines) {
  const auto all = cards("M", {{{"question", "Le cœur droit"}, {"reponse", "ventricule"}},
                               {{"question", "Le coeur gauche"}, {"reponse", "aorte"}},
                               {{"question", "Poumon"}, {"reponse", "lobes"}}});
  const std::pair<QString, size_t> cases[] = {{"   ", 3},       {"cœur", 1},       {"coeur", 1},
                                              {"LE ventri", 1}, {"le   aorte", 1}, {"ur", 2},
                                              {"cœur aorte", 0}};
  for (const auto& [q, n] : cases) EXPECT_EQ(filter_cards(all, q).size(), n) << q.toStdString();
  EXPECT_EQ(filter_cards(all, "aorte")[0].second, all[1].second);  // the records themselves
  EXPECT_EQ(count_line(0, false), "0 fiche");
  EXPECT_EQ(count_line(1, false), "1 fiche");
  EXPECT_EQ(count_line(12, false), "12 fiches");
  EXPECT_EQ(count_line(0, true), "0 fiche trouvée");
  EXPECT_EQ(count_line(12, true), "12 fiches trouvées");
}

TEST(PreviewSearch, KeptTextsFollowAnEditedCard) {
  const auto all = cards("M", {{{"question", "cœur"}}, {{"question", "rein"}}});
  HaystackCache cache;
  EXPECT_EQ(filter_cards(all, "cœur", &cache).size(), 1u);
  (*all[0].second)["question"] = "poumon";
  EXPECT_TRUE(filter_cards(all, "cœur", &cache).empty());
  EXPECT_EQ(filter_cards(all, "poumon", &cache).size(), 1u);

  // Each field the text is made from is followed; a change elsewhere keeps the text.
  const struct {
    const char* name;
    Json card;
    std::function<void(Fiche&)> edit;
    const char* found_after;
  } edits[] = {
      {"answer",
       {{"question", "q"}, {"reponse", "aorte"}},
       [](Fiche& f) { f["reponse"] = "veine"; },
       "veine"},
      {"kind",
       {{"question", "q"}, {"answer", "masque"}},
       [](Fiche& f) { f["type"] = "image_occlusion"; },
       "masque"},
      {"mask label",
       {{"type", "image_occlusion"}, {"answer", "os"}},
       [](Fiche& f) { f["answer"] = "tibia"; },
       "tibia"},
      {"choices",
       {{"type", "qcm"}, {"question", "q"}},
       [](Fiche& f) {
         f["choices"] = Json::array({{{"text", "Fémur"}, {"correct", true}}});
       },
       "fémur"},
      {"schedule",
       {{"question", "nerf"}},
       [](Fiche& f) {
         f["revlog"] = Json::array({1, 2});
       },
       "nerf"},
  };
  for (const auto& e : edits) {
    const auto one = cards("M", {e.card});
    HaystackCache kept;
    filter_cards(one, "x", &kept);
    e.edit(*one[0].second);
    EXPECT_EQ(filter_cards(one, e.found_after, &kept).size(), 1u) << e.name;
  }
}

// A module large enough to be searched over several threads finds what a search card by card
// finds, a card listed twice included, before and after some of its cards are edited.
TEST(PreviewSearch, ALargeModuleFindsWhatEachCardHolds) {
  std::vector<Json> many;
  for (int i = 0; i < 9000; ++i)
    many.push_back({{"question", "carte " + std::to_string(i) + (i % 7 == 0 ? " valve" : "")},
                    {"reponse", i % 3 == 0 ? "mitrale" : "aortique"}});
  auto all = cards("M", many);
  all.push_back(all[14]);
  all.insert(all.begin(), all[4200]);
  const auto found_one_by_one = [&](const QString& q) {
    std::vector<const Fiche*> out;
    for (const auto& pair : all)
      if (!filter_cards({pair}, q).empty()) out.push_back(pair.second.get());
    return out;
  };
  const auto pointers = [](const std::vector<ModuleCard>& l) {
    std::vector<const Fiche*> out;
    for (const auto& pair : l) out.push_back(pair.second.get());
    return out;
  };
  HaystackCache cache;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (const QString& q :
         {QStringLiteral("valve mitrale"), QStringLiteral("aortique"), QStringLiteral("carte 42")}) {
      const auto want = found_one_by_one(q);
      ASSERT_FALSE(want.empty());
      EXPECT_EQ(pointers(filter_cards(all, q)), want) << q.toStdString();
      EXPECT_EQ(pointers(filter_cards(all, q, &cache)), want) << q.toStdString();
    }
    for (size_t i = 0; i < all.size(); i += 5) (*all[i].second)["reponse"] = "mitrale";
  }
}

TEST_F(Document, PagesTheMoreLineAndTheEmptyDocument) {
  std::vector<Json> many(31, Json{{"question", "q"}});
  const auto items = cards("Anatomie", many);
  EXPECT_TRUE(document_html(items, 31, ctx).count("href=\"edit:") == 31);
  EXPECT_FALSE(document_html(items, 31, ctx).contains("href=\"more\""));
  EXPECT_TRUE(document_html(items, 30, ctx).contains("▾ Afficher la suite (1 fiche)</a>"));
  EXPECT_TRUE(document_html(items, 1, ctx).contains("▾ Afficher la suite (30 fiches)</a>"));
  EXPECT_TRUE(document_html(items, 0, ctx).contains("href=\"edit:") == false);
  EXPECT_EQ(document_html({}, 0, ctx), "<p style=\"color:" + ctx.color("fg_muted") + "\">Aucune fiche.</p>");
}

// Each text longer than a window lays out shows its beginning and the note, in every kind of card
// that shows its texts; the cards keep their texts whole.
TEST_F(Document, LongTextsShowTheirBeginningWithANote) {
  std::string longer;
  while (longer.size() < size_t(cards::MAX_TEXT_CHARS) + 10) longer += "oreillette 🫀 ";
  const Json styled = {{"text", longer},
                       {"styles", Json::array({{{"tag", "bold"}, {"start", "1.0"}, {"end", "end"}}})}};
  const auto items = cards("Anatomie", {{{"question", longer}, {"reponse", styled}},
                                        {{"type", "qcm"}, {"question", styled}},
                                        {{"question", "{{c1::" + longer + "}}"}}});
  std::vector<Json> before;
  for (const auto& item : items) before.push_back(*item.second);
  const QString note = richtext::html_escape(shown::cut_note(shown::MAX_SHOWN_CHARS));
  const struct {
    size_t card;
    qsizetype notes;
  } cases[] = {{0, 2}, {1, 1}, {2, 1}};
  for (const auto& c : cases) {
    const QString html = document_html({items[c.card]}, 1, ctx);
    EXPECT_EQ(html.count(note), c.notes) << c.card;
    EXPECT_LT(html.size(), 10 * shown::MAX_SHOWN_CHARS) << c.card;
    EXPECT_EQ(*items[c.card].second, before[c.card]);
  }
}

TEST_F(Document, BlocksOfEveryKindStayInert) {
  ctx.excluded = {"Anatomie > Off"};
  const Json standard = {
      {"question", "<script>x</script>"}, {"reponse", "oui"}, {"favori", true}, {"due_date", "2025-03-10"}};
  const Json cloze = {{"type", "cloze"}, {"question", "Le {{cœur}} bat"}, {"reponse", "note"}};
  const Json occl_default = {{"type", "image_occlusion"}, {"extra", "ligne 1\n<b>ligne 2</b>"}};
  const Json qcm = {{"type", "qcm"},
                    {"question", "Choix"},
                    {"propositions", Json::array({{{"texte", "A"}, {"correct", true}}})}};
  const Json off = {{"question", "q"}, {"hors_srs", true}};

  const QString s = fiche_html(0, "Anatomie", standard, ctx);
  EXPECT_TRUE(s.contains("<b style=\"color:" + ctx.color("fg_muted") + "\">#1</b>"));
  EXPECT_TRUE(s.contains("href=\"edit:0\""));
  EXPECT_TRUE(s.contains("&lt;script&gt;"));
  EXPECT_FALSE(s.contains("<script>"));
  EXPECT_TRUE(s.contains("⭐"));
  EXPECT_TRUE(s.contains("Aujourd'hui"));
  EXPECT_TRUE(s.contains("&nbsp;Q/R&nbsp;"));

  const QString c = fiche_html(4, "Anatomie > <Cœur>", cloze, ctx);
  EXPECT_TRUE(c.contains("&nbsp;À trous&nbsp;"));
  EXPECT_TRUE(c.contains("color:#10B981"));
  EXPECT_TRUE(c.contains("cœur"));
  EXPECT_FALSE(c.contains("[...]"));
  EXPECT_TRUE(c.contains("<p style=\"color:" + QString::fromStdString(richtext::cloze_fg()) + "\">"));
  EXPECT_TRUE(c.contains("&lt;Cœur&gt;"));  // the sub-module's last segment, escaped
  EXPECT_TRUE(c.contains("#5</b>") && c.contains("edit:4"));

  const QString o = fiche_html(0, "Anatomie", occl_default, ctx);
  EXPECT_TRUE(o.contains("<b>🖼 Anatomie</b>"));
  EXPECT_TRUE(o.contains("ligne 1<br>&lt;b&gt;ligne 2&lt;/b&gt;"));
  EXPECT_FALSE(o.contains("<hr"));

  EXPECT_TRUE(fiche_html(0, "Anatomie", qcm, ctx).contains("&nbsp;QCM&nbsp;"));
  EXPECT_TRUE(fiche_html(0, "Anatomie", off, ctx).contains("⏸️ Hors révision"));
  EXPECT_TRUE(
      fiche_html(0, "Anatomie > Off", Json{{"question", "q"}}, ctx).contains("⏸️ Hors révision"));
  EXPECT_FALSE(fiche_html(0, "Anatomie", Json{{"question", "q"}, {"reponse", "  "}}, ctx).contains("<hr"));
}

TEST_F(Document, ImagesCountedWhenHiddenAndThumbnailsWhenShown) {
  const Json f = {
      {"question", "q"},
      {"image_paths", Json::array({"pack://p/1.png", "pack://p/2.png", "pack://p/3.png", "pack://p/4.png",
                                   "pack://p/5.png", "pack://p/6.png", "pack://p/7.png"})},
      {"answer_image_paths", Json::array({"pack://p/\"a&b\".png"})}};
  const QString hidden = fiche_html(0, "Anatomie", f, ctx);
  EXPECT_TRUE(hidden.contains("🖼 8 images</span>"));
  EXPECT_FALSE(hidden.contains("<img"));
  ctx.images = true;
  const QString shown = fiche_html(0, "Anatomie", f, ctx);
  EXPECT_FALSE(shown.contains("🖼 8"));
  EXPECT_EQ(shown.count("<img "), 7);  // six of the question, one of the answer
  EXPECT_TRUE(shown.contains("<img src=\"pack://p/&quot;a&amp;b&quot;.png\" height=\"150\">"));
  EXPECT_TRUE(shown.contains("<hr"));  // an answer of pictures only has its section while shown
  EXPECT_EQ(imgs_html({"/x/a b.png"}, true), "<p><img src=\"file:///x/a b.png\" height=\"150\"></p>");
  EXPECT_EQ(imgs_html({"/x/a.png"}, false), "");
}

TEST(PreviewBrowserTest, PackPicturesFromMemoryAndNothingRemote) {
  QImage red(3, 2, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  red.save(&buf, "PNG");
  set_pack_image_source([&](const QString& name) { return name == "pack://p/r.png" ? png : QByteArray(); });
  PreviewBrowser view;
  const QImage got = view.loadResource(QTextDocument::ImageResource, QUrl("pack://p/r.png")).value<QImage>();
  EXPECT_EQ(got.size(), QSize(3, 2));
  EXPECT_TRUE(
      view.loadResource(QTextDocument::ImageResource, QUrl("pack://p/none.png")).value<QImage>().isNull());
  EXPECT_FALSE(view.loadResource(QTextDocument::ImageResource, QUrl("https://exemple.fr/a.png")).isValid());
  set_pack_image_source({});
}

}  // namespace
}  // namespace korvane
