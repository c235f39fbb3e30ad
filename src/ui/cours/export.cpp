#include "ui/cours/export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

#include "core/cours/html.h"
#include "core/cours/listing.h"
#include "core/cours/odt.h"
#include "core/storage/files.h"
#include "ui/cours/cours_edit.h"
#include "ui/kit/file_dialogs.h"

namespace korvane::cours {

namespace {

SaveAsker& asker() {
  static SaveAsker a;
  return a;
}

QString ask(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter) {
  if (asker()) return asker()(parent, caption, proposed, filter);
  return save_file_name(parent, caption, proposed, filter);
}

[[noreturn]] void unwritten() {
  throw FileError("écriture du document impossible", std::make_error_code(std::errc::io_error));
}

// The page as it leaves the program: without the marks of passages made into cards, every run in
// the page's font unless it names its own (a writer would name a generic one), and the title on
// top, since the title lives outside the page.
std::unique_ptr<QTextDocument> leaving_copy(const QTextDocument& page, const QString& title) {
  std::unique_ptr<QTextDocument> doc(page.clone());
  // The pictures are the page's own resources, whatever the copy took along.
  doc->setResourceProvider(
      [&page](const QUrl& name) { return page.resource(QTextDocument::ImageResource, name); });
  drop_marks(*doc);
  const QStringList families = page_families();
  // Qt's OpenDocument writer reads the family from the older single-family property only.
  auto named = [&families](const QTextCharFormat& cf) {
    const QStringList own = cf.fontFamilies().toStringList();
    QTextCharFormat f;
    f.setFontFamilies(own.isEmpty() ? families : own);
    f.setProperty(QTextFormat::FontFamily, own.isEmpty() ? families.first() : own.first());
    return f;
  };
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    QTextCursor(b).mergeBlockCharFormat(named(b.charFormat()));
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      QTextCursor c(doc.get());
      c.setPosition(f.position());
      c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
      c.mergeCharFormat(named(f.charFormat()));
    }
  }
  if (!title.trimmed().isEmpty()) {
    QTextCursor c(doc.get());
    c.movePosition(QTextCursor::Start);
    c.insertBlock();
    c.movePosition(QTextCursor::Start);
    QTextBlockFormat bf;
    bf.setHeadingLevel(1);
    bf.setBottomMargin(10);
    c.setBlockFormat(bf);
    QTextCharFormat cf;
    cf.merge(named(cf));
    cf.setFontPointSize(H_SIZES[1]);
    cf.setFontWeight(700);
    cf.setForeground(QColor(H_COLORS[1]));
    c.setBlockCharFormat(cf);
    c.insertText(title.trimmed(), cf);
  }
  return doc;
}

// Qt prints a document without pages of its own with a 2 cm frame of its own inside the writer's
// margins: the copy is laid out on the writer's printable area instead, without the editor's
// frame margin, so that the margins on paper are the writer's alone. The area is given in the
// units the layout measures in (the screen's dots), so a point of text stays a point on paper.
void lay_out_on(QTextDocument& doc, const QPdfWriter& writer) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal dpi_x = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
  const qreal dpi_y = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
  const QRectF area = writer.pageLayout().paintRect(QPageLayout::Inch);
  doc.setDocumentMargin(0);
  doc.setPageSize(QSizeF(area.width() * dpi_x, area.height() * dpi_y));
}

}  // namespace

SaveAsker set_save_asker(SaveAsker a) {
  std::swap(asker(), a);
  return a;
}

std::optional<QString> export_course(QWidget* parent, CoursEdit* edit, const QString& title,
                                     const QString& fmt, const std::optional<QString>& path) {
  const QString stem = file_stem(title);
  const QString folder = QDir::home().filePath(QStringLiteral("Documents"));
  const bool pdf = fmt == QLatin1String("pdf");
  QString target = path  ? *path
                   : pdf ? ask(parent, QStringLiteral("Exporter en PDF"),
                               folder + u'/' + stem + QStringLiteral(".pdf"), QStringLiteral("PDF (*.pdf)"))
                         : ask(parent, QStringLiteral("Exporter pour Word / LibreOffice"),
                               folder + u'/' + stem + QStringLiteral(".odt"),
                               QStringLiteral("Document OpenDocument (*.odt)"));
  if (target.isEmpty()) return std::nullopt;
  if (pdf) {
    // Start from nothing, so a writer that could not open the file never passes an older one off.
    if (QFileInfo(target).isFile()) QFile::remove(target);
    {
      QPdfWriter writer(target);
      writer.setPageSize(QPageSize(QPageSize::A4));
      writer.setPageMargins(QMarginsF(16, 16, 16, 16), QPageLayout::Millimeter);
      writer.setTitle(title);
      writer.setResolution(150);
      const std::unique_ptr<QTextDocument> doc = leaving_copy(*edit->document(), title);
      lay_out_on(*doc, writer);
      doc->print(&writer);
    }  // the file is complete once the writer is gone
    // The writer reports nothing when it cannot open its file: look at what reached the disk.
    const QFileInfo written(target);
    if (!written.isFile() || written.size() == 0) unwritten();
    return target;
  }
  if (!write_odt(*leaving_copy(*edit->document(), title), target, title)) unwritten();
  return target;
}

}  // namespace korvane::cours
