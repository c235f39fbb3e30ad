#include "core/cours/html.h"

#include <QDir>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>
#include <vector>

#include "core/cours/passage.h"

namespace korvane::cours {

namespace {

const QRegularExpression& img_src() {
  static const QRegularExpression re(QStringLiteral(R"re(<img[^>]+src="([^"]+)")re"));
  return re;
}

}  // namespace

QStringList image_names(const QString& html) {
  QStringList out;
  for (auto it = img_src().globalMatch(html); it.hasNext();) out << it.next().captured(1);
  return out;
}

bool local_source(const QString& name) {
  const QString s = name.trimmed();
  return s.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive) || QDir::isAbsolutePath(s) ||
         s.startsWith(u'\\') || s.startsWith(u'/');
}

QTextDocumentFragment pasted_fragment(const QString& html) {
  QTextDocument doc;
  doc.setHtml(html);
  // Collect first, delete from the end, so positions stay valid while removing.
  std::vector<std::pair<int, int>> drop;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.charFormat().isImageFormat() && local_source(f.charFormat().toImageFormat().name()))
        drop.emplace_back(f.position(), f.length());
    }
  for (auto r = drop.rbegin(); r != drop.rend(); ++r) {
    QTextCursor c(&doc);
    c.setPosition(r->first);
    c.setPosition(r->first + r->second, QTextCursor::KeepAnchor);
    c.removeSelectedText();
  }
  return QTextDocumentFragment(&doc);
}

namespace {

// Applies `change` to every run of the document whose format `wanted` accepts.
template <class Wanted, class Change>
bool each_run(QTextDocument& doc, Wanted wanted, Change change) {
  std::vector<std::pair<int, int>> runs;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (wanted(it.fragment().charFormat()))
        runs.emplace_back(it.fragment().position(), it.fragment().length());
  for (const auto& [at, n] : runs) {
    QTextCursor c(&doc);
    c.setPosition(at);
    c.setPosition(at + n, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    change(f);
    c.mergeCharFormat(f);
  }
  return !runs.empty();
}

bool mark_colour(const QTextCharFormat& f) {
  return f.underlineColor() == QColor(CARD_MARK);
}

bool dotted(const QTextCharFormat& f) {
  return f.underlineStyle() == QTextCharFormat::DotLine && mark_colour(f);
}

}  // namespace

QString page_html(const QTextDocument& doc) {
  bool any = false;
  for (QTextBlock b = doc.begin(); b.isValid() && !any; b = b.next())
    for (auto it = b.begin(); !it.atEnd() && !any; ++it) any = dotted(it.fragment().charFormat());
  if (!any) return doc.toHtml();
  std::unique_ptr<QTextDocument> copy(doc.clone());
  each_run(*copy, dotted, [](QTextCharFormat& f) { f.setUnderlineStyle(QTextCharFormat::SingleUnderline); });
  return copy->toHtml();
}

void drop_marks(QTextDocument& doc) {
  each_run(doc, dotted, [](QTextCharFormat& f) { f.setUnderlineStyle(QTextCharFormat::NoUnderline); });
}

void restore_marks(QTextDocument& doc) {
  each_run(
      doc,
      [](const QTextCharFormat& f) {
        return f.underlineStyle() == QTextCharFormat::SingleUnderline && mark_colour(f);
      },
      [](QTextCharFormat& f) { f.setUnderlineStyle(QTextCharFormat::DotLine); });
}

}  // namespace korvane::cours
