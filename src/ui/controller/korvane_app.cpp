#include "ui/controller/korvane_app.h"
#include "ui/cards/form_panel.h"
#include "ui/controller/controller_host.h"

#include "core/server/server_link.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <mutex>

#include "art/backdrop/plates.h"
#include "core/ai/keys.h"
#include "core/config/settings.h"
#include "core/music/catalogue.h"
#include "core/packs/library.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/theme/backdrops.h"
#include "core/theme/palettes.h"
#include "ui/cards/card_windows.h"
#include "ui/controller/backdrop_wiring.h"
#include "ui/controller/defaults.h"
#include "ui/controller/drawing_wiring.h"
#include "ui/controller/images_wiring.h"
#include "ui/controller/mainwindow.h"
#include "ui/controller/packs_wiring.h"
#include "ui/controller/page_host.h"
#include "ui/controller/review_wiring.h"
#include "ui/controller/tools_wiring.h"
#include "ui/dashboard/module_tree.h"
#include "ui/home/home.h"
#include "ui/home/home_host.h"
#include "ui/kit/anim.h"
#include "ui/kit/applink.h"
#include "ui/kit/page_background.h"
#include "ui/kit/theme.h"
#include "ui/kit/wheel_guard.h"
#include "ui/kit/widgets.h"
#include "ui/music/music.h"
#include "ui/review/qcm_view.h"

namespace korvane {

namespace {

constexpr int MESSAGES_EVERY_MS = 21600000;  // 6 hours
constexpr int AMIS_SYNC_EVERY_MIN = 60;
constexpr const char* FS_SHORT = "_fs_short";

// Calls `fn` once after `ms`, unless `owner` goes first: the timer is one of its children, so that
// a test finds the pending calls among the window's timers and runs them without waiting.
void after(QObject* owner, int ms, std::function<void()> fn) {
  auto* timer = new QTimer(owner);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, owner, [timer, fn = std::move(fn)] {
    timer->deleteLater();
    fn();
  });
  timer->start(ms);
}

// What the widget kit and the effects read of the controller.
class ControllerLink : public AppLink {
 public:
  explicit ControllerLink(KorvaneApp& app) : app_(app) {}
  const Json* config() const override { return app_.state ? &app_.state->config : nullptr; }
  const Theme* theme() const override { return app_.theme.get(); }
  QWidget* window() const override { return app_.window.get(); }
  void change_config(const std::function<void(Json&)>& change) const override {
    if (!app_.state) return;
    change(app_.state->config);
    app_.state->save_config(app_.window.get());
  }

 private:
  KorvaneApp& app_;
};

// What the pages read of the controller and the flows they start.
class ControllerPages : public ControllerHost<PageHost> {
 public:
  using ControllerHost::ControllerHost;
  cards::FormDraft& draft() const override { return app_.form_draft; }
  void show_home() override { app_.show_home(); }
  void start_srs() override { app_.start_srs(); }
  void start_browse() override { app_.start_browse(); }
  void update_window_title() override { app_.update_window_title(); }
  void create_occlusion() override { app_.create_occlusion(); }
  QStringList image_manager(const QString& title, const QStringList& paths, QWidget* parent) override {
    return app_.services.image_manager ? app_.services.image_manager(app_, title, paths, parent) : paths;
  }
  FormPanel* drawer_panel() const override {
    return app_.dashboard && app_.dashboard->form_panel()
               ? qobject_cast<FormPanel*>(app_.dashboard->form_panel()->widget())
               : nullptr;
  }
};

// What the dashboard reads of the controller and the flows it starts.
class ControllerDashboard : public ControllerHost<DashboardHost> {
 public:
  using ControllerHost::ControllerHost;
  DashboardView& view() const override { return app_.dashboard_view; }
  void show_home() override { app_.show_home(); }
  void toggle_fullscreen() override { app_.toggle_fullscreen(); }
  void register_fullscreen_button(QPushButton* button, bool short_form) override {
    app_.register_fullscreen_button(button, short_form);
  }
  void start_browse() override { app_.start_browse(); }
  void start_srs() override { app_.start_srs(); }
  void open_ai() override { app_.open("ai"); }
  void update_window_title() override { app_.update_window_title(); }
  void pack_readonly(QWidget* parent, const QString& what) override { app_.pack_readonly(parent, what); }
  void open_ahead() override { app_.open("ahead"); }
  void open_module_view(const std::string& module) override { korvane::open_module_view(app_, module); }
  bool music_available() const override { return music::available(); }
  bool music_on() const override { return app_.music->is_on(); }
  void music_toggle() override { app_.music->toggle(); }
  void sync_home_music() override {
    if (app_.home) app_.home->sync_music_button();
  }

  bool edit_fiche(const FicheRef& fiche, const std::string& module) override {
    return app_.edit_fiche(fiche, nullptr, module);
  }
  void browse_from(const FicheRef& start) override {
    app_.start_browse(std::nullopt, std::nullopt, std::nullopt, start);
  }
  void browse_subset(const FicheList& cards, const std::optional<std::string>& label) override {
    app_.start_browse(std::nullopt, cards, label);
  }
  void srs_subset(const FicheList& cards, const std::optional<std::string>& label) override {
    app_.start_srs(cards, label);
  }
  void quiz(const FicheList& cards, const QString& title) override {
    AppReviewHost host(app_);
    quiz_dialog(host, cards, title);
  }
  std::string import_pack_picture(const std::string& pack_path) override {
    return app_.import_pack_picture(pack_path);
  }
  void show_tools_menu(QWidget* anchor) override { app_.show_tools_menu(anchor); }
};

// What the home page reads of the controller and the flows it starts.
class ControllerHome : public ControllerHost<HomeHost> {
 public:
  using ControllerHost::ControllerHost;
  void show_dashboard() override { app_.show_dashboard(); }
  void dashboard_add_module() override { app_.ensure_dashboard()->add_module(); }
  void dashboard_open_qcm() override { app_.ensure_dashboard()->open_qcm(); }
  void dashboard_open_keyword_review() override { app_.ensure_dashboard()->open_keyword_review(); }
  void sync_dashboard_music() override {
    if (app_.dashboard) app_.dashboard->sync_music_button();
  }
  bool music_available() const override { return music::available(); }
  bool music_on() const override { return app_.music->is_on(); }
  void music_toggle() override { app_.music->toggle(); }
  void open_regularity() override { app_.open("regularity"); }
  void open_ai() override { app_.open("ai"); }
  void open_pet(QWidget* parent) override { app_.open("pet", parent); }
  void tools_menu(QWidget* anchor) override { app_.show_tools_menu(anchor); }
  void profile_dialog(std::function<void()> on_saved) override {
    app_.services.profile_dialog(app_, std::move(on_saved));
  }
  void ahead_dialog(const std::string& module) override { app_.services.ahead_dialog(app_, module, false); }
  void big_form_dialog(std::function<void()> on_saved) override {
    korvane::big_form_dialog(app_.page_host(), nullptr, std::move(on_saved));
  }
};

}  // namespace

QString window_title_for(const std::optional<std::string>& current_module) {
  QString head;
  if (current_module && *current_module == FAV_KEY)
    head = QStringLiteral("⭐ Favoris — ");
  else if (current_module && !current_module->empty())
    head = QString::fromStdString(leaf_of(*current_module)) + QStringLiteral(" — ");
  return head + QStringLiteral("Sollvanta — Tessaline");
}

QWidget* notice_window(QObject* parent, QWidget* main_window) {
  for (QObject* o = parent; o; o = o->parent())
    if (auto* widget = qobject_cast<QWidget*>(o)) return widget;
  return main_window;
}

KorvaneApp::KorvaneApp(QApplication& qapp_ref, Mark mark, std::optional<ControllerServices> given)
    : qapp(&qapp_ref),
      services(given ? std::move(*given) : default_services()),
      link_(new ControllerLink(*this)),
      pages_(new ControllerPages(*this)),
      dashboard_host_(new ControllerDashboard(*this)),
      home_host_(new ControllerHome(*this)),
      tools_(make_tools_host(*this)) {
  // The AI journal's writer is in place before any worker runs: the translation and the AI jobs
  // read it from their threads, and it is never written again.
  static std::once_flag journal;
  std::call_once(journal, install_ai_journal);
  if (!mark) mark = [](std::string_view) {};
  exec_box = [](QMessageBox& box) { box.exec(); };

  AppStateOptions options;
  options.clock = services.clock;
  options.notifier = [this](const Notice& n) {
    QWidget* parent = notice_window(n.parent, window.get());
    QString title = QString::fromStdString(n.title), text = QString::fromStdString(n.text);
    if (n.kind == Notice::Kind::Critical)
      critical(parent, title, text);
    else
      warn(parent, title, text);
  };
  state = std::make_unique<AppState>(std::move(options));
  // The journal and the AI's records go into this data folder from the first job on.
  set_ai_data_dir(state->data_dir());
  // The configured server address is in force before any request can be made.
  load(state->config);
  // A delayed save still pending at quit is written; connected before any quit handler of the
  // entry point, so it runs first.
  QObject::connect(qapp, &QCoreApplication::aboutToQuit, state.get(), [this] {
    flush_before_quit();
    quit_flushed_ = true;
  });
  pack_library = plug_pack_library(*state);
  if (services.packs_load_into)
    services.packs_load_into(*state);
  else
    pack_library->load_into(*state);
  mark("  · données lues");

  theme = std::make_unique<Theme>(allowed_theme(settings::THEME.read(state->config)));
  music = std::make_unique<Music>(state->config, [this] { state->save_config(window.get()); });
  window = std::make_unique<MainWindow>(*this);
  set_app_of(window.get(), link_.get());
  plug_annotation(*this);
  music->set_timer_parent(window.get());
  guard_wheel(*qapp);
  apply_theme();
  mark("  · fenêtre + thème");

  build_pages(mark);
  // The home page has just been filled by its own construction: refreshing it again would count
  // every due card of the collection a second time for the same figures.
  _switch_to(home);
  mark("  · accueil rempli");
  ensure_dashboard();
  mark("  · tableau de bord construit");

  window->center_on_screen();
  window->show();
  window->raise();
  window->activateWindow();
  mark("  · fenêtre montrée");
  arm_startup_timers();
}

KorvaneApp::~KorvaneApp() {
  unplug_annotation(*this);
  // Pages first: they may still reach the controller while they are torn down.
  if (window) {
    _drop_old_pages();
    window.reset();
  }
  // Freeing a large collection record by record takes longer than reading it did; at quit the
  // process's end gives its memory back at once.
  if (quit_flushed_) state->leave_data_to_exit();
  unplug_pack_library();
}

void KorvaneApp::flush_before_quit() {
  if (restored_ || leave_unsaved_) return;
  while (!state->flush_data(window.get(), false) && state->cards_save_failure()) {
    const QString text = QString::fromStdString(*state->cards_save_failure()) +
                         QStringLiteral(
                             "\n\nEn quittant maintenant, les changements depuis le dernier "
                             "enregistrement réussi seront perdus.");
    if (!choose(window.get(), QStringLiteral("Fiches non enregistrées"), text, QStringLiteral("Réessayer"),
                QStringLiteral("Quitter sans enregistrer"))) {
      leave_unsaved_ = true;
      return;
    }
  }
}

void KorvaneApp::arm_startup_timers() {
  QTimer::singleShot(0, window.get(), [this] { _after_show(); });
  after(window.get(), 25000, [this] { _amis_tick(); });
  after(window.get(), 9000, [this] { _messages_tick(); });
  _day = state->clock().today_str();
  _arm_day_change();
}

void KorvaneApp::_arm_day_change() {
  if (!_day_timer) {
    _day_timer = new QTimer(window.get());
    _day_timer->setSingleShot(true);
    QObject::connect(_day_timer, &QTimer::timeout, window.get(), [this] {
      const std::string today = state->clock().today_str();
      if (today != _day) {
        _day = today;
        refresh_current();
      }
      _arm_day_change();
    });
  }
  // A timer counts on the steady clock: after a sleep of the computer or a change of its hour it
  // ends late or early, so the wait is cut to an hour at most and the day is read again at its end.
  constexpr qint64 LONGEST_WAIT_MS = 3600000;
  constexpr qint64 PAST_MIDNIGHT_MS = 1000;
  _day_timer->start(int(std::min(state->clock().msecs_to_next_day() + PAST_MIDNIGHT_MS, LONGEST_WAIT_MS)));
}

void KorvaneApp::_after_show() {
  update_window_title();
  music->apply();
  // Accepting a restore means a restart is under way: nothing else may start now.
  if (services.offer_backup_after_damage(*this)) return;
  if (services.offer_cloud_restore(*this)) return;
  services.tour_maybe_show(*this);
  try {
    services.chibi_tick(*this);
  } catch (...) {
    // The companion is decoration: the start-up goes on without it.
  }
  _check_update();
  // An archive of an unreadable cards file holds no card, yet it would take the day's name and
  // push the good archives along the rotation.
  if (!state->cards_unreadable()) auto_backup();
  after(window.get(), 3000, [this] { services.ia_restore(*this); });
}

void KorvaneApp::_messages_tick() {
  after(window.get(), MESSAGES_EVERY_MS, [this] { _messages_tick(); });
  try {
    services.messages_check(*this);
  } catch (...) {
    // No connection or a bad reply: the next fetch is already armed.
  }
}

void KorvaneApp::_amis_tick() {
  after(window.get(), AMIS_SYNC_EVERY_MIN * 60000, [this] { _amis_tick(); });
  try {
    if (!services.amis_enabled(*state)) return;
    _amis_timer = services.amis_sync(*this, [this](JobEnd kind, const JobPayload<Json>&) {
      after(window.get(), kind == JobEnd::ok ? 6000 : 1000, [this] { services.amis_try_visit(*this); });
    });
  } catch (...) {
    // The next synchronisation is already armed.
  }
}

void KorvaneApp::update_window_title() {
  window->setWindowTitle(window_title_for(state->current_module));
}

// ---------------------------------------------------------------- pages and themes

void KorvaneApp::apply_theme() {
  // The palette first: the sheet is laid over it, and what it leaves out keeps the theme's colours.
  qapp->setPalette(widget_palette(*theme));
  qapp->setStyleSheet(stylesheet(*theme));
}

std::string KorvaneApp::allowed_theme(const std::string& name) {
  return checked_theme_name(name);
}

void KorvaneApp::change_theme(const std::string& name) {
  if (name == theme->name()) return;
  if (allowed_theme(name) != name) return;
  settings::THEME.write(state->config, name);
  state->save_config(window.get());
  // The request may come from a handler of the page that the rebuild destroys: rebuild once that
  // handler has returned to the event loop.
  QTimer::singleShot(0, window.get(), [this, name] { _apply_theme_name(name); });
}

void KorvaneApp::_apply_theme_name(const std::string& name) {
  bool on_dashboard = dashboard_shown();
  if (dashboard && dashboard->form_panel()) dashboard->form_panel()->keep_drafts();
  theme->set(name);
  _drop_old_pages();
  apply_theme();
  build_pages({}, 1200);
  if (on_dashboard) {
    Dashboard* d = ensure_dashboard();
    d->refresh();
    window->stack->setCurrentWidget(d);
  } else {
    home->refresh();
    window->stack->setCurrentWidget(home);
  }
  window->backdrop->update();
  qapp->processEvents();
}

namespace {

// Takes a page out of the stack; it is deleted once control is back in the event loop that asked
// for it, so a handler of that page still on the stack never runs on a destroyed page.
void retire_page(QStackedWidget* stack, QWidget* page) {
  if (!page) return;
  stack->removeWidget(page);
  page->hide();
  page->deleteLater();
}

}  // namespace

void KorvaneApp::_drop_old_pages() {
  retire_page(window->stack, home);
  retire_page(window->stack, dashboard);
  home = nullptr;
  dashboard = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(w);
    if (dialog && !dialog->isVisible()) dialog->deleteLater();
  }
}

void KorvaneApp::build_pages(Mark mark, int dashboard_delay) {
  if (!mark) mark = [](std::string_view) {};
  retire_page(window->stack, home);
  retire_page(window->stack, dashboard);
  // Made inside the stack, as the dashboard is: a finished page put in it would be restyled again.
  auto* page = new HomePage(*home_host_, home_neighbours(*this), window->stack);
  home = page;
  QObject::connect(page, &HomePage::open_dashboard, window.get(), [this] { show_dashboard(); });
  QObject::connect(page, &HomePage::launch_browse, window.get(), [this] { start_browse(); });
  QObject::connect(page, &HomePage::launch_srs, window.get(), [this] { start_srs(); });
  mark("  · page d'accueil construite");
  window->stack->addWidget(page);
  dashboard = nullptr;
  if (!_dashboard_timer) {
    _dashboard_timer = new QTimer(window.get());
    _dashboard_timer->setSingleShot(true);
    QObject::connect(_dashboard_timer, &QTimer::timeout, window.get(), [this] { ensure_dashboard(); });
  }
  _dashboard_timer->start(dashboard_delay);
}

Dashboard* KorvaneApp::ensure_dashboard() {
  if (_dashboard_timer) _dashboard_timer->stop();
  if (!dashboard) {
    // Made inside the stack: a finished page put in it would have every widget restyled again.
    auto* d = new Dashboard(*dashboard_host_, dashboard_neighbours(*this), window->stack);
    dashboard = d;
    window->stack->addWidget(d);
  }
  // Before the window first shows (the start-up builds the page behind its home page), the page
  // keeps what it shows for its own first need; once the window shows, every caller finds it whole.
  if (window->isVisible()) dashboard->ensure_built();
  return dashboard;
}

bool KorvaneApp::dashboard_shown() const {
  return dashboard && window->stack->currentWidget() == dashboard.data();
}

void KorvaneApp::_switch_to(QWidget* page) {
  QStackedWidget* stack = window->stack;
  if (stack->currentWidget() == page || !window->isVisible()) {
    stack->setCurrentWidget(page);
    return;
  }
  WindowBackdrop* host = window->backdrop;
  QPoint at = host->mapFromGlobal(QCursor::pos());
  std::optional<QPointF> origin;
  if (host->rect().contains(at)) origin = QPointF(at);
  bool to_dashboard = page == dashboard.data();
  // The switch may come after a rebuild: it looks the page up by its role when it runs.
  page_transition(
      link_.get(), host,
      [this, to_dashboard] {
        QWidget* target =
            to_dashboard ? static_cast<QWidget*>(ensure_dashboard()) : static_cast<QWidget*>(home.data());
        if (target) window->stack->setCurrentWidget(target);
      },
      origin);
}

void KorvaneApp::show_home() {
  home->refresh();
  _switch_to(home);
}

void KorvaneApp::show_dashboard() {
  Dashboard* d = ensure_dashboard();
  if (!dashboard_shown()) d->fold_all();
  d->refresh();
  _switch_to(d);
}

// ---------------------------------------------------------------- display modes

void KorvaneApp::toggle_animations(std::optional<bool> on) {
  bool value = on ? *on : !settings::ANIMATIONS.read(state->config);
  settings::ANIMATIONS.write(state->config, value);
  state->save_config(window.get());
}

void KorvaneApp::set_backdrop(const std::string& key) {
  if (!backdrops::known(key)) return;
  // The plates are files the program reads but does not bring: without any, the page would show
  // bare paper, so the student is told where they go instead.
  if (key == "anatomie" && backdrop::Plates(plates_dir()).stems().empty()) {
    info(window.get(), QStringLiteral("Planches d'anatomie"),
         QStringLiteral("Les planches d'anatomie ne sont pas installées.\n\nPlacez leurs images PNG "
                        "(vessaro_crane.png, …) dans le dossier\u00A0:\n") +
             QString::fromStdString(plates_dir()) +
             QStringLiteral("\n\npuis choisissez de nouveau ce fond d'écran."));
    return;
  }
  Json& cfg = state->config;
  if (settings::BACKDROP.read(cfg) == key && settings::SHOW_SKY.read(cfg)) return;
  settings::BACKDROP.write(cfg, key);
  settings::SHOW_SKY.write(cfg, true);
  state->save_config(window.get());
  // Chosen from a menu of the page that the rebuild replaces: rebuild from the event loop.
  QTimer::singleShot(0, window.get(), [this] { _apply_theme_name(theme->name()); });
}

void KorvaneApp::set_sky_eco(bool on) {
  settings::SKY_MODE.write(state->config, on ? "eco" : "anime");
  state->save_config(window.get());
  PageBackground* skies[] = {home ? home->sky : nullptr, dashboard ? dashboard->sky() : nullptr};
  for (PageBackground* sky : skies)
    if (sky && sky->has_apply_eco()) sky->apply_eco();
}

void KorvaneApp::offer_sky_eco() {
  Json& cfg = state->config;
  if (settings::SKY_LAG_ASKED.read(cfg) || settings::SKY_MODE.read(cfg) == "eco") return;
  settings::SKY_LAG_ASKED.write(cfg, true);
  state->save_config(window.get());
  QMessageBox box(window.get());
  box.setWindowTitle(QStringLiteral("Ciel animé"));
  box.setIcon(QMessageBox::Question);
  box.setText(QStringLiteral(
      "Votre ordinateur semble ralentir.\n\nPasser le ciel en mode économie\u00a0? Le ciel reste "
      "affiché mais devient "
      "fixe ; seul le chat assis bouge encore. Sollvanta sera plus léger."));
  box.setInformativeText(QStringLiteral(
      "Vous pourrez changer d'avis dans le tableau de bord\u00a0: ☰ Menu & outils → 🖥️ "
      "Affichage → 🍃 Fond en mode "
      "économie."));
  QPushButton* yes = box.addButton(QStringLiteral("Oui, mode économie"), QMessageBox::YesRole);
  box.addButton(QStringLiteral("Non merci"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  dress_box(&box);
  exec_box(box);
  if (box.clickedButton() == yes) {
    set_sky_eco(true);
    toast(window.get(), QStringLiteral("🍃  Ciel en mode économie"));
  }
}

void KorvaneApp::toggle_fullscreen() {
  if (window->isFullScreen())
    window->showNormal();
  else
    window->showFullScreen();
  _sync_fullscreen_buttons();
}

void KorvaneApp::exit_fullscreen() {
  if (window->isFullScreen()) toggle_fullscreen();
}

void KorvaneApp::register_fullscreen_button(QPushButton* btn, bool short_form) {
  btn->setProperty(FS_SHORT, short_form);
  btn->setProperty("plain", true);
  btn->style()->unpolish(btn);
  btn->style()->polish(btn);
  _fs_buttons.emplace_back(btn);
  // Queued: while destroyed is emitted the button is half torn down and its guard not yet cleared.
  QObject::connect(
      btn, &QObject::destroyed, window.get(),
      [this] { std::erase_if(_fs_buttons, [](const QPointer<QPushButton>& b) { return b.isNull(); }); },
      Qt::QueuedConnection);
  _sync_fullscreen_buttons();
}

void KorvaneApp::_sync_fullscreen_buttons() {
  bool full = window->isFullScreen();
  std::erase_if(_fs_buttons, [](const QPointer<QPushButton>& b) { return b.isNull(); });
  for (const QPointer<QPushButton>& btn : std::vector<QPointer<QPushButton>>(_fs_buttons)) {
    if (!btn) continue;
    bool short_form = btn->property(FS_SHORT).toBool();
    if (full)
      btn->setText(short_form ? QStringLiteral("🗗") : QStringLiteral("🗗  Quitter le plein écran"));
    else
      btn->setText(short_form ? QStringLiteral("⛶") : QStringLiteral("⛶  Plein écran"));
    btn->setToolTip(full ? QStringLiteral("Quitter le plein écran (Échap ou F11)")
                         : QStringLiteral("Plein écran (F11)"));
  }
}

}  // namespace korvane
