/*
 * Collects the cards to translate under a module and hands them to the background job. The checks
 * run in order: a known module, at least one card to do, a saved key, no job already running. The
 * first that fails shows its box and returns, so the student is asked for a key only when there is
 * work for it.
 */
#include "ui/translation/module_command.h"

#include "core/review/translation.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/text/french.h"
#include "ui/kit/widgets.h"
#include "ui/translation/live.h"

namespace korvane::traduction {

void translate_module_dialog(JobHost& host, const std::function<void()>& open_ai, const std::string& module) {
  const QString title = QStringLiteral("Traduire");
  const ModuleCollection& data = host.state().data;
  if (module.empty() || !data.contains(module)) {
    warn(host.main_window(), title, QStringLiteral("Sélectionnez d'abord un module."));
    return;
  }
  FicheList kept;
  for (const std::string& name : subtree_keys(data, module))
    if (const FicheListRef list = data.get(name))
      for (const FicheRef& f : *list)
        if (is_card(f) && needs(f.get())) kept.push_back(f);
  if (kept.empty()) {
    info(host.main_window(), title,
         QStringLiteral("Aucune fiche en anglais à traduire dans ce module (ou déjà traduites)."));
    return;
  }
  const Json keys = api_key();
  if (keys.empty()) {
    ask_key(host.main_window(), true, open_ai);
    return;
  }
  // start() refuses while a job runs and its result is not read below; without this test the toast
  // would announce a job that never began.
  if (running()) {
    warn(host.main_window(), title,
         QStringLiteral("Une traduction de module est déjà en cours (pastille en bas à droite). Attendez la "
                        "fin, ou cliquez dessus pour l'arrêter."));
    return;
  }
  const QString label = QString::fromStdString(leaf_of(module));
  start(host, kept, keys, label);
  toast(host.main_window(),
        "🌐 " + fr::count(static_cast<long long>(kept.size()), u"fiche") + " de « " + label +
            " » en cours de traduction\u00a0: continuez à travailler (pastille en bas à droite)",
        4500);
}

}  // namespace korvane::traduction
