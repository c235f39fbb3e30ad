// The controller's launchers: review windows and page refresh, tool windows, card editing.

#include <QDialog>
#include <QStackedWidget>

#include "core/error.h"
#include "core/review/choice.h"
#include "core/state/state.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/dashboard/dashboard.h"
#include "ui/home/home.h"
#include "ui/kit/anim.h"
#include "ui/kit/page_background.h"
#include "ui/kit/widgets.h"
#include "ui/music/music.h"
#include "ui/review/review_window.h"

namespace korvane {

namespace {

// Message boxes need an owner: a null parent falls back to the main window. The pointer stays
// owned by whoever held it before.
QWidget* or_window(QWidget* parent, KorvaneApp& app) {
  return parent ? parent : app.window.get();
}

}  // namespace

// ---------------------------------------------------------------- reviews

std::optional<std::string> KorvaneApp::need_module() {
  // Favourites pass before the lookup in the data, so that key is accepted even when no module is
  // stored under it. An absent or empty name, or one no longer in the data, gives the warning and
  // nullopt, and the caller then simply returns.
  const auto& current = state->current_module;
  if (current && *current == FAV_KEY) return std::string(FAV_KEY);
  if (!current || current->empty() || !state->data.contains(*current)) {
    warn(window.get(), QStringLiteral("Attention"),
         QStringLiteral("Veuillez d'abord sélectionner ou créer un module."));
    return std::nullopt;
  }
  // A copy, so a later change of the current module does not alter what the launcher is working
  // on.
  return *current;
}

// Collects what the window needs into a request before any window exists. If browse_cards throws
// an Error, its text becomes a warning and neither the history nor the music is touched.
void KorvaneApp::start_browse(std::optional<int> start_index, std::optional<FicheList> subset,
                              std::optional<std::string> label, FicheRef start_fiche) {
  auto need = need_module();
  if (!need) return;
  const std::string module = *need;
  review::TableFilter table;
  // The dashboard's table narrows the browse only while that page is the one shown; from the home
  // page the filter stays at its default.
  if (dashboard_shown()) {
    Dashboard::TableFilter shown = dashboard->table_filter(module);
    table = {std::move(shown.ids), std::move(shown.label)};
  }
  BrowseRequest request;
  try {
    request = review::browse_cards(*state, module,
                                   {start_index, std::move(subset), std::move(label), std::move(start_fiche)},
                                   services.keyword_filter, table);
  } catch (const Error& e) {
    warn(window.get(), QStringLiteral("Attention"), QString::fromUtf8(e.what()));
    return;
  }
  // Remembered only once the request is built, so a refused opening leaves the history as it was.
  state->history().remember_module(module, window.get());
  _review_opened(services.make_browse(*this, std::move(request)));
}

// An empty due list ends in one of three ways: an excluded module gets an explanation, a finished
// subset gets congratulations, and a finished whole module gets the dialog for working ahead.
void KorvaneApp::start_srs(std::optional<FicheList> subset, std::optional<std::string> label) {
  auto need = need_module();
  if (!need) return;
  const std::string module = *need;
  // The subset is passed without being moved because it is tested again below to choose the
  // message.
  SrsRequest request = review::srs_cards(*state, module, subset, std::move(label));
  if (request.due.empty()) {
    // Tested before the confetti: an excluded module with nothing due is not a finished one.
    if (state->due_rules().srs_excluded_modules().contains(module)) {
      info(window.get(), QStringLiteral("Hors révision FSRS"),
           QStringLiteral(
               "⏸️ Ce module est retiré de la révision FSRS\u00a0: ses fiches restent consultables "
               "(exploration "
               "libre, mot-clé, QCM) mais ne sont pas planifiées.\n\nPour le remettre\u00a0: clic droit sur "
               "le "
               "module (ou son dossier) → ▶️ Remettre en révision FSRS."));
      return;
    }
    confetti(link(), window.get());
    if (subset)
      info(window.get(), QStringLiteral("Exceptionnel\u00a0!"),
           QStringLiteral("🎉 Bravo Docteur\u00a0! Aucune fiche à réviser aujourd'hui dans cette sélection."));
    else
      services.ahead_dialog(*this, module, true);
    return;
  }
  state->history().remember_module(module, window.get());
  _review_opened(services.make_srs(*this, std::move(request)));
}

// The module comes from the caller, so need_module is not asked. With no card to show it returns
// silently and the current module is unchanged; otherwise that module becomes the current one
// before the window opens.
void KorvaneApp::start_srs_ahead(const std::string& module, int days) {
  SrsRequest request = review::ahead_cards(*state, module, days);
  if (request.due.empty()) return;
  state->current_module = module;
  _review_opened(services.make_srs(*this, std::move(request)));
}

// Last step shared by the three launchers above. Entering review on the music side is paired with
// leaving it in the finished handler, so the window must end through QDialog's finished signal.
void KorvaneApp::_review_opened(QDialog* win) {
  music->enter_review();
  // The main window is the connection's context, so the handler is dropped if that window is
  // destroyed first. Music and page refresh come before the companion calls, out of reach of their
  // exceptions.
  QObject::connect(win, &QDialog::finished, window.get(), [this, win](int) {
    music->leave_review();
    refresh_current();
    try {
      services.chibi_pause_main(*this, false);
      services.chibi_after_review(*this, win);
    } catch (...) {
      // The companion never stands in the way of the page refresh.
    }
  });
  // The page's companion hides while the window is open.
  if (chibi) {
    // An unfilled slot throws std::bad_function_call, which is swallowed here too, and the review
    // still opens.
    try {
      services.chibi_pause_main(*this, true);
    } catch (...) {
    }
  }
  // Returns at once, so the launchers finish while the review is still open; work for the end of
  // the session belongs in the finished handler.
  win->show();
}

// An empty string counts as no selection. A real one becomes the current module first, then the
// dashboard updates its list before selecting in it, so a module just added can be found there.
void KorvaneApp::refresh_current(std::optional<std::string> select) {
  if (select && !select->empty()) state->current_module = *select;
  if (dashboard_shown()) {
    if (select && !select->empty()) {
      dashboard->update_module_list();
      dashboard->on_module_select(*select, true);
    } else {
      dashboard->refresh_cards();
    }
  } else if (home) {
    home->refresh();
  }
}

void KorvaneApp::refresh_counts_live() {
  // Either page's counts walk the whole collection: behind the review window they would cost
  // every grade that much for figures no one reads. The page counts once the window has closed,
  // or when it shows again.
  if (dashboard_shown())
    dashboard->refresh_counts_when_shown();
  else if (home)
    home->refresh_when_shown();
}

void KorvaneApp::rebuild_keep_view() {
  // Read now and captured by value, because the pages are rebuilt before the answer is used.
  bool on_dashboard = dashboard_shown();
  // Drafts are kept immediately, while the form that holds them still exists.
  if (dashboard && dashboard->form_panel()) dashboard->form_panel()->keep_drafts();
  // Asked from a window over the pages: the old pages go once their handlers have returned.
  QTimer::singleShot(0, window.get(), [this, on_dashboard] {
    build_pages();
    if (on_dashboard)
      show_dashboard();
    else
      show_home();
  });
}

// ---------------------------------------------------------------- tool windows

bool KorvaneApp::open(std::string_view key, QWidget* parent) {
  // An entry registered with an empty opener counts as an unknown key. True means the opener was
  // called, not that the user completed anything.
  auto it = services.windows.find(key);
  if (it == services.windows.end() || !it->second.open) return false;
  it->second.open(*this, parent);
  return true;
}

// Both pages are asked, not just the visible one, so the hidden page does not come back with an
// old pet.
void KorvaneApp::refresh_pet() {
  if (home && home->sky) home->sky->refresh_pet();
  if (dashboard && dashboard->sky()) dashboard->sky()->refresh_pet();
}

// ---------------------------------------------------------------- card editing

void KorvaneApp::pack_readonly(QWidget* parent, const QString& what) {
  info(or_window(parent, *this), QStringLiteral("Pack"),
       what + QStringLiteral(
                  " fait partie d'un pack Sollvanta\u00a0: lecture seule.\n\nVotre progression (révisions, "
                  "favoris) est bien enregistrée."));
}

// Returns what the chosen editor reports; an invalid card or a pack card gives false, the latter
// after the read-only message.
bool KorvaneApp::edit_fiche(const FicheRef& fiche, QWidget* parent, std::optional<std::string> module) {
  if (!is_card(fiche)) return false;
  if (AppState::is_pack_fiche(*fiche)) {
    pack_readonly(parent);
    return false;
  }
  // Favourites are not the module a card is stored in, so that key, like a missing or unknown
  // name, is replaced by the card's own module.
  if (!module || *module == FAV_KEY || !state->data.contains(*module)) module = state->module_of(fiche);
  // A card without a type yields a null value, which differs from the string, and goes to the
  // ordinary dialog.
  if (fiche->value(card::TYPE.key, Json()) == Json("image_occlusion")) {
    std::string m = module && !module->empty() ? *module : state->current_module.value_or("");
    return services.edit_occlusion_flow(*this, fiche, m, parent);
  }
  return services.edit_fiche_dialog(*this, fiche, parent);
}

void KorvaneApp::create_occlusion() {
  auto module = need_module();
  if (!module) return;
  // need_module lets favourites through, but a new card needs a real module that can be written
  // to, hence this second check.
  if (*module == FAV_KEY || state->is_pack_module(*module)) {
    warn(window.get(), QStringLiteral("Attention"),
         QStringLiteral(
             "Choisissez d'abord un de vos modules pour ranger la nouvelle fiche (les modules des packs "
             "sont en lecture seule)."));
    return;
  }
  if (services.create_occlusion_flow(*this, *module, nullptr)) refresh_current();
}

}  // namespace korvane
