#include "ui/kit/file_dialogs.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

#include "ui/kit/dialogs.h"

namespace korvane {
namespace {

// Qt's file model writes sizes and dates in the system's language and names types through
// translations that French lacks; this layer rewrites those three columns, the rest passes through.
class FrenchFileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || index.column() < SIZE || index.column() > DATE)
      return QIdentityProxyModel::data(index, role);
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files) return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QFileInfo info = files->fileInfo(source);
    const QLocale fr(QLocale::French, QLocale::France);
    switch (index.column()) {
      case SIZE:
        return info.isDir() ? QString()
                            : fr.formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
      case TYPE:
        return type_of(info);
      default:
        return fr.toString(files->lastModified(source), QLocale::ShortFormat);
    }
  }

 private:
  enum Column { SIZE = 1, TYPE = 2, DATE = 3 };

  static QString type_of(const QFileInfo& info) {
    if (info.isRoot()) return QStringLiteral("Lecteur");
    if (info.isDir()) return QStringLiteral("Dossier");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("Fichier") : QStringLiteral("Fichier ") + suffix.toUpper();
  }
};

QStringList run(QFileDialog& dialog) {
  dialog.setProxyModel(new FrenchFileColumns(&dialog));
  if (run_modal(dialog) != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

}  // namespace

QString open_file_name(QWidget* parent, const QString& caption, const QString& folder,
                       const QString& filter) {
  QFileDialog dialog(parent, caption, folder, filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return run(dialog).value(0);
}

QStringList open_file_names(QWidget* parent, const QString& caption, const QString& folder,
                            const QString& filter) {
  QFileDialog dialog(parent, caption, folder, filter);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  return run(dialog);
}

QString save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                       const QString& filter) {
  QFileDialog dialog(parent, caption, proposed, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  return run(dialog).value(0);
}

QString existing_folder(QWidget* parent, const QString& caption, const QString& folder) {
  QFileDialog dialog(parent, caption, folder);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  return run(dialog).value(0);
}

}  // namespace korvane
