/*
 * Builds the tables of functions through which the pages and the controller reach the other units.
 * dashboard_neighbours gives the dashboard its widget factories and dialogs; home_neighbours calls
 * it, keeps the entries both pages share and adds its own. default_services fills a
 * ControllerServices with lambdas that forward to the units, and on the way installs the
 * translation service, an effect that goes beyond the table it returns. The page tables capture
 * the app by reference, so the app must outlive them, while the slots filled here capture no app
 * and receive it as an argument where they need it.
 */
#include "ui/controller/standins.h"
#include "ui/controller/companion_wiring.h"
#include "ui/controller/game_wiring.h"
#include "ui/controller/pet_wiring.h"
#include "ui/controller/profile_wiring.h"
#include "ui/controller/translation_wiring.h"
#include "ui/controller/zen_wiring.h"

#include "core/companion/companion.h"
#include "core/play/avatar.h"
#include "core/play/badges.h"
#include "ui/controller/badges_wiring.h"
#include "ui/play/avatar_portrait.h"
#include "ui/play/badges.h"
#include "ui/play/badges_ui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <map>
#include <memory>
#include <set>

#include "core/ai/keys.h"
#include "core/error.h"
#include "core/play/avatar.h"
#include "core/play/badges.h"
#include "core/server/friends.h"
#include "core/server/lan_finder.h"
#include "core/server/server_link.h"
#include "core/server/updater.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/storage/values.h"
#include "core/text/search.h"
#include "core/theme/backdrops.h"
#include "platform/relaunch.h"
#include "ui/ai/assistant.h"
#include "ui/ai/ia_jobs.h"
#include "ui/ai/web_jobs.h"
#include "ui/cards/card_windows.h"
#include "ui/cards/form_panel.h"
#include "ui/controller/ai_wiring.h"
#include "ui/controller/backdrop_wiring.h"
#include "ui/controller/backup_wiring.h"
#include "ui/controller/cards_io_wiring.h"
#include "ui/controller/cours_wiring.h"
#include "ui/controller/drawing_wiring.h"
#include "ui/controller/friends_wiring.h"
#include "ui/controller/images_wiring.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/controller/review_wiring.h"
#include "ui/controller/services.h"
#include "ui/controller/srs_windows_wiring.h"
#include "ui/controller/tools_wiring.h"
#include "ui/fsrs_stats/stats_window.h"
#include "ui/kit/modal.h"
#include "ui/kit/module_picker.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/play/profile_dialog.h"
#include "ui/srs_windows/ahead.h"
#include "ui/srs_windows/regularity.h"
#include "ui/srs_windows/srs_settings.h"
#include "ui/tools/corner_bar.h"
#include "ui/translation/live.h"

namespace korvane {

// ---------------------------------------------------------------- the dashboard's neighbours

namespace {

// The drawer's "Nouvelle fiche" panel as the dashboard holds it: the real card form, owned
// through the page's panel handle so that it goes with the page.
class DrawerFormPanel : public DraftPanel {
 public:
  // The request is taken by value so that its callbacks can be moved out: on_expand goes to the
  // form, on_saved to the signal connection. The form also gets request.parent, so Qt may delete
  // it before this wrapper goes, which the other methods have to allow for.
  DrawerFormPanel(KorvaneApp& app, FormPanelRequest request)
      : panel_(new FormPanel(app.page_host(), request.width, request.parent, false,
                             std::move(request.on_expand), request.head_extra)) {
    // An empty on_saved is not connected, because calling an empty std::function throws. The panel
    // is also the context object, so the connection ends with it.
    if (request.on_saved) QObject::connect(panel_, &FormPanel::saved, panel_, std::move(request.on_saved));
  }
  // Whichever side goes first, the form is deleted once: if Qt has already destroyed it, the
  // QPointer reads null and the delete does nothing; otherwise the wrapper deletes it here.
  ~DrawerFormPanel() override { delete panel_.data(); }
  // Gives null once the form has been destroyed, so callers must not assume a widget.
  QWidget* widget() override { return panel_; }
  void keep_drafts() override {
    // The form may already be gone with its page, and there are then no drafts left to keep.
    if (panel_) panel_->keep_drafts();
  }
  void save_current() override {
    if (panel_) panel_->save_current();
  }

 private:
  QPointer<FormPanel> panel_;
};

}  // namespace

// Each entry that needs the controller captures the app by reference, and nothing is built until
// the page calls the entry. The table can therefore be copied freely, as home_neighbours does, as
// long as the app is alive.
DashboardNeighbours dashboard_neighbours(KorvaneApp& app) {
  DashboardNeighbours n;
  n.make_backdrop = [&app](QWidget* parent) { return make_backdrop(app, parent); };
  n.make_badge_strip = [&app](QWidget* parent, std::function<void()> on_click) {
    auto* strip = new BadgeStrip(badges_host(app), 30, false, parent, true);
    // The strip serves as context, so the handler is dropped with it. The callback is tested at
    // the click, which lets a page pass an empty one.
    QObject::connect(strip, &BadgeStrip::clicked, strip, [on_click = std::move(on_click)] {
      if (on_click) on_click();
    });
    // The refresh function holds the bare strip pointer and must not be called after the strip is
    // destroyed.
    return BadgeStripParts{strip, [strip] { strip->refresh(); }};
  };
  n.badges_dialog = [&app] { badges_dialog(badges_host(app)); };
  n.translate_module = [&app](const std::string& module) { translate_module(app, module); };
  n.make_corner_bar = [&app](QWidget* parent) {
    auto* bar = new CornerBar(tool_windows_host(app), parent, nullptr, true, 28, {14, 12, 24});
    // The page can add its own widgets to the bar through this function without knowing the
    // CornerBar type. It holds the bare pointer, so it is valid only while the bar lives.
    return CornerBarParts{bar, [bar](QWidget* w) { bar->add_before_time(w); }};
  };
  n.make_form_panel = [&app](FormPanelRequest request) -> std::unique_ptr<DraftPanel> {
    return std::make_unique<DrawerFormPanel>(app, std::move(request));
  };
  n.big_form_dialog = [&app](DraftPanel& panel, std::function<void()> on_saved) {
    // The page only knows the DraftPanel interface, so the real form is recovered from its widget.
    // The cast gives null if the form has been destroyed or if the widget is not a FormPanel, so a
    // panel from make_form_panel is expected here.
    big_form_dialog(app.page_host(), qobject_cast<FormPanel*>(panel.widget()), std::move(on_saved));
  };
  n.legal = {
      QStringLiteral("Outil personnel d'aide à la révision"),
      QStringLiteral("Outil personnel d'aide à la révision. Il ne remplace ni les cours, ni les ouvrages "
                     "de référence, ni l'avis d'un enseignant ou d'un professionnel de santé.")};
  return n;
}

// Builds a whole dashboard table first and copies out the backdrop, badge strip, badges dialog and
// legal text, so a change to those entries there changes the home page too. The corner bar is made
// separately because its arguments differ.
HomeNeighbours home_neighbours(KorvaneApp& app) {
  DashboardNeighbours d = dashboard_neighbours(app);
  HomeNeighbours n;
  n.make_backdrop = d.make_backdrop;
  // The home page is home already: its bar has no home button.
  n.make_corner_bar = [&app](QWidget* parent) {
    auto* bar = new CornerBar(tool_windows_host(app), parent, nullptr, false, 28, {14, 30, 34});
    return CornerBarParts{bar, [bar](QWidget* w) { bar->add_before_time(w); }};
  };
  n.make_badge_strip = d.make_badge_strip;
  n.badges_dialog = d.badges_dialog;
  n.legal = d.legal;
  n.make_portrait = [&app](QWidget* parent, int size, std::function<void()> on_click) {
    auto* portrait = new AvatarPortrait(*app.state, *app.theme, size, parent);
    QObject::connect(portrait, &AvatarPortrait::clicked, portrait, [on_click = std::move(on_click)] {
      if (on_click) on_click();
    });
    // As with the strip, this refresh holds a bare pointer and is valid only as long as the
    // portrait.
    return PortraitParts{portrait, [portrait] { portrait->refresh(); }};
  };
  n.display_name = [](AppState& st) { return QString::fromStdString(avatar::display_name(st.config)); };
  n.message_for = [](AppState& state, int due_left) {
    return companion::message_for(state, std::nullopt, due_left);
  };
  n.update_gels = [](AppState& st, QWidget* parent) { return badges::update_gels(st, parent); };
  n.sync_badges = [](AppState& st, QWidget* parent) { return badges::sync(st, parent); };
  n.gels = [](AppState& st) { return badges::gels(st); };
  n.announce = [&app](const std::vector<std::string>& ids, QWidget* parent) {
    badges::announce(badges_host(app), ids, parent);
  };
  // Converts the stored JSON exams into the plain structs the home page uses. A missing "nom" or
  // "date" becomes an empty string and a missing "modules" an empty list, so an incomplete exam is
  // still listed. For example, {"nom": "Partiel", "modules": ["Anatomie", 3]} gives the name
  // "Partiel", an empty date and the single module "Anatomie".
  n.exams = [](AppState& st) {
    std::vector<home::Exam> out;
    for (const Json& e : badges::exams(st)) {
      home::Exam exam{e.value("nom", ""), e.value("date", ""), {}};
      // value() returns a new array, not a reference into the exam; the loop keeps that temporary
      // alive until it ends.
      for (const Json& m : e.value("modules", Json::array()))
        if (m.is_string()) exam.modules.push_back(m.get<std::string>());
      out.push_back(std::move(exam));
    }
    return out;
  };
  // The reverse of the conversion above: the struct is written back to JSON under the same three
  // keys, since badges::readiness reads an exam in that form. Other fields of the stored exam do
  // not reach it from here.
  n.readiness = [](AppState& st, const home::Exam& exam) {
    const badges::Readiness r =
        badges::readiness(st, Json{{"nom", exam.nom}, {"date", exam.date}, {"modules", exam.modules}});
    return home::Readiness{r.jours, r.fiches, r.pret, r.par_jour};
  };
  n.exams_dialog = [&app](std::function<void()> on_change) {
    exams_dialog(badges_host(app), std::move(on_change));
  };
  return n;
}

// ---------------------------------------------------------------- the services table

ControllerServices default_services() {
  // Fills the slots one by one; later calls such as wire_backups and plug_tools receive the same
  // table by reference and can add to it or replace what is already there.
  ControllerServices s;
  s.chibi_tick = [](KorvaneApp& app) { chibi_tick(app); };
  s.chibi_pause_main = [](KorvaneApp& app, bool paused) { chibi_pause_main(app, paused); };
  s.chibi_after_review = [](KorvaneApp& app, QDialog* win) { chibi_after_review(app, win); };
  s.ia_restore = [](KorvaneApp& app) { restore(ai_host(app)); };
  // The live and module translations ask the student's saved keys, Gemini first.
  traduction::Service translation = traduction::service();
  // The keys are read again at each call, so one saved while the program runs is used without
  // rebuilding the table. Only the first key met for a provider is kept: if the list holds gemini
  // with k1 and then gemini with k2, the result maps gemini to k1.
  translation.keys = [] {
    Json keys = Json::object();
    for (const auto& [provider, key] : load_all_keys())
      if (!keys.contains(provider)) keys[provider] = key;
    return keys;
  };
  // Installs the adjusted service in place of the one read above. The other fields keep the values
  // they had, because only keys was changed.
  traduction::set_service(std::move(translation));
  s.ai_job = [] { return ai_job_status(); };
  // Whether the generation's corner pill stands on screen: the translation pill goes above it.
  s.ai_job_pill = [] {
    QPushButton* pill = nullptr;
    // A generation job takes precedence: while one exists the web job is not looked at, even if
    // the first has no pill.
    if (auto job = current_ai_job())
      pill = job->pill();
    else if (auto web = current_web_job())
      pill = web->pill();
    // A pill can exist without being seen. isVisible is also false when a parent widget is hidden,
    // so the answer concerns what is shown, not whether a job is running.
    return pill != nullptr && pill->isVisible();
  };
  s.amis_enabled = [](AppState& state) { return amis::enabled(state); };
  s.amis_sync = [](KorvaneApp& app, OnDone on_done) {
    return amis::sync(friends_host(app), std::move(on_done));
  };
  s.amis_try_visit = [](KorvaneApp& app) { friends_try_visit(app); };
  s.friends_dialog = [](KorvaneApp& app, QWidget* parent) {
    amis::friends_dialog(friends_host(app), parent);
  };
  // The page backgrounds cannot take a visiting cat yet.
  s.sky_start_visit = [](PageBackground* background, const amis::FriendVisit& visit) {
    return korvane::sky_start_visit(background, visit);
  };
  // The caller owns a new finder at each call and sees it only as a PeerFinder.
  s.lan_finder = []() -> std::unique_ptr<PeerFinder> { return std::make_unique<LanFinder>(); };

  s.keyword_filter = [](const FicheList& cards, const QString& query) {
    return search::keyword_filter(cards, query);
  };
  s.make_browse = [](KorvaneApp& app, BrowseRequest r) { return make_browse_window(app, std::move(r)); };
  s.make_srs = [](KorvaneApp& app, SrsRequest r) { return make_srs_window(app, std::move(r)); };
  s.ahead_dialog = [](KorvaneApp& app, const std::string& module, bool bravo) {
    ahead_dialog(srs_windows_host(app), module, bravo);
  };

  s.srs_settings_dialog = [](KorvaneApp& app) { srs_settings_dialog(srs_windows_host(app)); };
  s.stats_dialog = [](KorvaneApp& app) {
    // The host is a local variable, so it is valid only until stats_dialog returns.
    FsrsStatsApp host{*app.state, *app.theme, *app.link()};
    stats_dialog(host);
  };
  s.regularity_dialog = [](KorvaneApp& app) { regularity_dialog(srs_windows_host(app)); };
  s.ai_assistant_dialog = [](KorvaneApp& app) { ai_assistant_dialog(ai_host(app)); };
  s.import_cards = [](KorvaneApp& app) { import_cards_of(app); };
  s.export_pack_dialog = [](KorvaneApp& app) { export_pack_of(app); };
  s.pet_teaser_dialog = [](KorvaneApp& app) { open_pet_teaser(app); };
  s.pet_dialog = [](KorvaneApp& app) { open_pet_window(app); };
  s.jardin_dialog = [](KorvaneApp& app, QWidget* parent) { open_zen_garden(app, parent); };
  s.game_dialog = [](KorvaneApp& app, QWidget* parent) { open_game(app, parent); };
  s.profile_dialog = [](KorvaneApp& app, std::function<void()> on_saved) {
    open_profile_dialog(app, std::move(on_saved));
  };
  s.cours_dialog = [](KorvaneApp& app, QWidget* parent, std::optional<std::string> open_id) {
    open_cours_window(app, parent, std::move(open_id));
  };

  s.edit_fiche_dialog = [](KorvaneApp& app, const FicheRef& fiche, QWidget* parent) {
    return edit_fiche_dialog(app.page_host(), fiche, parent);
  };
  s.image_manager = [](KorvaneApp& app, const QString& title, const QStringList& paths, QWidget* parent) {
    return image_manager(app, title, paths, parent);
  };
  s.edit_occlusion_flow = [](KorvaneApp& app, const FicheRef& fiche, const std::string& module,
                             QWidget* parent) {
    return edit_occlusion_flow(occlusion_app(app), fiche, module, parent);
  };
  s.create_occlusion_flow = [](KorvaneApp& app, const std::string& module, QWidget* parent) {
    return create_occlusion_flow(occlusion_app(app), module, parent);
  };

  wire_backups(s);

  // The file choosers are slots, so a caller can be given another way to answer than Qt's dialogs.
  // Here a cancelled dialog comes back as an empty string, which callers must treat as no choice.
  s.save_file_name = [](QWidget* parent, const QString& caption, const QString& proposed,
                        const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
  };
  s.open_file_name = [](QWidget* parent, const QString& caption, const QString& folder,
                        const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
  };
  s.pick_folder = [](QWidget* parent, const QString& caption, const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, caption, folder);
  };
  // The module picker under the window's cursor; a new name creates the module.
  s.pick_module = [](KorvaneApp& app, QWidget* parent) -> std::optional<std::string> {
    const auto& current = app.state->current_module;
    // Filled through the reference captured by the menu's callback, and so read only after
    // run_menu has returned. It stays empty when the menu closes without a choice, which tells the
    // caller that nothing was picked.
    std::optional<std::string> chosen;
    picker::Options opt;
    opt.allow_new = true;
    // The favourites key is not offered as the current module: with "Anatomie" current the option
    // is "Anatomie", while with FAV_KEY or no current module it is an empty string.
    opt.current = current && *current != FAV_KEY ? *current : std::string();
    // The menu belongs to this call and is destroyed on return, before the chosen variable its
    // callback refers to, since locals go in reverse order.
    std::unique_ptr<QMenu> menu(build_module_menu(
        *app.state, parent, [&chosen](const std::string& m) { chosen = m; }, opt));
    run_menu(*menu, QCursor::pos());
    return chosen;
  };

  s.latest_version = [] { return latest_version(); };
  s.download_update = [](const VerifiedAnnouncement& info,
                         std::function<void(long long, long long)> progress) {
    // The wrapper only adapts the integer types of the two signatures. It calls progress without
    // testing it, so the caller must pass a real function.
    return download(info, [progress](int64_t done, int64_t total) { progress(done, total); });
  };
  s.relaunch = [] {
    // Qt's argument list includes the program name as its first item, so relaunch_plan receives it
    // along with the path of the executable.
    return start_relaunch(
        relaunch_plan(QCoreApplication::applicationFilePath(), QCoreApplication::arguments()));
  };
  plug_tools(s);
  return s;
}

}  // namespace korvane
