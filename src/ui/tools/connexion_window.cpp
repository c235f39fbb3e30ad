/*
 * Builds the dialog that edits the server address, the account key and two public keys, and
 * applies them when the save button is pressed. The constructor fills the fields from the address
 * in force and from the configuration. do_save then checks every field, asks about installed packs
 * that a new key would close, and only after that begins to write. The address takes effect before
 * a typed account key is stored, because that key is kept for the address in force. What the
 * window says about the stored key is read again after it is saved or erased.
 */
#include "ui/tools/connexion_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "core/config/settings.h"
#include "core/error.h"
#include "core/packs/library.h"
#include "core/server/server_link.h"
#include "core/state/state.h"
#include "core/storage/signature.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

const QString TITLE = QStringLiteral("Connexion");

// Adds a caption, an input and a help line to the layout but returns only the input, which the
// caller keeps for reading back. The widget that holds the layout owns all three.
QLineEdit* field(QVBoxLayout* lay, const QString& caption, const QString& help, const QString& text,
                 const QString& placeholder) {
  lay->addWidget(label(caption, {.size = 13, .weight = "bold"}));
  auto* edit = new QLineEdit(text);
  edit->setPlaceholderText(placeholder);
  edit->setMinimumHeight(32);
  lay->addWidget(edit);
  lay->addWidget(label(help, {.size = 11, .color = QStringLiteral("#64748B"), .wrap = true}));
  return edit;
}

// Surrounding spaces never reach the checks of do_save, so a field holding only spaces counts as
// empty.
std::string trimmed(const QLineEdit* edit) {
  return edit->text().trimmed().toStdString();
}

// The question before a pack key that would leave installed packs closed. A title is the pack's
// own text: a long one is cut, and a long list ends with how many more.
constexpr int TITLE_SHOWN = 80;
constexpr size_t TITLES_SHOWN = 8;

// Expects at least one title, which pack_key_agreed ensures by asking only when the list is not
// empty. With 11 titles, 8 are listed and the last line counts the other 3.
QString closed_packs_question(const std::vector<std::string>& titles) {
  QString text;
  if (titles.size() == 1)
    text = QStringLiteral("Avec cette clé, ce pack installé ne s'ouvrira plus au prochain démarrage\u00a0:");
  else
    text = QStringLiteral(
               "Avec cette clé, ces %1 packs installés ne s'ouvriront plus au prochain "
               "démarrage\u00a0:")
               .arg(titles.size());
  for (size_t i = 0; i < std::min(titles.size(), TITLES_SHOWN); ++i) {
    QString title = QString::fromStdString(titles[i]);
    // The cut keeps 79 characters and adds the ellipsis, 80 in all: a title of 80 stays whole, one
    // of 81 is shortened.
    if (title.size() > TITLE_SHOWN) title = title.left(TITLE_SHOWN - 1) + QStringLiteral("…");
    text += QStringLiteral("\n•  ") + title;
  }
  if (titles.size() > TITLES_SHOWN)
    text += QStringLiteral("\n…  et %1 autre(s)").arg(titles.size() - TITLES_SHOWN);
  return text + QStringLiteral("\n\nEnregistrer quand même cette clé\u00a0?");
}

}  // namespace

ConnexionDialog::ConnexionDialog(AppState& state, QWidget* parent, const packs::PackLibrary* installed)
    : QDialog(parent), state_(state), installed_(installed) {
  setWindowTitle(TITLE);
  setMinimumWidth(520);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(24, 20, 24, 18);
  lay->setSpacing(6);
  lay->addWidget(label(QStringLiteral("🔌  Connexion au serveur Sollvanta"), {.size = 17, .weight = "bold"}));

  // The address shown is the one the run is using, from server_url(), while the two public keys
  // below are read from the configuration.
  address = field(lay, QStringLiteral("Adresse du serveur"),
                  QStringLiteral("Messages, amis et mises à jour passent par ce serveur (https://…)."),
                  QString::fromStdString(server_url()), QStringLiteral("https://…"));

  lay->addWidget(label(QStringLiteral("Clé de compte"), {.size = 13, .weight = "bold"}));
  auto* row = new QHBoxLayout;
  account = new QLineEdit;
  // A secret: typed blind, never read back into the field.
  account->setEchoMode(QLineEdit::Password);
  account->setMinimumHeight(32);
  row->addWidget(account, 1);
  clear_account =
      ghost_button(QStringLiteral("🗑  Effacer"), {.on_click = [this] { clear_account_key(); }});
  row->addWidget(clear_account);
  lay->addLayout(row);
  account_state = label({}, {.size = 11, .color = QStringLiteral("#64748B"), .wrap = true});
  lay->addWidget(account_state);

  const Json& cfg = state_.config;
  pack_key = field(lay, QStringLiteral("Clé publique des packs"),
                   QStringLiteral("Vérifie la signature des packs de contenu (Ed25519, Base64). Publique."),
                   QString::fromStdString(settings::PACK_KEY.read(cfg)), QStringLiteral("aucune"));
  update_key =
      field(lay, QStringLiteral("Clé publique des mises à jour"),
            QStringLiteral("Vérifie la signature des annonces de mise à jour (Ed25519, Base64). Publique."),
            QString::fromStdString(settings::UPDATE_KEY.read(cfg)), QStringLiteral("aucune"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ghost_button(QStringLiteral("Annuler"), {.on_click = [this] { reject(); }}));
  save = color_button(QStringLiteral("💾  Enregistrer"), QStringLiteral("#0EA5E9"), {.on_click = [this] {
                        if (do_save()) accept();
                      }});
  buttons->addWidget(save);
  lay->addSpacing(8);
  lay->addLayout(buttons);
  // Runs last because it writes to the account field, its state line and the erase button, which
  // must all exist by then.
  show_account_state();
}

// An empty string from account_key stands for no key. The file asked is the one account_key_file()
// names at the time of the call.
bool ConnexionDialog::account_key_kept() const {
  return !account_key(account_key_file()).empty();
}

// Reads the stored key once, so that the placeholder, the sentence below it and the erase button
// agree with each other. To be called again after anything that may change the key or the address.
void ConnexionDialog::show_account_state() {
  const bool kept = account_key_kept();
  account->setPlaceholderText(
      kept ? QStringLiteral("••••••••  (enregistrée\u00a0: tapez-en une autre pour la remplacer)")
           : QStringLiteral("collez ici votre clé de compte"));
  account_state->setText(
      kept ? QStringLiteral("Une clé est enregistrée, chiffrée sur ce PC, pour cette adresse.")
           : QStringLiteral("Aucune clé enregistrée pour cette adresse\u00a0: les messages "
                            "personnels en ont besoin."));
  clear_account->setEnabled(kept);
}

void ConnexionDialog::clear_account_key() {
  if (!confirm(this, TITLE, QStringLiteral("Effacer la clé de compte enregistrée sur ce PC\u00a0?"))) return;
  try {
    forget_account_key(account_key_file());
  } catch (const Error& e) {
    warn(this, TITLE, QString::fromStdString(e.what()));
  }
  // Reached after a failure too: the state is read afresh, so the window shows whether a key is
  // still there rather than assuming it went.
  show_account_state();
}

// Without a library there is nothing to compare and the key is accepted. Otherwise the question
// appears only when the library names at least one pack the key would close; an empty key goes
// through the same test.
bool ConnexionDialog::pack_key_agreed(const std::string& key) {
  if (!installed_) return true;
  const std::vector<std::string> closed = installed_->closed_by_key(key);
  return closed.empty() || confirm(this, TITLE, closed_packs_question(closed));
}

bool ConnexionDialog::do_save() {
  const std::string url = trimmed(address);
  const std::string typed = account->text().trimmed().toStdString();
  const std::string packs = trimmed(pack_key), updates = trimmed(update_key);
  // The first field that fails decides the message, so one warning appears at a time. Empty fields
  // pass, except that a typed account key requires an address.
  QString refused;
  if (!url.empty() && !acceptable_server_url(url))
    refused = QStringLiteral("L'adresse du serveur n'est pas utilisable : elle doit commencer par https://.");
  else if (!typed.empty() && url.empty())
    refused = QStringLiteral("Indiquez d'abord l'adresse du serveur\u00a0: la clé de compte lui est liée.");
  else if (!packs.empty() && !usable_public_key(packs))
    refused =
        QStringLiteral("La clé des packs n'est pas une clé publique Ed25519 en Base64 (44 caractères).");
  else if (!updates.empty() && !usable_public_key(updates))
    refused = QStringLiteral(
        "La clé des mises à jour n'est pas une clé publique Ed25519 en Base64 (44 caractères).");
  if (!refused.isEmpty()) {
    warn(this, TITLE, refused);
    return false;
  }
  // Asked after the plain checks, so the student is not questioned about a key that would be
  // refused anyway, and before the first write, so a "no" changes nothing.
  if (!pack_key_agreed(packs)) return false;
  Json& cfg = state_.config;
  settings::SERVER_URL.write(cfg, url);
  settings::PACK_KEY.write(cfg, packs);
  settings::UPDATE_KEY.write(cfg, updates);
  // Must come before the account key is stored: the key is kept under the address in force, and
  // would otherwise go with the previous one.
  set_server_url(url);
  // An empty field means "leave the stored key alone"; erasing it is the job of clear_account_key.
  if (!typed.empty()) {
    try {
      keep_account_key(account_key_file(), typed);
    } catch (const Error& e) {
      warn(this, TITLE,
           QStringLiteral("La clé de compte n'a pas pu être enregistrée\u00a0: ") +
               QString::fromStdString(e.what()));
      return false;
    }
    // Once stored, the key leaves the field, so it does not linger in the widget and a second save
    // does not store it again.
    account->clear();
  }
  state_.save_config(this);
  show_account_state();
  return true;
}

bool connexion_dialog(AppState& state, QWidget* parent, const packs::PackLibrary* installed) {
  ConnexionDialog dlg(state, parent, installed);
  return run_modal(dlg) == QDialog::Accepted;
}

}  // namespace korvane
