#pragma once

// The sidebar tree of the dashboard: the favourites entry, the folders of modules in the sections
// "DOSSIERS" and "MODULES", the modules and sub-modules and the course folders inside modules, each
// with its badge of cards due. It never changes data: it reports what the student does and the page
// rebuilds it whole with set_modules.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/dashboard/tree_plan.h"
#include "core/storage/fiche.h"
#include "core/test_seam.h"

namespace korvane {

class Theme;

inline constexpr int ROLE_KEY = Qt::UserRole + 1;
inline constexpr int ROLE_BADGE = Qt::UserRole + 2;
inline constexpr int ROLE_HEADER = Qt::UserRole + 3;

// What a drag started in the tree carries. The drop reads only this, never the drag's own data.
struct FolderDrag {
  std::string folder;
};
struct SubmodulesDrag {
  std::string module;
  std::vector<std::string> names;
};
struct ModulesDrag {
  std::vector<std::string> names;
};
using DragRecord = std::variant<FolderDrag, SubmodulesDrag, ModulesDrag>;

class ModuleTree : public QTreeWidget {
  Q_OBJECT

 public:
  static constexpr Qt::ItemFlags F_SEL = Qt::ItemIsEnabled | Qt::ItemIsSelectable;

  explicit ModuleTree(const Theme& theme, QWidget* parent = nullptr);

  void set_modules(const std::vector<std::string>& names, const DueCounts& due_counts,
                   const std::vector<std::string>& expanded, const std::optional<std::string>& selected = {},
                   const QString& query = {}, const Json& folders = Json::array(),
                   std::optional<long long> favorites = {}, const Json& module_folders = Json());

  void toggle_section(const std::string& section);
  void select(const std::string& name);
  std::vector<std::string> expanded() const;
  std::vector<std::string> selected_modules(bool depth0 = true) const;
  // The module the tree holds as the chosen one, highlighted where its row is in sight.
  const std::optional<std::string>& active() const { return _selected; }
  // What a drag starting now would carry; none when no drag may start.
  std::optional<DragRecord> drag_record() const;

  // Qt's drag and drop handlers, open so that a drop can be driven without a running drag.
  void startDrag(Qt::DropActions supported) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  const Theme& theme;
  std::map<std::string, std::string, std::less<>> icons;
  std::set<std::string, std::less<>> paused;
  // The keys of the open rows: modules, folders and module folders.
  std::set<std::string> expanded_keys;
  std::set<std::string, std::less<>> hidden_sections;
  // What the drag this tree started carries, while it runs.
  std::optional<DragRecord> current_drag;
  std::string drop_section = SECTION_MODULES;

 signals:
  void module_selected(const QString& key);
  void module_opened(const QString& key);
  void context_requested(const QString& module, const QPoint& global);
  void folder_context_requested(const QString& folder, const QPoint& global);
  void mfolder_context_requested(const QString& module, const QString& folder, const QPoint& global);
  void header_context_requested(const QString& section, const QPoint& global);
  void fold_changed();
  void sections_changed();
  void modules_dropped(const QStringList& names, const QString& folder);
  void folder_dropped(const QString& folder, const QString& target);
  void submodules_dropped(const QStringList& names, const QString& module, const QString& target);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend struct TestSeam<ModuleTree>;
  QString _header_text(const std::string& section) const;
  void _apply_sections();
  bool _visible(QTreeWidgetItem* row) const;
  void _set_current(QTreeWidgetItem* row);
  void _on_clicked(QTreeWidgetItem* row, int column = 0);
  void _on_double_clicked(QTreeWidgetItem* row, int column = 0);
  void _restore_selection();
  void _on_fold(QTreeWidgetItem* row, bool folded);
  std::string _section_at(QTreeWidgetItem* row) const;
  void _on_context(const QPoint& pos);
  std::unordered_map<std::string, QTreeWidgetItem*> _items;
  bool _building = false;
  std::optional<std::string> _selected;
};

// Paints the section headers as small captions and, over the standard painting of the other rows,
// the selection bar and the pill of cards due. Colours are read from the tree's theme at each paint.
class BadgeDelegate : public QStyledItemDelegate {
 public:
  explicit BadgeDelegate(ModuleTree* tree);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  ModuleTree* tree;
};

// The due pill of a row: max(26, text advance + 14) wide, 20 high, centred in the row, 8 px inside
// its right edge.
QRect badge_rect(const QRect& row, const QString& text);

}  // namespace korvane
