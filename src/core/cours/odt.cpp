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
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "core/clock/clock.h"

namespace korvane::cours {

namespace {

constexpr const char* TEXT_NS = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr const char* OFFICE_NS = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr const char* META_NS = "urn:oasis:names:tc:opendocument:xmlns:meta:1.0";
constexpr const char* DC_NS = "http://purl.org/dc/elements/1.1/";
constexpr const char* CONTENT = "content.xml";
constexpr const char* MANIFEST = "META-INF/manifest.xml";
constexpr const char* META = "meta.xml";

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

// An entry of the written package, as Qt's writer left it.
std::optional<QByteArray> entry(zip_t* z, const char* name) {
  zip_stat_t st;
  if (zip_stat(z, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
  QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
  zip_file_t* f = zip_fopen(z, name, 0);
  if (!f) return std::nullopt;
  const zip_int64_t n = zip_fread(f, bytes.data(), st.size);
  zip_fclose(f);
  if (n != zip_int64_t(st.size)) return std::nullopt;
  return bytes;
}

// Puts `bytes` under `name`, in place of an entry of that name.
bool put(zip_t* z, const char* name, const QByteArray& bytes) {
  // The buffer is copied for libzip's own source so it outlives this function until the close.
  void* copy = std::malloc(size_t(std::max<qsizetype>(bytes.size(), 1)));
  if (!copy) return false;
  std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
  zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(bytes.size()), 1);
  if (!src) {
    std::free(copy);
    return false;
  }
  if (zip_file_add(z, name, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(src);
    return false;
  }
  return true;
}

// The document's own description, which word processors show as its properties: Qt's writer
// leaves it out.
QByteArray meta_xml(const QString& title) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeNamespace(QString::fromLatin1(OFFICE_NS), QStringLiteral("office"));
  w.writeNamespace(QString::fromLatin1(META_NS), QStringLiteral("meta"));
  w.writeNamespace(QString::fromLatin1(DC_NS), QStringLiteral("dc"));
  w.writeStartElement(QString::fromLatin1(OFFICE_NS), QStringLiteral("document-meta"));
  w.writeAttribute(QString::fromLatin1(OFFICE_NS), QStringLiteral("version"), QStringLiteral("1.2"));
  w.writeStartElement(QString::fromLatin1(OFFICE_NS), QStringLiteral("meta"));
  w.writeTextElement(QString::fromLatin1(META_NS), QStringLiteral("generator"), QStringLiteral("Sollvanta"));
  if (!title.trimmed().isEmpty())
    w.writeTextElement(QString::fromLatin1(DC_NS), QStringLiteral("title"), title.trimmed());
  const QString now = default_clock().now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  w.writeTextElement(QString::fromLatin1(META_NS), QStringLiteral("creation-date"), now);
  w.writeTextElement(QString::fromLatin1(DC_NS), QStringLiteral("date"), now);
  w.writeEndDocument();
  return out;
}

// The manifest with meta.xml listed, before its closing tag.
QByteArray with_meta_listed(const QByteArray& manifest) {
  if (manifest.contains("manifest:full-path=\"meta.xml\"")) return manifest;
  const qsizetype end = manifest.lastIndexOf("</manifest:manifest>");
  if (end < 0) return {};
  return manifest.left(end) +
         " <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"meta.xml\"/>\n" +
         manifest.mid(end);
}

// Completes the written package: content.xml with its headings, meta.xml and its line in the
// manifest. False when the file cannot be read back or rewritten.
bool complete_package(const QString& path, const QHash<QString, int>& levels, const QString& title) {
  int err = 0;
  std::unique_ptr<zip_t, ZipCloser> z(zip_open(QFile::encodeName(path).constData(), 0, &err));
  if (!z) return false;
  if (!levels.isEmpty()) {
    const std::optional<QByteArray> content = entry(z.get(), CONTENT);
    if (!content) return false;
    const QByteArray changed = with_headings(*content, levels);
    if (changed.isEmpty() || !put(z.get(), CONTENT, changed)) return false;
  }
  const std::optional<QByteArray> manifest = entry(z.get(), MANIFEST);
  if (!manifest) return false;
  const QByteArray listed = with_meta_listed(*manifest);
  if (listed.isEmpty() || !put(z.get(), MANIFEST, listed) || !put(z.get(), META, meta_xml(title)))
    return false;
  zip_t* done = z.release();
  if (zip_close(done) != 0) {
    zip_discard(done);
    return false;
  }
  return true;
}

}  // namespace

bool write_odt(const QTextDocument& doc, const QString& path, const QString& title) {
  {
    // Opened here: the writer reports a file it cannot open, but only after leaking its work.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QTextDocumentWriter writer(&file, "odf");
    if (!writer.write(&doc)) return false;
  }
  return complete_package(path, heading_styles(doc), title);
}

}  // namespace korvane::cours
