/*
 * Asks for a pack's details in a modal window and writes the chosen module's cards to a file.
 * export_pack_dialog first rules out a module that cannot be exported, then opens the window. The
 * constructor works out once what will be exported, and that same choice gives the counts shown,
 * the check for missing pictures and the cards the background job writes. start() leads from that
 * check through the file box to the job, and closes the window only when the pack is written.
 */
#include "ui/cards_io/export_window.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ai/settings.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/text/french.h"
#include "ui/cards_io/busy_job.h"
#include "ui/kit/applink.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/jobs.h"
#include "ui/kit/widgets.h"

namespace korvane::cards_io {
namespace {

const QString EXPORT_TITLE = QStringLiteral("Exporter des cartes");
// Limits the names listed, not the count announced: with 10 pictures missing, the box says 10,
// lists 8 and ends with "…".
constexpr int MISSING_SHOWN = 8;

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

ExportPackWindow::ExportPackWindow(const ExportHost& host, std::string module, QWidget* parent)
    : QDialog(parent ? parent : host.main_window()), host_(host), module_(std::move(module)) {
  // Taken once, before the widgets that show its counts. start() reads it again, so it must stay
  // unchanged while the window is open.
  choice_ = packs::export_choice(host.state(), module_);
  setWindowTitle(QStringLiteral("🎁  Exporter des cartes"));
  setModal(true);
  resize(560, 620);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(26, 20, 26, 18);
  layout->setSpacing(10);
  layout->addWidget(label(QStringLiteral("🎁 Partager un module"), {.size = 18, .weight = "bold"}));
  module_label = label(q(module_), {.size = 13, .weight = "bold", .wrap = true});
  layout->addWidget(module_label);
  counts = label(fr::count(choice_.cards, u"fiche") + QStringLiteral(" · ") +
                     fr::count(choice_.pictures, u"image") + QStringLiteral(" · ") +
                     fr::count(choice_.translations, u"traduction"),
                 {.size = 12, .wrap = true});
  layout->addWidget(counts);

  auto* form = new QFormLayout;
  const auto line = [&](const QString& caption, const QString& value) {
    auto* edit = new QLineEdit(value, this);
    form->addRow(caption, edit);
    return edit;
  };
  title = line(QStringLiteral("Titre"), q(leaf_of(module_)));
  author = line(QStringLiteral("Auteur"), {});
  description = new QPlainTextEdit(this);
  description->setFixedHeight(80);
  form->addRow(QStringLiteral("Description"), description);
  version = line(QStringLiteral("Version"), QStringLiteral("1.0"));
  language = line(QStringLiteral("Langue"), QStringLiteral("fr"));
  contact = line(QStringLiteral("Contact"), {});
  license = new QPlainTextEdit(q(std::string(DEFAULT_LICENSE)), this);
  license->setFixedHeight(70);
  form->addRow(QStringLiteral("Licence"), license);
  layout->addLayout(form);
  layout->addWidget(
      label(QStringLiteral("Les fiches partent sans votre progression, avec leurs images et leurs "
                           "traductions."),
            {.size = 11, .wrap = true, .italic = true}));
  layout->addStretch();

  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ghost_button(QStringLiteral("Annuler"), {.on_click = [this] { reject(); }, .parent = this}));
  export_button = color_button(QStringLiteral("🎁  Exporter"), QStringLiteral("#10B981"),
                               {.on_click = [this] { start(); }, .parent = this});
  // With no card there is nothing to write, so the button stays disabled; the other fields can
  // still be edited.
  export_button->setEnabled(choice_.cards > 0);
  row->addWidget(export_button);
  layout->addLayout(row);
}

// Every key is present even when its field was left blank: the value is then an empty string,
// since nothing is checked here. Spaces at both ends are dropped, those inside are kept.
Json ExportPackWindow::meta() const {
  return {{"title", title->text().trimmed().toStdString()},
          {"author", author->text().trimmed().toStdString()},
          {"description", description->toPlainText().trimmed().toStdString()},
          {"version", version->text().trimmed().toStdString()},
          {"language", language->text().trimmed().toStdString()},
          {"contact", contact->text().trimmed().toStdString()},
          {"license", license->toPlainText().trimmed().toStdString()}};
}

// Each early false leaves the window open with its fields as typed, so the student can try again:
// after stopping at the missing pictures, after leaving the file box, or after a failed job, whose
// warning run_busy_job has already shown.
bool ExportPackWindow::start() {
  const std::vector<std::string> missing =
      packs::missing_pictures(choice_.modules, host_.images_dir().toStdString());
  if (!missing.empty()) {
    QStringList names;
    for (size_t i = 0; i < missing.size() && int(i) < MISSING_SHOWN; ++i)
      names << QStringLiteral("• ") + QFileInfo(q(missing[i])).fileName();
    if (int(missing.size()) > MISSING_SHOWN) names << QStringLiteral("…");
    if (!choose(
            this, EXPORT_TITLE,
            fr::count(static_cast<long long>(missing.size()), u"image introuvable", u"images introuvables") +
                QStringLiteral("\u00a0:\n") + names.join('\n') +
                QStringLiteral("\n\nExporter le pack sans elles\u00a0?"),
            QStringLiteral("Exporter sans elles"), QStringLiteral("Arrêter")))
      return false;
  }
  // The title only proposes a name, and the student may change it in the file box; the title kept
  // inside the pack still comes from the field.
  const QString proposed =
      q(packs::safe_file_name(title->text().trimmed().toStdString())) + q(std::string(PACK_EXT));
  QString path = host_.save_file(this, EXPORT_TITLE, proposed, QStringLiteral("Pack Sollvanta (*.korvane)"));
  if (path.isEmpty()) return false;
  // Only the typed path is lowered for the comparison, so an ending in capitals is accepted as it
  // stands, and PACK_EXT itself has to be in lower case to match. This comes before the job and
  // the final message, which then both use the completed path.
  if (!path.toLower().endsWith(q(std::string(PACK_EXT)))) path += q(std::string(PACK_EXT));

  const std::string dest = path.toStdString(), images = host_.images_dir().toStdString();
  // The fields are read here, on the interface thread, and the worker gets its own copy: widgets
  // must not be touched from another thread.
  const Json details = meta();
  // The worker reads the window's own lists: the busy window keeps this one open, and the student
  // out of every other, until the job ended.
  const packs::ModuleCards* modules = &choice_.modules;
  std::optional<packs::OpenPackWritten> result = run_busy_job(
      *host_.link(), this, EXPORT_TITLE, QStringLiteral("🎁 Export du pack"), QFileInfo(path).fileName(),
      QStringLiteral("L'export a échoué\u00a0:\n"), [dest, images, details, modules](const StepFn& step) {
        return packs::write_open_pack(dest, *modules, details, images, step);
      });
  if (!result) return false;
  const packs::OpenPackWritten* written = &*result;
  // Where it went, since the student chose the name in a box now closed.
  QString text = QStringLiteral("🎁 Pack exporté\u00a0: ") + fr::count(written->cards, u"fiche") +
                 QStringLiteral(", ") + fr::count(written->pictures, u"image");
  // Cards counted here were left out of the pack, so the message says so rather than let the total
  // look complete; at zero the phrase is dropped.
  if (written->pack_cards)
    text += QStringLiteral(", ") +
            fr::count(written->pack_cards, u"fiche de pack non incluse", u"fiches de pack non incluses");
  text += QStringLiteral("\nÉcrit dans ") + QDir::toNativeSeparators(path);
  // Shown over the main window, because accept() closes this one right after.
  toast(host_.main_window(), text, 6000);
  accept();
  return true;
}

void export_pack_dialog(const ExportHost& host) {
  const std::optional<std::string> module = host.module();
  // The module is passed on still optional, so having none must also give a refusal: an empty
  // refusal is what allows *module to be read below.
  const std::string refusal = packs::export_refusal(host.state(), module);
  if (!refusal.empty()) {
    warn(host.main_window(), EXPORT_TITLE, q(refusal));
    return;
  }
  ExportPackWindow window(host, *module);
  run_modal(window);
}

}  // namespace korvane::cards_io
