/*
 * Plugs the concrete units into the controller: the two bundles of closures from which the
 * dashboard and the home page build their parts, and the table of services the controller calls.
 * The home bundle starts from the dashboard's and reuses its backdrop, badge strip, badges window
 * and legal text, then adds its own corner bar, portrait and play data. Closures in the bundles
 * hold the controller by reference, so it must outlive them. The services table can be built
 * before a controller exists, because its functions receive one as an argument when they need it.
 */
#include "ui/controller/defaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>

#include "core/companion/companion.h"
#include "core/play/avatar.h"
#include "core/play/badges.h"
#include "core/server/server_link.h"
#include "core/server/updater.h"
#include "core/state/state.h"
#include "platform/relaunch.h"
#include "ui/cards/card_windows.h"
#include "ui/cards/form_panel.h"
#include "ui/controller/ai_wiring.h"
#include "ui/controller/backdrop_wiring.h"
#include "ui/controller/backup_wiring.h"
#include "ui/controller/badges_wiring.h"
#include "ui/controller/cards_io_wiring.h"
#include "ui/controller/companion_wiring.h"
#include "ui/controller/cours_wiring.h"
#include "ui/controller/drawing_wiring.h"
#include "ui/controller/friends_wiring.h"
#include "ui/controller/game_wiring.h"
#include "ui/controller/images_wiring.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/page_host.h"
#include "ui/controller/pet_wiring.h"
#include "ui/controller/profile_wiring.h"
#include "ui/controller/review_wiring.h"
#include "ui/controller/services.h"
#include "ui/controller/srs_windows_wiring.h"
#include "ui/controller/tools_wiring.h"
#include "ui/controller/translation_wiring.h"
#include "ui/controller/zen_wiring.h"
#include "ui/kit/file_dialogs.h"
#include "ui/play/avatar_portrait.h"
#include "ui/play/badges.h"
#include "ui/play/badges_ui.h"
#include "ui/tools/corner_bar.h"

namespace korvane {

// ---------------------------------------------------------------- the dashboard's neighbours

namespace {

// The drawer's "Nouvelle fiche" panel as the dashboard holds it: the real card form, owned
// through the page's panel handle so that it goes with the page.
class DrawerFormPanel : public DraftPanel {
 public:
  // The panel is the context of the saved connection, so the connection ends with it. An empty
  // on_saved is not connected, because calling an empty std::function throws when the signal
  // fires.
  DrawerFormPanel(KorvaneApp& app, FormPanelRequest request)
      : panel_(new FormPanel(app.page_host(), request.width, request.parent, false,
                             std::move(request.on_expand), request.head_extra)) {
    if (request.on_saved) QObject::connect(panel_, &FormPanel::saved, panel_, std::move(request.on_saved));
  }
  // The parent widget may have deleted the panel already: the QPointer is then null and the delete
  // does nothing. Otherwise deleting here also takes the panel out of its parent's children.
  ~DrawerFormPanel() override { delete panel_.data(); }
  QWidget* widget() override { return panel_; }
  // Does nothing once the panel is gone, for example when the page destroyed its children while
  // this handle was still held.
  void keep_drafts() override {
    if (panel_) panel_->keep_drafts();
  }
  void save_current() override {
    if (panel_) panel_->save_current();
  }

 private:
  QPointer<FormPanel> panel_;
};

}  // namespace

DashboardNeighbours dashboard_neighbours(KorvaneApp& app) {
  DashboardNeighbours n;
  n.make_backdrop = [&app](QWidget* parent) { return make_backdrop(app, parent); };
  // The strip is returned with a refresh closure, so the dashboard can update it without knowing
  // its class. The strip is also the context of the connection, and on_click may be empty: a click
  // then does nothing.
  n.make_badge_strip = [&app](QWidget* parent, std::function<void()> on_click) {
    auto* strip = new BadgeStrip(badges_host(app), 30, false, parent, true);
    QObject::connect(strip, &BadgeStrip::clicked, strip, [on_click = std::move(on_click)] {
      if (on_click) on_click();
    });
    return BadgeStripParts{strip, [strip] { strip->refresh(); }};
  };
  n.badges_dialog = [&app] { badges_dialog(badges_host(app)); };
  n.translate_module = [&app](const std::string& module) { translate_module(app, module); };
  n.make_corner_bar = [&app](QWidget* parent) {
    auto* bar = new CornerBar(tool_windows_host(app), parent, nullptr, true, 28, {14, 12, 24});
    return CornerBarParts{bar, [bar](QWidget* w) { bar->add_before_time(w); }};
  };
  n.make_form_panel = [&app](FormPanelRequest request) -> std::unique_ptr<DraftPanel> {
    return std::make_unique<DrawerFormPanel>(app, std::move(request));
  };
  // The dashboard knows its form only as a DraftPanel, so the card form is recovered from the
  // widget. The cast gives null when that widget is gone or is not a FormPanel.
  n.big_form_dialog = [&app](DraftPanel& panel, std::function<void()> on_saved) {
    big_form_dialog(app.page_host(), qobject_cast<FormPanel*>(panel.widget()), std::move(on_saved));
  };
  n.legal = {
      QStringLiteral("Outil personnel d'aide à la révision"),
      QStringLiteral("Outil personnel d'aide à la révision. Il ne remplace ni les cours, ni les ouvrages "
                     "de référence, ni l'avis d'un enseignant ou d'un professionnel de santé.")};
  return n;
}

HomeNeighbours home_neighbours(KorvaneApp& app) {
  // Building the whole dashboard bundle to copy four members costs little: it makes closures and
  // texts, and no widget exists until a closure is called.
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
  // Turns the stored JSON into the home page's own type. A missing key gives an empty text or
  // list, and a module that is not text is dropped: {"nom": "Anatomie", "modules": ["Coeur", 3]}
  // becomes an exam named Anatomie with an empty date and the single module Coeur.
  n.exams = [](AppState& st) {
    std::vector<home::Exam> out;
    for (const Json& e : badges::exams(st)) {
      home::Exam exam{e.value("nom", ""), e.value("date", ""), {}};
      for (const Json& m : e.value("modules", Json::array()))
        if (m.is_string()) exam.modules.push_back(m.get<std::string>());
      out.push_back(std::move(exam));
    }
    return out;
  };
  // The play unit takes an exam as JSON, so it is rebuilt here under the three keys that the exams
  // closure reads; a key renamed in one must be renamed in the other. The result is passed on by
  // position, so the order of the four values has to follow home::Readiness.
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

namespace {

// What the controller itself asks of the system: the card form, the file pickers, the update's
// lookup and download, and the relaunch.
void wire_system(ControllerServices& s) {
  s.edit_fiche_dialog = [](KorvaneApp& app, const FicheRef& fiche, QWidget* parent) {
    return edit_fiche_dialog(app.page_host(), fiche, parent);
  };
  s.save_file_name = [](QWidget* parent, const QString& caption, const QString& proposed,
                        const QString& filter) { return save_file_name(parent, caption, proposed, filter); };
  s.open_file_name = [](QWidget* parent, const QString& caption, const QString& folder,
                        const QString& filter) { return open_file_name(parent, caption, folder, filter); };
  s.pick_folder = [](QWidget* parent, const QString& caption, const QString& folder) {
    return existing_folder(parent, caption, folder);
  };
  s.latest_version = [] { return latest_version(); };
  // The updater reports its progress as int64_t and the slot's callback takes long long, so the
  // counts are converted on the way. The caller must give a progress function, which is called
  // without a test for an empty one.
  s.download_update = [](const VerifiedAnnouncement& info,
                         std::function<void(long long, long long)> progress) {
    return download(info, [progress](int64_t done, int64_t total) { progress(done, total); });
  };
  // The plan is made at the moment of the call, from the running program's own path and arguments.
  s.relaunch = [] {
    return start_relaunch(
        relaunch_plan(QCoreApplication::applicationFilePath(), QCoreApplication::arguments()));
  };
}

}  // namespace

// A wire function writes straight into the table, so where two set the same slot the later call
// wins. The table comes back by value, and a caller can replace slots in its own copy without
// touching another's.
ControllerServices default_services() {
  ControllerServices s;
  wire_system(s);
  wire_companion(s);
  wire_ai(s);
  wire_translation(s);
  wire_friends(s);
  wire_backdrop(s);
  wire_review(s);
  wire_srs_windows(s);
  wire_cards_io(s);
  wire_pet(s);
  wire_zen(s);
  wire_game(s);
  wire_profile(s);
  wire_cours(s);
  wire_images(s);
  wire_drawing(s);
  wire_backups(s);
  wire_tools(s);
  return s;
}

}  // namespace korvane
