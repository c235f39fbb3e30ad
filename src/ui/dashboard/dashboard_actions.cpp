// The dashboard's actions on the cards of its table and the card openers: type filter, stars,
// review on and off, copy and move, deletion, the row menu, editing, browsing, the QCM training
// and the review by keyword. The rules without widgets are in core/dashboard/card_actions.

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <set>

#include "core/dashboard/card_actions.h"
#include "core/state/module_tree.h"
#include "core/storage/constants.h"
#include "core/text/summaries.h"
#include "core/text/values.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/kit/module_picker.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

using card_actions::Picked;

std::vector<Picked> picked(const FicheRows& rows) {
  std::vector<Picked> out;
  out.reserve(rows.size());
  for (const FicheRowRef& r : rows) out.push_back({r->module, r->fiche});
  return out;
}

FicheList cards_of_rows(const FicheRows& rows) {
  FicheList out;
  out.reserve(rows.size());
  for (const FicheRowRef& r : rows) out.push_back(r->fiche);
  return out;
}

bool out_of_review(const Fiche& f) {
  return text::member(f, "hors_srs") == true;
}

// The first footer button whose caption holds the word, else the table itself.
QWidget* footer_anchor(FicheTable* table, const QString& word) {
  for (QPushButton* b : table->_action_btns)
    if (b->text().contains(word)) return b;
  return table;
}

// A menu opening just above the anchor, left edges aligned.
QPoint above(QWidget* anchor, QMenu* menu) {
  return anchor->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height());
}

QString n_text(size_t n) {
  return QString::number(n);
}

}  // namespace

std::optional<std::string> Dashboard::_need_module(const QString& message) {
  const auto& current = app.state().current_module;
  if (current && !current->empty() && app.state().data.contains(*current)) return *current;
  warn(this, QStringLiteral("Attention"), message);
  return std::nullopt;
}

void Dashboard::_after_srs_change(bool off, int days) {
  update_module_list();
  update_fiches_list();
  if (off)
    toast(this,
          QStringLiteral(
              "⏸️ Retiré de la révision : ces fiches ne sont plus comptées « à réviser »"),
          3000);
  else if (days != 0)
    toast(this,
          QStringLiteral("▶️ Remis en révision · fiches dues étalées sur ") + QString::number(days) +
              QStringLiteral(" jours (") + QString::number(app.state().spread_per_day()) +
              QStringLiteral(" max. par jour)"),
          3500);
  else
    toast(this, QStringLiteral("▶️ Remis en révision FSRS"), 2200);
}

// ---------------------------------------------------------------- type filter and selection

void Dashboard::_cycle_type_filter() {
  AppState& st = app.state();
  // The cards of the view before any table filter: the favourites, the module's own cards, or its
  // sub-modules' cards when the module itself holds none.
  FicheList cards;
  if (st.current_module && *st.current_module == FAV_KEY) {
    for (const auto& [module, f] : st.favorites()) cards.push_back(f);
  } else if (st.current_module && st.data.contains(*st.current_module)) {
    cards = cards_of(*st.data.get(*st.current_module));
    if (cards.empty()) cards = st.fiches_tree(*st.current_module);
  }
  std::set<QString> present;
  for (const FicheRef& f : cards) present.insert(summaries::fiche_kind(*f).label);
  const auto ordered = card_actions::ordered_kinds({present.begin(), present.end()});
  _type_filter = card_actions::next_type_filter(ordered, _type_filter);
  update_fiches_list();
  if (!_type_filter) toast(this, QStringLiteral("Toutes les fiches, dans leur ordre d'origine"), 1600);
}

void Dashboard::_fav_selected() {
  const FicheRows rows = table->selected_rows();
  if (rows.empty()) return;
  const auto cards = picked(rows);
  const bool on = card_actions::star_target(cards);
  // One write of the cards file for the whole selection.
  const bool saved = card_actions::set_stars(cards, on) == 0 || app.state().save_data(this);
  for (const FicheRowRef& r : rows) {
    r->fav = on;
    table->refresh_row(r);
  }
  update_module_list();
  if (saved) toast(this, card_actions::star_toast(rows.size(), on));
}

QMenu* Dashboard::_build_srs_menu() {
  const FicheRows rows = table->selected_rows();
  if (rows.empty()) return nullptr;
  const QString n = n_text(rows.size());
  const bool any_in =
      std::any_of(rows.begin(), rows.end(), [](const FicheRowRef& r) { return !out_of_review(*r->fiche); });
  const bool any_out =
      std::any_of(rows.begin(), rows.end(), [](const FicheRowRef& r) { return out_of_review(*r->fiche); });
  auto* menu = new QMenu(this);
  if (any_in)
    connect(menu->addAction(QStringLiteral("⏸  Retirer ") + n +
                            QStringLiteral(" fiche(s) de la révision FSRS")),
            &QAction::triggered, this, [this] { _set_fiches_srs(false); });
  if (any_out)
    connect(menu->addAction(QStringLiteral("▶️  Remettre ") + n +
                            QStringLiteral(" fiche(s) en révision FSRS")),
            &QAction::triggered, this, [this] { _set_fiches_srs(true); });
  return menu;
}

void Dashboard::_srs_selected_menu() {
  QMenu* menu = _build_srs_menu();
  if (!menu) return;
  _run_menu(menu, above(footer_anchor(table, QStringLiteral("Révision")), menu));
}

void Dashboard::_set_fiches_srs(bool on) {
  const FicheRows rows = table->selected_rows();
  if (rows.empty()) return;
  AppState& st = app.state();
  const int days = st.set_fiches_srs(cards_of_rows(rows), on, this);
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
  const size_t n = table->selected_rows().size();
  auto* menu = new QMenu(this);
  QPointer<QWidget> at(anchor);
  connect(menu->addAction(QStringLiteral("📋  Copier ") + n_text(n) + QStringLiteral(" fiche(s) vers…")),
          &QAction::triggered, this, [this, at] { send_fiches("copy", at.data()); });
  connect(
      menu->addAction(QStringLiteral("➡️  Déplacer ") + n_text(n) + QStringLiteral(" fiche(s) vers…")),
      &QAction::triggered, this, [this, at] { send_fiches("move", at.data()); });
  return menu;
}

void Dashboard::send_fiches(std::optional<std::string> mode, QWidget* anchor) {
  if (table->selected_rows().empty()) {
    warn(this, QStringLiteral("Attention"), QStringLiteral("Sélectionnez au moins une fiche."));
    return;
  }
  if (!anchor) anchor = footer_anchor(table, QStringLiteral("Copier"));
  if (!mode) {
    QMenu* menu = _build_send_menu(anchor);
    _run_menu(menu, above(anchor, menu));
    return;
  }
  if (!pick_target) {
    pick_target = [this](QWidget* at, std::function<void(const std::string&)> choose) {
      picker::Options opt;
      opt.allow_new = true;
      pick_module_menu(app.state(), at, {}, std::move(choose), opt);
    };
  }
  // The rows and the mode are those of the moment the picker opens.
  const FicheRows rows = table->selected_rows();
  const std::string m = *mode;
  QPointer<Dashboard> self(this);
  pick_target(anchor, [self, m, rows](const std::string& target) {
    if (!self) return;
    self->_send_rows = rows;
    self->_send_to(m, target);
    self->_send_rows.reset();
  });
}

void Dashboard::_send_to(const std::string& mode, const std::string& target) {
  AppState& st = app.state();
  const FicheRows rows = _send_rows ? *_send_rows : table->selected_rows();
  const std::string root = target.substr(0, target.find(SEP));
  if (st.is_pack_module(target) || st.is_pack_module(root)) {
    app.pack_readonly(this, QStringLiteral("Ce module"));
    return;
  }
  const auto cards = picked(rows);
  const bool move = mode == "move";
  if (move && std::any_of(cards.begin(), cards.end(), [&](const Picked& p) {
        return p.module != target && AppState::is_pack_fiche(*p.fiche);
      })) {
    // A moved pack card would come back with its pack at the next start and could not be deleted.
    info(
        this, QStringLiteral("Déplacer"),
        QStringLiteral("Une des fiches sélectionnées fait partie d'un pack Sollvanta : elle ne peut pas être "
                       "déplacée.\n\nCopiez-la plutôt : la copie devient votre propre fiche."));
    return;
  }
  if (move) {
    const auto sources = card_actions::source_modules(cards);
    if (sources.size() == 1 && sources.front() == target) {
      info(this, QStringLiteral("Déplacer"), QStringLiteral("Ces fiches sont déjà dans ce module."));
      return;
    }
  }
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
  if (st.current_module != FAV_KEY && !_need_module()) return;
  const FicheRows rows = table->selected_rows();
  if (rows.empty()) {
    warn(this, QStringLiteral("Attention"), QStringLiteral("Sélectionnez au moins une fiche."));
    return;
  }
  if (std::any_of(rows.begin(), rows.end(),
                  [](const FicheRowRef& r) { return !text::is_falsy(text::member(*r->fiche, "_pack")); })) {
    app.pack_readonly(this, QStringLiteral("Une des fiches sélectionnées"));
    return;
  }
  if (!confirm(this, QStringLiteral("Confirmation"),
               QStringLiteral("Supprimer ") + n_text(rows.size()) + QStringLiteral(" fiche(s) ?")))
    return;
  const auto cards = picked(rows);
  card_actions::remove_cards(st.data, card_actions::source_modules(cards), card_actions::identities(cards));
  const bool saved = st.save_data(this);
  update_module_list();
  update_fiches_list();
  if (saved) toast(this, card_actions::delete_toast(rows.size()));
}

QMenu* Dashboard::_build_fiche_menu(const QPoint& pos) {
  FicheView* view = table->view;
  const QModelIndex index = view->indexAt(pos);
  if (!index.isValid()) return nullptr;
  if (!view->selectionModel()->isRowSelected(index.row(), index.parent())) view->selectRow(index.row());
  const FicheRows rows = table->selected_rows();
  const QString n = n_text(rows.size());
  QPointer<QWidget> anchor(view->viewport());
  auto* menu = new QMenu(this);
  connect(menu->addAction(QStringLiteral("👁  Ouvrir")), &QAction::triggered, this,
          [this] { open_selected_fiche(); });
  QAction* edit = menu->addAction(QStringLiteral("✏  Modifier"));
  edit->setEnabled(rows.size() == 1);
  connect(edit, &QAction::triggered, this, [this] { edit_fiche(); });
  menu->addSeparator();
  connect(menu->addAction(QStringLiteral("📋  Copier ") + n + QStringLiteral(" fiche(s) vers…")),
          &QAction::triggered, this, [this, anchor] { send_fiches("copy", anchor.data()); });
  connect(menu->addAction(QStringLiteral("➡️  Déplacer ") + n + QStringLiteral(" fiche(s) vers…")),
          &QAction::triggered, this, [this, anchor] { send_fiches("move", anchor.data()); });
  menu->addSeparator();
  if (std::any_of(rows.begin(), rows.end(), [](const FicheRowRef& r) { return out_of_review(*r->fiche); }))
    connect(menu->addAction(QStringLiteral("▶️  Remettre ") + n +
                            QStringLiteral(" fiche(s) en révision FSRS")),
            &QAction::triggered, this, [this] { _set_fiches_srs(true); });
  if (std::any_of(rows.begin(), rows.end(), [](const FicheRowRef& r) { return !out_of_review(*r->fiche); }))
    connect(menu->addAction(QStringLiteral("⏸️  Retirer ") + n +
                            QStringLiteral(" fiche(s) de la révision FSRS")),
            &QAction::triggered, this, [this] { _set_fiches_srs(false); });
  menu->addSeparator();
  connect(menu->addAction(QStringLiteral("🗑  Supprimer ") + n + QStringLiteral(" fiche(s)")),
          &QAction::triggered, this, [this] { delete_fiche(); });
  return menu;
}

void Dashboard::_fiche_menu(const QPoint& pos) {
  QMenu* menu = _build_fiche_menu(pos);
  if (!menu) return;
  _run_menu(menu, table->view->viewport()->mapToGlobal(pos));
}

// ---------------------------------------------------------------- opening cards

void Dashboard::edit_fiche() {
  if (app.state().current_module != FAV_KEY && !_need_module()) return;
  const FicheRows rows = table->selected_rows();
  if (rows.size() != 1) {
    warn(this, QStringLiteral("Attention"), QStringLiteral("Sélectionnez une seule fiche."));
    return;
  }
  if (app.edit_fiche(rows.front()->fiche, rows.front()->module)) {
    update_module_list();
    update_fiches_list();
  }
}

void Dashboard::open_selected_fiche() {
  const FicheRows rows = table->selected_rows();
  if (rows.empty()) return;
  app.browse_from(rows.front()->fiche);
}

void Dashboard::open_qcm() {
  AppState& st = app.state();
  FicheList cards;
  QString title;
  if (st.current_module == FAV_KEY) {
    for (const auto& [module, f] : st.favorites()) cards.push_back(f);
    title = QStringLiteral("Favoris");
  } else {
    const auto name = _need_module();
    if (!name) return;
    for (const std::string& key : subtree_keys(st.data, *name)) {
      const FicheList own = cards_of(*st.data.get(key));
      cards.insert(cards.end(), own.begin(), own.end());
    }
    title = QString::fromStdString(leaf_of(*name));
  }
  app.quiz(cards, title);
}

void Dashboard::open_keyword_review() {
  const auto name = _need_module();
  if (!name) return;
  AppState& st = app.state();
  if (st.fiches_tree(*name).empty() && st.all_fiches().empty()) {
    warn(this, QStringLiteral("Attention"), QStringLiteral("Module vide."));
    return;
  }
  if (!run_keyword_dialog) {
    run_keyword_dialog = [this](const std::string& module) {
      return keyword_dialog(app.state(), app.theme(), app.main_window() ? app.main_window() : window(),
                            module);
    };
  }
  const std::optional<KeywordChoice> choice = run_keyword_dialog(*name);
  update_keyword_button();
  if (!choice) return;
  if (choice->mode == "srs")
    app.srs_subset(choice->cards, choice->label);
  else
    app.browse_subset(choice->cards, choice->label);
}

void Dashboard::translate_module() {
  app.translate_module(app.state().current_module);
}

void Dashboard::show_tools_menu() {
  app.show_tools_menu(tools_btn);
}

}  // namespace korvane
