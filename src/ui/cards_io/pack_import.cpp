/*
 * Tells pack files from others and imports them by one of two paths. import_pack asks the library
 * for a signed manifest: with one, the student confirms, a worker prepares the install, and the
 * interface thread finishes it, loads the packs into the state and reports. Without one,
 * import_open_pack reads the pack on a worker and files its cards into the state in slices. The
 * state is changed on the interface thread in both paths, after the busy job has ended well.
 */
#include "ui/cards_io/pack_import.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <optional>

#include "core/error.h"
#include "core/packs/library.h"
#include "core/packs/open_pack.h"
#include "core/state/state.h"
#include "core/storage/values.h"
#include "core/text/french.h"
#include "core/text/text_bound.h"
#include "ui/cards_io/busy_job.h"
#include "ui/kit/applink.h"
#include "ui/kit/jobs.h"
#include "ui/kit/widgets.h"

namespace korvane::cards_io {
namespace {

const QString INSTALL_TITLE = QStringLiteral("Installer un pack");
// The cards an open pack files between two turns of the event loop: a few milliseconds of work.
constexpr size_t FILING_SLICE = 10000;

// An absent key and a value that is not a string both give an empty text, so callers need only
// test isEmpty() before showing a field.
QString text_of(const Json& manifest, const char* key) {
  auto it = manifest.find(key);
  return it != manifest.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed()
                                                 : QString();
}

QString title_of(const Json& manifest) {
  QString title = text_of(manifest, "title");
  return title.isEmpty() ? QString::fromStdString(manifest.value("id", "")) : title;
}

// After the load: the installed pack's modules, or the module that kept it from loading.
void report(const PackImportHost& host, const Json& manifest) {
  const std::string id = manifest.value("id", "");
  const Json status = host.library()->status();
  const QString title = title_of(manifest);
  // The contains() test must come first: reading a missing key of a constant Json by [] is
  // undefined.
  if (status.contains(id) && status[id].value("etat", "") == "conflit") {
    QString clash;
    for (const Json& m : manifest.value("modules", Json::array())) {
      if (!m.is_string()) continue;
      const std::string name = m.get<std::string>();
      auto owner = host.state().pack_modules.find(name);
      // A module clashes when its name is already in the data and does not belong to this pack:
      // either it has no entry in pack_modules, or its entry names another pack. The first such
      // name is enough for the message.
      if (host.state().data.contains(name) &&
          (owner == host.state().pack_modules.end() || owner->second != id)) {
        clash = QString::fromStdString(name);
        break;
      }
    }
    warn(
        host.main_window(), INSTALL_TITLE,
        QStringLiteral("Le pack « ") + title +
            QStringLiteral(" » est installé, mais il n'est pas chargé\u00a0: le module « ") + clash +
            QStringLiteral(" » existe déjà.\nRenommez ou supprimez ce module, puis redémarrez Sollvanta pour "
                           "retrouver le pack."));
    return;
  }
  int modules = 0;
  long long cards = 0;
  // Counted from the state, not the manifest, so the figures are what was really loaded: two
  // modules of 40 and 60 cards give 2 modules and 100 cards. A module without a list counts as a
  // module and adds no card.
  for (const auto& [name, pack] : host.state().pack_modules) {
    if (pack != id) continue;
    ++modules;
    if (FicheListRef list = host.state().data.get(name)) cards += static_cast<long long>(list->size());
  }
  info(host.main_window(), INSTALL_TITLE,
       QStringLiteral("✅ Pack « ") + title + QStringLiteral(" » installé\u00a0: ") +
           fr::count(modules, u"module") + QStringLiteral(", ") + fr::count(cards, u"fiche") +
           QStringLiteral("."));
}

// The same version again: no update to offer, only the same pack put back.
bool reinstall(const Json& manifest, const std::string& installed_version) {
  // Plain text equality once both are trimmed: "1.0" matches "1.0 " but not "1.0.0". No order
  // between versions is worked out, so any other text counts as an update in the question and on
  // its button.
  return text_of(manifest, "version") == QString::fromStdString(installed_version).trimmed();
}

QString quoted_list(const std::vector<std::string>& names) {
  QStringList out;
  for (const std::string& n : names)
    out << QStringLiteral("« ") + QString::fromStdString(n) + QStringLiteral(" »");
  return out.join(QStringLiteral(", "));
}

// Works in two stages: reading the file needs no state and runs on a worker, while filing changes
// the host's state and stays on the interface thread. A failed read returns before anything is
// filed.
void import_open_pack(const PackImportHost& host, const QString& path) {
  const QString title = QStringLiteral("Importer des fiches");
  const std::string file = path.toStdString(), images = host.images_dir().toStdString();
  std::optional<packs::OpenPackRead> result =
      run_busy_job(*host.link(), host.main_window(), title, QStringLiteral("📥 Import du pack"),
                   QFileInfo(path).fileName(), QStringLiteral("L'import du pack a échoué\u00a0:\n"),
                   [file, images](const StepFn& step) { return packs::read_open_pack(file, images, step); });
  if (!result) return;
  packs::OpenPackRead* outcome = &*result;
  // Filed a slice at a time: a large pack never holds the interface still for long.
  packs::OpenPackFiling filing(host.state(), *outcome);
  run_busy_steps(*host.link(), QStringLiteral("📥 Import du pack"), QFileInfo(path).fileName(),
                 [&filing] { return filing.step(FILING_SLICE); });
  // Read only now that the steps have run to their end; the totals below are those of the whole
  // pack.
  const packs::OpenPackFiled& filed = filing.filed();
  // The delayed save: a wait here for the whole cards file to reach the disk would hold the
  // interface still for as long as a large collection takes to write.
  host.state().save_data_soon();
  host.refresh();
  QString text = QStringLiteral("✅ ") + fr::count(filed.added, u"fiche ajoutée", u"fiches ajoutées") +
                 QStringLiteral(" dans ") + quoted_list(filed.modules);
  // From here on a line is added only for a count above zero, so an ordinary import reports just
  // the cards and their modules.
  if (filed.duplicates)
    text += QStringLiteral("\n♻️ ") + fr::count(filed.duplicates, u"doublon ignoré", u"doublons ignorés");
  if (outcome->missing)
    text += QStringLiteral("\n🖼️ ") +
            fr::count(outcome->missing, u"image absente du pack", u"images absentes du pack");
  if (outcome->texts_cut) text += "\n" + text::cut_texts_line(outcome->texts_cut);
  info(host.main_window(), title, text);
}

}  // namespace

bool is_pack_file(const QString& path) {
  // The name alone settles it here, without opening the file; a damaged or unreadable pack is then
  // reported by the import itself.
  if (path.toLower().endsWith(QLatin1String(".korvane"))) return true;
  QFile file(path);
  // These four bytes open a zip archive, so any zip takes the pack path whatever its name. A file
  // that cannot be opened, or is shorter than four bytes, is not a pack. The explicit length makes
  // the comparison cover exactly these bytes.
  return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

QString install_question(const Json& manifest, const std::optional<std::string>& installed_version) {
  QString text = QStringLiteral("« ") + title_of(manifest) + QStringLiteral(" »");
  const QString author = text_of(manifest, "author"), version = text_of(manifest, "version");
  if (!author.isEmpty()) text += QStringLiteral("\nAuteur\u00a0: ") + author;
  if (!version.isEmpty()) text += QStringLiteral("\nVersion\u00a0: ") + version;
  const QString description = text_of(manifest, "description");
  if (!description.isEmpty()) text += QStringLiteral("\n\n") + description;
  const QString license = text_of(manifest, "license");
  if (!license.isEmpty()) text += QStringLiteral("\n\nLicence\u00a0: ") + license;
  // Three endings: nothing installed asks to install; "1.0" over "1.0" asks to reinstall; "1.1"
  // over "1.0" asks to update and shows "1.0 → 1.1". The button in import_pack is chosen by the
  // same tests, so a change here must be made there too.
  if (installed_version && reinstall(manifest, *installed_version))
    text += QStringLiteral("\n\nCe pack est déjà installé dans cette version. Le réinstaller\u00a0?");
  else if (installed_version)
    text += QStringLiteral("\n\nMettre à jour ce pack (") + QString::fromStdString(*installed_version) +
            QStringLiteral(" → ") + version + QStringLiteral(")\u00a0?");
  else
    text += QStringLiteral("\n\nInstaller ce pack\u00a0?");
  return text;
}

void import_pack(const PackImportHost& host, const QString& path) {
  std::optional<Json> manifest;
  try {
    // Three outcomes: an exception is shown and ends the import, an empty result means an open
    // pack, and a manifest leads on to the question.
    manifest = host.library()->signed_manifest(path.toStdString());
  } catch (const std::exception& e) {
    warn(host.main_window(), INSTALL_TITLE, QString::fromStdString(shown_message(e)));
    return;
  }
  if (!manifest) {
    import_open_pack(host, path);
    return;
  }
  const std::string id = manifest->value("id", "");
  std::optional<std::string> installed_version;
  const Json status = host.library()->status();
  // Stays without a value when the pack is not in the library. An installed pack whose manifest
  // has no version gets "?", which keeps it apart from one that is not installed.
  if (status.contains(id)) installed_version = status[id]["manifest"].value("version", "?");
  if (!choose(host.main_window(), INSTALL_TITLE, install_question(*manifest, installed_version),
              !installed_version                         ? QStringLiteral("Installer")
              : reinstall(*manifest, *installed_version) ? QStringLiteral("Réinstaller")
                                                         : QStringLiteral("Mettre à jour"),
              QStringLiteral("Annuler")))
    return;

  const std::string file = path.toStdString();
  packs::PackLibrary* library = host.library();
  // The empty text before the lambda is the failure prefix, so a warning shows the error's own
  // words alone. The worker only prepares the install; its result is completed below.
  std::optional<packs::PendingInstall> result = run_busy_job(
      *host.link(), host.main_window(), INSTALL_TITLE, QStringLiteral("📦 Installation du pack"),
      title_of(*manifest), {}, [library, file](const StepFn& step) { return library->install(file, step); });
  if (!result) return;
  const packs::PendingInstall* pending = &*result;
  // Runs on the interface thread once the worker has ended. If it throws, the function returns
  // before load_into, leaving the state and the display as they were.
  try {
    host.library()->finish_install(*pending);
  } catch (const std::exception& e) {
    warn(host.main_window(), INSTALL_TITLE, QString::fromStdString(shown_message(e)));
    return;
  }
  // The order matters: report() reads the library's status and counts the modules now in the
  // state, so it has to come after the load.
  host.library()->load_into(host.state());
  host.refresh();
  report(host, pending->manifest);
}

}  // namespace korvane::cards_io
