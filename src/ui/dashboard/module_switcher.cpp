/*
 * Builds and opens the menu that switches the current module. The state and the sidebar supply the
 * names, counts, icons and folders, plan_module_switcher turns them into a tree of entries, and
 * build_module_switcher turns those into menus. Each hiding of the menu notes the time, which
 * may_reopen compares with the clock.
 */
#include "ui/dashboard/module_switcher.h"

#include <QLabel>
#include <QMenu>
#include <functional>

#include "core/dashboard/switcher.h"
#include "core/state/state.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/module_tree.h"
#include "ui/dashboard/page_header.h"
#include "ui/dashboard/sidebar.h"

namespace korvane {

namespace {

// A press on the title this soon after the switcher closed is the press that closed it.
constexpr double SWITCHER_REOPEN_S = 0.35;

}  // namespace

ModuleSwitcher::ModuleSwitcher(Dashboard& page_) : page(page_) {}

bool ModuleSwitcher::may_reopen() const {
  // Closed at 100.0 s, a press at 100.2 is refused and one at 100.4 accepted. Before any closing
  // the time counts as 0.
  return page.app.state().clock().monotonic() - _switcher_closed.value_or(0.0) > SWITCHER_REOPEN_S;
}

QMenu* ModuleSwitcher::build_module_switcher() {
  AppState& st = page.app.state();
  SwitcherInput in;
  in.names = st.module_names();
  if (in.names.empty()) return nullptr;
  in.current = st.current_module;
  in.icons = page.side().tree->icons;
  const std::vector<FolderRecord>& shown = page.side()._all_folders;
  // The folders the sidebar holds come first; the state's own list serves when it has none.
  in.folders = shown.empty() ? st.folders().list() : shown;
  for (const std::string& n : in.names) {
    const FicheListRef& list = st.data.get(n);
    in.counts[n] = list ? static_cast<long long>(list->size()) : 0;
    std::vector<ModuleFolder> mf = st.folders().module_folders(n);
    if (!mf.empty()) in.module_folders[n] = std::move(mf);
  }
  auto* menu = new QMenu(&page);
  // A std::function, because the lambda calls itself for submenus. Its captures by reference hold
  // since it runs only inside this call.
  std::function<void(QMenu*, const std::vector<SwitcherEntry>&)> fill =
      [&](QMenu* into, const std::vector<SwitcherEntry>& entries) {
        for (const SwitcherEntry& e : entries) {
          switch (e.kind) {
            case SwitcherEntry::Kind::separator:
              into->addSeparator();
              break;
            case SwitcherEntry::Kind::menu:
              fill(into->addMenu(menu_text(e.text)), e.children);
              break;
            case SwitcherEntry::Kind::action: {
              // Copied for the handler: the plan's entries are gone once the menu is filled, long
              // before a click.
              const std::string module = e.module;
              QObject::connect(into->addAction(menu_text(e.text)), &QAction::triggered, &page,
                               [this, module] {
                                 page.on_module_select(module);
                                 page.update_module_list();
                               });
              break;
            }
          }
        }
      };
  fill(menu, plan_module_switcher(in));
  QObject::connect(menu, &QMenu::aboutToHide, &page,
                   [this] { _switcher_closed = page.app.state().clock().monotonic(); });
  return menu;
}

void ModuleSwitcher::show_module_switcher() {
  QMenu* menu = build_module_switcher();
  if (!menu) return;
  QLabel* title = page.head().title;
  // The point is the title's bottom left corner, so the menu opens just below it.
  page._run_menu(menu, title->mapToGlobal(QPoint(0, title->height())));
}

}  // namespace korvane
