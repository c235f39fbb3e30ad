#include "core/cours/odt.h"

#include <zip.h>

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <memory>

namespace korvane::cours {

namespace {

constexpr const char* TEXT_NS = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr const char* CONTENT = "content.xml";

// The paragraph style Qt's writer gives each heading block ("p" and the block format's index),
// with the block's level.
QHash<QString, int> heading_styles(const QTextDocument& doc) {
  QHash<QString, int> out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    if (const int level = b.blockFormat().headingLevel(); level > 0)
      out.insert(QStringLiteral("p") + QString::number(b.blockFormatIndex()), level);
  return out;
}

// content.xml with every text:p of a heading style turned into a text:h of its level.
QByteArray with_headings(const QByteArray& content, const QHash<QString, int>& levels) {
  QByteArray out;
  QXmlStreamReader in(content);
  QXmlStreamWriter writer(&out);
  const QString text_ns = QString::fromLatin1(TEXT_NS);
  while (!in.atEnd()) {
    in.readNext();
    if (!in.isStartElement()) {
      writer.writeCurrentToken(in);
      continue;
    }
    // Declared before the element, so that its own namespace keeps its prefix.
    for (const auto& ns : in.namespaceDeclarations())
      writer.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
    const auto level =
        in.namespaceUri() == text_ns && in.name() == QLatin1String("p")
            ? levels.find(in.attributes().value(text_ns, QStringLiteral("style-name")).toString())
            : levels.end();
    if (level == levels.end()) {
      writer.writeStartElement(in.namespaceUri().toString(), in.name().toString());
      writer.writeAttributes(in.attributes());
      continue;
    }
    writer.writeStartElement(text_ns, QStringLiteral("h"));
    writer.writeAttributes(in.attributes());
    writer.writeAttribute(text_ns, QStringLiteral("outline-level"), QString::number(*level));
  }
  if (in.hasError()) return {};
  return out;
}

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};

// Replaces content.xml of the written file; false when the file cannot be read back or rewritten.
bool rewrite_content(const QString& path, const QHash<QString, int>& levels) {
  int err = 0;
  std::unique_ptr<zip_t, ZipCloser> z(zip_open(QFile::encodeName(path).constData(), 0, &err));
  if (!z) return false;
  zip_stat_t st;
  if (zip_stat(z.get(), CONTENT, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
  QByteArray content(qsizetype(st.size), Qt::Uninitialized);
  zip_file_t* f = zip_fopen(z.get(), CONTENT, 0);
  if (!f) return false;
  const zip_int64_t n = zip_fread(f, content.data(), st.size);
  zip_fclose(f);
  if (n != zip_int64_t(st.size)) return false;
  const QByteArray changed = with_headings(content, levels);
  if (changed.isEmpty()) return false;
  // The buffer is copied by libzip's own source so it outlives this function until the close.
  void* copy = std::malloc(size_t(changed.size()));
  if (!copy) return false;
  std::memcpy(copy, changed.constData(), size_t(changed.size()));
  zip_source_t* src = zip_source_buffer(z.get(), copy, zip_uint64_t(changed.size()), 1);
  if (!src) {
    std::free(copy);
    return false;
  }
  if (zip_file_replace(z.get(), zip_uint64_t(st.index), src, 0) != 0) {
    zip_source_free(src);
    return false;
  }
  zip_t* done = z.release();
  if (zip_close(done) != 0) {
    zip_discard(done);
    return false;
  }
  return true;
}

}  // namespace

bool write_odt(const QTextDocument& doc, const QString& path) {
  {
    // Opened here: the writer reports a file it cannot open, but only after leaking its work.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QTextDocumentWriter writer(&file, "odf");
    if (!writer.write(&doc)) return false;
  }
  const QHash<QString, int> levels = heading_styles(doc);
  return levels.isEmpty() || rewrite_content(path, levels);
}

}  // namespace korvane::cours
