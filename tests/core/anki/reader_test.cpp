#include "core/anki/reader.h"

#include <gtest/gtest.h>

#include "anki_fixtures.h"
#include "core/error.h"

namespace korvane::anki {
namespace {

using testing::write_bytes;

TEST(AnkiReader, SeparatorFromHeaderOrBody) {
  struct Case {
    const char* text;
    QChar sep;
  };
  QString late_tab = "#separator:tabs\n" + QString(5000, 'x') + "\ta";
  const Case cases[] = {
      {"#separator:Tab\na\tb\n", '\t'},
      {"#separator:|\na|b\n", '|'},
      {"#separator:SEMICOLON\na;b\n", ';'},
      {"#separator:tabs\na\tb\n", '\t'},  // no name: detected from the body
      {"a;b;c\n", ';'},
      {"a;b,c\n", ','},
      {"abc\n", ','},
      {"", ','},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parse_export_text(QString::fromUtf8(c.text)).meta.separator, c.sep) << c.text;
  EXPECT_EQ(parse_export_text(late_tab).meta.separator, ',');
}

TEST(AnkiReader, HeaderLinesColumnsAndHtml) {
  auto p = parse_export_text(
      "\n#html:FALSE\n  #  Deck Column  : 3\n# a comment\n#tags column:0\n#guid column:x\n"
      "#notetype column:1\n#note:a:b\n\n#first field\tq\nA\tB\n\nC\n");
  EXPECT_FALSE(p.meta.html);
  EXPECT_EQ(p.meta.columns, (std::map<std::string, int>{{"deck", 2}, {"notetype", 0}}));
  // "#first field" right under the header is a header line too; the blank line in the body a row.
  ASSERT_EQ(p.rows.size(), 3u);
  EXPECT_EQ(p.rows[0], QStringList({"A", "B"}));
  EXPECT_TRUE(p.rows[1].isEmpty());
  EXPECT_EQ(p.rows[2], QStringList({"C"}));

  EXPECT_TRUE(parse_export_text("#html:no\na\n").meta.html);
  EXPECT_TRUE(parse_export_text("a\n").meta.html);
  for (const char* v : {"0", "-1", "a"})
    EXPECT_FALSE(parse_export_text(QString("#deck column:") + v + "\nx\n").meta.columns.count("deck")) << v;
}

TEST(AnkiReader, CsvRules) {
  struct Case {
    QString body;
    std::vector<QStringList> rows;
  };
  const Case cases[] = {
      {"\"a\nb \"\"c\"\"\";d\n", {{"a\nb \"c\"", "d"}}},
      {"a \"b\";c\n", {{"a \"b\"", "c"}}},
      {" \"b\";c\n", {{" \"b\"", "c"}}},
      {"\"ab\"cd;e\n", {{"abcd", "e"}}},
      {";\n", {{"", ""}}},
      {"a;b\rc;d", {{"a", "b"}, {"c", "d"}}},
      {"a;\"open\nrest", {{"a", "open\nrest"}}},
  };
  for (const Case& c : cases) {
    auto rows = split_records(c.body, ';');
    EXPECT_EQ(rows, c.rows) << c.body.toStdString();
  }
  // Saved with CR LF line ends, the export gives the same rows.
  EXPECT_EQ(parse_export_text("\"a\r\nb\";d\r\ne;f\r\n").rows, (std::vector<Row>{{"a\nb", "d"}, {"e", "f"}}));
  EXPECT_THROW(split_records("abcdef;x\n", ';', 5), Error);
  EXPECT_NO_THROW(split_records("abcde;x\n", ';', 5));
  EXPECT_THROW(parse_export_text("#separator:\"\na\n"), Error);
}

TEST(AnkiReader, EncodingsAndByteOrderMark) {
  QTemporaryDir tmp;
  struct Case {
    QByteArray bytes;
    QString first;
  };
  const Case cases[] = {
      {QByteArray("\xEF\xBB\xBF#separator:pipe\nn\xC3\xA9|b\n"), QString::fromUtf8("né")},
      {QByteArray("caf\xE9;\x80\n"), QString::fromUtf8("café")},  // Windows-1252: 0x80 is the euro
      {QByteArray("caf\xE9\x81;x\n"), QString::fromUtf8("café") + QChar(0x81)},  // 0x81: Latin-1 throughout
  };
  int i = 0;
  for (const Case& c : cases) {
    QString path = tmp.filePath(QString("e%1.txt").arg(i++));
    write_bytes(path, c.bytes);
    auto p = parse_export(path.toStdString());
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0][0], c.first);
  }
  EXPECT_EQ(decode_export(QByteArray("\x80")), QString(QChar(0x20AC)));
  for (char b : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'})
    EXPECT_EQ(decode_export(QByteArray(1, b)), QString(QChar(static_cast<unsigned char>(b))));
}

}  // namespace
}  // namespace korvane::anki
