/*
 * Lets the user choose where the daily backups go, and offers to restore one when the install is
 * empty or its cards could not be read. The windows work through a BackupHost, which supplies the
 * state, the theme, the cloud probe and the backup and restore runs. Choices are written to
 * state.config and then saved, and the settings window reads them back through the host when it
 * refreshes its texts. A backup run reports through a callback that may come after the window that
 * asked for it has closed, so callbacks hold their window in a QPointer. Lists from auto_list are
 * read from the front, where the newest archive is expected.
 */
#include "ui/backup/auto_backup.h"

#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <filesystem>
#include <map>

#include "core/backup/backup.h"
#include "core/backup/backup_rules.h"
#include "core/config/settings.h"
#include "core/state/state.h"
#include "core/storage/json_format.h"
#include "core/text/french.h"
#include "platform/desktop.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

// Blocks in the dialog's own event loop until it closes, then gives its result code. The dialogs
// built in this file are run through this method, so a host has one place from which to drive
// them.
int BackupHost::exec(QDialog* dialog) {
  return dialog->exec();
}

namespace {

const QString ONLINE_TITLE = QStringLiteral("Sauvegarder en ligne");

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

// A manifest member as the messages show it: numbers in decimal, texts as they are.
QString member_text(const Json& record, const char* key, const QString& absent) {
  if (!record.is_object()) return absent;
  auto it = record.find(key);
  if (it == record.end()) return absent;
  if (it->is_string()) return qs(it->get<std::string>());
  return qs(dump_json(*it));
}

// A single target is taken without asking. Otherwise each target gets a button, and the map leads
// from the clicked button back to its target. `found` must not be empty, which the loop in
// go_online guarantees.
std::optional<cloud::Target> pick_target(BackupHost& host, QWidget* parent,
                                         const std::vector<cloud::Target>& found) {
  if (found.size() == 1) return found.front();
  QMessageBox box(parent);
  box.setWindowTitle(ONLINE_TITLE);
  box.setText(QStringLiteral("Où mettre vos sauvegardes\u00a0?"));
  std::map<QAbstractButton*, cloud::Target> by_button;
  QPushButton* first = nullptr;
  for (const auto& t : found) {
    QPushButton* b = box.addButton(QStringLiteral("☁️  ") + qs(t.name), QMessageBox::AcceptRole);
    by_button[b] = t;
    if (!first) first = b;
  }
  box.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
  box.setDefaultButton(first);
  dress_box(&box);
  host.exec(&box);
  // Looked up while the box still lives, since it owns the buttons used as keys. Cancelling or
  // closing the box gives a button that is not in the map, or none at all, and both end as
  // nullopt.
  auto it = by_button.find(box.clickedButton());
  if (it == by_button.end()) return std::nullopt;
  return it->second;
}

// Explains how to get a synchronised folder and returns true when the user asks to try again,
// false when they give up. The text depends on the probe: advice on a sync client outside Windows,
// a request to sign in when Google Drive is installed, and installation steps otherwise. It does
// not look for targets itself; go_online probes again after a true.
bool no_cloud_dialog(BackupHost& host, QWidget* parent, const CloudProbe& probe) {
  const Theme& theme = host.theme();
  QDialog dialog(parent);
  dialog.setWindowTitle(ONLINE_TITLE);
  dialog.resize(560, 360);
  auto* v = new QVBoxLayout(&dialog);
  v->setContentsMargins(26, 20, 26, 18);
  v->setSpacing(10);
  v->addWidget(label(QStringLiteral("☁️  Sauvegarder en ligne"),
                     {.size = 19, .weight = "bold", .color = theme.role("accent")}));
  const bool installed = cloud::google_drive_installed(probe);
  // Google's and Microsoft's sync applications run on Windows alone: elsewhere the student's own
  // sync client keeps a folder online, and the backups are pointed at it.
  const QString text =
      !probe.windows
          ? QStringLiteral(
                "Pour mettre vos fiches à l'abri sur Internet, Sollvanta écrit sa sauvegarde de chaque "
                "jour dans un dossier qu'un service de synchronisation garde en ligne (Nextcloud, "
                "Dropbox…)\u00a0:\n\n1.  Installez le client de synchronisation de votre service et "
                "connectez-vous.\n2.  Dans « Sauvegarde automatique », choisissez avec « Changer… » un "
                "dossier que ce client synchronise (par exemple ~/Nextcloud ou ~/Dropbox).\n\nUn dossier "
                "Google Drive ou OneDrive dans votre dossier personnel\u00a0? Cliquez sur « Réessayer "
                "»\u00a0: "
                "Sollvanta le trouvera.")
      : installed
          ? QStringLiteral(
                "Google Drive est installé sur ce PC, mais pas encore connecté.\n\nOuvrez Google Drive "
                "(icône près de l'horloge, en bas à droite), connectez-vous avec votre compte Google, "
                "puis cliquez sur « Réessayer ».")
          : QStringLiteral(
                "Pour mettre vos fiches à l'abri sur Internet, Sollvanta utilise Google Drive (gratuit, "
                "15 Go)\u00a0:\n\n1.  Téléchargez « Google Drive pour ordinateur » et installez-le.\n2.  "
                "Connectez-vous avec votre compte Google (Gmail).\n3.  Revenez ici et cliquez sur « "
                "Réessayer ».\n\nVous avez déjà OneDrive (compte Microsoft, souvent fourni par la "
                "fac)\u00a0? "
                "Ouvrez-le et connectez-vous\u00a0: Sollvanta le trouvera aussi.");
  auto* explanation = label(text, {.color = theme.role("fg_text"), .wrap = true});
  explanation->setObjectName("explanation");
  v->addWidget(explanation);
  v->addStretch(1);
  auto* row = new QHBoxLayout;
  // Offered only where the text above tells the user to download something. The button opens the
  // page without closing the dialog, so the user can install, sign in and then press the retry
  // button in the same window.
  if (probe.windows && !installed) {
    const QUrl url(qs(settings::DRIVE_URL.read(host.state().config)));
    row->addWidget(color_button(QStringLiteral("⬇️  Télécharger Google Drive"), theme.role("accent"),
                                {.on_click = [&host, url] { host.open_url(url); }}));
  }
  row->addStretch(1);
  row->addWidget(ghost_button(QStringLiteral("Annuler"), {.on_click = [&dialog] { dialog.reject(); }}));
  row->addWidget(color_button(QStringLiteral("🔄  Réessayer"), theme.role("success"),
                              {.on_click = [&dialog] { dialog.accept(); }}));
  v->addLayout(row);
  // Only the retry button accepts. The cancel button, Escape and the window's close button all
  // leave the dialog rejected, which go_online takes as giving up.
  return host.exec(&dialog) == QDialog::Accepted;
}

}  // namespace

// Turns a stored "yyyy-MM-dd HH:mm" into the French order, day first. A text that does not parse
// comes back unchanged, so the "?" or the empty text that callers pass for a missing date goes
// through as it is. The quotes in the output format keep "à" as plain text.
QString offer_date(const QString& stored) {
  QDateTime d = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm"));
  if (!d.isValid()) return stored;
  return d.toString(QStringLiteral("dd/MM/yyyy 'à' HH:mm"));
}

// Finds a synchronised folder, makes it the backup folder and starts a first backup there, or
// restores from it when this install is empty and the folder already holds archives. `after` is
// called only once that first backup has ended, whether it succeeded or failed; giving up or
// choosing the restore returns without calling it.
void go_online(BackupHost& host, QWidget* parent, std::function<void()> after) {
  AppState& state = host.state();
  const CloudProbe probe = host.probe();
  std::vector<cloud::Target> found = cloud::targets(probe);
  // Each retry probes the machine again, so a service connected while the dialog was open is
  // found. Leaving the loop means `found` holds at least one target, as pick_target needs.
  while (found.empty()) {
    if (!no_cloud_dialog(host, parent, probe)) return;
    found = cloud::targets(host.probe());
  }
  auto target = pick_target(host, parent, found);
  if (!target) return;
  const std::string folder = cloud::backup_dir(target->folder, probe);
  const std::vector<std::string> existing = auto_list(folder);
  // An empty install has nothing worth copying, so the archives already there are offered for
  // restoring instead of a new backup being made beside them. Both conditions are needed: an
  // install with cards goes on to its own backup even when the folder holds archives.
  if (!existing.empty() && cloud::is_empty_install(state)) {
    Json record = Json::object();
    try {
      // An archive whose manifest cannot be read leaves `record` an empty object. The question is
      // still asked, with "?" for the date.
      record = backup_read_info(existing.front());
    } catch (const NotABackup&) {
    }
    const QString text = QStringLiteral("Une sauvegarde Sollvanta est déjà sur ") + qs(target->name) +
                         QStringLiteral(" (") + member_text(record, "date", QStringLiteral("?")) +
                         QStringLiteral(", ") + qs(archive_count(record, "nb_fiches", u"fiche")) +
                         QStringLiteral(").\n\nLa restaurer sur ce PC\u00a0? Sollvanta redémarrera ensuite.");
    // A refusal ends here before anything is written: the backup folder and the automatic switch
    // stay as they were.
    if (!confirm(parent, QStringLiteral("Sauvegarde trouvée"), text)) return;
    // Saved ahead of the restore because the user has just been told that a restart follows it;
    // nothing of this function is left to run afterwards.
    settings::AUTO_BACKUP_DIR.write(state.config, folder);
    settings::AUTO_BACKUP.write(state.config, true);
    state.save_config(parent);
    host.restore_backup(existing.front());
    return;
  }
  settings::AUTO_BACKUP_DIR.write(state.config, folder);
  settings::AUTO_BACKUP.write(state.config, true);
  // Settings and cards are both saved before the backup is requested, so that changes still in
  // memory are not left out of the first copy.
  state.save_config(parent);
  state.save_data(parent);
  const QString name = qs(target->name);
  // The callback may run after `parent` has been deleted; the QPointer then reads null instead of
  // dangling. The name, the folder and `after` are captured by value because this function has
  // returned by then.
  QPointer<QWidget> owner(parent);
  host.auto_backup(true, [owner, name, folder, after](JobEnd kind, const JobPayload<Json>& payload) {
    // Runs ahead of either message, so the caller can bring its window up to date on failure as
    // well as on success. The test matters because calling an empty std::function throws.
    if (after) after();
    if (kind == JobEnd::err) {
      warn(owner, ONLINE_TITLE, QStringLiteral("La sauvegarde a échoué\u00a0:\n") + payload.message());
      return;
    }
    info(owner, ONLINE_TITLE,
         QStringLiteral("✅ Vos fiches sont sur ") + name +
             QStringLiteral(".\n\nChaque jour, Sollvanta y fera une nouvelle copie, et ") + name +
             QStringLiteral(" l'enverra sur Internet tout seul.\n\nSur un nouveau PC\u00a0: installez ") +
             name +
             QStringLiteral(", connectez-vous, puis ouvrez Sollvanta\u00a0: il vous proposera de tout "
                            "récupérer.\n\nDossier\u00a0: ") +
             qs(folder));
  });
}

// Offers the newest online backup to an empty install. The result is true only when restore_backup
// says so; a refusal or nothing to offer gives false. The tests on the config and the state come
// first, so the probe for online backups is reached only when an offer is still possible.
bool offer_cloud_restore(BackupHost& host) {
  AppState& state = host.state();
  const Json& cfg = state.config;
  // Only a stored `true` silences the offer. A missing key, `false` or a value of another type
  // lets it go on.
  if (auto it = cfg.find(settings::CLOUD_RESTORE_DECLINED.key); it != cfg.end() && *it == true) return false;
  if (!cloud::is_empty_install(state)) return false;
  std::vector<cloud::OnlineBackup> found;
  try {
    found = cloud::online_backups(host.probe());
  } catch (const std::exception&) {
    // A failure while looking counts as finding nothing. The declined mark is not written here, so
    // a later call may still make the offer.
    return false;
  }
  if (found.empty()) return false;
  const auto& newest = found.front();
  const QString text =
      QStringLiteral("Sollvanta a trouvé votre sauvegarde sur ") + qs(newest.name) +
      QStringLiteral("\u00a0:\n\n    📅  ") + offer_date(member_text(newest.manifest, "date", {})) +
      QStringLiteral("\n    🗂️  ") + qs(archive_count(newest.manifest, "nb_fiches", u"fiche")) +
      QStringLiteral(", ") + qs(archive_count(newest.manifest, "nb_images", u"image", 0)) +
      QStringLiteral(
          "\n\nLa restaurer sur ce PC (fiches, progression, réglages)\u00a0? Sollvanta "
          "redémarrera ensuite.");
  // Accepting returns whatever the restore returns, without marking the offer as declined even if
  // that is false. Only an explicit refusal reaches the lines below, and it is saved so that the
  // first test of this function stops later calls.
  if (confirm(host.main_window(), QStringLiteral("Bon retour, Docteur\u00a0!"), text))
    return host.restore_backup(newest.path);
  settings::CLOUD_RESTORE_DECLINED.write(state.config, true);
  state.save_config(host.main_window());
  return false;
}

// Offers an automatic backup when the card file could not be read. It returns false at once when
// the cards were read normally, and otherwise gives the result of restore_backup, or false when no
// archive is usable or the user refuses.
bool offer_backup_after_damage(BackupHost& host) {
  const auto& unreadable = host.state().cards_unreadable();
  if (!unreadable) return false;
  // The newest archive that holds cards: one made from the damaged file would hold none.
  std::string path;
  // Declared outside the loop because the message below shows the date and card count of the
  // archive the loop stopped at. When nothing suits, it may hold the manifest of a rejected
  // archive, but the empty `path` returns before it is used.
  Json manifest;
  for (const std::string& archive : auto_list(host.auto_backup_dir())) {
    try {
      manifest = backup_read_info(archive);
    } catch (const NotABackup&) {
      continue;
    }
    auto n = manifest.find("nb_fiches");
    // With a first archive of 0 cards, a second that cannot be read and a third of 42, the third
    // is chosen. The type is checked before the value is taken, so a manifest whose count is
    // missing or not a number is passed over rather than ending the search with an exception.
    if (n != manifest.end() && n->is_number() && n->get<double>() > 0) {
      path = archive;
      break;
    }
  }
  if (path.empty()) return false;
  QString text = QStringLiteral(
      "Vos fiches (modules_fiches.json) n'ont pas pu être lues\u00a0: Sollvanta s'est ouvert sans "
      "elles.\n\n");
  // `copy` holds the path where the damaged file was put aside. It is empty when that copy could
  // not be made, and the message then says that the file is still in its place.
  text +=
      unreadable->copy
          ? QStringLiteral("Le fichier abîmé a été mis de côté\u00a0:\n    ") + qs(*unreadable->copy)
          : QStringLiteral("Le fichier abîmé est resté à sa place\u00a0: il n'a pas pu être copié de côté.");
  text += QStringLiteral("\n\nVotre dernière sauvegarde automatique\u00a0:\n\n    📅  ") +
          offer_date(member_text(manifest, "date", QStringLiteral("?"))) + QStringLiteral("\n    🗂️  ") +
          qs(archive_count(manifest, "nb_fiches", u"fiche")) +
          QStringLiteral("\n\nLa restaurer maintenant\u00a0? Sollvanta redémarrera ensuite.");
  if (!confirm(host.main_window(), QStringLiteral("Fiches illisibles"), text)) return false;
  return host.restore_backup(path);
}

// Builds the settings window and returns it without running it, so the caller can drive it and
// must delete it. The slots keep a reference to `host`, which therefore has to outlive the window.
// Controls are filled first, then connected, and one refresh at the end writes the texts left
// blank during construction.
QDialog* make_auto_backup_dialog(BackupHost& host) {
  const Theme& theme = host.theme();
  AppState& state = host.state();
  auto* dialog = new QDialog(host.main_window());
  dialog->setWindowTitle(QStringLiteral("Sauvegarde automatique"));
  dialog->resize(660, 600);
  auto* v = new QVBoxLayout(dialog);
  v->setContentsMargins(26, 20, 26, 18);
  v->setSpacing(10);
  v->addWidget(label(QStringLiteral("🕒  Sauvegarde automatique"),
                     {.size = 20, .weight = "bold", .color = theme.role("accent")}));
  v->addWidget(
      label(QStringLiteral("Chaque jour, au démarrage, Sollvanta copie vos fiches, votre progression et vos "
                           "réglages dans le dossier choisi, sans rien vous demander. Les images ne sont "
                           "copiées qu'une fois (seules les nouvelles s'ajoutent)."),
            {.color = theme.role("fg_muted"), .wrap = true}));

  auto* online = new Card;
  auto* oh = new QHBoxLayout(online);
  oh->setContentsMargins(18, 12, 18, 12);
  oh->setSpacing(12);
  QLabel* online_text = label({}, {.wrap = true, .format = Qt::RichText});
  online_text->setObjectName("online_text");
  oh->addWidget(online_text, 1);
  QPushButton* online_btn =
      color_button(QStringLiteral("☁️  Sauvegarder en ligne"), theme.role("accent"));
  online_btn->setObjectName("online_button");
  oh->addWidget(online_btn);
  v->addWidget(online);

  auto* settings_card = new Card;
  auto* sv = new QVBoxLayout(settings_card);
  sv->setContentsMargins(18, 14, 18, 14);
  sv->setSpacing(10);
  auto* check = new QCheckBox(QStringLiteral("Sauvegarder mes fiches automatiquement chaque jour"));
  check->setChecked(settings::AUTO_BACKUP.read(state.config));
  sv->addWidget(check);
  sv->addWidget(label(QStringLiteral("Dossier des sauvegardes (idéal\u00a0: un dossier ") +
                          QString::fromUtf8(online_services(host.probe().windows)) +
                          QStringLiteral(", ou une clé USB toujours branchée)"),
                      {.size = 12, .color = theme.role("fg_muted"), .wrap = true}));
  auto* dir_row = new QHBoxLayout;
  auto* dir_edit = new QLineEdit(qs(host.auto_backup_dir()));
  dir_edit->setReadOnly(true);
  dir_row->addWidget(dir_edit, 1);
  QPushButton* change_btn = ghost_button(QStringLiteral("Changer…"));
  dir_row->addWidget(change_btn);
  sv->addLayout(dir_row);
  auto* keep_row = new QHBoxLayout;
  keep_row->addWidget(label(QStringLiteral("Garder les")));
  auto* spin = new QSpinBox;
  // QSpinBox pulls a value outside its range to the nearest end: a kept count of 2 would show as
  // 3, and 120 as 90. The config keeps its own number until one of the two controls changes and
  // save_settings writes what is shown.
  spin->setRange(3, 90);
  spin->setValue(auto_backup_keep(state.config));
  spin->setSuffix(QStringLiteral(" dernières"));
  keep_row->addWidget(spin);
  keep_row->addWidget(label(QStringLiteral("(une par jour ; les plus anciennes sont effacées)"),
                            {.size = 12, .color = theme.role("fg_muted")}));
  keep_row->addStretch(1);
  sv->addLayout(keep_row);
  v->addWidget(settings_card);

  QLabel* status = label({}, {.wrap = true});
  status->setObjectName("status");
  v->addWidget(status);
  v->addStretch(1);
  auto* buttons = new QHBoxLayout;
  QPushButton* open_btn = ghost_button(QStringLiteral("📂  Ouvrir le dossier"));
  buttons->addWidget(open_btn);
  buttons->addStretch(1);
  QPushButton* now_btn = color_button(QStringLiteral("💾  Sauvegarder maintenant"), theme.role("accent"));
  now_btn->setObjectName("now_button");
  buttons->addWidget(now_btn);
  buttons->addWidget(ghost_button(QStringLiteral("Fermer"), {.on_click = [dialog] { dialog->reject(); }}));
  v->addLayout(buttons);

  // Everything below runs while the window lives: its widgets are the window's children.
  auto cloud_refresh = [&host, online_text, online_btn] {
    // Judges the folder the host reports, not the text of `dir_edit`. Code that changes the folder
    // must therefore have updated the config before it refreshes. The service name is escaped
    // because this label is rich text.
    if (auto service = cloud::where(host.auto_backup_dir(), host.probe())) {
      online_text->setText(
          QStringLiteral("✅  <b>En ligne (") + qs(*service).toHtmlEscaped() +
          QStringLiteral(")</b>\u00a0: vos sauvegardes sont copiées sur Internet. Si ce PC tombe en "
                         "panne, rien n'est perdu."));
      online_btn->setText(QStringLiteral("☁️  Changer"));
    } else {
      online_text->setText(
          QStringLiteral("⚠️  <b>Vos sauvegardes restent sur ce PC.</b> S'il tombe en panne ou est "
                         "volé, elles sont perdues avec lui. ") +
          (host.probe().windows
               ? QStringLiteral("Mettez-les sur Google Drive ou OneDrive en un clic.")
               : QStringLiteral("Mettez-les dans un dossier que ") +
                     QString::fromUtf8(online_services(false)) + QStringLiteral(" garde en ligne.")));
      online_btn->setText(QStringLiteral("☁️  Sauvegarder en ligne"));
    }
  };
  // Brings both the online card and the status line up to date. The archives are listed from the
  // folder shown in `dir_edit`, so that field has to be set before the call. A recorded error
  // takes precedence over the archive list, even when the folder holds older good backups.
  auto refresh = [&host, cloud_refresh, dir_edit, status] {
    cloud_refresh();
    const std::vector<std::string> archives = auto_list(dir_edit->text().toStdString());
    const Json& cfg = host.state().config;
    auto err = cfg.find(settings::AUTO_BACKUP_ERROR.key);
    // A missing key, a value that is not text and an empty text all count as no error.
    if (err != cfg.end() && err->is_string() && !err->get<std::string>().empty()) {
      status->setText(QStringLiteral("⚠️ La dernière sauvegarde automatique a échoué\u00a0:\n") +
                      qs(err->get<std::string>()));
      return;
    }
    if (archives.empty()) {
      status->setText(QStringLiteral("Aucune sauvegarde automatique dans ce dossier pour l'instant."));
      return;
    }
    QString name = qs(std::filesystem::path(archives.front()).filename().string());
    // Cuts the prefix off the front and the four characters of ".zip" off the end, so
    // "fiches_<date>.zip" leaves the date alone. If what remains is not an ISO date, it is shown
    // as it stands.
    QString day = name.mid(int(std::string(AUTO_PREFIX).size()));
    day.chop(4);
    QDate d = QDate::fromString(day, Qt::ISODate);
    status->setText(
        QStringLiteral("✅ Dernière sauvegarde\u00a0: ") + (d.isValid() ? d.toString("dd/MM/yyyy") : day) +
        QStringLiteral("  ·  ") + fr::count(static_cast<long long>(archives.size()), u"sauvegarde") +
        QStringLiteral(" dans le dossier.\nPour revenir en arrière\u00a0: ☰ Menu & outils → 📥 "
                       "Restaurer une sauvegarde… et choisissez un fichier « fiches_<date>.zip »."));
  };
  // Writes both controls whichever of them changed, then saves. It does not refresh, since neither
  // value appears in the texts that refresh makes.
  auto save_settings = [&host, check, spin, dialog] {
    settings::AUTO_BACKUP.write(host.state().config, check->isChecked());
    settings::AUTO_BACKUP_KEEP.write(host.state().config, spin->value());
    host.state().save_config(dialog);
  };
  QObject::connect(change_btn, &QPushButton::clicked, dialog, [&host, dialog, dir_edit, refresh] {
    QString chosen = host.pick_folder(dialog, QStringLiteral("Dossier des sauvegardes"), dir_edit->text());
    if (chosen.isEmpty()) return;
    // Cleaning removes a trailing slash, with which fileName() would be empty and the folder name
    // would be added a second time. Choosing "D:/docs" gives a subfolder of it named
    // AUTO_FOLDER_NAME, while choosing that subfolder itself leaves the path unchanged.
    chosen = QDir::cleanPath(chosen);
    if (QFileInfo(chosen).fileName() != QLatin1String(AUTO_FOLDER_NAME))
      chosen = QDir(chosen).filePath(QString::fromLatin1(AUTO_FOLDER_NAME));
    dir_edit->setText(chosen);
    settings::AUTO_BACKUP_DIR.write(host.state().config, chosen.toStdString());
    host.state().save_config(dialog);
    refresh();
  });
  QObject::connect(online_btn, &QPushButton::clicked, dialog, [&host, dialog, dir_edit, check, refresh] {
    // The backup started by go_online can end after this window is gone. `dir_edit`, `check` and
    // the labels behind `refresh` are its children and go with it, so `alive` must be tested
    // before any of them is touched.
    QPointer<QDialog> alive(dialog);
    go_online(host, dialog, [&host, alive, dir_edit, check, refresh] {
      if (!alive) return;
      dir_edit->setText(qs(host.auto_backup_dir()));
      // go_online has already switched the automatic backup on, and the box follows. If it was
      // unticked, this emits `toggled`, so save_settings runs too and also stores the count shown
      // in `spin`.
      check->setChecked(true);
      refresh();
    });
  });
  QObject::connect(open_btn, &QPushButton::clicked, dialog, [&host, dir_edit] {
    // The folder may not exist before the first backup, and there would be nothing to open. An
    // existing folder is left as it is.
    std::filesystem::create_directories(dir_edit->text().toStdString());
    host.open_url(QUrl::fromLocalFile(dir_edit->text()));
  });
  QObject::connect(now_btn, &QPushButton::clicked, dialog, [&host, dialog, now_btn, refresh] {
    host.state().save_data(dialog);
    // Disabled until the callback arrives, so a second click cannot start another run meanwhile.
    // The callback restores the button on failure as well as on success.
    now_btn->setEnabled(false);
    now_btn->setText(QStringLiteral("Sauvegarde…"));
    QPointer<QDialog> alive(dialog);
    host.auto_backup(true, [alive, now_btn, refresh](JobEnd kind, const JobPayload<Json>& payload) {
      if (!alive) return;  // the window was closed before the run ended
      now_btn->setEnabled(true);
      now_btn->setText(QStringLiteral("💾  Sauvegarder maintenant"));
      if (kind == JobEnd::err)
        warn(alive, QStringLiteral("Sauvegarde"),
             QStringLiteral("La sauvegarde a échoué\u00a0:\n") + payload.message());
      refresh();
    });
  });
  // Connected only now that both controls hold the values read from the config; earlier, filling
  // them would already have saved the settings.
  QObject::connect(check, &QCheckBox::toggled, dialog, save_settings);
  QObject::connect(spin, &QSpinBox::valueChanged, dialog, save_settings);
  refresh();
  return dialog;
}

// Closing the dialog only hides it, and its parent would keep it for as long as the main window
// lives. Deleting it here frees it, and also turns the `alive` pointers of a backup still running
// to null, which makes their callbacks return early.
void auto_backup_dialog(BackupHost& host) {
  QDialog* dialog = make_auto_backup_dialog(host);
  host.exec(dialog);
  delete dialog;
}

}  // namespace korvane
