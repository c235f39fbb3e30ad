#include "ui/kit/file_dialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QRegularExpression>
#include <QTreeView>
#include <algorithm>
#include <climits>
#include <optional>

#include "core/config/settings.h"
#include "core/storage/values.h"
#include "ui/kit/applink.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/dialogs.h"

namespace korvane {
namespace {

QString file_type(const QString& suffix) {
  return suffix.isEmpty() ? QStringLiteral("Fichier") : QStringLiteral("Fichier ") + suffix.toUpper();
}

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
    return file_type(info.suffix());
  }
};

// Wide enough for the places on the left, a long name and the three columns of the French list
// whole; the student's own size, once given, wins.
constexpr int OPEN_W = 960;
constexpr int OPEN_H = 600;
// Below this a remembered size is not taken: a window shrunk by mistake opens readable again.
constexpr int SMALLEST_W = 560;
constexpr int SMALLEST_H = 380;

// The controller's link: the parent's window carries it, or else the main window does.
const AppLink* link_near(const QWidget* parent) {
  for (const QWidget* w = parent; w; w = w->parentWidget())
    if (const AppLink* link = app_of(w)) return link;
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (const AppLink* link = app_of(w)) return link;
  return nullptr;
}

// The size the student last gave a file window, each side within reason; none when the setting
// holds no such pair.
std::optional<QSize> remembered_size(const AppLink* link) {
  const Json* config = link ? link->config() : nullptr;
  if (!config) return std::nullopt;
  const Json v = settings::FILE_DIALOG_SIZE.read(*config);
  if (!v.is_array() || v.size() != 2) return std::nullopt;
  const std::optional<long long> w = text::whole_or_none(v[0]), h = text::whole_or_none(v[1]);
  if (!w || !h) return std::nullopt;
  constexpr long long LARGEST = 100000;
  return QSize(int(std::clamp<long long>(*w, SMALLEST_W, LARGEST)),
               int(std::clamp<long long>(*h, SMALLEST_H, LARGEST)));
}

constexpr int PADDING = 28;  // a cell's margins and the heading's sort arrow
constexpr int TYPE_COLUMN = 2;
// The widest a type read from a file's own name makes its column: a name with a long made-up
// suffix leaves the file names room.
constexpr int WIDEST_TYPE = 240;

// Widens a column of the list to show `text` whole, never narrowing it.
void widen_to(QTreeView& list, int column, const QString& text, int widest = INT_MAX) {
  QHeaderView* header = list.header();
  if (column >= header->count()) return;
  const int needed = std::min(widest, QFontMetrics(list.font()).horizontalAdvance(text) + PADDING);
  if (header->sectionSize(column) < needed) header->resizeSection(column, needed);
}

// The types the window's filters let through ("Fichier KORVANE" for a pack), each shown whole from
// the start.
QStringList filtered_types(const QFileDialog& dialog) {
  QStringList types;
  static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s;()*]+)"));
  for (const QString& filter : dialog.nameFilters())
    for (auto it = pattern.globalMatch(filter); it.hasNext();) types << file_type(it.next().captured(1));
  return types;
}

// Qt sizes the list's columns for English texts ("128.88 GB", "10/29/81 02:02PM"); the French
// ones are longer. Each of those columns is widened to its longest kind of text and to its heading,
// never narrowed below what the student made it; the type column then widens to the types of each
// folder shown.
void widen_columns(QFileDialog& dialog) {
  auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!list) return;
  QHeaderView* header = list->header();
  const QFontMetrics heading(header->font());
  const QLocale fr(QLocale::French, QLocale::France);
  const QStringList longest[] = {
      {fr.formattedDataSize(1023LL * 1023, 1, QLocale::DataSizeTraditionalFormat)},
      QStringList{file_type(QStringLiteral("jpeg"))} + filtered_types(dialog),
      {fr.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QLocale::ShortFormat)},
  };
  for (int column = 1; column <= 3 && column < header->count(); ++column) {
    for (const QString& text : longest[column - 1]) widen_to(*list, column, text);
    const QString title =
        list->model() ? list->model()->headerData(column, Qt::Horizontal).toString() : QString();
    const int titled = heading.horizontalAdvance(title) + PADDING;
    if (header->sectionSize(column) < titled) header->resizeSection(column, titled);
  }
  // The name takes what the other columns leave, so that a long file name shows whole too.
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  auto* proxy = dialog.proxyModel();
  auto* files = proxy ? qobject_cast<QFileSystemModel*>(proxy->sourceModel()) : nullptr;
  if (!files) return;
  QObject::connect(
      files, &QFileSystemModel::directoryLoaded, list, [list, proxy, files](const QString& path) {
        const QModelIndex folder = proxy->mapFromSource(files->index(path));
        for (int row = 0; row < proxy->rowCount(folder); ++row)
          widen_to(*list, TYPE_COLUMN, proxy->index(row, TYPE_COLUMN, folder).data().toString(), WIDEST_TYPE);
      });
}

QStringList run(QFileDialog& dialog) {
  dialog.setProxyModel(new FrenchFileColumns(&dialog));
  const AppLink* link = link_near(dialog.parentWidget());
  const QSize wanted = remembered_size(link).value_or(QSize(OPEN_W, OPEN_H));
  const QSize opened = fit_dialog_size(wanted.width(), wanted.height(),
                                       available_area(link ? link->window() : dialog.parentWidget()));
  dialog.resize(opened);
  widen_columns(dialog);
  const bool accepted = run_modal(dialog) == QDialog::Accepted;
  if (link && dialog.size() != opened) {
    const QSize given = dialog.size();
    link->change_config([given](Json& config) {
      settings::FILE_DIALOG_SIZE.write(config, Json::array({given.width(), given.height()}));
    });
  }
  if (!accepted) return {};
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
