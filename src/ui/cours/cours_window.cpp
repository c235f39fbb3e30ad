/*
 * Lets the user write course pages, list, search and delete them, and turn them into files or
 * revision cards. One record at a time is open: state.cur points into the book's record list, and
 * show_course moves that record into the widgets. Typing goes through touched, which marks the
 * page dirty and restarts the autosave timer; flush then copies the widgets back into the record
 * and saves the book. Code that replaces, exports or hands over the page calls flush first.
 * Whatever adds or removes records clears state.cur beforehand, since the list may move in memory.
 * Rebuilding the list or filter is silent, so callers load a page themselves.
 */
#include "ui/cours/cours_window.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "core/cours/html.h"
#include "core/cours/listing.h"
#include "core/cours/store.h"
#include "core/error.h"
#include "core/images/intake.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/storage/files.h"
#include "core/text/codepoints.h"
#include "ui/cours/card_dialog.h"
#include "ui/cours/cours_edit.h"
#include "ui/cours/cours_host.h"
#include "ui/cours/export.h"
#include "ui/kit/big_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/modal.h"
#include "ui/kit/module_picker.h"
#include "ui/kit/palette.h"
#include "ui/kit/richedit.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane::cours {

namespace {

// A button shows a module's name as written: no letter of it becomes a shortcut.
QString button_text(const QString& text) {
  return menu_text(text.toStdString());
}

// Gives the widget's lower-left corner in screen coordinates, the place where the toolbar and
// export menus open.
QPoint below(QWidget* w) {
  return w->mapToGlobal(w->rect().bottomLeft());
}

// Shown in an open course whose page is still empty; show_course swaps it for EMPTY_HINT when no
// course is open.
const QString PAGE_HINT = QStringLiteral(
    "Écrivez votre cours ici…  Ctrl+V colle une capture d'écran · sélectionnez un passage puis 🎯 pour en "
    "faire "
    "une fiche.");
const QString EMPTY_HINT = QStringLiteral("Créez votre premier cours avec ➕ Nouveau cours.");

}  // namespace

// Builds the widgets, then connects the signals, then loads the first page. The order matters:
// touched uses both status and timer, and loading a page already fires the editor's textChanged.
CoursWindow::CoursWindow(CoursHost& app, QWidget* parent, std::optional<std::string> open_id,
                         const std::string& path)
    : book(path), app_(app) {
  const Theme& th = app.theme();
  auto c = [&](const char* role) { return th.role(role); };
  BigDialog big = big_dialog(app.main_window(), QStringLiteral("Mes cours"), parent);
  dlg = big.dialog;
  // From here the dialog owns this object, so deleting the dialog deletes the window's logic too.
  // cours_dialog relies on it.
  setParent(dlg);
  big.layout->setContentsMargins(14, 12, 14, 12);

  // ---- list side
  auto* left = new QWidget;
  auto* ll = new QVBoxLayout(left);
  ll->setContentsMargins(0, 0, 6, 0);
  ll->setSpacing(6);
  ll->addWidget(label(QStringLiteral("📒  Mes cours"), {.size = 18, .weight = "bold", .color = c("accent")}));
  ll->addWidget(color_button(QStringLiteral("➕  Nouveau cours"), c("accent"),
                             {.on_click = [this] { new_course(); }, .height = 38, .radius = 10}));
  search = new QLineEdit;
  search->setPlaceholderText(QStringLiteral("🔎  Chercher dans les cours…"));
  search->setClearButtonEnabled(true);
  ll->addWidget(search);
  flt = new QComboBox;
  ll->addWidget(flt);
  lst = new QListWidget;
  lst->setStyleSheet(QStringLiteral("QListWidget { background: ") + c("bg_main") +
                     QStringLiteral("; border: 1px solid ") + c("border") +
                     QStringLiteral("; border-radius: 10px; padding: 4px; color: ") + c("fg_text") +
                     QStringLiteral("; }QListWidget::item { padding: 8px 6px; border-radius: 8px; }"
                                    "QListWidget::item:selected { background: ") +
                     blend(c("bg_panel"), c("accent"), 0.25) + QStringLiteral("; color: ") + c("fg_text") +
                     QStringLiteral("; }"));
  ll->addWidget(lst, 1);
  ll->addWidget(ghost_button(QStringLiteral("🗑️  Supprimer ce cours"),
                             {.on_click = [this] { delete_course(); }, .height = 32, .size = 12}));

  // ---- page side
  right = new QWidget;
  auto* rl = new QVBoxLayout(right);
  rl->setContentsMargins(6, 0, 0, 0);
  rl->setSpacing(6);
  auto* top = new QHBoxLayout;
  title = new QLineEdit;
  title->setPlaceholderText(QStringLiteral("Titre du cours"));
  title->setStyleSheet(
      QStringLiteral("QLineEdit { font-size: 20px; font-weight: bold; padding: 4px 8px; border: none; "
                     "border-bottom: 2px solid ") +
      c("border") + QStringLiteral("; background: transparent; color: ") + c("fg_text") +
      QStringLiteral("; } QLineEdit:focus { border-bottom: 2px solid ") + c("accent") +
      QStringLiteral("; }"));
  top->addWidget(title, 1);
  mod_btn =
      ghost_button(QString(), {.on_click = [this] { pick_mod(); }, .height = 32, .size = 12, .bold = true});
  mod_btn->setToolTip(QStringLiteral("Module de ce cours (les fiches créées y vont par défaut)"));
  top->addWidget(mod_btn);
  exp_btn = ghost_button(QStringLiteral("📤  Exporter ▾"),
                         {.on_click = [this] { export_menu(); }, .height = 32, .size = 12});
  top->addWidget(exp_btn);
  top->addSpacing(6);
  rl->addLayout(top);
  edit = new CoursEdit;
  auto* bar = new QHBoxLayout;
  bar->setSpacing(3);
  build_toolbar(bar);
  rl->addLayout(bar);
  rl->addWidget(edit, 1);
  // Adds a button to the title row, to the right of the export button. Without a focus policy of
  // its own, a click leaves the keyboard in the page, where the selected passage is.
  auto action = [&](const QString& text, const QString& bg, const QString& tip, void (CoursWindow::*fn)()) {
    auto* b = new QPushButton(text);
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 12px; border-radius: 8px; background: ") +
                     bg + QStringLiteral("; color: white; font-weight: bold; }"));
    b->setFixedHeight(30);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QPushButton::clicked, this, fn);
    top->addWidget(b);
  };
  action(QStringLiteral("🤖  Fiches avec l'IA"), VIOLET,
         QStringLiteral(
             "L'Assistant IA lit tout ce cours et propose des fiches ou des QCM (vous les relisez avant de "
             "les garder)"),
         &CoursWindow::ai_cards);
  action(QStringLiteral("🎯  Créer une fiche"), c("accent"),
         QStringLiteral("Sélectionnez un passage puis cliquez\u00a0: il devient une fiche (Ctrl+Maj+F)"),
         &CoursWindow::make_card);
  status = label(QString(), {.size = 11, .color = c("fg_muted")});
  rl->addWidget(status);

  auto* split = new QSplitter(Qt::Horizontal);
  split->addWidget(left);
  split->addWidget(right);
  // With stretch 0 against 1, widening the window gives the extra room to the page and the list
  // keeps its width.
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({270, 900});
  big.layout->addWidget(split, 1);

  // ---- signals
  timer = new QTimer(dlg);
  // Single shot: each change restarts the countdown, so the save comes AUTOSAVE_MS after the last
  // change, not in the middle of steady typing.
  timer->setSingleShot(true);
  timer->setInterval(AUTOSAVE_MS);
  connect(timer, &QTimer::timeout, this, &CoursWindow::flush);
  connect(edit, &QTextEdit::textChanged, this, &CoursWindow::touched);
  // textEdited reports the user's typing only, so the setText of show_course does not pass for a
  // change. The editor's textChanged has no such distinction, hence state.loading.
  connect(title, &QLineEdit::textEdited, this, &CoursWindow::touched);
  connect(lst, &QListWidget::currentItemChanged, this, &CoursWindow::on_select);
  // The open course's id is passed on so that its row stays highlighted if it still matches. If it
  // doesn't, the row goes but the page stays open.
  connect(search, &QLineEdit::textChanged, this, [this] { fill_list(current_id()); });
  connect(flt, &QComboBox::currentIndexChanged, this, [this] { fill_list(current_id()); });
  edit->on_make_card = [this] { make_card(); };
  edit->on_annotate = [this](const QTextCursor& cur, const QTextImageFormat& fmt) { annotate(cur, fmt); };
  connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")), dlg), &QShortcut::activated, this,
          &CoursWindow::make_card);
  connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), dlg), &QShortcut::activated, this,
          &CoursWindow::flush);

  // ---- the first page
  fill_filter();
  const std::optional<std::string> first = first_course(courses(), open_id);
  // Selecting the row sends no signal, so the page is loaded by the explicit call that follows.
  // With no course at all, show_course gets null and disables the page side.
  fill_list(first);
  show_course(first ? find_course(courses(), *first) : nullptr);

  // An unreadable store was set aside before anything could overwrite it: say so once.
  if (book.loaded().unreadable) {
    // A missing copy means the unreadable file is still in its place, which calls for a different
    // message from the one naming the copy.
    const auto& copy = book.loaded().copy;
    warn(dlg, QStringLiteral("Mes cours"),
         copy ? QStringLiteral(
                    "Le fichier de vos cours était illisible. Il a été mis de côté sous le nom « ") +
                    QFileInfo(text::qstr(*copy)).fileName() + QStringLiteral(" » et la liste repart vide.")
              : QStringLiteral(
                    "Le fichier de vos cours est illisible et n'a pas pu être mis de côté\u00a0: rien ne "
                    "sera enregistré par-dessus. Fermez Sollvanta et mettez ce fichier à l'abri."));
  }
}

CoursWindow::~CoursWindow() = default;

// None when no course is open; fill_list then highlights no row.
std::optional<std::string> CoursWindow::current_id() const {
  if (!state.cur) return std::nullopt;
  return field(*state.cur, "id");
}

// Reads the title from the record, not from the field being typed in, so callers flush first.
// "cours" stands in for an empty title, as exports build a file name from it.
QString CoursWindow::course_title() const {
  const std::string t = state.cur ? field(*state.cur, "titre") : std::string();
  return t.empty() ? QStringLiteral("cours") : text::qstr(t);
}

// ---------------------------------------------------------------- page and list

void CoursWindow::touched() {
  // Filling the editor in show_course also lands here; without the loading test, merely opening a
  // course would mark it changed and give it a new modification time.
  if (state.loading || !state.cur) return;
  state.dirty = true;
  status->setText(QStringLiteral("…"));
  timer->start();
}

// Copies the page into its record, then writes the book. It does nothing without a course or a
// change, so calling it too often costs nothing, and a timer that fires after a manual save finds
// nothing to do.
void CoursWindow::flush() {
  Json* cu = state.cur;
  if (!cu || !state.dirty) return;
  // A blank title is stored as "Sans titre", while the field itself stays blank for the user to
  // fill.
  const QString t = title->text().trimmed();
  (*cu)["titre"] = (t.isEmpty() ? QStringLiteral("Sans titre") : t).toStdString();
  (*cu)["html"] = page_html(*edit->document()).toStdString();
  (*cu)["texte"] = saved_text(edit->toPlainText()).toStdString();
  (*cu)["modifie"] = now();
  // The record already holds the new text at this point. If the write fails, the edits therefore
  // survive in memory, and dirty stays true so that the next flush tries again.
  try {
    book.save();
    state.dirty = false;
    // Skips eleven characters, a ten-character day and its separator, and keeps five for hours and
    // minutes, such as 14:05.
    status->setText(QStringLiteral("✓ Enregistré à ") + text::qstr(now()).mid(11, 5));
  } catch (const Error& e) {
    status->setText(QStringLiteral("⚠️ Enregistrement impossible\u00a0: ") + QString::fromUtf8(e.what()));
  }
  refresh_item(*cu);
}

// Changes the text of the course's row in place, without rebuilding the list, so selection and
// scroll position hold. A course hidden by the search or filter matches no row and nothing
// happens.
void CoursWindow::refresh_item(const Json& cu) {
  const QString id = text::qstr(field(cu, "id"));
  for (int i = 0; i < lst->count(); ++i)
    if (lst->item(i)->data(Qt::UserRole).toString() == id) lst->item(i)->setText(item_text(cu));
}

// Rebuilds the module filter from the current courses and keeps the former choice if its module is
// still there; otherwise the first entry is chosen. The course list is not refreshed here.
void CoursWindow::fill_filter() {
  const QVariant before = flt->currentData();
  // Clearing and refilling would otherwise fire currentIndexChanged and rebuild the list from a
  // half-filled filter.
  const QSignalBlocker block(flt);
  flt->clear();
  int keep = 0;
  for (const FilterEntry& e : filter_entries(courses())) {
    // An entry without a module carries an invalid QVariant, meaning no restriction. An empty
    // string is a valid value of its own, so the code tests isValid rather than emptiness.
    const QVariant data = e.module ? QVariant(text::qstr(*e.module)) : QVariant();
    // Read before the entry is added, count() is the index it will get: if two entries are in and
    // the third matches, keep becomes 2.
    if (before.isValid() && data.isValid() && data.toString() == before.toString()) keep = flt->count();
    flt->addItem(e.text, data);
  }
  flt->setCurrentIndex(keep);
}

// Takes all it needs as arguments and touches nothing of the window. Rows carry the course id
// under Qt::UserRole, by which on_select and refresh_item find the record again; indexes would
// shift with each deletion.
void fill_course_list(QListWidget* lst, const Json& courses, const std::optional<std::string>& module,
                      const QString& query, const std::optional<std::string>& select_id) {
  // Clearing the list and setting its current row would otherwise call on_select and switch pages
  // during the rebuild.
  const QSignalBlocker block(lst);
  lst->clear();
  for (size_t i : listed(courses, module, query)) {
    auto* item = new QListWidgetItem(item_text(courses[i]));
    const std::string id = field(courses[i], "id");
    item->setData(Qt::UserRole, text::qstr(id));
    item->setSizeHint(QSize(0, 52));
    lst->addItem(item);
    // If the wanted course is not among the listed ones, no row is made current.
    if (select_id && id == *select_id) lst->setCurrentItem(item);
  }
}

// Reads filter and search field as they stand now and refills the list; select_id only sets the
// highlight and opens nothing.
void CoursWindow::fill_list(const std::optional<std::string>& select_id) {
  const QVariant data = flt->currentData();
  const std::optional<std::string> module =
      data.isValid() ? std::optional<std::string>(data.toString().toStdString()) : std::nullopt;
  fill_course_list(lst, courses(), module, search->text(), select_id);
}

// Opens a record in the page side, or empties and disables that side on null. The pointer must
// lead into the book's list and stay valid while the course is open, since flush writes through
// it.
void CoursWindow::show_course(Json* cu) {
  // Must come before state.cur changes: the widgets still hold the previous course, and a later
  // flush would write its text into the new record.
  flush();
  state.cur = cu;
  state.loading = true;
  right->setEnabled(cu != nullptr);
  if (!cu) {
    title->clear();
    edit->clear();
    edit->setPlaceholderText(EMPTY_HINT);
    mod_btn->setText(QStringLiteral("📂  Module ▾"));
    status->setText(QString());
  } else {
    title->setText(text::qstr(field(*cu, "titre")));
    edit->document()->clear();
    // A page nested beyond what a page holds is shown flattened, its text whole, rather than
    // holding the window while Qt reads it.
    const BoundedHtml page = bounded_html(text::qstr(field(*cu, "html")));
    const QString& html = page.html;
    // The pictures are made ready before setHtml, which lays out the page that names them.
    edit->preload_images(html);
    if (!html.isEmpty()) {
      edit->setHtml(html);
      // The record itself is not altered by this simplified display. Its stored HTML keeps the
      // deep nesting until the course is next changed and flush writes the document back.
      if (page.depth > HTML_DEPTH_MAX)
        toast(dlg,
              QStringLiteral("Mise en forme simplifiée\u00a0: cette page imbriquait plus de ") +
                  QString::number(HTML_DEPTH_MAX) + QStringLiteral(" niveaux. Son texte est gardé."),
              5000);
    } else {
      edit->clear();
    }
    // Works on the parsed document, so it follows setHtml, and precedes the clearing of the undo
    // stacks so that Ctrl+Z cannot take it back.
    restore_marks(*edit->document());
    // Drops the typing format left over from the previous page.
    edit->setCurrentCharFormat(QTextCharFormat());
    edit->setPlaceholderText(PAGE_HINT);
    edit->document()->clearUndoRedoStacks();
    mod_btn->setText(button_text(module_button_text(field(*cu, "module"))));
    status->setText(QStringLiteral("Modifié le ") + text::qstr(field(*cu, "modifie")));
  }
  state.loading = false;
  // Loading is no change. If the flush at the top failed, the earlier course's edits are still in
  // its record, and may_close makes another attempt to write them.
  state.dirty = false;
}

void CoursWindow::on_select() {
  // There may be no current row, for instance once the list is emptied; the open page is then
  // kept.
  QListWidgetItem* item = lst->currentItem();
  if (!item) return;
  const std::string id = item->data(Qt::UserRole).toString().toStdString();
  // Reloading the course already open would lose the cursor position and the undo history.
  if (state.cur && field(*state.cur, "id") == id) return;
  show_course(find_course(courses(), id));
}

// ---------------------------------------------------------------- creation, deletion, module

void CoursWindow::new_course() {
  // The open page must reach its record now, because state.cur is dropped below and flush would
  // then have nowhere to write.
  flush();
  AppState& st = app_.state();
  std::string module;
  const QVariant data = flt->currentData();
  // The module chosen in the filter wins. Failing that, the program's current module is taken,
  // provided it exists in the data and is not a pack module. Otherwise the course starts with no
  // module.
  if (data.isValid() && !data.toString().isEmpty())
    module = data.toString().toStdString();
  else if (st.current_module && st.data.contains(*st.current_module) &&
           !st.is_pack_module(*st.current_module))
    module = *st.current_module;
  // The record list may move in memory when it grows: nothing points into it meanwhile.
  state.cur = nullptr;
  // The cours:: prefix is needed: inside the class, new_course alone names this method.
  courses().push_back(cours::new_course(module));
  const std::string id = field(courses().back(), "id");
  // A failed save only warns. The new record stays in memory and is opened all the same.
  try {
    book.save();
  } catch (const Error& e) {
    warn(dlg, QStringLiteral("Mes cours"),
         QStringLiteral("Enregistrement impossible\u00a0: ") + QString::fromUtf8(e.what()));
  }
  // A search or module filter could hide the new course, so the query is emptied and the filter
  // put back on its first entry.
  search->clear();
  fill_filter();
  flt->setCurrentIndex(0);
  // Called outright because setCurrentIndex(0) sends no signal when the first entry was already
  // chosen, and because the new id has to be highlighted.
  fill_list(id);
  show_course(find_course(courses(), id));
  // With the whole title selected, the first key typed replaces it.
  title->selectAll();
  title->setFocus();
}

// Asks, removes the record, then opens the first course still listed under the current search and
// filter, or the empty page if none is.
void CoursWindow::delete_course() {
  Json* cu = state.cur;
  if (!cu) return;
  if (!confirm(dlg, QStringLiteral("Supprimer le cours"),
               QStringLiteral("Supprimer « ") + text::qstr(field(*cu, "titre")) +
                   QStringLiteral(" »\u00a0?\n\nLes fiches déjà créées depuis ce cours sont gardées.")))
    return;
  Json& all = courses();
  // The id is copied because cu no longer points to this record once it is erased.
  const std::string id = field(*cu, "id");
  // Both are reset before the erase: the show_course call further down starts with a flush, which
  // would otherwise write the deleted page through a stale pointer.
  state.cur = nullptr;
  state.dirty = false;
  for (auto it = all.begin(); it != all.end(); ++it)
    if (field(*it, "id") == id) {
      all.erase(it);
      // The erase invalidates the iterator, so the loop must stop here.
      break;
    }
  try {
    book.save();
  } catch (const Error& e) {
    warn(dlg, QStringLiteral("Mes cours"),
         QStringLiteral("Enregistrement impossible\u00a0: ") + QString::fromUtf8(e.what()));
  }
  fill_filter();
  fill_list();
  if (lst->count() > 0) {
    {
      // The row is set silently and on_select called by hand, so the page is loaded exactly once,
      // even if the row was already current.
      const QSignalBlocker block(lst);
      lst->setCurrentRow(0);
    }
    on_select();
  } else {
    show_course(nullptr);
  }
}

void CoursWindow::pick_mod() {
  Json* cu = state.cur;
  if (!cu) return;
  picker::Options opt;
  // Adds a choice with an empty name, which choose stores as no module.
  opt.top = {{"Sans module", ""}};
  pick_module_menu(
      app_.state(), mod_btn, field(*cu, "module"), [this](const std::string& name) { choose(name); }, opt);
}

void CoursWindow::choose(const std::string& name) {
  // Read again rather than captured by pick_mod, so the name goes to the course open at the moment
  // of the answer.
  Json* cu = state.cur;
  if (!cu) return;
  (*cu)["module"] = name;
  // Neither the title nor the text has changed, so without this flag flush would return before
  // saving the new module.
  state.dirty = true;
  flush();
  mod_btn->setText(button_text(module_button_text(name)));
  fill_filter();
}

// ---------------------------------------------------------------- export and hand-offs

void CoursWindow::export_menu() {
  if (!state.cur) return;
  // Brings the record up to date, as the export takes its title from there.
  flush();
  QMenu menu(dlg);
  QAction* pdf = menu.addAction(QStringLiteral("📄  PDF (pour imprimer, partager)"));
  QAction* odt = menu.addAction(QStringLiteral("📝  Word / LibreOffice (.odt)"));
  QAction* got = run_menu(menu, below(exp_btn));
  // A menu closed without a choice gives null, which equals neither action, so nothing is
  // exported.
  if (got == pdf) run_export(QStringLiteral("pdf"));
  if (got == odt) run_export(QStringLiteral("odt"));
}

void CoursWindow::run_export(const QString& fmt) {
  std::optional<QString> path;
  try {
    path = export_course(dlg, edit, course_title(), fmt);
  } catch (const std::exception& e) {
    warn(dlg, QStringLiteral("Exporter"),
         QStringLiteral("Export impossible\u00a0: ") + QString::fromStdString(shown_message(e)));
    return;
  }
  // No path and no exception means that nothing was exported, and this ends quietly.
  if (!path) return;
  const QString name = QFileInfo(*path).fileName();
  if (fmt == QLatin1String("pdf"))
    toast(dlg,
          QStringLiteral("📤 Exporté\u00a0: ") + name +
              QStringLiteral(
                  "\n💡 Astuce\u00a0: donnez ce PDF à l'Assistant IA pour en faire des fiches ou des QCM, ou "
                  "cliquez directement sur 🤖 Fiches avec l'IA."),
          7000);
  else
    toast(dlg, QStringLiteral("📤 Exporté\u00a0: ") + name);
}

void CoursWindow::make_card() {
  Json* cu = state.cur;
  if (!cu) return;
  if (!edit->textCursor().hasSelection()) {
    warn(dlg, QStringLiteral("Créer une fiche"),
         QStringLiteral("Sélectionnez d'abord un passage du cours (la réponse, ou les mots à cacher)."));
    return;
  }
  // Noted beforehand because the card dialog receives the record itself and may give it a module.
  const bool had_module = !field(*cu, "module").empty();
  if (!make_card_dialog(app_, edit, *cu, dlg)) return;
  // The dialog may have changed the record outside the editor, so the save is forced.
  state.dirty = true;
  flush();
  const std::string module = field(*cu, "module");
  // Only a course that went from no module to one needs its button and the filter entries renewed.
  if (!had_module && !module.empty()) {
    mod_btn->setText(button_text(module_button_text(module)));
    fill_filter();
  }
}

void CoursWindow::ai_cards() {
  Json* cu = state.cur;
  if (!cu) return;
  flush();
  // Counts the words on screen: 39 are refused, 40 go through.
  if (word_count(edit->toPlainText()) < 40) {
    warn(dlg, QStringLiteral("Fiches avec l'IA"),
         QStringLiteral(
             "Ce cours est encore trop court pour l'Assistant IA (écrivez au moins quelques paragraphes)."));
    return;
  }
  // Removed when this returns, whatever happened.
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/sollvanta_cours_XXXXXX"));
  try {
    // Thrown here so that a folder problem ends in the same warning as a failed export.
    if (!folder.isValid()) throw Error(folder.errorString().toStdString());
    const QString source = course_title();
    const auto pdf = export_course(dlg, edit, source, QStringLiteral("pdf"),
                                   folder.filePath(file_stem(source) + QStringLiteral(".pdf")));
    // The target path is given, so an export without a result counts as a failure here, unlike in
    // run_export.
    if (!pdf) throw Error("aucun fichier écrit");
    // Returns once the assistant has closed, so the PDF stays in its folder for as long as it is
    // needed.
    app_.ai_assistant(dlg, *pdf, field(*cu, "module"), source);
  } catch (const std::exception& e) {
    warn(
        dlg, QStringLiteral("Fiches avec l'IA"),
        QStringLiteral("Impossible de préparer le cours\u00a0: ") + QString::fromStdString(shown_message(e)));
  }
}

void CoursWindow::annotate(const QTextCursor& cur, const QTextImageFormat& fmt) {
  const QString path = image_path(fmt.name(), edit->images_dir);
  // If the drawing window gives no new picture, the page is left untouched.
  if (const auto drawn = app_.annotate(path, dlg)) edit->replace_image(cur, fmt, *drawn);
}

// ---------------------------------------------------------------- toolbar

void CoursWindow::build_toolbar(QHBoxLayout* bar) {
  const Theme& th = app_.theme();
  const QString tb_css = QStringLiteral("QPushButton { padding: 0px 8px; border: 1px solid ") +
                         th.role("border") + QStringLiteral("; border-radius: 7px; background: ") +
                         th.role("bg_panel") + QStringLiteral("; color: ") + th.role("fg_text") +
                         QStringLiteral("; } QPushButton:hover { background: ") +
                         blend(th.role("bg_panel"), th.role("accent"), 0.15) + QStringLiteral("; }");
  // Builds one button and returns it, so that callers can restyle it or keep it as the anchor of a
  // menu.
  auto tool = [&](const QString& text, std::function<void()> fn, const QString& tip, bool bold = false) {
    auto* b = new QPushButton(text);
    b->setStyleSheet(tb_css + (bold ? QStringLiteral("QPushButton { font-weight: bold; }") : QString()));
    b->setFixedHeight(30);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QPushButton::clicked, this, [this, fn = std::move(fn)] {
      fn();
      // The menus and dialogs opened by fn take the keyboard; this gives it back to the page so
      // typing can go on.
      edit->setFocus();
    });
    // Keeps one-character buttons from becoming too narrow: a natural width of 24 is raised to 32,
    // one of 70 stays 70.
    b->setMinimumWidth(std::max(32, b->sizeHint().width()));
    bar->addWidget(b);
    return b;
  };
  // Sets a single font property through the setter it is given, so that the italic, underline and
  // strike buttons show their own effect.
  auto styled = [](QPushButton* b, void (QFont::*set)(bool)) {
    QFont f = b->font();
    (f.*set)(true);
    b->setFont(f);
  };
  style_b = tool(
      QStringLiteral("Titre ▾"), [this] { heading_menu(); },
      QStringLiteral("Titre 1 / 2 / 3 ou texte normal"));
  tool(
      QStringLiteral("↶"), [this] { edit->undo(); }, QStringLiteral("Annuler (Ctrl+Z)"));
  tool(
      QStringLiteral("↷"), [this] { edit->redo(); }, QStringLiteral("Rétablir (Ctrl+Y)"));
  tool(
      QStringLiteral("G"), [this] { edit->toggle(QStringLiteral("bold")); }, QStringLiteral("Gras (Ctrl+B)"),
      true);
  styled(tool(
             QStringLiteral("I"), [this] { edit->toggle(QStringLiteral("italic")); },
             QStringLiteral("Italique (Ctrl+I)")),
         &QFont::setItalic);
  styled(tool(
             QStringLiteral("S"), [this] { edit->toggle(QStringLiteral("underline")); },
             QStringLiteral("Souligné (Ctrl+U)")),
         &QFont::setUnderline);
  styled(
      tool(
          QStringLiteral("abc"), [this] { edit->toggle(QStringLiteral("strike")); }, QStringLiteral("Barré")),
      &QFont::setStrikeOut);
  auto* colour = new ColorButton;
  colour->setStyleSheet(
      QStringLiteral("QToolButton { background: ") + th.role("bg_panel") +
      QStringLiteral("; border: 1px solid ") + th.role("border") +
      QStringLiteral("; border-radius: 7px; padding: 0px 2px; }QToolButton::menu-button { border: "
                     "none; width: 14px; }"));
  connect(colour, &ColorButton::color_chosen, this, [this](const OptColor& col) {
    // No colour chosen reaches the editor as an empty string.
    edit->set_color(col.value_or(QString()));
    edit->setFocus();
  });
  bar->addWidget(colour);
  mark_b = tool(
      QStringLiteral("🖍 ▾"), [this] { marker_menu(); }, QStringLiteral("Surligneur"));
  tool(
      QStringLiteral("•"), [this] { edit->toggle_list(QTextListFormat::ListDisc); },
      QStringLiteral("Liste à puces (Tab\u00a0: sous-niveau)"), true);
  tool(
      QStringLiteral("1."), [this] { edit->toggle_list(QTextListFormat::ListDecimal); },
      QStringLiteral("Liste numérotée"));
  tool(
      QStringLiteral("▦"), [this] { insert_table(); },
      QStringLiteral("Insérer un tableau (clic droit dedans\u00a0: lignes, colonnes)"));
  tool(
      QStringLiteral("🖼️ Image"), [this] { insert_images(); },
      QStringLiteral(
          "Insérer une image (ou Ctrl+V d'une capture, ou glisser un fichier) · double-clic sur une image "
          ": ✏️ annoter"));
  tool(
      QStringLiteral("✖"), [this] { edit->clear_format(); },
      QStringLiteral("Effacer la mise en forme de la sélection"));
  bar->addStretch(1);
}

// The menus act on the entry they answer, so a runner that only picks one is enough.
void CoursWindow::heading_menu() {
  QMenu menu(dlg);
  const std::pair<const char*, int> levels[] = {
      {"Titre 1", 1}, {"Titre 2", 2}, {"Titre 3", 3}, {"Texte normal", 0}};
  for (const auto& [text, level] : levels) menu.addAction(QString::fromUtf8(text))->setData(level);
  // Tests the action, not its level: normal text is level 0 and a valid answer, while a dismissed
  // menu gives null.
  if (QAction* got = run_menu(menu, below(style_b))) edit->set_heading(got->data().toInt());
}

void CoursWindow::marker_menu() {
  QMenu menu(dlg);
  for (const Marker& m : MARKERS)
    menu.addAction(swatch_icon(QString::fromUtf8(m.color)), QString::fromUtf8(m.name))
        ->setData(QString::fromUtf8(m.color));
  menu.addSeparator();
  // Has no data on purpose: its empty string becomes nullopt below, which set_marker takes as no
  // highlighting.
  menu.addAction(QStringLiteral("✖  Sans surlignage"));
  if (QAction* got = run_menu(menu, below(mark_b))) {
    const QString col = got->data().toString();
    edit->set_marker(col.isEmpty() ? std::nullopt : std::optional<QString>(col));
  }
}

void CoursWindow::insert_table() {
  // The pair is rows, then columns; a dismissed question inserts nothing.
  if (const auto size = ask_table(dlg)) edit->insert_table(size->first, size->second);
}

void CoursWindow::insert_images() {
  for (const QString& file :
       choose_files(dlg, QStringLiteral("Insérer des images"),
                    QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp);;Tous les "
                                   "fichiers (*.*)"))) {
    // Kept per file: one that fails is reported and the loop goes on with the next. A refused
    // picture and an exception end in the same warning, each with its own reason.
    QString why;
    try {
      if (!edit->insert_image(images::take_in(file, edit->images_dir)))
        why = QStringLiteral("ce n'est pas une image lisible");
    } catch (const std::exception& e) {
      why = QString::fromStdString(shown_message(e));
    }
    if (!why.isEmpty())
      warn(dlg, QStringLiteral("Image"),
           QStringLiteral("Image illisible\u00a0: ") + QFileInfo(file).fileName() + u'\n' + why);
  }
}

// ---------------------------------------------------------------- closing

bool CoursWindow::may_close() {
  // Keeps the autosave from firing while the question below is open; the next edit starts it again
  // through touched.
  timer->stop();
  flush();
  if (!book.unsaved()) return true;
  // Edits of an earlier course may still wait in memory: one more whole write.
  QString why;
  try {
    book.save();
    return true;
  } catch (const Error& e) {
    why = QString::fromUtf8(e.what());
  }
  return confirm(dlg, QStringLiteral("Mes cours"),
                 QStringLiteral("Vos dernières modifications n'ont pas pu être enregistrées (") + why +
                     QStringLiteral(").\n\nFermer quand même et les perdre\u00a0?"));
}

// Shows the dialog until may_close agrees, so a refused closing brings back the same page with its
// text intact.
void CoursWindow::run() {
  for (;;) {
    try {
      run_modal(*dlg);
    } catch (...) {
      // If the dialog ends in an exception, the open page is still saved before the exception goes
      // on to the caller.
      timer->stop();
      flush();
      throw;
    }
    if (may_close()) return;
  }
}

void cours_dialog(CoursHost& app, QWidget* parent, std::optional<std::string> open_id) {
  auto* w = new CoursWindow(app, parent, std::move(open_id));
  // Owning the dialog is enough: it is the parent of w, so both go together on return or on an
  // exception. Deleting w separately is not needed.
  std::unique_ptr<QDialog> owner(w->dlg);
  w->run();
}

}  // namespace korvane::cours
