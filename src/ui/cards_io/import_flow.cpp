/*
 * Brings cards from a chosen file into the student's modules. import_cards sends a pack to
 * import_pack, and for any other file asks for a target module and checks it before run_import
 * starts. run_import converts the export on a worker behind a busy window, then file_cards files
 * the result, saves and reports on the interface thread. When picture files are missing,
 * run_import can call itself with a folder to search, this time to complete cards rather than add
 * them.
 */
#include "ui/cards_io/import_flow.h"

#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <atomic>
#include <memory>
#include <utility>

#include "core/anki/filing.h"
#include "core/anki/importer.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/text/french.h"
#include "ui/cards_io/pack_import.h"
#include "ui/kit/applink.h"
#include "ui/kit/jobs.h"
#include "ui/kit/widgets.h"

namespace korvane::cards_io {

namespace {

const QString IMPORT_TITLE = QStringLiteral("Importer des fiches");

using Result = std::pair<FicheList, anki::ImportReport>;

void file_cards(const ImportHost& host, const std::string& target, const Result& result, anki::Filing mode) {
  const auto& [cards, report] = result;
  // A file may be read without error and still give no card. The report's summary then tells why,
  // and the state is neither changed nor saved.
  if (cards.empty()) {
    warn(host.main_window(), IMPORT_TITLE,
         QStringLiteral("Aucune fiche valide dans ce fichier.\n\n") + report.summary());
    return;
  }
  anki::FilingResult filed = anki::file_imported_cards(host.state().data, target, cards, mode);
  // Filing has already changed the cards in memory; the save and the refresh follow before the
  // report, so the message box opens over an up-to-date window.
  host.state().save_data(host.main_window());
  host.refresh();
  QString text = QStringLiteral("✅ ") + fr::count(filed.added_total, u"fiche ajoutée", u"fiches ajoutées") +
                 QStringLiteral(" dans « ") + QString::fromStdString(target) + QStringLiteral(" »");
  if (filed.below_target(target)) text += QStringLiteral(" et ses sous-modules");
  // The kinds of the cards added, not of those read: the duplicates left out are not among them.
  const QString kinds = anki::type_breakdown(filed.added_by_type);
  if (!kinds.isEmpty()) text += QStringLiteral("\n    ") + kinds;
  if (filed.completed)
    text += QStringLiteral("\n🖼️ ") +
            fr::count(filed.completed, u"fiche a reçu ses images", u"fiches ont reçu leurs images");
  if (filed.duplicates)
    text += QStringLiteral("\n♻️ ") + fr::count(filed.duplicates, u"doublon ignoré", u"doublons ignorés");
  const QString details = report.details();
  if (!details.isEmpty()) text += "\n" + details;
  info(host.main_window(), IMPORT_TITLE, text);
}

// `media_dirs` empty: a first run; else the run again with the folder of the missing pictures,
// which completes the cards the first run made without them.
void run_import(const ImportHost& host, const QString& path, const std::string& target,
                const QStringList& media_dirs) {
  BusyDialog busy =
      _busy_dialog(*host.link(), QStringLiteral("📥 Import Anki"), QFileInfo(path).fileName(), true);
  QString images_dir = host.images_dir();
  // Stays empty after a failure or a cancel, and both leave by the same test below. The end
  // callback may hold it by reference because exec() keeps this function's frame alive for as long
  // as the dialog can deliver that callback.
  std::optional<Result> outcome;
  // Cancelling closes the window at once: its timer goes with it, so the job's end is dropped,
  // and the worker stops at its next row.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  busy.dialog->layout()->addWidget(ghost_button(QStringLiteral("Annuler"), {.on_click = [busy, stop] {
                                                  // The flag comes first, for the worker; done() then
                                                  // frees the interface without waiting for it.
                                                  stop->store(true);
                                                  busy.dialog->busy = false;
                                                  busy.dialog->done(0);
                                                }}));
  busy.dialog->setFixedSize(500, 260);
  // After a cancel this function can return while the worker is still on its row. The work
  // therefore captures the paths, the folders and the shared flag by value, and must not refer to
  // locals of this function.
  run_background(
      busy.dialog,
      [path, images_dir, media_dirs, stop](const Progress& p) {
        anki::ImportOptions options;
        // Two signals stop the reading: the button's flag and the job's own cancelled state.
        options.cancelled = [&p, stop] { return stop->load() || p.cancelled(); };
        return anki::import_anki_txt(
            path, images_dir, media_dirs, [&p](long long done, long long total) { p(done, total); }, options);
      },
      [&host, busy, &outcome](JobEnd kind, const JobPayload<Result>& payload) {
        busy.dialog->busy = false;
        busy.dialog->done(0);
        if (kind != JobEnd::ok) {
          warn(host.main_window(), IMPORT_TITLE,
               QStringLiteral("L'import a échoué\u00a0:\n") + payload.message());
          return;
        }
        outcome = payload.value;
      },
      [busy](long long done, long long total, const std::optional<QString>&) {
        busy.bar->setValue(progress_permille(done, total));
        busy.status->setText(QStringLiteral("Ligne ") + fr::out_of(done, total));
      });
  busy.dialog->exec();
  busy.dialog->deleteLater();
  if (!outcome) return;
  // The folder list alone decides the mode: empty on the call from import_cards, so cards are
  // added; holding the chosen folder on a repeat, so the cards already filed get their pictures.
  file_cards(host, target, *outcome,
             media_dirs.isEmpty() ? anki::Filing::add : anki::Filing::complete_pictures);

  // A picture written into the text or named by a web address lies in no folder: only the others
  // are worth a second run.
  const QStringList missing = outcome->second.missing_files();
  if (missing.isEmpty()) return;
  if (!choose(host.main_window(), QStringLiteral("Images manquantes"),
              fr::count(missing.size(), u"image introuvable", u"images introuvables") +
                  fr::agree(missing.size(), u". Choisir le dossier qui la contient",
                            u". Choisir le dossier qui les contient") +
                  QStringLiteral(" et relancer l'import\u00a0?"),
              QStringLiteral("Choisir le dossier"), QStringLiteral("Non merci")))
    return;
  // The picker opens in the folder of the export itself, a likely place for its pictures.
  QString folder = host.pick_folder(host.main_window(), QStringLiteral("Dossier des images"),
                                    QFileInfo(path).absolutePath());
  if (folder.isEmpty()) return;
  // The same file and target go round again with the new folder. The rounds end when no file is
  // missing, when the student declines, when no folder is picked, or when a run fails or is
  // cancelled.
  run_import(host, path, target, {folder});
}

}  // namespace

void import_cards(const ImportHost& host) {
  QString path = host.open_file(host.main_window(), IMPORT_TITLE, QString(), IMPORT_FILTER);
  if (path.isEmpty()) return;
  // Tested before the module picker, since import_pack takes no target. The test also reads the
  // file's first bytes, so a pack under another extension is found too.
  if (is_pack_file(path)) {
    if (host.library())
      import_pack(host, path);
    else
      info(host.main_window(), IMPORT_TITLE,
           QStringLiteral("Les packs de contenu arrivent dans une prochaine version."));
    return;
  }
  std::optional<std::string> target = host.pick_module(host.main_window());
  if (!target) return;
  // The checks below and the import all use this trimmed name, so the name that was checked is the
  // one that receives the cards.
  std::string name = trimmed(*target);
  try {
    check_module_name(name);
  } catch (const Error& e) {
    warn(host.main_window(), IMPORT_TITLE, QString::fromStdString(e.what()));
    return;
  }
  // Refused by its own test: a name that check_module_name accepts may still be this key, which is
  // not one of the student's modules.
  if (name == FAV_KEY) {
    warn(host.main_window(), IMPORT_TITLE,
         QStringLiteral("Choisissez un de vos modules pour ranger les fiches importées."));
    return;
  }
  if (host.state().is_pack_module(name)) {
    warn(host.main_window(), IMPORT_TITLE,
         QStringLiteral("Les modules des packs sont en lecture seule\u00a0: choisissez un de vos modules."));
    return;
  }
  run_import(host, path, name, {});
}

}  // namespace korvane::cards_io
