/*
 * Builds the card of the module in progress and keeps its texts in step with the state's current
 * module. build makes the widgets with an empty name and an empty review button; _show_module
 * fills both, and the page calls it at the end of a refresh and after an accepted module choice. A
 * choice travels from mod_btn through _pick_module and the menu to HomePage::_on_module, which
 * stores it and comes back to _show_module. The card starts no session itself: its buttons emit
 * the page's signals or call its methods.
 */
#include "ui/home/continue_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "ui/kit/modal.h"
#include "ui/kit/module_picker.h"

#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "ui/home/home.h"
#include "ui/home/pieces.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

ContinueCard::ContinueCard(HomePage& page_) : page(page_) {}

// Runs once the page has set col_b, and before _show_module, which writes to mod_name and btn_srs
// without testing them.
void ContinueCard::build(const Theme& th, QVBoxLayout* body) {
  auto* cont = new Card;
  auto* cl = new QHBoxLayout(cont);
  cl->setContentsMargins(22, 14, 22, 14);
  cl->setSpacing(12);
  auto* text = new QVBoxLayout;
  text->setSpacing(2);
  text->addWidget(label(QStringLiteral("CONTINUER LÀ OÙ VOUS EN ÉTIEZ"),
                        {.size = 11, .weight = "bold", .color = th.role("fg_muted")}));
  auto* mrow = new QHBoxLayout;
  mrow->setSpacing(8);
  mod_name = label({}, {.size = 18, .weight = "bold"});
  mod_btn = ghost_button(QStringLiteral("changer ▾"),
                         {.on_click = [this] { _pick_module(); }, .height = 28, .size = 12});
  mod_btn->setToolTip(QStringLiteral("Choisir un autre module (dossiers, modules, sous-modules)"));
  mrow->addWidget(mod_name);
  mrow->addWidget(mod_btn);
  mrow->addStretch(1);
  text->addLayout(mrow);
  cl->addLayout(text, 1);
  btn_srs = color_button({}, page.col_b,
                         {.on_click = [this] { emit page.launch_srs(); },
                          .height = 40,
                          .radius = 10,
                          .size = 13,
                          .padding = "6px 16px"});
  cl->addWidget(btn_srs);
  cl->addWidget(ghost_button(QStringLiteral("👁  Explorer"),
                             {.on_click = [this] { emit page.launch_browse(); }, .height = 40}));
  cl->addWidget(ghost_button(QStringLiteral("📝  QCM"), {.on_click = [this] { page._qcm(); }, .height = 40}));
  body->addWidget(cont);
  cont_card = cont;
}

void ContinueCard::_show_module() {
  AppState& st = page.app.state();
  const std::optional<std::string>& current = st.current_module;
  mod_name->setText(home::module_label(current));
  if (current && !current->empty() && *current != FAV_KEY) mod_name->setToolTip(home::path_tip(*current));
  // With no current module the count is 0, so continue_due is never asked about a missing name.
  btn_srs->setText(home::review_label(current ? home::continue_due(st, *current) : 0));
}

QMenu* ContinueCard::_module_menu() {
  AppState& st = page.app.state();
  const std::string today = st.today();
  const NameSet excluded = st.due_rules().srs_excluded_modules();
  picker::Options opt;
  opt.current = st.current_module.value_or(std::string());
  opt.include_packs = true;
  opt.here_label = "▶  Tout le module (sous-modules compris)";
  opt.suffix = home::MenuSuffixes(st, today, excluded);
  opt.top = home::menu_head(st);
  // The guarded pointer turns null if the page is destroyed before the choice arrives, and the
  // choice is then dropped.
  QPointer<HomePage> self(&page);
  return build_module_menu(
      st, mod_btn,
      [self](const std::string& m) {
        if (self) self->_on_module(m);
      },
      opt);
}

void ContinueCard::_pick_module() {
  // With no module in the data there is nothing to choose from, so the button does nothing.
  if (page.app.state().data.empty()) return;
  // Takes over the menu that _module_menu hands out, so that it is deleted once run_menu has
  // returned.
  std::unique_ptr<QMenu> menu(_module_menu());
  run_menu(*menu, mod_btn->mapToGlobal(mod_btn->rect().bottomLeft()));
}

}  // namespace korvane
