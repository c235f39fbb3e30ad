// The controller's update check, installation and restart.

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <algorithm>
#include <memory>

#include "core/config/settings.h"
#include "core/error.h"
#include "core/server/server_link.h"
#include "core/server/updater.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/text/french.h"
#include "platform/installer.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/kit/jobs.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

// How many lines of the notes the offer shows before they scroll.
constexpr int NOTES_LINES = 9;

// The announcement's notes go into a scrolled, read-only text of their own between the box's text
// and its install sentence: in a label they would stretch the box past the screen, and a label
// lays out a long line anew at every resize. Plain text: the server's notes are never markup. Called
// once the box has its texts and buttons, since setting those lays the box out afresh.
void show_notes(QMessageBox& box, const QString& notes) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  auto* sentence = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
  auto* buttons = box.findChild<QDialogButtonBox*>(QStringLiteral("qt_msgbox_buttonbox"));
  if (!grid || !sentence || !buttons || grid->indexOf(sentence) < 0 || grid->indexOf(buttons) < 0) {
    // Another layout than the one known: the notes, already cut short, go before the sentence.
    box.setInformativeText(notes + QStringLiteral("\n\n") + box.informativeText());
    return;
  }
  int row = 0, column = 0, rows = 0, columns = 0;
  grid->getItemPosition(grid->indexOf(sentence), &row, &column, &rows, &columns);
  int buttons_row = 0, buttons_column = 0, buttons_rows = 0, buttons_columns = 0;
  grid->getItemPosition(grid->indexOf(buttons), &buttons_row, &buttons_column, &buttons_rows,
                        &buttons_columns);
  grid->removeWidget(sentence);
  grid->removeWidget(buttons);
  auto* view = new QPlainTextEdit(notes, &box);
  view->setObjectName(QStringLiteral("update_notes"));
  view->setReadOnly(true);
  view->setFixedHeight(view->fontMetrics().lineSpacing() * NOTES_LINES + 2 * view->frameWidth() +
                       int(2 * view->document()->documentMargin()));
  grid->addWidget(view, row, column, 1, columns);
  grid->addWidget(sentence, row + 1, column, rows, columns);
  grid->addWidget(buttons, buttons_row + 1, buttons_column, buttons_rows, buttons_columns);
}

}  // namespace

std::optional<QString> ai_job_close_question(const std::optional<AiJobStatus>& job) {
  if (!job) return std::nullopt;
  bool busy = job->state == "running" || job->state == "ready" || job->state == "paused";
  if (!busy || job->saved_on_disk) return std::nullopt;
  QString sentence =
      job->state == "ready"
          ? QStringLiteral("Vos fiches IA sont prêtes mais pas encore relues\u00a0: elles seront perdues.")
          : QStringLiteral("L'IA rédige encore vos fiches\u00a0: la génération sera perdue.");
  return sentence + QStringLiteral("\n\nQuitter quand même\u00a0?");
}

bool KorvaneApp::confirm_ai_job_loss() {
  if (leaving_) return true;
  auto question = ai_job_close_question(services.ai_job());
  if (!question) return true;
  QMessageBox box(QMessageBox::Question, QStringLiteral("Fiches IA"), *question,
                  QMessageBox::Yes | QMessageBox::No, window.get());
  box.setDefaultButton(QMessageBox::No);
  dress_box(&box);
  exec_box(box);
  return box.clickedButton() && box.standardButton(box.clickedButton()) == QMessageBox::Yes;
}

void KorvaneApp::_check_update() {
  if (server_url().empty()) return;
  cleanup();
  auto lookup = services.latest_version;
  _update_timer = run_background(
      window.get(), [lookup](const Progress&) { return lookup(); },
      [this](JobEnd kind, const JobPayload<Json>& payload) {
        // Read where it lies: the reply is the server's, and a copy would walk all of it.
        if (kind == JobEnd::ok) _on_update_reply(*payload.value);
      });
}

void KorvaneApp::_on_update_reply(const Json& reply) {
  Json& cfg = state->config;
  UpdateDecision decision = decide_update(reply, cfg, APP_VERSION);
  if (decision.pet_release) {
    // A text, or null when the announcement no longer names a day: stored as it stands, so that
    // the setting's reader falls back to the built-in day.
    cfg[settings::PET_RELEASE.key] = *decision.pet_release;
    state->save_config(window.get());
  }
  if (decision.offer_version.empty()) return;
  const std::string& version = decision.offer_version;
  const std::string key = settings::UPDATE_KEY.read(cfg);
  std::optional<VerifiedAnnouncement> signed_announcement =
      key.empty() ? verify_announcement(reply) : verify_announcement(reply, key);
  bool is_verified = signed_announcement.has_value();
  UpdateOfferTexts texts = update_offer_texts(reply, version, APP_VERSION, is_verified);

  QMessageBox box(window.get());
  box.setIcon(QMessageBox::NoIcon);
  box.setWindowTitle(QString::fromStdString(texts.title));
  box.setText(QString::fromStdString(texts.text));
  box.setInformativeText(QString::fromStdString(texts.informative));
  // The texts name what the server sent: shown as written, never as markup or links. The box's own
  // text format leaves the informative label alone, so every label is set after it exists.
  box.setTextFormat(Qt::PlainText);
  for (QLabel* l : box.findChildren<QLabel*>()) l->setTextFormat(Qt::PlainText);
  // Only a signed announcement gets an install button; an unsigned one opens nothing either.
  QPushButton* install = nullptr;
  if (is_verified)
    install = box.addButton(QString::fromStdString(texts.install_label), QMessageBox::AcceptRole);
  QPushButton* later = box.addButton(QStringLiteral("Plus tard"), QMessageBox::RejectRole);
  QPushButton* ignore = box.addButton(QStringLiteral("Ignorer cette version"), QMessageBox::DestructiveRole);
  // Enter takes the choice that loses nothing: installing a verified version, or else later;
  // ignoring a version silences it for good, so it is never the default.
  box.setDefaultButton(install ? install : later);
  box.setEscapeButton(later);
  dress_box(&box);
  if (!texts.notes.empty()) show_notes(box, QString::fromStdString(texts.notes));
  exec_box(box);
  QAbstractButton* clicked = box.clickedButton();
  if (install && clicked == install) {
    _install_update(*signed_announcement);
  } else if (clicked == ignore) {
    settings::UPDATE_IGNORED.write(cfg, version);
    state->save_config(window.get());
  }
}

void KorvaneApp::_install_update(const VerifiedAnnouncement& info) {
  // The worker gets the few plain members a download reads, never the server's whole reply.
  auto fields = std::make_shared<const VerifiedAnnouncement>(info);
  const std::string& version = info.version();
  int64_t size = info.size();
  BusyDialog busy = _busy_dialog(
      *link_, QString::fromStdString("Mise à jour vers Sollvanta " + version),
      QStringLiteral("Téléchargement (") + fr::size(static_cast<double>(size)) + QStringLiteral(")…"), true);
  auto download_update = services.download_update;
  std::optional<JobEnd> kind;  // none while the job runs
  JobPayload<std::string> result;
  run_background(
      busy.dialog,
      [download_update, fields](const Progress& p) {
        return download_update(*fields, [&p](long long done, long long total) { p(done, total); });
      },
      [busy, &kind, &result](JobEnd k, const JobPayload<std::string>& payload) {
        busy.dialog->busy = false;
        busy.dialog->accept();
        kind = k;
        result = payload;
      },
      [busy](long long received, long long expected, const std::optional<QString>&) {
        busy.bar->setValue(static_cast<int>(1000 * received / std::max(1LL, expected)));
        busy.status->setText(fr::size(static_cast<double>(received)) + QStringLiteral(" / ") +
                             fr::size(static_cast<double>(expected)));
      });
  busy.dialog->exec();
  busy.dialog->deleteLater();

  if (kind != JobEnd::ok) {
    warn(window.get(), QStringLiteral("Mise à jour"),
         QStringLiteral("La mise à jour n'a pas pu être téléchargée\u00a0:\n") + result.message() +
             QStringLiteral(
                 "\n\nSollvanta continue normalement ; elle sera reproposée au prochain démarrage."));
    return;
  }
  std::string path = std::move(*result.value);
  // Asked before anything starts: the installer would close the program whatever the answer.
  if (!confirm_ai_job_loss()) return;
  state->save_config(window.get());
  state->save_data(window.get());
  InstallerStart started;
  try {
    started = launch_installer(path);
  } catch (const std::exception& e) {
    warn(window.get(), QStringLiteral("Mise à jour"),
         QStringLiteral("Impossible de lancer l'installation\u00a0:\n") +
             QString::fromStdString(shown_message(e)));
    return;
  }
  if (started == InstallerStart::kept) {
    korvane::info(window.get(), QStringLiteral("Mise à jour"),
                  QStringLiteral("Le programme d'installation vérifié de Sollvanta ") +
                      QString::fromStdString(version) +
                      QStringLiteral(" ne peut pas être lancé sur ce système.\n\nIl est gardé ici\u00a0:\n") +
                      QString::fromStdString(path));
    return;
  }
  leaving_ = true;
  window->close();
  QCoreApplication::quit();
}

void KorvaneApp::restart(bool save) {
  if (save) {
    if (!confirm_ai_job_loss()) return;
    state->save_config(window.get());
    state->flush_data(window.get());
  } else {
    // After a restore: neither the pending delayed save nor the flush at quit may write over the
    // files just restored.
    state->drop_pending_save();
    restored_ = true;
  }
  if (services.relaunch()) {
    leaving_ = true;
    QCoreApplication::quit();
    return;
  }
  warn(window.get(), QStringLiteral("Relance"),
       QStringLiteral("Impossible de relancer automatiquement.\nFermez Sollvanta et relancez-le."));
}

}  // namespace korvane
