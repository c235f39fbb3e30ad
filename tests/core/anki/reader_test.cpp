#include "core/anki/reader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <atomic>

#include "anki_fixtures.h"
#include "core/error.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ANKI_HEAP_PEAK 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define ANKI_HEAP_PEAK 1
#endif
#ifdef ANKI_HEAP_PEAK
#include <sanitizer/allocator_interface.h>
#endif

namespace korvane::anki {
namespace {

#ifdef ANKI_HEAP_PEAK
// The most bytes held at once by what a call allocated, counted through the sanitizer's hooks.
std::atomic<bool> counting{false};
std::atomic<long long> held{0}, peak{0};
void on_malloc(const volatile void*, size_t size) {
  if (!counting) return;
  long long now = held += static_cast<long long>(size);
  long long top = peak;
  while (now > top && !peak.compare_exchange_weak(top, now)) {
  }
}
void on_free(const volatile void* p) {
  if (counting && p) held -= static_cast<long long>(__sanitizer_get_allocated_size(p));
}
template <class F>
long long heap_peak(F call) {
  static const int installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
  (void)installed;
  held = 0;
  peak = 0;
  counting = true;
  call();
  counting = false;
  return peak;
}
#endif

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
  // "#first field" right under the header is a header line too; the blank line in the body no row.
  EXPECT_EQ(p.rows, (std::vector<Row>{{"A", "B"}, {"C"}}));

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
      {";x\n", {{"", "x"}}},
      {"a;b\rc;d", {{"a", "b"}, {"c", "d"}}},
      {"a;\"open\nrest", {{"a", "open\nrest"}}},
      // Records whose fields are all blank are left out, wherever they stand.
      {"\n\r\n  \n;\n \t; \n\"\";\"\"\na;b\n\n\n\"\n\"\nc", {{"a", "b"}, {"c"}}},
      {";\n;;\n", {}},
  };
  for (const Case& c : cases) {
    auto rows = split_records(c.body, ';');
    EXPECT_EQ(rows, c.rows) << c.body.toStdString();
  }
  // Saved with CR LF line ends, the export gives the same rows.
  EXPECT_EQ(parse_export_text("\"a\r\nb\";d\r\ne;f\r\n").rows, (std::vector<Row>{{"a\nb", "d"}, {"e", "f"}}));
  EXPECT_THROW(split_records(u"abcdef;x\n", ';', 5), Error);
  EXPECT_NO_THROW(split_records(u"abcde;x\n", ';', 5));
  EXPECT_THROW(parse_export_text("#separator:\"\na\n"), Error);
}

// A file of empty lines holds no note: it is read in a few times its size, with no row kept (the
// program's reading once gave 67 bytes of memory per byte of such a file, and ran out); a
// file larger than any export, or with more notes than any, is refused in French.
TEST(AnkiReader, HostileSizesAreBounded) {
  QTemporaryDir tmp;
  const QString blank = tmp.filePath("vide.txt");
  const long long size = 4LL * 1000 * 1000;
  {
    QByteArray lines;
    for (const char* piece : {"\n", "\r\n", " \t\n", ";;\n"})
      lines += QByteArray(piece).repeated(static_cast<qsizetype>(size / 4 / qstrlen(piece)));
    write_bytes(blank, lines + "q;r\n");
  }
#ifdef ANKI_HEAP_PEAK
  std::vector<Row> rows;
  const long long used = heap_peak([&] { rows = parse_export(blank.toStdString()).rows; });
  EXPECT_LT(used, 4 * size) << used / (1024 * 1024) << " Mo";
#else
  std::vector<Row> rows = parse_export(blank.toStdString()).rows;
#endif
  EXPECT_EQ(rows, (std::vector<Row>{{"q", "r"}}));

  const QString huge = tmp.filePath("enorme.txt");
  {
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(MAX_EXPORT_BYTES + 1));  // a sparse file: nothing written
  }
  try {
    parse_export(huge.toStdString());
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Ce fichier dépasse 100 Mo : un export de notes n'atteint jamais cette taille.");
  }

  EXPECT_EQ(split_records(u"a\n\nb\nc\n;\n", ';', FIELD_SIZE_LIMIT, 3).size(), 3u);
  try {
    split_records(u"a\nb\nc\nd\n", ';', FIELD_SIZE_LIMIT, 3);
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Cet export compte plus de 3 notes : importez-le en plusieurs fichiers.");
  }
}

TEST(AnkiReader, EncodingsAndByteOrderMark) {
  QTemporaryDir tmp;
  struct Case {
    QByteArray bytes;
    QString first;
    long long odd = 0;
  };
  const Case cases[] = {
      {QByteArray("\xEF\xBB\xBF#separator:pipe\nn\xC3\xA9|b\n"), QString::fromUtf8("né")},
      {QByteArray("caf\xE9;\x80\n"), QString::fromUtf8("café")},  // Windows-1252: 0x80 is the euro
      {QByteArray("caf\xE9\x81;x\n"), QString::fromUtf8("café") + QChar(0x81)},  // 0x81: Latin-1 throughout
      // UTF-8 but for a few bytes: it stays UTF-8, the odd bytes read as in Windows-1252 and counted.
      {QByteArray("Fi\xC3\xA8vre \xE0 39\xB0"
                  "C \xE2\x89\xA5 38;r\xC3\xA9ponse\n"),
       QString::fromUtf8("Fièvre à 39°C ≥ 38"), 2},
      {QByteArray("\xEF\xBB\xBFn\xC3\xA9 \x81\x80;x\n"), QString::fromUtf8("né \uFFFD€"), 2},
      // Overlong forms, surrogates, codes beyond U+10FFFF and a sequence cut short are odd bytes.
      {QByteArray("\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xC3\xA9;\xE2\x89"),
       QString::fromUtf8("À¯í\u00A0€ô\uFFFD€€é"), 11},
  };
  int i = 0;
  for (const Case& c : cases) {
    QString path = tmp.filePath(QString("e%1.txt").arg(i++));
    write_bytes(path, c.bytes);
    auto p = parse_export(path.toStdString());
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0][0], c.first) << c.bytes.toHex().toStdString();
    EXPECT_EQ(p.odd_bytes, c.odd) << c.bytes.toHex().toStdString();
  }
  EXPECT_EQ(decode_export(QByteArray("\x80")), QString(QChar(0x20AC)));
  for (char b : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'})
    EXPECT_EQ(decode_export(QByteArray(1, b)), QString(QChar(static_cast<unsigned char>(b))));
}

}  // namespace
}  // namespace korvane::anki
