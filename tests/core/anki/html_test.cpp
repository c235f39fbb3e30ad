#include "core/anki/html.h"

#include <gtest/gtest.h>

#include "core/anki/entities.h"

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
      {"<!-- c -->x<font color=red>y</font><span>z</span>", "xyz", {}},
      // Headings, rules, quotations, preformatted text, definitions and sections stand on lines
      // of their own, however the student wrote around them.
      {QString::fromUtf8("PaO₂/FiO₂ ≤ 300 mmHg<hr>Délai &lt; 1 semaine<HR/>Opacités bilatérales"),
       QString::fromUtf8("PaO₂/FiO₂ ≤ 300 mmHg\nDélai < 1 semaine\nOpacités bilatérales"),
       {}},
      {QString::fromUtf8("<h3>Méningite</h3>Germe : <b>méningocoque</b>"),
       QString::fromUtf8("Méningite\nGerme : méningocoque"),
       {{18, 30, "bold"}}},
      {"a<h1>b</h1><h6>c</h6>d", "a\nb\nc\nd", {}},
      {"Signe<blockquote>cit\u00e9</blockquote>fin", QString::fromUtf8("Signe\ncité\nfin"), {}},
      {"<pre>x = 1\ny = 2</pre>suite", "x = 1\ny = 2\nsuite", {}},
      {"<dl><dt>PAS</dt><dd>pression</dd><dt>FC</dt><dd>fr\u00e9quence</dd></dl>",
       QString::fromUtf8("PAS\npression\nFC\nfréquence"),
       {}},
      {"<section>un</section><section>deux</section>trois", "un\ndeux\ntrois", {}},
      {"<div>a</div><hr><div>b</div>", "a\nb", {}},
      {"<hreflang>a</hreflang>b<pres>c", "abc", {}},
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

// A dose or a concentration reads as it was written: digits and signs raised or lowered with
// their own characters, anything else marked so that it never runs into the base.
TEST(AnkiHtml, SuperscriptsAndSubscripts) {
  struct Case {
    QString raw;
    QString text;
    Spans spans;
  };
  const Case cases[] = {
      {"10<sup>-3</sup> mol/L", QString::fromUtf8("10⁻³ mol/L"), {}},
      {"H<sub>2</sub>O et Ca<sup>2+</sup>", QString::fromUtf8("H₂O et Ca²⁺"), {}},
      {"<sup>0123456789+-=()</sup>", QString::fromUtf8("⁰¹²³⁴⁵⁶⁷⁸⁹⁺⁻⁼⁽⁾"), {}},
      {"<SUB>0123456789+-=()</SUB>", QString::fromUtf8("₀₁₂₃₄₅₆₇₈₉₊₋₌₍₎"), {}},
      {"10<sup>&minus;6</sup>", QString::fromUtf8("10⁻⁶"), {}},
      // Small letters too: every one raised but q, seventeen lowered; French ordinals read as written.
      {"x<sup>n+1</sup>, e<sup>x</sup>, V<sub>max</sub>", QString::fromUtf8("xⁿ⁺¹, eˣ, Vₘₐₓ"), {}},
      {"1<sup>re</sup>, 5<sup>e</sup>, XIX<sup>e</sup>, M<sup>me</sup>, 2<sup>nd</sup>",
       QString::fromUtf8("1ʳᵉ, 5ᵉ, XIXᵉ, Mᵐᵉ, 2ⁿᵈ"),
       {}},
      {"<sup>abcdefghijklmnoprstuvwxyz</sup>", QString::fromUtf8("ᵃᵇᶜᵈᵉᶠᵍʰⁱʲᵏˡᵐⁿᵒᵖʳˢᵗᵘᵛʷˣʸᶻ"), {}},
      {"<sub>aehijklmnoprstuvx</sub>", QString::fromUtf8("ₐₑₕᵢⱼₖₗₘₙₒₚᵣₛₜᵤᵥₓ"), {}},
      // What has no raised or lowered form keeps the mark, over its whole run: never half raised.
      {"x<sup>q</sup>, x<sup>2q</sup>, C<sub>b</sub>, k<sub>cat</sub>, 2<sup>\u00e8me</sup>, V<sup>A</sup>",
       QString::fromUtf8("x^q, x^(2q), C_b, k_(cat), 2^(ème), V^A"),
       {}},
      // Spans after or around a marked exponent move with the text; within a raised one they stay.
      {"<b>x<sup>q</sup></b> <b>y</b>", "x^q y", {{0, 3, "bold"}, {4, 5, "bold"}}},
      {"<b>x<sup>n</sup></b> <b>y</b>", QString::fromUtf8("xⁿ y"), {{0, 2, "bold"}, {3, 4, "bold"}}},
      {"<b>10<sup>12</sup></b>", QString::fromUtf8("10¹²"), {{0, 4, "bold"}}},
      {"a<sup></sup>b<sup>2", "ab2", {}},
      {"a</sup>2<sub>3</sup>", "a23", {}},
      // Numbered lists keep their bullets.
      {"<ol><li>H<sub>2</sub></li></ol>", QString::fromUtf8("• H₂"), {}},
  };
  for (const Case& c : cases) {
    PlainText t = html_to_text(c.raw);
    EXPECT_EQ(t.text, c.text) << c.raw.toStdString();
    EXPECT_EQ(t.spans, c.spans) << c.raw.toStdString();
  }
}

// Script and style elements go with their content in one pass over the field, however many of
// them are left open.
TEST(AnkiHtml, CodeElements) {
  struct Case {
    QString raw;
    QString kept;
  };
  const QString many = QString("<script").repeated(100000);
  const Case cases[] = {
      {"a<script>x</script>b<style>y</style >c", "abc"},
      {"a<SCRIPT type=\"m\">x</Script\n>b", "ab"},
      {"a<script>x</style>y", "a"},  // closed by its own name only, else to the end
      {"a<scripts>x</scripts>b", "a<scripts>x</scripts>b"},
      {"a<script b", "a<script b"},  // no ">": no tag
      {"a<script<script>x</script>b", "ab"},
      {"<style>x</style <style>y</style>z", "z"},
      {many, many},
      {many + ">x", QString()},
      {QString("<script>").repeated(100000) + "x", QString()},
      {QString("<style>a</styl").repeated(100000), QString()},
      {QString("a<script>b</script>").repeated(100000), QString("a").repeated(100000)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drop_code(c.raw), c.kept) << c.raw.left(60).toStdString();
    EXPECT_EQ(has_code(c.raw), c.kept != c.raw) << c.raw.left(60).toStdString();
  }
  // Tags cut once the last "<" has no ">" after it.
  EXPECT_EQ(html_to_text(QString("<b").repeated(100000) + ">x").text, "x");
  EXPECT_EQ(html_to_text(QString("x<b").repeated(100000)).text, QString("x<b").repeated(100000));
  EXPECT_EQ(html_to_text(QString("<").repeated(100000)).text, QString("<").repeated(100000));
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
