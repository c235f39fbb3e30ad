#include "ui/cours/export.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextDocumentWriter>

#include "core/cours/listing.h"
#include "core/storage/files.h"
#include "ui/cours/cours_edit.h"

namespace korvane::cours {

namespace {

SaveAsker& asker() {
  static SaveAsker a;
  return a;
}

QString ask(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter) {
  if (asker()) return asker()(parent, caption, proposed, filter);
  return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

[[noreturn]] void unwritten() {
  throw FileError("écriture du document impossible", std::make_error_code(std::errc::io_error));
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
      edit->document()->print(&writer);
    }  // the file is complete once the writer is gone
    // The writer reports nothing when it cannot open its file: look at what reached the disk.
    const QFileInfo written(target);
    if (!written.isFile() || written.size() == 0) unwritten();
    return target;
  }
  // Opened here: the writer reports a file it cannot open, but only after leaking its work.
  QFile file(target);
  if (!file.open(QIODevice::WriteOnly)) unwritten();
  QTextDocumentWriter writer(&file, "odf");
  if (!writer.write(edit->document())) unwritten();
  return target;
}

}  // namespace korvane::cours
