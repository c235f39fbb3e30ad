// The dashboard's sidebar menus and what they change: modules, course folders inside a module and
// folders of modules. Each change is written at once through AppState (or the module operations of
// core/dashboard) and ends with a rebuild of the sidebar.
// Then the actions on the cards of its table and the card openers: type filter, stars, review on
// and off, copy and move, deletion, the row menu, editing, browsing, the QCM training and the
// review by keyword. The rules without widgets are in core/dashboard/card_actions.

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <set>

#include "core/dashboard/card_actions.h"
#include "core/dashboard/choosers.h"
#include "core/dashboard/module_ops.h"
#include "core/error.h"
#include "core/state/folder_keys.h"
#include "core/state/module_tree.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"
#include "core/text/french.h"
#include "core/text/summaries.h"
#include "ui/dashboard/choosers.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/fiches_block.h"
#include "ui/dashboard/form_drawer.h"
#include "ui/dashboard/module_stats_window.h"
#include "ui/dashboard/module_tree.h"
#include "ui/dashboard/page_header.h"
#include "ui/dashboard/sidebar.h"
#include "ui/kit/module_picker.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// The typed answer, or none when cancelled or blank.
std::optional<std::string> answer_of(const std::optional<QString>& typed) {
  // The blank test works on a trimmed copy, but the answer is returned as typed: " Bio " comes
  // back with its spaces, while "   " gives none. Callers that need the bare name must trim it
  // themselves.
  if (!typed || typed->trimmed().isEmpty()) return std::nullopt;
  return typed->toStdString();
}

using card_actions::Picked;

// Keeps the order of the rows and pairs each card with the module its own row names, which may
// differ from the current module. The card_actions functions take their cards in this form.
std::vector<Picked> picked(const FicheRows& rows) {
  std::vector<Picked> out;
  out.reserve(rows.size());
  for (const FicheRowRef& r : rows) out.push_back({r->module, r->fiche});
  return out;
}

// The same walk as picked without the modules, for the review rules, which take the cards alone.
FicheList cards_of_rows(const FicheRows& rows) {
  FicheList out;
  out.reserve(rows.size());
  for (const FicheRowRef& r : rows) out.push_back(r->fiche);
  return out;
}

// Only a stored value equal to true puts a card out of review. The menus test this function and
// its negation, so a card falls in exactly one of the two groups.
bool out_of_review(const Fiche& f) {
  return card::HORS_SRS.value(f) == true;
}

// The first footer button whose caption holds the word, else the table itself.
QWidget* footer_anchor(FicheTable* table, const QString& word) {
  // The link to a button is its visible caption: callers pass "Copier" or "Révision" with that
  // exact case. If a caption is reworded, nothing matches and the menu opens from the table
  // instead.
  for (QPushButton* b : table->action_btns)
    if (b->text().contains(word)) return b;
  return table;
}

// A menu opening just above the anchor, left edges aligned.
QPoint above(QWidget* anchor, QMenu* menu) {
  // The menu is not on screen yet, so its height has to come from the size hint, which means its
  // entries must be added before this call. With the anchor's top at y = 700 and a hint of 120,
  // the menu opens at y = 580 and ends where the button begins.
  return anchor->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height());
}

// "1 fiche", "3 fiches": the selection's count as every menu and question of the page writes it.
QString cards_text(size_t n) {
  return fr::count(static_cast<long long>(n), u"fiche");
}

// A pack card is read-only: the menus offer what it allows, nothing they would then refuse.
bool any_pack_card(const FicheRows& rows) {
  // One pack card is enough to restrict the menu for the whole selection, since each entry acts on
  // all the selected rows at once.
  return std::any_of(rows.begin(), rows.end(),
                     [](const FicheRowRef& r) { return AppState::is_pack_fiche(*r->fiche); });
}

// Copy, and move unless a pack card is among them: a pack card only ever goes as a copy, which
// becomes the student's own.
// `point`: where the menu was opened, on screen; the module picker opens there too.
void add_send_actions(Dashboard* page, QMenu* menu, size_t n, bool pack, QPointer<QWidget> at,
                      std::optional<QPoint> point = std::nullopt) {
  // The anchor is captured as a QPointer because the entry fires later: if the widget has been
  // destroyed by then, data() gives null and send_fiches looks for an anchor of its own. The page
  // is the connection's context, so the call is dropped with the page.
  QObject::connect(menu->addAction(QStringLiteral("📋  Copier ") + cards_text(n) +
                                   (pack ? QStringLiteral(" vers mes fiches…") : QStringLiteral(" vers…"))),
                   &QAction::triggered, page,
                   [page, at, point] { page->send_fiches("copy", at.data(), point); });
  if (pack) return;
  QObject::connect(
      menu->addAction(QStringLiteral("➡️  Déplacer ") + cards_text(n) + QStringLiteral(" vers…")),
      &QAction::triggered, page, [page, at, point] { page->send_fiches("move", at.data(), point); });
}

}  // namespace

// ---------------------------------------------------------------- menus

QMenu* Dashboard::_module_menu() {
  // The menu is made afresh for each opening, from the state of that moment. Entries that depend
  // on the kind of module are left out when they do not apply. Renaming, moving and deleting stay
  // listed even with no module, because their methods go through _need_module when clicked and
  // warn there.
  AppState& st = app.state();
  const std::string cur = st.current_module.value_or("");
  auto* m = new QMenu(this);
  // Captions pass through menu_text because one of them holds a module's name, and a bare
  // ampersand in a QMenu caption would be taken as a keyboard mnemonic.
  auto add = [&](const QString& text, std::function<void()> fn) {
    connect(m->addAction(menu_text(text)), &QAction::triggered, this, std::move(fn));
  };
  add(QStringLiteral("📁 Créer un nouveau module"), [this] { add_module(); });
  add(QStringLiteral("📁 Créer un sous-module"), [this] { add_sub_module(); });
  add(QStringLiteral("✏️ Renommer"), [this] { rename_module(); });
  add(QStringLiteral("📂 Déplacer vers..."), [this] { move_module(); });
  add(QStringLiteral("⬆️ Monter"), [this] { move_module_step(-1); });
  add(QStringLiteral("⬇️ Descendre"), [this] { move_module_step(1); });
  // This entry reads the current module when it is clicked. The course folder entries further down
  // capture `cur` instead, and so stay tied to the module the menu was built for.
  add(QStringLiteral("📖 Aperçu du module (double-clic)"),
      [this] { _open_module_view(text::qstr(app.state().current_module.value_or(""))); });
  add(QStringLiteral("📊 Statistiques"), [this] { module_stats(); });
  add(QStringLiteral("🌐 Traduire en français (fiches en anglais)…"), [this] { translate_module(); });
  add(QStringLiteral("🗑️ Supprimer"), [this] { delete_module(); });
  m->addSeparator();
  // _need_module serves only as a check here: it warns when no real module is current, and
  // open_ahead is given no name.
  add(QStringLiteral("⏩ Réviser en avance…"), [this] {
    if (_need_module()) app.open_ahead();
  });
  _srs_module_action(m, cur);
  m->addSeparator();
  // Course folders can be added only to a module that exists in the data and does not come from a
  // pack. The name may be empty or absent from the data, hence the first two tests.
  if (!cur.empty() && st.data.contains(cur) && !st.is_pack_module(cur)) {
    add(QStringLiteral("🗂️ Nouveau dossier dans ce module (ex. « Cours 1 »)"),
        [this, cur] { add_module_folder(cur); });
    // Filing a sub-module needs a parent that already has at least one course folder; otherwise
    // the filing menu would have no folder to offer. A module without a parent is ruled out first,
    // so leaf_of never gets an empty name.
    const std::string parent = parent_of(cur);
    if (!parent.empty() && !st.folders().module_folders(parent).empty())
      add(QStringLiteral("🗂️ Ranger dans un dossier de « ") + text::qstr(leaf_of(parent)) +
              QStringLiteral(" »…"),
          [this, cur] { file_submodule(cur); });
  }
  // Folders of modules hold top-level modules, so the entry shows at depth 0 only. A sub-module
  // has no place of its own there: file_module cuts a name down to its root.
  if (!cur.empty() && depth_of(cur) == 0)
    add(QStringLiteral("🗂️ Ranger dans un dossier..."), [this] { file_module(); });
  add(QStringLiteral("🗂️ Nouveau dossier (partie DOSSIERS)"), [this] { add_folder(); });
  add(QStringLiteral("🗂️ Nouveau dossier parmi les modules (partie MODULES)"),
      [this] { add_folder(std::nullopt, std::string("modules")); });
  return m;
}

// The header that was clicked decides where a new folder goes. Under SECTION_MODULES it is created
// with the section "modules"; under any other header it gets no section, which stands for the
// DOSSIERS part. Creating a module is offered only in the first case.
QMenu* Dashboard::_header_menu(const QString& section) {
  auto* m = new QMenu(this);
  if (section == QLatin1String(SECTION_MODULES)) {
    connect(m->addAction(QStringLiteral("🗂️ Nouveau dossier ici (parmi les modules)")),
            &QAction::triggered, this, [this] { add_folder(std::nullopt, std::string("modules")); });
    connect(m->addAction(QStringLiteral("📁 Créer un nouveau module")), &QAction::triggered, this,
            [this] { add_module(); });
  } else {
    connect(m->addAction(QStringLiteral("🗂️ Nouveau dossier ici")), &QAction::triggered, this,
            [this] { add_folder(); });
  }
  return m;
}

// A course folder is identified by its module and its name together, as two modules may each have
// a "Cours 1". Both are converted to strings that the actions capture by value, because they fire
// after this function has returned.
QMenu* Dashboard::_mfolder_menu(const QString& module_q, const QString& name_q) {
  const std::string module = module_q.toStdString(), name = name_q.toStdString();
  auto* m = new QMenu(this);
  auto add = [&](const QString& text, std::function<void()> fn) {
    connect(m->addAction(menu_text(text)), &QAction::triggered, this, std::move(fn));
  };
  // Passing the folder's name files the new sub-module at its creation, and passing the module
  // means that the current selection plays no part.
  add(QStringLiteral("📁 Nouveau sous-module dans ce dossier"),
      [this, module, name] { add_sub_module(module, name); });
  add(QStringLiteral("✏️ Renommer le dossier"),
      [this, module, name] { rename_module_folder(module, name); });
  add(QStringLiteral("⬆️ Monter"), [this, module, name] { _mfolder_step(module, name, -1); });
  add(QStringLiteral("⬇️ Descendre"), [this, module, name] { _mfolder_step(module, name, 1); });
  m->addSeparator();
  add(QStringLiteral("🗑️ Supprimer le dossier (les sous-modules restent)"),
      [this, module, name] { delete_module_folder(module, name); });
  m->addSeparator();
  add(QStringLiteral("🗂️ Nouveau dossier dans ce module"),
      [this, module] { add_module_folder(module); });
  return m;
}

QMenu* Dashboard::_folder_menu(const QString& folder_q) {
  const std::string folder = folder_q.toStdString();
  AppState& st = app.state();
  auto* m = new QMenu(this);
  // A pack's folder can't be edited, so the menu stops after the review entry, with a disabled
  // line as its heading. The drop handlers test the same set: an edit added to this menu must stay
  // below this return.
  if (side_part->_virtual_folders.contains(folder)) {
    m->addAction(QStringLiteral("📦 Dossier d'un pack (lecture seule)"))->setEnabled(false);
    m->addSeparator();
    _srs_folder_action(m, folder);
    return m;
  }
  // These captions are fixed texts without any folder name, so they do not need menu_text. A
  // caption that included a name would.
  auto add = [&](const QString& text, std::function<void()> fn) {
    connect(m->addAction(text), &QAction::triggered, this, std::move(fn));
  };
  _srs_folder_action(m, folder);
  m->addSeparator();
  add(QStringLiteral("🗂️ Nouveau sous-dossier ici"), [this, folder] { add_folder(folder); });
  add(QStringLiteral("📂 Déplacer le dossier dans…"), [this, folder] { move_folder(folder); });
  add(QStringLiteral("✏️ Renommer le dossier"), [this, folder] { rename_folder(folder); });
  add(QStringLiteral("⬆️ Monter"), [this, folder] { _folder_step(folder, -1); });
  add(QStringLiteral("⬇️ Descendre"), [this, folder] { _folder_step(folder, 1); });
  // The part, DOSSIERS or MODULES, is a choice for root folders only, since a nested folder shows
  // where its parent is. A single entry is offered, towards the part the folder is not in.
  if (!st.folders().folder_parent(folder)) {
    if (st.folders().folder_section(folder) == "modules")
      add(QStringLiteral("↗️ Mettre dans la partie DOSSIERS"),
          [this, folder] { _folder_section(folder, std::nullopt); });
    else
      add(QStringLiteral("↘️ Mettre dans la partie MODULES"),
          [this, folder] { _folder_section(folder, std::string("modules")); });
  }
  add(QStringLiteral("🗑️ Supprimer le dossier (les modules restent)"),
      [this, folder] { delete_folder(folder); });
  m->addSeparator();
  add(QStringLiteral("🗂️ Nouveau dossier"), [this] { add_folder(); });
  return m;
}

void Dashboard::show_module_actions_menu() {
  _run_menu(_module_menu(), side_part->more_btn->mapToGlobal(QPoint(0, side_part->more_btn->height())));
}

void Dashboard::_open_module_view(const QString& module) {
  // An empty or unknown name is ignored without a message, unlike in _need_module. The name is
  // checked on arrival because it may come from a menu entry with no current module.
  const std::string name = module.toStdString();
  if (name.empty() || !app.state().data.contains(name)) return;
  app.open_module_view(name);
}

// ---------------------------------------------------------------- the two guards

std::optional<std::string> Dashboard::_need_module(const QString& msg) {
  const AppState& st = app.state();
  // The result is a copy of the name, not a reference into the state. Callers hold it across
  // dialogs and across changes such as a deletion, after which the state's current module may be
  // another one.
  if (!is_real_module(st, st.current_module)) {
    warn(this, QStringLiteral("Attention"), msg);
    return std::nullopt;
  }
  return st.current_module;
}

bool Dashboard::_pack_guard(const std::string& module) {
  // True means that the notice has been shown and the caller must stop without a message of its
  // own. Callers that go through _need_module test its result first, with ||, so that an absent
  // name is never dereferenced here.
  if (!pack_module_within(app.state(), module)) return false;
  app.pack_readonly(this,
                    QStringLiteral("Le module « ") + text::qstr(leaf_of(module)) + QStringLiteral(" »"));
  return true;
}

// ---------------------------------------------------------------- modules

void Dashboard::add_module() {
  const std::optional<std::string> typed =
      answer_of(ask_text(app.main_window(), QStringLiteral("Nouveau module"),
                         QStringLiteral("Entrez le nom de la matière ou module\u00a0:")));
  if (!typed) return;
  std::string made;
  // A refused name arrives as an Error whose text is shown as it is. On success the name returned
  // by create_module is kept rather than the typed text, so that the selection below uses the name
  // as it was registered.
  try {
    made = create_module(app.state(), *typed, this).name;
  } catch (const Error& e) {
    warn(this, QStringLiteral("Erreur"), text::qstr(e.what()));
    return;
  }
  // The student makes a module to fill it: it opens at once, so that the card form and the review
  // both work on it without a further choice. An unpinned sidebar stays out of the way: the page's
  // title names the module, and the student's next step (its first card) is on the page itself.
  on_module_select(made, true);
  update_module_list();
}

void Dashboard::add_sub_module(const std::optional<std::string>& parent_in,
                               const std::optional<std::string>& mfolder) {
  // The course folder menu passes its module explicitly; the module menu passes nothing, and then
  // the current module is the parent. An empty name counts as none, so it also leads to the
  // current module or to the warning.
  std::optional<std::string> parent =
      parent_in && !parent_in->empty()
          ? parent_in
          : _need_module(QStringLiteral("Veuillez d'abord sélectionner un module parent."));
  if (!parent || _pack_guard(*parent)) return;
  const std::optional<std::string> typed =
      answer_of(ask_text(app.main_window(), QStringLiteral("Nouveau sous-module"),
                         QStringLiteral("Entrez le nom du sous-module pour '") + text::qstr(*parent) +
                             QStringLiteral("'\u00a0:")));
  if (!typed) return;
  try {
    create_sub_module(app.state(), *parent, *typed, mfolder, this);
  } catch (const Error& e) {
    warn(this, QStringLiteral("Erreur"), text::qstr(e.what()));
    return;
  }
  // The nodes are marked as opened before the rebuild, which is what makes the new sub-module
  // visible at once: first its parent, then the course folder it was created in. A failed creation
  // returns earlier and leaves the tree as it was.
  side_part->_open_in_tree(*parent);
  if (mfolder) side_part->_open_in_tree(mfolder_key(*parent, *mfolder));
  update_module_list();
}

void Dashboard::rename_module() {
  const std::optional<std::string> old =
      _need_module(QStringLiteral("Veuillez sélectionner un module à renommer."));
  if (!old || _pack_guard(*old)) return;
  const QString leaf = text::qstr(leaf_of(*old));
  // Only the last part of the module's path is shown and edited; its place in the tree does not
  // change. The raw answer is kept, and answer_of below serves just to stop on a cancel or a
  // blank.
  const std::optional<QString> typed =
      ask_text(app.main_window(), QStringLiteral("Renommer le module"),
               QStringLiteral("Entrez le nouveau nom pour '") + leaf + QStringLiteral("'\u00a0:"), leaf);
  if (!answer_of(typed)) return;
  ModuleChange done;
  try {
    done = rename_module_to(app.state(), *old, typed->toStdString(), this);
  } catch (const Error& e) {
    warn(this, QStringLiteral("Erreur"), text::qstr(e.what()));
    return;
  }
  // `changed` and `saved` answer two questions. Without a change there is nothing to redraw. With
  // a change whose save failed, the sidebar and the title still follow the new name, but the
  // success notice is withheld.
  if (!done.changed) return;
  update_module_list();
  head_part->set_module_title();
  if (done.saved)
    toast(this,
          QStringLiteral("✅ Module renommé en « ") + text::qstr(leaf_of(done.name)) + QStringLiteral(" »"));
}

void Dashboard::move_module() {
  const std::optional<std::string> name = _need_module();
  if (!name || _pack_guard(*name)) return;
  // None means a cancel. Choosing the parent the module already has is treated the same way: for B
  // under A, picking A again writes nothing and rebuilds nothing.
  const std::optional<std::string> parent =
      move_module_dialog(app.main_window(), app.theme(), app.state(), *name);
  if (!parent || *parent == parent_of(*name)) return;
  try {
    move_module_to(app.state(), *name, *parent, this);
  } catch (const Error& e) {
    warn(this, QStringLiteral("Erreur"), text::qstr(e.what()));
    return;
  }
  // The module stays current while its path changes, with no new selection to refresh the header,
  // so the title is set here after the sidebar.
  update_module_list();
  head_part->set_module_title();
}

void Dashboard::move_module_step(int delta) {
  const std::optional<std::string> name = _need_module();
  if (!name) return;
  // The delta is -1 for up and 1 for down. A step that changes nothing leaves the sidebar as it
  // is, without a message.
  if (move_module_by(app.state(), *name, delta, this).changed) update_module_list();
}

void Dashboard::module_stats() {
  if (const std::optional<std::string> name = _need_module())
    module_stats::stats_dialog(app.main_window(), app.theme(), app.state(), *name);
}

void Dashboard::delete_module() {
  const std::optional<std::string> name = _need_module(QStringLiteral("Veuillez sélectionner un module."));
  if (!name || _pack_guard(*name)) return;
  // The question is composed from the state before anything is removed, while the module and what
  // lies below it can still be looked up.
  if (!confirm(this, QStringLiteral("Confirmation"), delete_question(app.state(), *name))) return;
  delete_module_tree(app.state(), *name, this);
  update_module_list();
  // The module just deleted was the current one, so the selection has to change too; it is the
  // last step, after the sidebar has dropped the name.
  on_module_select(std::string(), true);
}

// ---------------------------------------------------------------- course folders

void Dashboard::add_module_folder(const std::string& module) {
  // The pack test comes before the question, so that nobody types a name that would be refused.
  if (_pack_guard(module)) return;
  const std::optional<QString> typed =
      ask_text(app.main_window(), QStringLiteral("Nouveau dossier"),
               QStringLiteral("Nom du dossier dans « ") + text::qstr(leaf_of(module)) +
                   QStringLiteral(" » (ex. Cours 1)\u00a0:\nIl regroupera des sous-modules de ce module."));
  // Only a cancel stops in silence. A blank answer goes on to AppState, whose refusal covers both
  // the blank and the duplicate, which is why one warning names the two cases.
  if (!typed) return;
  if (!app.state().folders().add_module_folder(module, typed->toStdString(), this)) {
    warn(this, QStringLiteral("Erreur"), QStringLiteral("Nom vide ou dossier déjà existant dans ce module."));
    return;
  }
  side_part->_open_in_tree(module);
  update_module_list();
}

void Dashboard::rename_module_folder(const std::string& module, const std::string& old) {
  const std::optional<QString> typed = ask_text(
      app.main_window(), QStringLiteral("Renommer le dossier"),
      QStringLiteral("Nouveau nom pour « ") + text::qstr(old) + QStringLiteral(" »\u00a0:"), text::qstr(old));
  // The field starts with the old name, so a plain OK returns it unchanged. The trimmed comparison
  // also catches "Cours 1 " for "Cours 1", which would otherwise be reported as a folder that
  // already exists.
  if (!typed || trimmed(typed->toStdString()) == old) return;
  if (!app.state().folders().rename_module_folder(module, old, typed->toStdString(), this)) {
    warn(this, QStringLiteral("Erreur"), QStringLiteral("Nom vide ou dossier déjà existant dans ce module."));
    return;
  }
  // The tree remembers opened nodes by key, and a course folder's key contains its name. After
  // "Cours 1" becomes "Cours 2", the new key has never been opened and the folder would fold up at
  // the rebuild, so the open state is carried over. The key needs the trimmed name, not the raw
  // answer.
  if (side_part->tree->expanded_keys.contains(mfolder_key(module, old)))
    side_part->_open_in_tree(mfolder_key(module, trimmed(typed->toStdString())));
  update_module_list();
}

void Dashboard::delete_module_folder(const std::string& module, const std::string& name) {
  if (!confirm(this, QStringLiteral("Supprimer le dossier"),
               QStringLiteral("Supprimer le dossier « ") + text::qstr(name) +
                   QStringLiteral(" »\u00a0?\n\nSes sous-modules et leurs fiches ne sont PAS "
                                  "supprimés\u00a0: ils restent dans le "
                                  "module, hors dossier.")))
    return;
  app.state().folders().delete_module_folder(module, name, this);
  update_module_list();
}

void Dashboard::_mfolder_step(const std::string& module, const std::string& name, int delta) {
  // As with modules, the sidebar is rebuilt only when the step has moved the folder.
  if (app.state().folders().move_module_folder_step(module, name, delta, this)) update_module_list();
}

QMenu* Dashboard::_file_submodule_menu(const std::string& sub) {
  AppState& st = app.state();
  const std::string parent = parent_of(sub);
  // A course folder belongs to one module, so only selected modules with the same parent as `sub`
  // are filed together. With X and Y selected under A and Z under B, a menu opened on X files X
  // and Y and leaves Z alone. With no sibling selected, `sub` goes by itself.
  QStringList subs;
  for (const std::string& s : side_part->tree->selected_modules(false))
    if (parent_of(s) == parent) subs.push_back(text::qstr(s));
  if (subs.isEmpty()) subs.push_back(text::qstr(sub));
  // The dot marks the folder that holds `sub`, even when several siblings are about to be filed.
  // If `sub` is in no folder, the optional is empty, matches no name and no dot appears.
  const std::optional<std::string> holder = st.folders().module_folder_of(sub);
  auto* m = new QMenu(this);
  const QString module = text::qstr(parent);
  for (const ModuleFolder& f : st.folders().module_folders(parent)) {
    const QString text = (holder == f.name ? QStringLiteral("●  ") : QString()) +
                         QStringLiteral("🗂️  ") + text::qstr(f.name);
    const QString folder = text::qstr(f.name);
    // The action keeps its own copies of the names. The loop's folder reference must not be
    // captured, since the entry is clicked after the loop has ended.
    connect(m->addAction(menu_text(text)), &QAction::triggered, this,
            [this, subs, module, folder] { _on_submodules_dropped(subs, module, folder); });
  }
  m->addSeparator();
  // An empty folder name tells _on_submodules_dropped to take the sub-modules out of their folder.
  connect(m->addAction(QStringLiteral("↩  Hors dossier")), &QAction::triggered, this,
          [this, subs, module] { _on_submodules_dropped(subs, module, QString()); });
  return m;
}

void Dashboard::file_submodule(const std::string& sub) {
  // The menu opens at the mouse pointer, because the request comes from an entry of another menu
  // and brings no widget to anchor to.
  _run_menu(_file_submodule_menu(sub), QCursor::pos());
}

void Dashboard::_on_submodules_dropped(const QStringList& names, const QString& module_q,
                                       const QString& folder_q) {
  AppState& st = app.state();
  const std::string module = module_q.toStdString(), folder = folder_q.toStdString();
  // Drops in the tree and the filing menu both end here, so this one test covers the two paths.
  if (st.is_pack_module(module)) {
    app.pack_readonly(this, QStringLiteral("Ce module"));
    return;
  }
  std::vector<std::string> subs;
  for (const QString& n : names) subs.push_back(n.toStdString());
  // The empty name of "Hors dossier" becomes nullopt, which stands for no folder. All the
  // sub-modules go in a single call.
  st.folders().set_module_folder(subs, module,
                                 folder.empty() ? std::nullopt : std::optional<std::string>(folder), this);
  // After a filing, the module and then the folder are opened so that the student sees where the
  // sub-modules went. Taking them out of a folder opens nothing.
  if (!folder.empty()) {
    side_part->_open_in_tree(module);
    side_part->_open_in_tree(mfolder_key(module, folder));
  }
  update_module_list();
}

// ---------------------------------------------------------------- folders of modules

void Dashboard::_unfold(const std::optional<std::string>& folder) {
  // A folder inside a closed one stays hidden, so the walk goes from the folder up to its root and
  // opens each level: for C in B in A it marks C, B, then A. None or an empty name ends the loop
  // at once, which lets callers pass a root without testing it.
  std::optional<std::string> at = folder;
  NameSet seen;  // the folders hold no loop; this only guards the walk
  while (at && !at->empty() && seen.insert(*at).second) {
    side_part->_open_in_tree(folder_key(*at));
    at = app.state().folders().folder_parent(*at);
  }
}

void Dashboard::add_folder(const std::optional<std::string>& inside_in,
                           const std::optional<std::string>& section) {
  const std::optional<std::string> inside = inside_in && !inside_in->empty() ? inside_in : std::nullopt;
  // The question says where the folder will go. A parent folder takes precedence over the section,
  // and with neither the text names no place.
  const QString place = inside ? QStringLiteral(" dans « ") + text::qstr(*inside) + QStringLiteral(" »")
                        : section == "modules" ? QStringLiteral(" parmi les modules")
                                               : QString();
  const std::optional<QString> typed =
      ask_text(app.main_window(), QStringLiteral("Nouveau dossier"),
               QStringLiteral("Nom du dossier") + place +
                   QStringLiteral(" (il regroupera des modules ou des dossiers)\u00a0:"));
  if (!typed) return;
  if (!app.state().folders().add_folder(typed->toStdString(), this, inside, section)) {
    warn(this, QStringLiteral("Erreur"), QStringLiteral("Nom vide ou dossier déjà existant."));
    return;
  }
  // Opens the parent and the folders above it so that the new folder is in view; for one created
  // at the root this does nothing.
  _unfold(inside);
  update_module_list();
}

void Dashboard::rename_folder(const std::string& old) {
  const std::optional<QString> typed = ask_text(
      app.main_window(), QStringLiteral("Renommer le dossier"),
      QStringLiteral("Nouveau nom pour « ") + text::qstr(old) + QStringLiteral(" »\u00a0:"), text::qstr(old));
  if (!typed || trimmed(typed->toStdString()) == old) return;
  if (!app.state().folders().rename_folder(old, typed->toStdString(), this)) {
    warn(this, QStringLiteral("Erreur"), QStringLiteral("Nom vide ou dossier déjà existant."));
    return;
  }
  update_module_list();
}

void Dashboard::delete_folder(const std::string& name) {
  if (!confirm(this, QStringLiteral("Supprimer le dossier"),
               QStringLiteral("Supprimer le dossier « ") + text::qstr(name) +
                   QStringLiteral(
                       " »\u00a0?\n\nSes modules et leurs fiches ne sont PAS supprimés\u00a0: ils reviennent "
                       "simplement dans la liste principale.")))
    return;
  delete_folder_records(app.state(), name, this);
  update_module_list();
}

void Dashboard::move_folder(const std::string& name) {
  AppState& st = app.state();
  // A folder can't go inside itself or into a folder below it, as that would make a loop. Those
  // targets are withheld from the dialog, and set_folder_parent in _on_folder_dropped still has
  // the last word.
  std::vector<std::string> exclude{name};
  for (const std::string& d : st.folders().folder_descendants(name)) exclude.push_back(d);
  FolderDialogOptions o;
  o.current = st.folders().folder_parent(name).value_or("");
  o.exclude = std::move(exclude);
  o.root_text = QStringLiteral("📚  À la racine (aucun dossier parent)");
  o.title = QStringLiteral("Déplacer le dossier « ") + text::qstr(name) + QStringLiteral(" » dans\u00a0:");
  const std::optional<std::string> chosen = folder_dialog(app.main_window(), app.theme(), st, name, o);
  if (!chosen) return;
  // An empty choice is the root, and it is handled here on purpose: _on_folder_dropped would read
  // the tree's drop_section for it, which describes a drop with the mouse and not this dialog. A
  // folder already at the root has no parent, so nothing is written.
  if (chosen->empty()) {
    if (st.folders().folder_parent(name) && st.folders().set_folder_parent(name, std::nullopt, this))
      update_module_list();
    return;
  }
  // A real target takes the same path as a drop, and so gets its pack test, its test for an
  // unchanged place and its warning on refusal.
  _on_folder_dropped(text::qstr(name), text::qstr(*chosen));
}

void Dashboard::_folder_step(const std::string& name, int delta) {
  if (app.state().folders().move_folder_step(name, delta, this)) update_module_list();
}

void Dashboard::_folder_section(const std::string& name, const std::optional<std::string>& section) {
  app.state().folders().set_folder_section(name, section, this);
  update_module_list();
}

void Dashboard::file_module() {
  AppState& st = app.state();
  // Pack modules are left out of a multiple selection without a notice, so the others can still be
  // filed.
  std::vector<std::string> names;
  for (const std::string& n : side_part->tree->selected_modules())
    if (!st.is_pack_module(n)) names.push_back(n);
  // With one module or none left, the selection is set aside and the current module counts. Its
  // name is cut at the first separator, so a sub-module leads to its root; when there is no
  // separator, find gives npos and substr keeps the whole name.
  if (names.size() <= 1) {
    const std::optional<std::string> cur = _need_module(QStringLiteral("Veuillez sélectionner un module."));
    if (!cur) return;
    const std::string top = cur->substr(0, cur->find(SEP));
    if (_pack_guard(top)) return;
    names = {top};
  }
  FolderDialogOptions o;
  // Several modules need a title of their own, with at most three names: five modules A to E give
  // "Ranger 5 modules (A, B, C…)", and exactly three show no ellipsis.
  if (names.size() > 1) {
    QStringList first;
    for (size_t i = 0; i < names.size() && i < 3; ++i) first.push_back(text::qstr(names[i]));
    o.title = QStringLiteral("Ranger ") + fr::number(static_cast<long long>(names.size())) +
              QStringLiteral(" modules (") + first.join(QStringLiteral(", ")) +
              (names.size() > 3 ? QStringLiteral("…") : QString()) + QStringLiteral(") dans\u00a0:");
    o.current = std::string("\x03");
  }
  std::optional<std::string> chosen = folder_dialog(app.main_window(), app.theme(), st, names.front(), o);
  if (!chosen) return;
  // NEW_FOLDER is a marker, not a folder's name, so it must be replaced before the filing. The
  // folder is created first; add_folder only reports success, so the trimmed answer then serves as
  // the target.
  if (*chosen == NEW_FOLDER) {
    const std::optional<QString> typed = ask_text(app.main_window(), QStringLiteral("Nouveau dossier"),
                                                  QStringLiteral("Nom du nouveau dossier\u00a0:"));
    if (!typed) return;
    if (!st.folders().add_folder(typed->toStdString(), this)) {
      warn(this, QStringLiteral("Erreur"), QStringLiteral("Nom vide ou dossier déjà existant."));
      return;
    }
    chosen = trimmed(typed->toStdString());
  }
  QStringList list;
  for (const std::string& n : names) list.push_back(text::qstr(n));
  _on_modules_dropped(list, text::qstr(*chosen));
}

void Dashboard::_on_modules_dropped(const QStringList& names, const QString& folder_q) {
  AppState& st = app.state();
  const std::string folder = folder_q.toStdString();
  // A pack's folder accepts no modules. The test covers drops with the mouse as well as
  // file_module, which ends here too.
  if (side_part->_virtual_folders.contains(folder)) {
    app.pack_readonly(this, QStringLiteral("Le dossier « ") + folder_q + QStringLiteral(" »"));
    return;
  }
  // Keeps only the modules that would really change place: known, not from a pack and not already
  // in the target. With A in "X" and B in no folder, dropping both on "X" keeps B alone. No folder
  // compares as the empty name, so a module outside any folder is also skipped when the target is
  // the root.
  std::vector<std::string> kept;
  for (const QString& n : names) {
    const std::string name = n.toStdString();
    if (st.data.contains(name) && !st.is_pack_module(name) &&
        st.folders().folder_of(name).value_or("") != folder)
      kept.push_back(name);
  }
  // With nothing left to move, nothing is written and the sidebar keeps its state.
  if (kept.empty()) return;
  st.folders().set_modules_folder(kept, folder.empty() ? std::nullopt : std::optional<std::string>(folder),
                                  this);
  _unfold(folder);
  update_module_list();
}

void Dashboard::_on_folder_dropped(const QString& folder_q, const QString& parent_q) {
  AppState& st = app.state();
  const std::string folder = folder_q.toStdString(), parent = parent_q.toStdString();
  // Both ends are tested: a pack's folder can't be moved, and nothing can be put into one.
  if (side_part->_virtual_folders.contains(folder) || side_part->_virtual_folders.contains(parent)) {
    app.pack_readonly(this, QStringLiteral("Ce dossier de pack"));
    return;
  }
  if (folder == parent) return;
  // An empty parent is a drop at the root, where the tree's drop_section tells the two parts
  // apart: SECTION_MODULES gives the section "modules", anything else gives none. The tree must
  // therefore have set it before this call.
  if (parent.empty()) {
    const std::optional<std::string> part = side_part->tree->drop_section == SECTION_MODULES
                                                ? std::optional<std::string>("modules")
                                                : std::nullopt;
    // Nothing to do only if the folder is at the root and already in that part. A nested folder
    // fails the first test, so dropping it on the header of its own part still goes on.
    if (!st.folders().folder_parent(folder) && st.folders().folder_section(folder) == part) return;
    st.folders().set_folder_section(folder, part, this);
    update_module_list();
    return;
  }
  if (st.folders().folder_parent(folder).value_or("") == parent) return;
  // A refusal is reported as a loop. The case of a folder dropped on itself has already left
  // without a message above, as a mere slip of the mouse.
  if (!st.folders().set_folder_parent(folder, parent, this)) {
    warn(this, QStringLiteral("Dossier"),
         QStringLiteral("Impossible\u00a0: on ne peut pas ranger un dossier dans lui-même ou dans un de ses "
                        "sous-dossiers."));
    return;
  }
  _unfold(parent);
  update_module_list();
}

// ---------------------------------------------------------------- type filter and selection

void Dashboard::_cycle_type_filter() {
  // The kinds present in the view before any table filter.
  std::set<QString> present;
  // The set keeps each kind's label once, sorted as text; ordered_kinds then decides the order of
  // the cycle. Kinds are taken from the view before the filter because a filtered table would
  // offer only the kind already shown.
  for (const ViewCard& c : _visible_pairs()) present.insert(summaries::fiche_kind(*c.fiche).label);
  const auto ordered = card_actions::ordered_kinds({present.begin(), present.end()});
  // Each call moves one step on from the filter in force, and the cycle includes a state without a
  // filter. It takes effect through update_fiches_list, so the assignment must come first.
  block_part->_type_filter = card_actions::next_type_filter(ordered, block_part->_type_filter);
  update_fiches_list();
  if (!block_part->_type_filter)
    toast(this, QStringLiteral("Toutes les fiches, dans leur ordre d'origine"), 1600);
}

void Dashboard::_fav_selected() {
  const FicheRows rows = block_part->table->selected_rows();
  if (rows.empty()) return;
  const auto cards = picked(rows);
  // One target is worked out for the whole selection, so a mix of starred and unstarred cards ends
  // up uniform instead of each star being flipped.
  const bool on = card_actions::star_target(cards);
  // One write of the cards file for the whole selection.
  const bool saved = card_actions::set_stars(cards, on) == 0 || app.state().save_data(this);
  for (const FicheRowRef& r : rows) {
    // A row holds its own star flag besides the card's, so both must agree. Only these rows are
    // redrawn, without remaking the table.
    r->fav = on;
    block_part->table->refresh_row(r);
  }
  update_module_list();
  if (saved) toast(this, card_actions::star_toast(rows.size(), on));
}

QMenu* Dashboard::_build_srs_menu() {
  const FicheRows rows = block_part->table->selected_rows();
  if (rows.empty()) return nullptr;
  const QString n = cards_text(rows.size());
  // A mixed selection gets both entries, each with the full count because the action applies to
  // all the selected cards: with three cards, one of them out of review, the menu offers to remove
  // 3 and to put back 3.
  const bool any_in =
      std::any_of(rows.begin(), rows.end(), [](const FicheRowRef& r) { return !out_of_review(*r->fiche); });
  const bool any_out =
      std::any_of(rows.begin(), rows.end(), [](const FicheRowRef& r) { return out_of_review(*r->fiche); });
  auto* menu = new QMenu(this);
  if (any_in)
    connect(menu->addAction(QStringLiteral("⏸  Retirer ") + n + QStringLiteral(" de la révision FSRS")),
            &QAction::triggered, this, [this] { _set_fiches_srs(false); });
  if (any_out)
    connect(menu->addAction(QStringLiteral("▶️  Remettre ") + n + QStringLiteral(" en révision FSRS")),
            &QAction::triggered, this, [this] { _set_fiches_srs(true); });
  return menu;
}

void Dashboard::_srs_selected_menu() {
  QMenu* menu = _build_srs_menu();
  if (!menu) return;
  _run_menu(menu, above(footer_anchor(block_part->table, QStringLiteral("Révision")), menu));
}

void Dashboard::_set_fiches_srs(bool on) {
  // The selection is read again at the click rather than passed on by the menu, and it may be
  // empty by then.
  const FicheRows rows = block_part->table->selected_rows();
  if (rows.empty()) return;
  AppState& st = app.state();
  const int days = st.due_rules().set_fiches_srs(cards_of_rows(rows), on, this);
  // After a failed save, the sidebar and the table are remade from the state and the usual
  // follow-up is skipped. _after_srs_change takes the opposite flag, `off`, hence !on.
  if (st.cards_save_failure()) {
    update_module_list();
    update_fiches_list();
    return;
  }
  _after_srs_change(!on, days);
}

void Dashboard::_after_new_fiche() {
  update_module_list();
  update_fiches_list();
}

// ---------------------------------------------------------------- copy and move

QMenu* Dashboard::_build_send_menu(QWidget* anchor) {
  const FicheRows rows = block_part->table->selected_rows();
  auto* menu = new QMenu(this);
  add_send_actions(this, menu, rows.size(), any_pack_card(rows), anchor);
  return menu;
}

// Runs in up to two passes. Without a mode it shows the copy and move menu, whose entries call it
// again with "copy" or "move". With a mode it opens the module picker, and the chosen target goes
// to _send_to.
void Dashboard::send_fiches(std::optional<std::string> mode, QWidget* anchor, std::optional<QPoint> at) {
  if (block_part->table->selected_rows().empty()) {
    warn(this, QStringLiteral("Attention"), QStringLiteral("Sélectionnez au moins une fiche."));
    return;
  }
  // footer_anchor falls back on the table, so from here on there is an anchor to place the menu or
  // the picker by.
  if (!anchor) anchor = footer_anchor(block_part->table, QStringLiteral("Copier"));
  if (!mode) {
    QMenu* menu = _build_send_menu(anchor);
    _run_menu(menu, above(anchor, menu));
    return;
  }
  // The default picker is installed on first use and only if none is set, so that a test's own
  // function stays in place. It allows a new module, which is why _send_to has to create a missing
  // target.
  if (!pick_target) {
    pick_target = [this](const PickPlace& place, std::function<void(const std::string&)> choose) {
      picker::Options opt;
      opt.allow_new = true;
      opt.not_here = place.not_here;
      pick_module_menu_at(app.state(), place.anchor, place.at, std::move(choose), opt);
    };
  }
  // The rows and the mode are those of the moment the picker opens.
  const FicheRows rows = block_part->table->selected_rows();
  const std::string m = *mode;
  // A position given by the row menu wins; otherwise the picker opens at the anchor's lower left
  // corner.
  PickPlace place{
      anchor, at.value_or(anchor ? anchor->mapToGlobal(anchor->rect().bottomLeft()) : QPoint()), {}};
  // Cards all of one module are not offered a move into it.
  if (const auto sources = card_actions::source_modules(picked(rows)); m == "move" && sources.size() == 1)
    place.not_here = sources.front();
  // The choice can arrive after this function has returned and even after the page has been
  // rebuilt, so the callback holds a guarded pointer and does nothing for a dead page.
  QPointer<Dashboard> self(this);
  pick_target(place, [self, m, rows](const std::string& target) {
    if (!self) return;
    // The rows captured at the opening are lent to _send_to for this one call. They must be
    // cleared afterwards, or a later call would act on them instead of the selection.
    self->_send_rows = rows;
    self->_send_to(m, target);
    self->_send_rows.reset();
  });
}

void Dashboard::_send_to(const std::string& mode, const std::string& target) {
  AppState& st = app.state();
  const FicheRows rows = _send_rows ? *_send_rows : block_part->table->selected_rows();
  // The root is tested as well as the target, because a new module typed under a pack's module is
  // not yet known as a pack module itself. A target without a separator is its own root.
  const std::string root = target.substr(0, target.find(SEP));
  if (st.is_pack_module(target) || st.is_pack_module(root)) {
    app.pack_readonly(this, QStringLiteral("Ce module"));
    return;
  }
  const auto cards = picked(rows);
  const bool move = mode == "move";
  // A pack card that is already in the target would not leave its module, so it does not trigger
  // this refusal.
  if (move && std::any_of(cards.begin(), cards.end(), [&](const Picked& p) {
        return p.module != target && AppState::is_pack_fiche(*p.fiche);
      })) {
    // A moved pack card would come back with its pack at the next start and could not be deleted.
    info(this, QStringLiteral("Déplacer"),
         QStringLiteral(
             "Une des fiches sélectionnées fait partie d'un pack Sollvanta\u00a0: elle ne peut pas être "
             "déplacée.\n\nCopiez-la plutôt\u00a0: la copie devient votre propre fiche."));
    return;
  }
  if (move) {
    // Stops only if every card is already in the target. With cards from both A and B moved to B,
    // there are two sources and the move goes on.
    const auto sources = card_actions::source_modules(cards);
    if (sources.size() == 1 && sources.front() == target) {
      info(this, QStringLiteral("Déplacer"), QStringLiteral("Ces fiches sont déjà dans ce module."));
      return;
    }
  }
  // Must come before the cards are moved or copied: the target may be a name just typed in the
  // picker, with no module behind it yet.
  card_actions::ensure_module(st.data, target);
  if (move)
    card_actions::move_cards(st.data, cards, target);
  else
    card_actions::copy_cards(st.data, cards, target, st.clock().today_str(),
                             [this](const std::string& ref) { return app.import_pack_picture(ref); });
  const bool saved = st.save_data(this);
  update_module_list();
  update_fiches_list();
  // A failed save has shown its error box: no success notice over it.
  if (saved) toast(this, card_actions::send_toast(rows.size(), move, target), 2600);
}

// ---------------------------------------------------------------- deletion and the row menu

void Dashboard::delete_fiche() {
  AppState& st = app.state();
  // The favourites view is not a real module and _need_module would refuse it, so it is let
  // through first. Deleting from it works because each row knows its card's own module.
  if (st.current_module != FAV_KEY && !_need_module(QStringLiteral("Veuillez sélectionner un module.")))
    return;
  const FicheRows rows = block_part->table->selected_rows();
  if (rows.empty()) {
    warn(this, QStringLiteral("Attention"), QStringLiteral("Sélectionnez au moins une fiche."));
    return;
  }
  // One pack card stops the whole deletion before the question is asked, and no part of the
  // selection is removed.
  if (std::any_of(rows.begin(), rows.end(),
                  [](const FicheRowRef& r) { return !text::is_falsy(card::PACK.value(*r->fiche)); })) {
    app.pack_readonly(this, QStringLiteral("Une des fiches sélectionnées"));
    return;
  }
  if (!confirm(this, QStringLiteral("Confirmation"),
               QStringLiteral("Supprimer ") + cards_text(rows.size()) + QStringLiteral("\u00a0?")))
    return;
  // The cards are removed by identity from each module they come from, not just from the current
  // one, since a selection in the favourites can span several modules.
  const auto cards = picked(rows);
  card_actions::remove_cards(st.data, card_actions::source_modules(cards), card_actions::identities(cards));
  const bool saved = st.save_data(this);
  // The sidebar and the table are remade even if the save failed, because the cards have already
  // left the data in memory.
  update_module_list();
  update_fiches_list();
  if (saved) toast(this, card_actions::delete_toast(rows.size()));
}

QMenu* Dashboard::_build_fiche_menu(const QPoint& pos) {
  FicheView* view = block_part->table->view;
  // The position is relative to the view's viewport, as indexAt expects. Below the last row the
  // index is invalid, and no menu opens.
  const QModelIndex index = view->indexAt(pos);
  if (!index.isValid()) return nullptr;
  // A right click inside a multiple selection keeps it; on a row outside it, that row is selected
  // first. This has to happen before the rows are read, or the menu would count and act on the
  // earlier selection.
  if (!view->selectionModel()->isRowSelected(index.row(), index.parent())) view->selectRow(index.row());
  const FicheRows rows = block_part->table->selected_rows();
  const QString n = cards_text(rows.size());
  QPointer<QWidget> anchor(view->viewport());
  const bool pack = any_pack_card(rows);
  auto* menu = new QMenu(this);
  connect(menu->addAction(pack ? QStringLiteral("👁  Voir") : QStringLiteral("👁  Ouvrir")),
          &QAction::triggered, this, [this] { open_selected_fiche(); });
  if (!pack) {
    QAction* edit = menu->addAction(QStringLiteral("✏  Modifier"));
    // The form edits one card at a time. The entry is greyed out for several cards, where
    // edit_fiche would only answer with its warning.
    edit->setEnabled(rows.size() == 1);
    connect(edit, &QAction::triggered, this, [this] { edit_fiche(); });
  }
  menu->addSeparator();
  // The click's position goes along in screen coordinates, so that the module picker opens where
  // the student clicked and not under the whole table.
  add_send_actions(this, menu, rows.size(), pack, anchor, view->viewport()->mapToGlobal(pos));
  menu->addSeparator();
  if (std::any_of(rows.begin(), rows.end(), [](const FicheRowRef& r) { return out_of_review(*r->fiche); }))
    connect(menu->addAction(QStringLiteral("▶️  Remettre ") + n + QStringLiteral(" en révision FSRS")),
            &QAction::triggered, this, [this] { _set_fiches_srs(true); });
  if (std::any_of(rows.begin(), rows.end(), [](const FicheRowRef& r) { return !out_of_review(*r->fiche); }))
    connect(menu->addAction(QStringLiteral("⏸️  Retirer ") + n + QStringLiteral(" de la révision FSRS")),
            &QAction::triggered, this, [this] { _set_fiches_srs(false); });
  // Deletion is left out for a selection with a pack card, as delete_fiche would refuse it.
  if (pack) return menu;
  menu->addSeparator();
  connect(menu->addAction(QStringLiteral("🗑  Supprimer ") + n), &QAction::triggered, this,
          [this] { delete_fiche(); });
  return menu;
}

void Dashboard::_fiche_menu(const QPoint& pos) {
  QMenu* menu = _build_fiche_menu(pos);
  if (!menu) return;
  _run_menu(menu, block_part->table->view->viewport()->mapToGlobal(pos));
}

// ---------------------------------------------------------------- opening cards

void Dashboard::edit_fiche() {
  if (app.state().current_module != FAV_KEY &&
      !_need_module(QStringLiteral("Veuillez sélectionner un module.")))
    return;
  const FicheRows rows = block_part->table->selected_rows();
  if (rows.size() != 1) {
    warn(this, QStringLiteral("Attention"), QStringLiteral("Sélectionnez une seule fiche."));
    return;
  }
  // The module comes from the row and not from the state, because in the favourites the current
  // module is not the one that holds the card. A false return leaves the sidebar and the table
  // untouched.
  if (app.edit_fiche(rows.front()->fiche, rows.front()->module)) {
    update_module_list();
    update_fiches_list();
  }
}

void Dashboard::open_selected_fiche() {
  const FicheRows rows = block_part->table->selected_rows();
  if (rows.empty()) return;
  // With several cards selected, browsing starts from the first one.
  app.browse_from(rows.front()->fiche);
}

void Dashboard::open_qcm() {
  AppState& st = app.state();
  FicheList cards;
  QString quiz_title;
  // The favourites are gathered across modules and get a fixed title. For a real module, the
  // branch below collects its own cards followed by those of the modules under it, in the order of
  // subtree_keys.
  if (st.current_module == FAV_KEY) {
    for (const auto& [module, f] : st.favorites()) cards.push_back(f);
    quiz_title = QStringLiteral("Favoris");
  } else {
    const auto name = _need_module(QStringLiteral("Veuillez sélectionner un module."));
    if (!name) return;
    for (const std::string& key : subtree_keys(st.data, *name)) {
      // The lookup is dereferenced directly because the keys have just been drawn from the same
      // data; nothing may change the modules during this loop.
      const FicheList own = cards_of(*st.data.get(key));
      cards.insert(cards.end(), own.begin(), own.end());
    }
    quiz_title = QString::fromStdString(leaf_of(*name));
  }
  app.quiz(cards, quiz_title);
}

void Dashboard::open_keyword_review() {
  const auto name = _need_module(QStringLiteral("Veuillez sélectionner un module."));
  if (!name) return;
  AppState& st = app.state();
  // The warning needs both the module's tree and the whole collection to be empty. An empty module
  // still opens the window as long as there are cards elsewhere.
  if (st.fiches_tree(*name).empty() && st.all_fiches().empty()) {
    warn(this, QStringLiteral("Attention"), QStringLiteral("Module vide."));
    return;
  }
  // Like pick_target, the default is installed only when no function is set. The window opens over
  // the main window, or over the page's own window when there is none.
  if (!run_keyword_dialog) {
    run_keyword_dialog = [this](const std::string& module) {
      return keyword_dialog(app.state(), app.theme(), app.main_window() ? app.main_window() : window(),
                            module);
    };
  }
  const std::optional<KeywordChoice> choice = run_keyword_dialog(*name);
  // Comes before the test for a cancel, so that the button is brought up to date however the
  // window was closed.
  update_keyword_button();
  if (!choice) return;
  // Only the mode "srs" starts a review of the chosen cards; any other mode browses them.
  if (choice->mode == "srs")
    app.srs_subset(choice->cards, choice->label);
  else
    app.browse_subset(choice->cards, choice->label);
}

void Dashboard::show_tools_menu() {
  app.show_tools_menu(tools_btn);
}

}  // namespace korvane
