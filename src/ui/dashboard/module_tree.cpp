/*
 * Shows the modules and folders as a tree and turns clicks, keys and drags into signals.
 * set_modules replaces all the rows from a plan, and _items finds a row by its key until the next
 * rebuild. _selected keeps the chosen module apart from Qt's highlight, which can be lost in a
 * folded folder or moved by a click on one; _restore_selection brings it back. While _building is
 * up, folding changes are neither recorded nor reported. A drag is described by current_drag, and
 * its drop is announced by a signal without moving any row. BadgeDelegate paints the headers, the
 * selection bar and the badges.
 */
#include "ui/dashboard/module_tree.h"

#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "core/state/folder_keys.h"
#include "core/state/module_tree.h"
#include "core/storage/constants.h"
#include "core/text/codepoints.h"
#include "core/text/french.h"
#include "ui/kit/theme.h"

namespace korvane {

namespace {

// Empty for a null row and for a row without a key, so callers can pass currentItem() or a header
// unchecked.
std::string key_of(const QTreeWidgetItem* row) {
  return row ? row->data(0, ROLE_KEY).toString().toStdString() : std::string();
}

// A non-empty answer is what marks a row as a section header throughout this code.
std::string header_of(const QTreeWidgetItem* row) {
  return row ? row->data(0, ROLE_HEADER).toString().toStdString() : std::string();
}

QStringList qlist(const std::vector<std::string>& names) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(names.size()));
  for (const std::string& n : names) out << text::qstr(n);
  return out;
}

// A module row or the favourites entry: the rows that become the chosen module.
bool is_module_key(const std::string& key) {
  // The favourites key passes this test; where only real modules will do, as in selected_modules,
  // FAV_KEY is excluded separately.
  return !key.empty() && !is_folder_key(key) && !is_mfolder_key(key);
}

// Raises the tree's _building for a scope and puts back what it was, so that a highlight moved by
// code inside a rebuild leaves the rebuild's flag standing.
class Building {
 public:
  explicit Building(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~Building() { flag_ = was_; }
  Building(const Building&) = delete;
  Building& operator=(const Building&) = delete;

 private:
  bool& flag_;
  bool was_;
};

// The flags decide what Qt lets the user do with a row. A header takes drops but cannot be
// selected, a folder inside a module takes drops but is not dragged, and the favourites entry gets
// neither drop nor drag. Folders and modules leave the switch for the full set below.
Qt::ItemFlags flags_of(TreeRowKind kind) {
  switch (kind) {
    case TreeRowKind::favorites:
      return ModuleTree::F_SEL;
    case TreeRowKind::header:
      return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    case TreeRowKind::mfolder:
      return ModuleTree::F_SEL | Qt::ItemIsDropEnabled;
    case TreeRowKind::folder:
    case TreeRowKind::module:
      break;
  }
  return ModuleTree::F_SEL | Qt::ItemIsDropEnabled | Qt::ItemIsDragEnabled;
}

}  // namespace

ModuleTree::ModuleTree(const Theme& theme_, QWidget* parent) : QTreeWidget(parent), theme(theme_) {
  setHeaderHidden(true);
  setIndentation(18);
  setAnimated(true);
  setRootIsDecorated(true);
  setUniformRowHeights(false);  // headers are lower than the other rows
  // _on_clicked already folds and unfolds on a click; Qt's own toggle on a double click would come
  // on top of it.
  setExpandsOnDoubleClick(false);
  setItemDelegate(new BadgeDelegate(this));
  setFont(korvane::font(13));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, &ModuleTree::_on_context);
  connect(this, &QTreeWidget::itemClicked, this, &ModuleTree::_on_clicked);
  connect(this, &QTreeWidget::itemDoubleClicked, this, &ModuleTree::_on_double_clicked);
  // These two signals also come when code expands a row, which is why _on_fold looks at _building
  // first.
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* row) { _on_fold(row, false); });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* row) { _on_fold(row, true); });

  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  // Several modules can be highlighted at once and dragged together; _selected still names a
  // single one.
  setSelectionMode(QAbstractItemView::ExtendedSelection);

  const QString selection = blend(theme.role("bg_sidebar"), theme.role("accent"), 0.16);
  QPalette pal = palette();
  pal.setColor(QPalette::Highlight, QColor(selection));
  pal.setColor(QPalette::HighlightedText, QColor(theme.role("accent")));
  pal.setColor(QPalette::Text, QColor(theme.role("fg_text")));
  pal.setColor(QPalette::Base, QColor(theme.role("bg_sidebar")));
  pal.setColor(QPalette::Window, QColor(theme.role("bg_sidebar")));
  setPalette(pal);
  // The 34 px of padding on the right match the narrowest badge, 26 px, plus the 8 px that
  // badge_rect leaves beside it.
  setStyleSheet(QStringLiteral("QTreeWidget { background: transparent; border: none; }"
                               "QTreeWidget::item { padding: 4px 34px 4px 8px; border-radius: 8px; }"
                               "QTreeWidget::item:hover { background: ") +
                theme.sidebar_hover() + QStringLiteral("; }QTreeWidget::item:selected { background: ") +
                selection + QStringLiteral("; color: ") + theme.role("accent") +
                QStringLiteral("; font-weight: bold; }"));
}

void ModuleTree::set_modules(const std::vector<std::string>& names, const DueCounts& due_counts,
                             const std::vector<std::string>& expanded,
                             const std::optional<std::string>& selected, const QString& query,
                             const Json& folders, std::optional<long long> favorites,
                             const Json& module_folders) {
  // Raised before anything changes, so that expanding rows below neither edits expanded_keys nor
  // emits fold_changed.
  Building building(_building);
  clear();
  // clear() has deleted the rows, so the old pointers must go too.
  _items.clear();
  expanded_keys = std::set<std::string>(expanded.begin(), expanded.end());

  TreeInput in;
  in.names = names;
  in.due_counts = due_counts;
  in.expanded = expanded_keys;
  in.query = query;
  in.folders = folders;
  in.favorites = favorites;
  in.module_folders = module_folders;
  in.icons = icons;
  in.paused = paused;
  in.hidden_sections = hidden_sections;
  const TreePlan plan = plan_module_tree(in);

  QFont bold = font();
  bold.setBold(true);
  QFont italic = font();
  italic.setItalic(true);
  std::vector<QTreeWidgetItem*> rows;
  rows.reserve(plan.rows.size());
  // First pass: rows are made unattached, with rows[i] standing for plan.rows[i]. The plan names
  // children by index, so they are linked in a second pass, when each index has its row.
  for (const TreeRow& r : plan.rows) {
    auto* item = new QTreeWidgetItem();
    item->setText(0, r.text);
    item->setToolTip(0, r.tooltip);
    item->setFlags(flags_of(r.kind));
    if (!r.key.empty()) {
      item->setData(0, ROLE_KEY, text::qstr(r.key));
      _items[r.key] = item;
    }
    if (!r.header.empty()) item->setData(0, ROLE_HEADER, text::qstr(r.header));
    // A row without a badge stores nothing; the delegate reads the missing value as 0 and draws no
    // pill.
    if (r.badge != 0) item->setData(0, ROLE_BADGE, r.badge);
    if (r.kind == TreeRowKind::folder) item->setFont(0, bold);
    if (r.kind == TreeRowKind::mfolder) item->setFont(0, italic);
    rows.push_back(item);
  }
  for (std::size_t i = 0; i < plan.rows.size(); ++i) {
    if (plan.rows[i].children.empty()) continue;
    QList<QTreeWidgetItem*> children;
    children.reserve(static_cast<qsizetype>(plan.rows[i].children.size()));
    for (int c : plan.rows[i].children) children << rows[static_cast<std::size_t>(c)];
    rows[i]->addChildren(children);
  }
  QList<QTreeWidgetItem*> top;
  top.reserve(static_cast<qsizetype>(plan.top.size()));
  for (int t : plan.top) top << rows[static_cast<std::size_t>(t)];
  addTopLevelItems(top);
  // Expanding has no effect on an item outside a tree, so this waits until the rows are attached.
  // The same goes for the hiding done by _apply_sections.
  for (std::size_t i = 0; i < plan.rows.size(); ++i)
    if (plan.rows[i].expand) rows[i]->setExpanded(true);

  _apply_sections();
  // Kept even when no row bears this key, so the choice survives a rebuild that leaves its row
  // out.
  _selected = selected;
  if (selected)
    if (auto it = _items.find(*selected); it != _items.end()) _set_current(it->second);
}

QString ModuleTree::_header_text(const std::string& section) const {
  return header_text(section, hidden_sections.count(section) > 0);
}

// A header governs the top-level rows after it, up to the next header; rows before the first
// header are left alone. With the order A, x, y, B, z and A hidden, x and y disappear with their
// children while both headers and z stay.
void ModuleTree::_apply_sections() {
  std::optional<std::string> current;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = topLevelItem(i);
    const std::string header = header_of(row);
    if (!header.empty()) {
      current = header;
      row->setText(0, _header_text(header));
    } else if (current) {
      row->setHidden(hidden_sections.count(*current) > 0);
    }
  }
}

void ModuleTree::toggle_section(const std::string& section) {
  // erase returns 0 when the section was not hidden, and then it becomes so.
  if (!hidden_sections.erase(section)) hidden_sections.insert(section);
  _apply_sections();
  emit sections_changed();
}

// Only the ancestors count: a top-level row passes, whether or not it is unfolded itself. Hiding
// by section is not looked at.
bool ModuleTree::_visible(QTreeWidgetItem* row) const {
  for (QTreeWidgetItem* p = row->parent(); p; p = p->parent())
    if (!p->isExpanded()) return false;
  return true;
}

// Selecting a row inside a folded folder would unfold its parents; the folders stay folded, so such
// a row only loses the highlight.
void ModuleTree::_set_current(QTreeWidgetItem* row) {
  if (_visible(row)) {
    setCurrentItem(row);
    scrollToItem(row);
  } else {
    clearSelection();
  }
}

// Emits no module_selected, so the page can call it to follow a choice made elsewhere. A name
// without a row is remembered and the highlight stays where it was.
void ModuleTree::select(const std::string& name) {
  _selected = name;
  if (auto it = _items.find(name); it != _items.end()) {
    Building building(_building);
    _set_current(it->second);
  }
}

std::vector<std::string> ModuleTree::expanded() const {
  return {expanded_keys.begin(), expanded_keys.end()};
}

// Headers and folders act as switches: they toggle, then the highlight returns to the chosen
// module. That return looks the row up by key, so it still works if a handler of the signals sent
// meanwhile has rebuilt the tree.
void ModuleTree::_on_clicked(QTreeWidgetItem* row, int) {
  if (!row) return;
  if (const std::string header = header_of(row); !header.empty()) {
    toggle_section(header);
    _restore_selection();
    return;
  }
  const std::string key = key_of(row);
  if (is_folder_key(key) || is_mfolder_key(key)) {
    row->setExpanded(!row->isExpanded());
    _restore_selection();
    return;
  }
  if (key.empty()) return;
  _selected = key;
  // Sent last: a handler may rebuild the tree, after which row must not be touched.
  emit module_selected(text::qstr(key));
}

void ModuleTree::_on_double_clicked(QTreeWidgetItem* row, int) {
  if (!row || !header_of(row).empty()) return;
  const std::string key = key_of(row);
  // Folders fail the test; the favourites entry passes and can be opened like a module.
  if (is_module_key(key)) emit module_opened(text::qstr(key));
}

void ModuleTree::_restore_selection() {
  Building building(_building);
  QTreeWidgetItem* row = nullptr;
  if (_selected)
    if (auto it = _items.find(*_selected); it != _items.end()) row = it->second;
  if (row) {
    _set_current(row);
  } else {
    clearSelection();
    // With no row to return to, the current item goes as well, so that the keyboard and
    // drag_record do not start from the row just clicked.
    setCurrentItem(nullptr);
  }
}

// Keeps expanded_keys in step with the user's folding. Unfolding may also bring the chosen module
// back into view: its highlight was dropped while it was out of sight, so it is set again here,
// provided no other ancestor is still folded.
void ModuleTree::_on_fold(QTreeWidgetItem* row, bool folded) {
  if (_building || !row) return;
  const std::string key = key_of(row);
  if (folded) {
    expanded_keys.erase(key);
  } else {
    if (!key.empty()) expanded_keys.insert(key);
    if (_selected)
      if (auto it = _items.find(*_selected);
          it != _items.end() && !it->second->isSelected() && _visible(it->second)) {
        Building building(_building);
        setCurrentItem(it->second);
      }
  }
  emit fold_changed();
}

std::vector<std::string> ModuleTree::selected_modules(bool depth0) const {
  std::vector<std::string> out;
  for (const QTreeWidgetItem* row : selectedItems()) {
    const std::string key = key_of(row);
    if (!is_module_key(key) || key == FAV_KEY) continue;
    // With depth0 set, modules lying inside another module are left out.
    if (depth0 && depth_of(key) > 0) continue;
    out.push_back(key);
  }
  return out;
}

// The current row decides what kind of drag this is, and the selection what travels with it. For a
// submodule, only selected ones with the same parent go: with three from one parent and one from
// another, the current row being among the three, those three are taken. A folder goes alone, and
// a folder inside a module is not dragged.
std::optional<DragRecord> ModuleTree::drag_record() const {
  const std::string key = key_of(currentItem());
  if (is_folder_key(key)) return FolderDrag{folder_name(key)};
  if (is_mfolder_key(key)) return std::nullopt;
  if (!key.empty() && depth_of(key) > 0) {
    const std::string parent = parent_of(key);
    std::vector<std::string> names;
    for (std::string& name : selected_modules(false))
      if (parent_of(name) == parent) names.push_back(std::move(name));
    // The current row need not be selected, so it is the fallback when the selection gives
    // nothing.
    if (names.empty()) names.push_back(key);
    return SubmodulesDrag{parent, std::move(names)};
  }
  std::vector<std::string> names = selected_modules();
  if (names.empty()) return std::nullopt;
  return ModulesDrag{std::move(names)};
}

void ModuleTree::startDrag(Qt::DropActions supported) {
  std::optional<DragRecord> record = drag_record();
  if (!record) return;
  // Set before Qt's drag starts, because startDrag returns only when the drag is over and the
  // enter, move and drop handlers read it in between.
  current_drag = std::move(record);
  // The record goes whichever way Qt's drag ends: a drop, a cancel or an exception.
  struct Reset {
    std::optional<DragRecord>& drag;
    ~Reset() { drag.reset(); }
  } reset{current_drag};
  QTreeWidget::startDrag(supported);
}

// Only a drag this tree started may land on it: files and text from elsewhere are refused.
void ModuleTree::dragEnterEvent(QDragEnterEvent* event) {
  if (!current_drag) {
    event->ignore();
    return;
  }
  QTreeWidget::dragEnterEvent(event);
}

void ModuleTree::dragMoveEvent(QDragMoveEvent* event) {
  if (!current_drag) {
    event->ignore();
    return;
  }
  QTreeWidget::dragMoveEvent(event);
}

// A drop moves no row: it is accepted with no action and reported once the drop has returned, since
// the page's handler rebuilds every row of the tree.
void ModuleTree::dropEvent(QDropEvent* event) {
  if (!current_drag) {
    event->ignore();
    return;
  }
  const DragRecord record = *current_drag;
  QTreeWidgetItem* target = itemAt(event->position().toPoint());
  // The base dropEvent is not called, so its tidying is done here: autoscroll stops, the dragging
  // state ends and the drop indicator is painted away.
  stopAutoScroll();
  setState(NoState);
  viewport()->update();

  if (const auto* subs = std::get_if<SubmodulesDrag>(&record)) {
    // With a move action Qt would remove the dragged rows from the tree once the drag returns.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // Climbs from the row under the pointer to the nearest one that is a folder of the dragged
    // submodules' module, or that module itself, which gives an empty name: out of any folder. A
    // drop on a row inside such a folder thus counts for the folder. Over another module or over
    // empty space the climb finds nothing and no signal is sent.
    for (QTreeWidgetItem* row = target; row; row = row->parent()) {
      const std::string key = key_of(row);
      std::optional<std::string> into;
      if (is_mfolder_key(key)) {
        if (auto [module, folder] = mfolder_parts(key); module == subs->module) into = folder;
      } else if (key == subs->module) {
        into = std::string();
      }
      if (into) {
        // The lambda carries copies and no row pointer, and with this as context it is dropped if
        // the tree is destroyed first.
        QTimer::singleShot(0, this,
                           [this, names = qlist(subs->names), module = text::qstr(subs->module),
                            to = text::qstr(*into)] { emit submodules_dropped(names, module, to); });
        return;
      }
    }
    return;
  }

  // Noted while the target row still exists; the signals below carry the folder but not the
  // section.
  drop_section = _section_at(target);
  // Stays empty when the target has no folder at or above it, and the signal then reports a drop
  // outside any folder.
  QString folder;
  for (QTreeWidgetItem* row = target; row; row = row->parent())
    if (const std::string key = key_of(row); is_folder_key(key)) {
      folder = text::qstr(folder_name(key));
      break;
    }
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  if (const auto* dossier = std::get_if<FolderDrag>(&record)) {
    QTimer::singleShot(
        0, this, [this, name = text::qstr(dossier->folder), folder] { emit folder_dropped(name, folder); });
  } else if (const auto* modules = std::get_if<ModulesDrag>(&record)) {
    QTimer::singleShot(
        0, this, [this, names = qlist(modules->names), folder] { emit modules_dropped(names, folder); });
  }
}

// Goes up to the top-level row, then back through the rows before it to the nearest header. With
// A, x, B, y, a child of y gives B. Empty space, or a row with no header before it, counts as
// SECTION_MODULES.
std::string ModuleTree::_section_at(QTreeWidgetItem* row) const {
  if (!row) return SECTION_MODULES;
  while (row->parent()) row = row->parent();
  for (int i = indexOfTopLevelItem(row); i >= 0; --i)
    if (std::string header = header_of(topLevelItem(i)); !header.empty()) return header;
  return SECTION_MODULES;
}

void ModuleTree::_on_context(const QPoint& pos) {
  QTreeWidgetItem* row = itemAt(pos);
  if (!row) return;
  const QPoint global = viewport()->mapToGlobal(pos);
  if (const std::string header = header_of(row); !header.empty()) {
    _restore_selection();
    emit header_context_requested(text::qstr(header), global);
    return;
  }
  const std::string key = key_of(row);
  if (is_mfolder_key(key)) {
    _restore_selection();
    const auto [module, folder] = mfolder_parts(key);
    emit mfolder_context_requested(text::qstr(module), text::qstr(folder), global);
  } else if (is_folder_key(key)) {
    _restore_selection();
    emit folder_context_requested(text::qstr(folder_name(key)), global);
  } else if (!key.empty() && key != FAV_KEY) {
    // A row already in the selection leaves it intact, so a right click on one of several
    // highlighted modules keeps them all.
    if (!row->isSelected()) setCurrentItem(row);
    _selected = key;
    // The module becomes the chosen one before its menu is asked for. Both signals use the key and
    // position taken earlier, since the first may lead to a rebuild that deletes row.
    emit module_selected(text::qstr(key));
    emit context_requested(text::qstr(key), global);
  }
}

// The keyboard chooses as the mouse does: the module the arrows reach becomes the chosen one, and
// Return opens it (or, on a header or a folder, does what a click does).
void ModuleTree::keyPressEvent(QKeyEvent* event) {
  // Remembered to tell, after Qt has handled the key, whether it moved to another row.
  QTreeWidgetItem* before = currentItem();
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && before) {
    const std::string key = key_of(before);
    if (!header_of(before).empty() || is_folder_key(key) || is_mfolder_key(key))
      _on_clicked(before);
    else if (!key.empty())
      emit module_opened(text::qstr(key));
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
  QTreeWidgetItem* after = currentItem();
  if (!after || after == before || _building) return;
  const std::string key = key_of(after);
  // Arrows may pass over folders: the highlight moves there but the chosen module stays the same.
  if (!is_module_key(key)) return;
  _selected = key;
  emit module_selected(text::qstr(key));
}

// ---- painting

QRect badge_rect(const QRect& row, const QString& text) {
  // Must be the font paint uses for the number, or the pill would not fit it. A text 6 px wide
  // needs 20 and gets the minimum of 26; one of 30 px gets 44. In a row 42 px high whose right
  // edge is 239, the smallest pill starts at x = 205 and y = 10.
  const QFontMetrics fm(korvane::font(10, "bold"));
  const int w = std::max(26, fm.horizontalAdvance(text) + 14);
  return {row.right() - w - 8, row.center().y() - 10, w, 20};
}

BadgeDelegate::BadgeDelegate(ModuleTree* tree_) : QStyledItemDelegate(tree_), tree(tree_) {}

QSize BadgeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool header = !index.data(ROLE_HEADER).toString().isEmpty();
  // The width is Qt's; the two heights take effect because the tree does not use uniform row
  // heights.
  return {QStyledItemDelegate::sizeHint(option, index).width(), header ? 30 : 42};
}

void BadgeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  const QRect r = option.rect;
  const Theme& theme = tree->theme;
  // Headers are drawn entirely here and return before the base painting, so they show no hover or
  // selection background.
  if (!index.data(ROLE_HEADER).toString().isEmpty()) {
    painter->save();
    QFont f = korvane::font(10, "bold");
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    painter->setFont(f);
    painter->setPen(QColor(theme.role("fg_muted")));
    // From the viewport's edge, whatever the row's indentation.
    painter->drawText(QRect(4, r.top(), r.right() - 4, r.height() - 4), Qt::AlignLeft | Qt::AlignBottom,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
    return;
  }
  // The base draws background and text first; the bar and the pill go on top.
  QStyledItemDelegate::paint(painter, option, index);
  if (option.state & QStyle::State_Selected) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(theme.role("accent")));
    // The bar keeps 8 px clear above and below: 26 px high in a row of 42.
    painter->drawRoundedRect(QRect(1, r.top() + 8, 4, r.height() - 16), 2, 2);
    painter->restore();
  }
  const long long badge = index.data(ROLE_BADGE).toLongLong();
  if (badge == 0) return;
  const QString text = fr::number(badge);
  const QRect pill = badge_rect(r, text);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor(theme.role("warning")));
  painter->drawRoundedRect(pill, 10, 10);
  painter->setPen(QColor(QStringLiteral("#1F2937")));
  painter->setFont(korvane::font(10, "bold"));
  painter->drawText(pill, Qt::AlignCenter, text);
  painter->restore();
}

}  // namespace korvane
