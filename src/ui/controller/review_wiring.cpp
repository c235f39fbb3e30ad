/*
 * Assembles the review windows from the controller's requests and plugs in what reacts to a
 * session. A factory creates a host over the controller, builds the window on it, then hands the
 * host to the window, so both live equally long. The host's constructor fills the table of
 * services, through which a grade reaches the pet, mini-game, badges and companion. Requests the
 * window makes of the program go back through the host's overrides to the controller.
 */
#include "ui/controller/review_wiring.h"
#include "core/text/search.h"
#include "ui/controller/services.h"

#include <QTimer>
#include <memory>

#include "core/companion/companion.h"
#include "core/play/badges.h"
#include "core/play/minijeu.h"
#include "core/play/pet.h"
#include "core/review/choice.h"
#include "core/review/plates.h"
#include "core/state/state.h"
#include "core/storage/values.h"
#include "ui/companion/companion.h"
#include "ui/companion/life.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/controller/srs_windows_wiring.h"
#include "ui/dashboard/dashboard.h"
#include "ui/home/home.h"
#include "ui/kit/anim.h"
#include "ui/kit/theme.h"
#include "ui/music/music.h"
#include "ui/play/study_cat.h"
#include "ui/review/browse_window.h"
#include "ui/review/cardview.h"
#include "ui/review/srs_window.h"
#include "ui/srs_windows/session_summary.h"
#include "ui/translation/live.h"

namespace korvane {
namespace {

// The study cat as the review window drives it: the widget is both, so that Qt's parent owns it.
class StudyCatCompanion : public StudyCat, public StudyCompanion {
 public:
  // The state is kept by reference for later scale computations, so it must outlive the cat.
  StudyCatCompanion(AppState& state, const pet::PetLook& look_, QWidget* window)
      : StudyCat(state, look_, window), state_(state) {}

  QWidget* widget() override { return this; }
  double scale() const override { return k; }
  // The scale is worked out from the window's height and the card's width, then applied; the
  // result is what set_scale reports.
  bool fit(int window_height, int card_width) override {
    return set_scale(companion::study_scale(state_, window_height, card_width));
  }
  // The StudyCat qualifier here and in the two reactions below reaches the widget's own version;
  // without it each method would call itself.
  void wake() override { StudyCat::wake(); }
  void react(srs::Grade grade) override { StudyCat::react(grade); }
  void react(study::Cue cue) override { StudyCat::react(cue); }

 private:
  const AppState& state_;
};

}  // namespace

ReviewServices default_review_services() {
  ReviewServices s;
  s.pet_on_rating = [](AppState& state, QWidget* parent) { return pet::on_rating(state, parent); };
  s.pet_daily_bonus = [](AppState& state, QWidget* parent) { return pet::daily_bonus(state, parent); };
  // Built afresh at each call, so the window reads the present number of croquettes rather than a
  // stored one.
  s.pet_status = [](const AppState& state) {
    return PetStatus{.adopted = pet::adopted(state),
                     .name = text::text_or(pet::data(state), "name"),
                     .croquettes = pet::croquettes(state),
                     .cap = pet::CAP};
  };
  s.minijeu_on_rating = [](AppState& state) { return minijeu::on_rating(state); };
  s.minijeu_give_token = [](AppState& state, QWidget* parent) { return minijeu::give_token(state, parent); };
  s.note_rating = [](AppState& state, const std::string& module) { companion::note_rating(state, module); };
  s.check_mastery = [](AppState& state, const std::string& module, QWidget* parent) {
    return badges::check_mastery(state, module, parent);
  };
  s.badges_on_rating = [](AppState& state, srs::Grade grade, QWidget* parent) {
    return badges::on_rating(state, grade, parent);
  };
  // Null means no cat for this session, either because the study cat is disabled or because there
  // is no look to draw. Otherwise the window passed in becomes the Qt parent and deletes the cat.
  s.study_cat = [](ReviewHost& app, QWidget* window) -> StudyCompanion* {
    AppState& state = app.state();
    if (!companion::study_enabled(state)) return nullptr;
    std::optional<pet::PetLook> look = companion::study_look(state);
    if (!look) return nullptr;
    return new StudyCatCompanion(state, *look, window);
  };
  s.attach_review = [](ReviewHost& app, ReviewWindow& win) {
    // A window without a card view passes null for the card and for its bottom padding, since the
    // address of a member cannot be taken through a null card.
    win.chibi = chibi::attach_review(app.state(), &win, win.card, win.card ? &win.card->bottom_pad : nullptr);
  };
  s.chibi_on_rating = [](ReviewWindow& win, srs::Grade grade) { chibi::on_rating(win.chibi, grade); };
  ReviewTranslation& t = s.translation;
  t.live_batch = traduction::LIVE_BATCH;
  t.cached = [](const Fiche& fiche) { return traduction::cached(fiche); };
  t.looks_english = [](const Fiche& fiche) { return traduction::looks_english(fiche); };
  t.needs = [](const Fiche* fiche) { return traduction::needs(fiche); };
  t.inflight = [](const Fiche* fiche) { return traduction::inflight(fiche); };
  // The completion callback is moved along, as this lambda owns its copy and has no further use
  // for it.
  t.translate_many = [](AppState& state, QWidget* parent, const FicheList& fiches,
                        ReviewTranslation::Done done, bool quiet) {
    return traduction::translate_many(state, parent, fiches, std::move(done), quiet);
  };
  return s;
}

AppReviewHost::AppReviewHost(KorvaneApp& app) : ControllerHost(app) {
  // The plates are gathered, when the cards changed since, as the window opens rather than at the
  // first occlusion card a grade brings.
  app.plates.position(app.state->data, app.state->card_changes(), nullptr);
  services = default_review_services();
  // Set here and not among the defaults because the summary needs the controller, which
  // default_review_services does not receive. The defaults must be assigned first, or they would
  // overwrite this slot.
  services.session_summary = [&app](ReviewHost&, QWidget* parent, const SessionStats& stats) {
    session_summary(srs_windows_host(app), parent, stats);
  };
}

const Clock& AppReviewHost::clock() const {
  return app_.state->clock();
}

bool AppReviewHost::edit_fiche(const FicheRef& fiche, QWidget* parent,
                               const std::optional<std::string>& module) {
  return app_.edit_fiche(fiche, parent, module);
}

void AppReviewHost::pack_readonly(QWidget* parent, const QString& what) {
  app_.pack_readonly(parent, what);
}
PlateIndex& AppReviewHost::plate_index() const {
  return app_.plates;
}

void AppReviewHost::refresh_counts_live() {
  app_.refresh_counts_live();
}
void AppReviewHost::show_home() {
  // The window keeping this host is closing: the deferred switch holds only the controller, and
  // runs on the main window's timer, which goes before the controller does.
  KorvaneApp& app = app_;
  QTimer::singleShot(0, app.window.get(), [&app] { app.show_home(); });
}
void AppReviewHost::refresh_pet() {
  app_.refresh_pet();
}
void AppReviewHost::confetti(QWidget* over) {
  korvane::confetti(app_.link(), over);
}

void AppReviewHost::sfx(const QString& kind) {
  // Without a music unit the sound is skipped.
  if (app_.music) app_.music->sfx(kind.toStdString());
}

// Turns the request into what BrowseWindow takes: a shared list, an optional set of table ids and
// Qt strings. The caller receives a window not yet shown.
QDialog* make_browse_window(KorvaneApp& app, BrowseRequest request) {
  auto host = std::make_unique<AppReviewHost>(app);
  // Unnarrowed, the window works on the module's own list, so that a card removed from the
  // module is gone from the window at once.
  FicheListRef own = app.state->data.get(request.module);
  // With five cards in the module and the same five requested, the module's list itself is used;
  // with three of them requested, a separate list is made. A module name with no list, when get
  // returns null, also takes the separate list.
  FicheListRef list = own && *own == request.cards ? own : make_fiche_list(std::move(request.cards));
  std::optional<FicheIds> table;
  // Left unset when the request has no table, which keeps "no table" distinct from a table with no
  // rows.
  if (request.table_ids) table = FicheIds(request.table_ids->begin(), request.table_ids->end());
  auto text = [](const std::optional<std::string>& s) -> std::optional<QString> {
    return s ? std::optional<QString>(QString::fromStdString(*s)) : std::nullopt;
  };
  // The window is built on a reference to the host, so the host must exist first. Moving the
  // unique_ptr into keep_host afterwards leaves the object at the same address, and the reference
  // stays good.
  auto* win = new BrowseWindow(*host, request.module, list, request.pos, text(request.label), request.keyword,
                               table, text(request.table_label));
  win->keep_host(std::move(host));
  // Qt deletes the window after it closes, and its host goes with it; callers must not delete it
  // or keep the pointer beyond that.
  win->setAttribute(Qt::WA_DeleteOnClose);
  return win;
}

QDialog* make_srs_window(KorvaneApp& app, SrsRequest request) {
  std::optional<QString> label;
  if (request.label) label = QString::fromStdString(*request.label);
  auto host = std::make_unique<AppReviewHost>(app);
  // The due cards are used as the launcher gathered them; the launchers return early on an empty
  // list, so no empty session arrives from there. The host is handed over only after construction,
  // as for browsing.
  auto* win = new SrsWindow(*host, request.module, request.due, label);
  win->keep_host(std::move(host));
  win->setAttribute(Qt::WA_DeleteOnClose);
  return win;
}

// Once these slots are filled, start_browse and both FSRS launchers can open their windows without
// naming the window classes.
void wire_review(ControllerServices& s) {
  s.keyword_filter = [](const FicheList& cards, const QString& query) {
    return search::keyword_filter(cards, query);
  };
  s.make_browse = [](KorvaneApp& app, BrowseRequest r) { return make_browse_window(app, std::move(r)); };
  s.make_srs = [](KorvaneApp& app, SrsRequest r) { return make_srs_window(app, std::move(r)); };
}

}  // namespace korvane
