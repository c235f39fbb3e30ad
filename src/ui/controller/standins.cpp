#include "ui/controller/standins.h"

#include "ui/play/pet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "core/error.h"
#include "core/server/server_link.h"
#include "core/server/updater.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/text/search.h"
#include "platform/relaunch.h"
#include "ui/ai/assistant.h"
#include "ui/ai/ia_jobs.h"
#include "ui/controller/ai_wiring.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/controller/review_wiring.h"
#include "ui/controller/services.h"
#include "ui/controller/srs_windows_wiring.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/srs_windows/ahead.h"
#include "ui/srs_windows/regularity.h"
#include "ui/srs_windows/srs_settings.h"

namespace korvane {

namespace {

QString page_style(const Theme& theme) {
  return QStringLiteral("QLabel { background: transparent; color: %1; }").arg(theme.role("fg_text"));
}

QString collection_summary(AppState& state) {
  size_t cards = 0;
  for (const auto& [name, list] : state.data) cards += list ? list->size() : 0;
  return QStringLiteral("%1 fiche(s) dans %2 module(s)").arg(cards).arg(state.data.size());
}

// A window that a later version brings: the launcher's gate has run, the window says it is coming.
void soon(KorvaneApp& app, const QString& title, QWidget* parent = nullptr) {
  info(parent ? parent : app.window.get(), title,
       QStringLiteral("Cette fenêtre arrive dans une prochaine version."));
}

[[noreturn]] void backups_unavailable() {
  throw Error("Les sauvegardes arrivent dans une prochaine version de Sollvanta.");
}

}  // namespace

// ---------------------------------------------------------------- pages

HomePage::HomePage(PageHost& app, QWidget* parent) : QWidget(parent), app_(app) {
  setStyleSheet(page_style(app.theme()));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(40, 40, 40, 40);
  outer->addStretch(1);
  auto* title = new QLabel(QStringLiteral("Bonjour Docteur 👋"), this);
  title->setFont(korvane::font(30, "bold"));
  title->setAlignment(Qt::AlignCenter);
  outer->addWidget(title);
  summary_ = new QLabel(this);
  summary_->setFont(korvane::font(15));
  summary_->setAlignment(Qt::AlignCenter);
  outer->addWidget(summary_);
  outer->addSpacing(24);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  QPushButton* srs =
      color_button(QStringLiteral("🧠  Réviser maintenant"), app.theme().role("accent"), {.parent = this});
  QPushButton* browse = ghost_button(QStringLiteral("📖  Exploration libre"), {.height = 40, .parent = this});
  QPushButton* board = ghost_button(QStringLiteral("📚  Tableau de bord"), {.height = 40, .parent = this});
  for (QPushButton* b : {srs, browse, board}) row->addWidget(b);
  row->addStretch(1);
  outer->addLayout(row);
  outer->addStretch(2);
  connect(srs, &QPushButton::clicked, this, &HomePage::launch_srs);
  connect(browse, &QPushButton::clicked, this, &HomePage::launch_browse);
  connect(board, &QPushButton::clicked, this, &HomePage::open_dashboard);
}

void HomePage::refresh() {
  ++refreshes;
  summary_->setText(collection_summary(app_.state()));
}

Dashboard::Dashboard(PageHost& app, QWidget* parent) : QWidget(parent), app_(app) {
  setStyleSheet(page_style(app.theme()));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 24);
  auto* head = new QHBoxLayout;
  summary_ = new QLabel(this);
  summary_->setFont(korvane::font(20, "bold"));
  head->addWidget(summary_, 1);
  QPushButton* home = ghost_button(QStringLiteral("🏠  Accueil"), {.parent = this});
  head->addWidget(home);
  outer->addLayout(head);
  auto* modules = new QListWidget(this);
  modules->setObjectName("modules");
  outer->addWidget(modules, 1);
  auto* row = new QHBoxLayout;
  QPushButton* srs =
      color_button(QStringLiteral("🧠  Réviser"), app.theme().role("accent"), {.parent = this});
  QPushButton* browse = ghost_button(QStringLiteral("📖  Mode libre"), {.height = 40, .parent = this});
  row->addWidget(srs);
  row->addWidget(browse);
  row->addStretch(1);
  outer->addLayout(row);
  connect(home, &QPushButton::clicked, this, [this] { app_.show_home(); });
  connect(srs, &QPushButton::clicked, this, [this] { app_.start_srs(); });
  connect(browse, &QPushButton::clicked, this, [this] { app_.start_browse(); });
  connect(modules, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { on_module_select(item->text().toStdString()); });
}

void Dashboard::refresh() {
  calls.push_back("refresh");
  update_module_list();
  set_module_title();
}

void Dashboard::update_module_list() {
  calls.push_back("update_module_list");
  auto* modules = findChild<QListWidget*>("modules");
  modules->clear();
  for (const std::string& name : app_.state().data.keys()) modules->addItem(QString::fromStdString(name));
}

void Dashboard::on_module_select(const std::string& name, bool) {
  calls.push_back("on_module_select:" + name);
  if (app_.state().current_module != name) shown_filter = {};
  app_.state().current_module = name;
  set_module_title();
}

void Dashboard::update_fiches_list() {
  calls.push_back("update_fiches_list");
}
void Dashboard::update_keyword_button() {
  calls.push_back("update_keyword_button");
}
void Dashboard::refresh_counts() {
  calls.push_back("refresh_counts");
}

void Dashboard::set_module_title() {
  const auto& current = app_.state().current_module;
  summary_->setText(current && !current->empty() ? QString::fromStdString(leaf_of(*current))
                                                 : collection_summary(app_.state()));
  app_.update_window_title();
}

Dashboard::TableFilter Dashboard::table_filter(const std::string& module) const {
  if (app_.state().current_module != module) return {};
  return shown_filter;
}

// ---------------------------------------------------------------- opening dates

bool cours_released(const std::string& today) {
  return today >= COURS_RELEASE;
}

std::string release_label(const std::string& date) {
  static const char* const MONTHS[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                       "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
  QDate d = QDate::fromString(QString::fromStdString(date), Qt::ISODate);
  if (!d.isValid()) return date;
  std::string day = d.day() == 1 ? "1er" : std::to_string(d.day());
  return day + " " + MONTHS[d.month() - 1];
}

// ---------------------------------------------------------------- the services table

ControllerServices default_services() {
  ControllerServices s;
  s.packs_load_into = [](AppState&) {};
  s.offer_cloud_restore = [](KorvaneApp&) { return false; };
  s.tour_maybe_show = [](KorvaneApp&) {};
  s.chibi_tick = [](KorvaneApp&) {};
  s.chibi_pause_main = [](KorvaneApp&, bool) {};
  s.chibi_after_review = [](KorvaneApp&, QDialog*) {};
  s.ia_restore = [](KorvaneApp& app) { restore(ai_host(app)); };
  s.ai_job = [] { return ai_job_status(); };
  s.messages_check = [](KorvaneApp&) {};
  s.amis_enabled = [](AppState&) { return false; };
  s.amis_sync = [](KorvaneApp&, OnDone) -> QTimer* { return nullptr; };
  s.amis_try_visit = [](KorvaneApp&) {};

  s.keyword_filter = [](const FicheList& cards, const QString& query) {
    return search::keyword_filter(cards, query);
  };
  s.make_browse = [](KorvaneApp& app, BrowseRequest r) { return make_browse_window(app, std::move(r)); };
  s.make_srs = [](KorvaneApp& app, SrsRequest r) { return make_srs_window(app, std::move(r)); };
  s.ahead_dialog = [](KorvaneApp& app, const std::string& module, bool bravo) {
    ahead_dialog(srs_windows_host(app), module, bravo);
  };

  s.about_dialog = [](KorvaneApp& app) { soon(app, QStringLiteral("À propos")); };
  s.tour_dialog = [](KorvaneApp& app) { soon(app, QStringLiteral("Visite guidée")); };
  s.todo_dialog = [](KorvaneApp& app) { soon(app, QStringLiteral("To-Do")); };
  s.calendar_dialog = [](KorvaneApp& app) { soon(app, QStringLiteral("Calendrier de révision")); };
  s.help_dialog = [](KorvaneApp& app) { soon(app, QStringLiteral("Aide")); };
  s.srs_settings_dialog = [](KorvaneApp& app) { srs_settings_dialog(srs_windows_host(app)); };
  s.stats_dialog = [](KorvaneApp& app) { soon(app, QStringLiteral("Statistiques")); };
  s.regularity_dialog = [](KorvaneApp& app) { regularity_dialog(srs_windows_host(app)); };
  s.open_chrono = [](KorvaneApp& app) { soon(app, QStringLiteral("Chronomètre")); };
  s.ai_assistant_dialog = [](KorvaneApp& app) { ai_assistant_dialog(ai_host(app)); };
  s.import_cards = [](KorvaneApp& app) { soon(app, QStringLiteral("Importer")); };
  s.export_pack_dialog = [](KorvaneApp& app) { soon(app, QStringLiteral("Exporter un pack")); };
  s.auto_backup_dialog = [](KorvaneApp& app) { soon(app, QStringLiteral("🕒  Sauvegarde automatique")); };
  s.pet_teaser_dialog = [](KorvaneApp& app) {
    info(app.window.get(), QStringLiteral("Mon chat"),
         QStringLiteral("🐱  Mon chat arrive le ") +
             QString::fromStdString(release_label(pet::release_date(app.state->config))));
  };
  s.pet_dialog = [](KorvaneApp& app) { soon(app, QStringLiteral("Mon chat")); };
  s.shortcuts_dialog = [](KorvaneApp& app) {
    soon(app, QStringLiteral("Configuration des Raccourcis"));
    return false;
  };
  s.jardin_dialog = [](KorvaneApp& app, QWidget* parent) { soon(app, QStringLiteral("Jardin zen"), parent); };
  s.game_dialog = [](KorvaneApp& app, QWidget* parent) { soon(app, QStringLiteral("Jeu du chat"), parent); };
  s.profile_dialog = [](KorvaneApp& app, std::function<void()>) { soon(app, QStringLiteral("Mon profil")); };
  s.cours_dialog = [](KorvaneApp& app, QWidget* parent, std::optional<std::string>) {
    soon(app, QStringLiteral("Mes cours"), parent);
  };

  s.edit_fiche_dialog = [](KorvaneApp& app, const FicheRef&, QWidget* parent) {
    soon(app, QStringLiteral("Modifier la fiche"), parent);
    return false;
  };
  s.edit_occlusion_flow = [](KorvaneApp& app, const FicheRef&, const std::string&, QWidget* parent) {
    soon(app, QStringLiteral("Image occlusion"), parent);
    return false;
  };
  s.create_occlusion_flow = [](KorvaneApp& app, const std::string&, QWidget* parent) {
    soon(app, QStringLiteral("Image occlusion"), parent);
    return false;
  };

  s.backup_create = [](const std::string&, JobProgress) -> Json { backups_unavailable(); };
  s.backup_read_info = [](const std::string&) -> Json {
    throw Error("Ce fichier n'est pas une sauvegarde Sollvanta.");
  };
  s.backup_restore = [](const std::string&, JobProgress) -> std::string { backups_unavailable(); };
  s.backup_auto_create = [](const std::string&, int) -> Json { backups_unavailable(); };
  s.default_auto_dir = [] {
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty() || !QDir(docs).exists()) docs = QDir::homePath();
    return QDir(docs).filePath(QStringLiteral("Sollvanta_sauvegardes")).toStdString();
  };

  s.save_file_name = [](QWidget* parent, const QString& caption, const QString& proposed,
                        const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
  };
  s.open_file_name = [](QWidget* parent, const QString& caption, const QString& folder,
                        const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
  };

  s.latest_version = [] { return latest_version(); };
  s.download_update = [](const Json& info, std::function<void(long long, long long)> progress) {
    return download(info, [progress](int64_t done, int64_t total) { progress(done, total); });
  };
  s.relaunch = [] {
    return start_relaunch(
        relaunch_plan(QCoreApplication::applicationFilePath(), QCoreApplication::arguments()));
  };
  return s;
}

}  // namespace korvane
