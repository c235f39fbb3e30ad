/*
 * Turns the node tree of picker::build into nested menus and runs them at a point on the screen.
 * An entry either hands its key straight to the caller's callback or asks for a name first, and
 * the checked name goes to the same callback. The pick functions own the menu until run_menu
 * returns, and its submenus go with it.
 */
#include "ui/kit/module_picker.h"

#include <memory>

#include "core/state/module_tree.h"
#include "ui/kit/modal.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// An empty parent asks for a top-level module, any other for a sub-module of it.
void ask_new(AppState& st, QWidget* anchor, const std::string& parent, const ChooseModule& choose,
             const std::string& new_name, bool include_packs) {
  const QString title =
      parent.empty() ? QStringLiteral("Nouveau module") : QStringLiteral("Nouveau sous-module");
  const QString prompt = parent.empty()
                             ? QStringLiteral("Nom du nouveau module\u00a0:")
                             : QStringLiteral("Nom du sous-module de « ") +
                                   QString::fromStdString(leaf_of(parent)) + QStringLiteral(" »\u00a0:");
  const auto answer =
      ask_text(anchor ? anchor->window() : nullptr, title, prompt, QString::fromStdString(new_name));
  // A cancelled prompt goes in as an empty name, so the check alone settles both cases. The notice
  // and the chosen key are then handled independently of each other.
  const picker::NameOutcome out =
      picker::check_new_name(st, parent, answer ? answer->toStdString() : std::string(), include_packs);
  if (out.notice)
    warn(anchor, QString::fromStdString(out.notice->first), QString::fromStdString(out.notice->second));
  if (out.chosen && choose) choose(*out.chosen);
}

void fill(QMenu* menu, const std::vector<picker::Node>& nodes, AppState& st, QWidget* anchor,
          const ChooseModule& choose, const std::string& new_name, bool include_packs) {
  for (const picker::Node& n : nodes) {
    switch (n.kind) {
      case picker::Node::Kind::Separator:
        menu->addSeparator();
        break;
      case picker::Node::Kind::Menu: {
        QMenu* sub = menu->addMenu(menu_text(n.label));
        // Here the submenu becomes the context of its entries' connections.
        fill(sub, n.children, st, anchor, choose, new_name, include_packs);
        break;
      }
      case picker::Node::Kind::Entry: {
        QAction* a = menu->addAction(menu_text(n.label));
        // The key is copied because the node list is a temporary of build_module_menu, gone before
        // an entry can be triggered. The state is only referenced and must outlive the menu.
        const std::string key = n.key;
        if (n.action == picker::Node::Action::Choose)
          QObject::connect(a, &QAction::triggered, menu, [choose, key] {
            if (choose) choose(key);
          });
        else
          QObject::connect(a, &QAction::triggered, menu, [&st, anchor, key, choose, new_name, include_packs] {
            ask_new(st, anchor, key, choose, new_name, include_packs);
          });
        break;
      }
    }
  }
}

}  // namespace

QString menu_text(const std::string& text) {
  // Qt draws "&&" as one "&": "R&D" is passed as "R&&D" and reads "R&D".
  return QString::fromStdString(text).replace(u'&', QStringLiteral("&&"));
}

QMenu* build_module_menu(AppState& st, QWidget* anchor, ChooseModule choose, const picker::Options& opt,
                         const std::string& new_name) {
  auto* menu = new QMenu(anchor);
  fill(menu, picker::build(st, opt), st, anchor, choose, new_name, opt.include_packs);
  return menu;
}

void pick_module_menu(AppState& st, QWidget* anchor, const std::string& current, ChooseModule choose,
                      picker::Options opt, const std::string& new_name) {
  // Replaces whatever current value the caller's options held.
  opt.current = current;
  std::unique_ptr<QMenu> menu(build_module_menu(st, anchor, std::move(choose), opt, new_name));
  // Without an anchor the menu opens at the global point (0, 0).
  const QPoint at = anchor ? anchor->mapToGlobal(anchor->rect().bottomLeft()) : QPoint();
  run_menu(*menu, at);
}

void pick_module_menu_at(AppState& st, QWidget* anchor, const QPoint& at, ChooseModule choose,
                         picker::Options opt) {
  std::unique_ptr<QMenu> menu(build_module_menu(st, anchor, std::move(choose), opt));
  run_menu(*menu, at);
}

}  // namespace korvane
