#include "core/anki/html.h"

#include <gtest/gtest.h>

#include "core/anki/entities.h"
#include "core/anki/patterns.h"

namespace korvane::anki {
namespace {

TEST(AnkiHtml, TextAndBoldSpans) {
  struct Case {
    QString raw;
    QString text;
    Spans spans;
  };
  const Case cases[] = {
      {"", "", {}},
      {"   ", "", {}},
      {"<div>a</div><div>b</div>", "a\nb", {}},
      {"<div>a</div>b", "ab", {}},
      {"<div>a</div><div><br></div><div>b</div>", "a\n\nb", {}},
      {"<br>x", "x", {}},
      {"<ul><li>x</li><li>y</li></ul>", "• x\n• y", {}},
      {"t<ol><li>x</li></ol>", "t\n• x", {}},
      {"<b>never closed", "never closed", {}},
      {"x</b>", "x", {}},
      {"<b></b>x", "x", {}},
      {"<b>a<b>b</b>c</b>", "abc", {{1, 2, "bold"}, {0, 3, "bold"}}},
      {"  <b>x</b>  ", "x", {{0, 1, "bold"}}},
      {"<B>a</STRONG><strong>b</b>", "ab", {{0, 1, "bold"}, {1, 2, "bold"}}},
      {"a<b>b</ b>", "ab", {{1, 2, "bold"}}},
      {"&lt;b&gt;x", "<b>x", {}},
      {"a&nbsp;b\u00A0c", "a b c", {}},
      {"a < b", "a < b", {}},
      {"<!-- c -->x<font color=red>y</font><h1>z</h1>", "xyz", {}},
      // Cells of a row are a space apart, each row on its own line.
      {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc", {}},
      {QString::fromUtf8("<table><tbody><tr><th>Sexe</th><th>Eau totale</th></tr><tr><td>Homme</td>"
                         "<td><b>0,6</b> × poids</td></tr><tr><td>Femme </td><td></td><td>0,5</td></tr>"
                         "</tbody></table>"),
       QString::fromUtf8("Sexe Eau totale\nHomme 0,6 × poids\nFemme 0,5"),
       {{22, 25, "bold"}}},
      // A card template's code is no text: script and style elements go with their content.
      {"a<script>\ntry { anki.imageOcclusion.setup(); } catch (exc) { if (a < b) x(); }\n</script>b",
       "ab",
       {}},
      {"<style>.card { font-family: arial; }</style><SCRIPT type=\"module\">f()</SCRIPT >x", "x", {}},
      {"x<script>var b = \"<b>gras</b>\";", "x", {}},
      // An emoji counts once: the bold span after it starts at 2, not 3.
      {QString::fromUtf8("😀 <b>gras</b>"), QString::fromUtf8("😀 gras"), {{2, 6, "bold"}}},
  };
  for (const Case& c : cases) {
    PlainText t = html_to_text(c.raw);
    EXPECT_EQ(t.text, c.text) << c.raw.toStdString();
    EXPECT_EQ(t.spans, c.spans) << c.raw.toStdString();
  }
  EXPECT_EQ(clean_html(QString()), QString());
}

TEST(AnkiHtml, ScriptAndStyleElementsAreFoundInOnePass) {
  const QString unclosed = QString("<script").repeated(100000);
  const std::pair<QString, QString> cases[] = {
      {"a<script>x</script>b<style>y</style >c", "abc"},
      {"a<SCRIPT type=\"m\">x</Script\n\t>b", "ab"},
      {"a<script>x</style>b", "a"},            // only its own end tag closes it
      {"a<style>x</styles>b</style>c", "ac"},  // nor a longer name
      {"a<scripts>x</scripts>b", "a<scripts>x</scripts>b"},
      {"a<script_x>b", "a<script_x>b"},
      {"a<script", "a<script"},  // a start tag never ended is no element
      {"a<style/>b</style>c", "ac"},
      {"<script>1</script><script>2", ""},
      // What made the search go back over the text for each tag: tens of thousands of them, none
      // ended, then one ended at the very end.
      {"x" + unclosed, "x" + unclosed},
      {"x" + unclosed + ">y", "x"},
      {"x" + QString("<script>").repeated(100000), "x"},
  };
  for (const auto& [raw, kept] : cases) EXPECT_EQ(without_code(raw), kept) << raw.left(60).toStdString();
  EXPECT_FALSE(find_code_block(u"a<script"));
  EXPECT_EQ(find_code_block(u"<b>a<style>x</style>", 1), std::make_pair(qsizetype(4), qsizetype(20)));
}

TEST(AnkiHtml, CharacterReferences) {
  struct Case {
    const char* raw;
    const char* decoded;
  };
  const Case cases[] = {
      {"&amp;&AMP;&eacute;", "&&é"},
      {"&ampx &notin; &notit;", "&x ∉ ¬it;"},  // legacy names without ";", the longest winning
      {"&#65;&#x42;&#67", "ABC"},
      {"&#0;&#xD800;&#x110000;", "\uFFFD\uFFFD\uFFFD"},
      {"&#x80;&#x81;", "€\u0081"},
      {"a&#1;b&#xFFFF;c", "abc"},
      {"&unknown; &#; &", "&unknown; &#; &"},
      {"&NotNestedGreaterGreater;", "\u2AA2\u0338"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decode_references(QString::fromUtf8(c.raw)), QString::fromUtf8(c.decoded)) << c.raw;
  EXPECT_EQ(NAMED_REFERENCE_COUNT, 2231u);
}

TEST(AnkiHtml, OffsetsToStyles) {
  auto one = [](long long a, long long b) { return Spans{{a, b, "bold"}}; };
  EXPECT_EQ(offsets_to_styles("ab\ncd", one(1, 4)),
            Json::parse(R"([{"tag":"bold","start":"1.1","end":"2.1"}])"));
  EXPECT_EQ(offsets_to_styles("ab\ncd", one(0, 3))[0]["end"], "2.0");
  EXPECT_EQ(offsets_to_styles(QString::fromUtf8("😀\n😀ab"), one(3, 4))[0],
            Json::parse(R"({"tag":"bold","start":"2.1","end":"2.2"})"));
}

TEST(AnkiHtml, DocBuilder) {
  DocBuilder b;
  EXPECT_EQ(b.build(), Json::parse(R"({"text":"","styles":[]})"));
  b.add("Hello");
  b.add("", {{0, 1, "bold"}});
  b.add("World", {{0, 5, "bold"}});
  EXPECT_EQ(b.build(),
            Json::parse(R"({"text":"Hello\n\nWorld","styles":[{"tag":"bold","start":"3.0","end":"3.5"}]})"));
  DocBuilder c;
  c.add(QString::fromUtf8("😀"));
  c.add_builder(b, "\n");
  c.add_builder(DocBuilder(), "\n");
  EXPECT_EQ(c.length, 1 + 1 + 12);
  EXPECT_EQ(c.spans, (Spans{{9, 14, "bold"}}));
}

TEST(AnkiHtml, ExtractImages) {
  struct Case {
    const char* raw;
    QStringList names;
  };
  const Case cases[] = {
      {"<IMG SRC=\"a.png\">", {"a.png"}},
      {"<img src='a.png'><img src=a.png><img src=\"A.png\"><img src=\"m/a.png\">",
       {"a.png", "A.png", "m/a.png"}},
      {"<img alt=x><img src=\"\"><img src=\"  \">", {}},
      {"<img src=\"a%20b.png\"><img src=\"x&amp;y.png\"><img src=\"c%2520.png\">",
       {"a b.png", "x&y.png", "c%20.png"}},
      {"<img src=a.png/>", {"a.png/"}},
      {"<img data-src=\"d.png\" src=\"s.png\">", {"d.png"}},
      {"<img srcset=\"x.png\">", {}},
      {"<image src=\"i.png\">", {}},
      {"<img src=\"https://x/y.png\"><img src=' data:abc '>", {"https://x/y.png", "data:abc"}},
      {"<img src=\"%C3%A9%FF.png\">", {QString::fromUtf8("é\uFFFD.png")}},
  };
  for (const Case& c : cases) EXPECT_EQ(extract_images(QString::fromUtf8(c.raw)), c.names) << c.raw;
  for (const char* raw : {"<img src=\"media\\a.png\">", "<img src=\"media/a.png\">", "<img src=\"C:a.png\">"})
    EXPECT_EQ(extract_image_from_html(raw), QString("a.png")) << raw;
  EXPECT_FALSE(extract_image_from_html("no picture"));
}

}  // namespace
}  // namespace korvane::anki
