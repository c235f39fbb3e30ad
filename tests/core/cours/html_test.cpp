#include "core/cours/html.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>

namespace korvane::cours {
namespace {

QString repeat(const QString& s, int n) {
  QString out;
  out.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

QString nested(const QString& open, const QString& close, int n, const QString& inside = "x") {
  return repeat(open, n) + inside + repeat(close, n);
}

// How deep the reader nests each shape: the implied closes of Qt's reader must count as closes, or a
// long page of unclosed paragraphs would be taken for a deep one.
TEST(BoundedHtml, CountsDepthAsQtNestsElements) {
  const struct {
    const char* what;
    QString html;
    int depth;
  } cases[] = {
      {"nested div", nested("<div>", "</div>", 500), 500},
      {"unclosed div", repeat("<div>a", 500), 500},
      {"unknown element", nested("<x-y>", "</x-y>", 300), 300},
      {"mixed case", nested("<DIV>", "</div>", 300), 300},
      {"closed siblings", repeat("<div><b>a</b></div>", 500), 2},
      {"unclosed paragraphs", repeat("<p>a", 500), 1},
      {"paragraph closing inline", repeat("<p><b>a", 500), 2},
      {"unclosed items", "<ul>" + repeat("<li>a", 500), 2},
      {"bare cells", repeat("<td>a", 500), 3},
      {"bare rows", repeat("<tr><td>a", 500), 3},
      {"empty elements", repeat("<br><img src=\"a.png\"><hr><meta x=1>", 500), 0},
      {"self-closed", repeat("<div/><span />", 500), 0},
      {"an outer close closes the inner", repeat("<div><span><i></div>", 500), 3},
      {"stray closes", repeat("</font></b>", 500) + "<b>a</b>", 1},
      {"tag inside a quoted attribute", repeat("<div title=\"<div><div>\">a</div>", 500), 1},
      {"tags inside a comment", "<!--" + repeat("<div>", 500) + "-->", 0},
      {"an unquoted \"<\" in a tag", "<span <span <span>a</span>", 1},
      {"Qt's own page",
       "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\"><html><head><meta "
       "name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">p { margin: 0; "
       "}</style></head><body><p><span style=\"font-weight:700;\">a</span></p></body></html>",
       4},
  };
  for (const auto& c : cases) EXPECT_EQ(bounded_html(c.html).depth, c.depth) << c.what;
}

TEST(BoundedHtml, ARealPageIsLeftAsItIs) {
  // Headings, lists, a table in a table, pictures, marks: what the editor writes.
  QTextDocument doc;
  QTextCursor c(&doc);
  c.insertHtml(
      "<h1>Cardiologie</h1><p>Le <b>cœur</b> <span style=\"background:#fef08a\">bat</span>.</p>"
      "<ul><li>Oreillette<ul><li>droite</li></ul></li></ul><img src=\"p.png\" width=\"40\">");
  QTextTable* outer = c.insertTable(2, 2);
  QTextCursor in = outer->cellAt(1, 1).firstCursorPosition();
  in.insertTable(2, 2)->cellAt(0, 0).firstCursorPosition().insertText("valve");
  const QString html = doc.toHtml();
  const BoundedHtml b = bounded_html(html);
  EXPECT_EQ(b.html, html);
  EXPECT_LT(b.depth, 20);
}

// Only the elements beyond the bound go: the text, pictures and breaks they held stay, and their
// closing tags do not close the kept elements around them.
TEST(BoundedHtml, DeepElementsAreFlattenedKeepingTheirText) {
  // The bold element is the deepest kept; the ten bold ones inside it go.
  const QString html = "<i>" + repeat("<span>", HTML_DEPTH_MAX - 2) + "<b>" +
                       nested("<b>", "</b>", 10, "x<img src=\"p.png\"><br>y") + "z</b>" +
                       repeat("</span>", HTML_DEPTH_MAX - 2) + "</i>w";
  const BoundedHtml b = bounded_html(html);
  EXPECT_EQ(b.depth, HTML_DEPTH_MAX + 10);
  EXPECT_EQ(b.html.count("<b>"), 1);
  EXPECT_EQ(b.html.count("</b>"), 1);
  EXPECT_EQ(bounded_html(b.html).depth, HTML_DEPTH_MAX);
  EXPECT_EQ(bounded_html(b.html).html, b.html);  // nothing more to flatten

  QTextDocument doc;
  doc.setHtml(b.html);
  const QString text = doc.toPlainText();
  EXPECT_EQ(text, QString("x") + QChar(0xfffc) + "\nyzw");  // the break as a line of the block
  auto format_of = [&](QChar ch) {
    QTextCursor c(&doc);
    c.setPosition(int(text.indexOf(ch)) + 1);
    return c.charFormat();
  };
  EXPECT_TRUE(format_of('y').font().bold());
  EXPECT_TRUE(format_of('z').font().bold());  // still inside the kept bold element
  EXPECT_TRUE(format_of('z').fontItalic());
  EXPECT_FALSE(format_of('w').fontItalic());
  EXPECT_TRUE(format_of(QChar(0xfffc)).isImageFormat());
}

TEST(BoundedHtml, TwentyThousandNestedDivsPasteTheirText) {
  const QString html = nested("<div>", "</div>", 20000, "texte collé");
  const BoundedHtml b = bounded_html(html);
  EXPECT_EQ(b.depth, 20000);
  EXPECT_LE(b.html.size(), 2 * HTML_DEPTH_MAX * 6 + 20);
  EXPECT_EQ(pasted_fragment(html).toPlainText(), "texte collé");
}

}  // namespace
}  // namespace korvane::cours
