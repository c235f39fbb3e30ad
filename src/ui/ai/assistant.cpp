/*
 * Builds the window that gathers what a card generation needs (keys, course PDF, number, kind and
 * destination) and launches it in one of two ways. build_assistant creates the widgets and ties
 * their clicks to an Assistant, which holds the choices made so far. Both launches, generate and
 * web_mode, go through read_course, which checks the PDF and the destination, extracts the text on
 * a worker and passes it to a continuation. That continuation hands the text to start or web_start
 * and closes the window. The callbacks hold the Assistant weakly, so whoever called
 * build_assistant must keep the returned pointer while the window is in use.
 */
#include "ui/ai/assistant.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

#include "core/ai/errors.h"
#include "core/ai/job.h"
#include "core/ai/keys.h"
#include "core/ai/pdf.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/text/codepoints.h"
#include "ui/ai/ai_host.h"
#include "ui/ai/ia_jobs.h"
#include "ui/ai/web_jobs.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/jobs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

const QString BUSY_TEXT = QStringLiteral(
    "Une génération est déjà en cours ou attend d'être relue (pastille en bas à droite de la fenêtre).");

// A module can be preselected when it is named, present in the data and not part of a pack. The
// tests run in this order because *name may be read only once the optional is known to hold a
// value.
bool usable_module(const AppState& st, const std::optional<std::string>& name) {
  return name && !name->empty() && st.data.contains(*name) && !st.is_pack_module(*name);
}

void open_page(std::string_view url) {
  QDesktopServices::openUrl(QUrl(text::qstr(url)));
}

}  // namespace

// Returns the state and leaves the dialog, reachable through dlg, for the caller to run and
// destroy. The host is kept as a plain pointer, so it must outlive the Assistant. Empty strings in
// pdf_path, module or source count the same as absent values.
std::shared_ptr<Assistant> build_assistant(AiHost& host, QWidget* parent,
                                           const std::optional<QString>& pdf_path,
                                           const std::optional<std::string>& module,
                                           const std::optional<QString>& source) {
  auto a = std::make_shared<Assistant>();
  a->host = &host;
  const Theme& th = host.theme();
  AppState& st = host.state();
  a->dlg = new GuardedDialog(parent ? parent : host.main_window(),
                             QStringLiteral("La génération est en cours..."));
  GuardedDialog* dlg = a->dlg;
  dlg->setWindowTitle(QStringLiteral("Assistant IA & Générateur — Sollvanta"));
  dlg->resize(660, 560);
  std::weak_ptr<Assistant> weak = a;
  // Turns a member function without arguments into a click handler. The handler locks the weak
  // pointer for the length of the call, so the Assistant can't vanish halfway through, and a click
  // that comes after the state is gone does nothing.
  auto call = [weak](auto member) {
    return [weak, member] {
      if (auto self = weak.lock()) ((*self).*member)();
    };
  };

  auto* lay = new QVBoxLayout(dlg);
  lay->setContentsMargins(24, 18, 24, 16);
  lay->setSpacing(6);
  lay->addWidget(label(QStringLiteral("🤖 Assistant IA — fiches depuis un cours PDF"),
                       {.size = 18, .weight = "bold", .color = VIOLET}));
  lay->addWidget(
      label(QStringLiteral("Gemini (Google) lit votre cours et propose des fiches ; vous les relisez avant "
                           "de les ranger. Pendant ce temps, continuez à réviser."),
            {.size = 12, .color = th.role("fg_muted"), .wrap = true}));
  auto* panel = new Card(dlg);
  auto* pl = new QVBoxLayout(panel);
  pl->setContentsMargins(16, 12, 16, 14);
  pl->setSpacing(6);
  lay->addWidget(panel);
  lay->addStretch(1);

  auto* row_a = new QHBoxLayout();
  row_a->addWidget(
      label(QStringLiteral("🔑 Votre clé Gemini (gratuite)\u00a0:"), {.size = 12, .weight = "bold"}));
  row_a->addStretch(1);
  row_a->addWidget(ghost_button(QStringLiteral("Obtenir une clé gratuite ↗"),
                                {.on_click = [] { open_page(KEY_URL); }, .height = 28, .size = 11}));
  pl->addLayout(row_a);

  a->api = new QLineEdit(panel);
  a->api->setEchoMode(QLineEdit::Password);
  a->api->setMinimumHeight(34);
  a->api->setPlaceholderText(QStringLiteral("Collez ici votre clé (commence souvent par « AIza… »)"));
  a->api->setText(text::qstr(load_api_key()));
  pl->addWidget(a->api);

  // This box is read in generate, after the course text has arrived, and not when it is ticked.
  // Unticking it therefore changes nothing in the stored keys until a launch with keys goes ahead;
  // web_mode doesn't look at it.
  a->remember = new QCheckBox(QStringLiteral("Mémoriser les clés sur ce PC (chiffrées)"), panel);
  a->remember->setChecked(true);
  pl->addWidget(a->remember);

  auto* row_d = new QHBoxLayout();
  // Created without text: show_backup_label writes it at the end of the build, once the key fields
  // it counts exist.
  a->backup_btn =
      ghost_button(QString(), {.on_click = call(&Assistant::toggle_backup), .height = 28, .size = 11});
  row_d->addWidget(a->backup_btn);
  row_d->addStretch(1);
  pl->addLayout(row_d);

  a->backup_box = new QWidget(panel);
  auto* bl = new QVBoxLayout(a->backup_box);
  bl->setContentsMargins(0, 2, 0, 2);
  bl->setSpacing(3);
  bl->addWidget(
      label(QStringLiteral("Si Gemini est surchargé ou refuse, Sollvanta essaie ces IA, dans cet ordre "
                           "(seulement celles dont vous mettez la clé). Toutes gratuites."),
            {.size = 11, .color = th.role("fg_muted"), .wrap = true}));
  // One row per provider of the table, in the table's order, which the text above presents to the
  // user as the order of the attempts.
  for (const auto& row : BACKUP_AIS) {
    auto* r = new QHBoxLayout();
    QLabel* name = label(text::qstr(row.name) + QStringLiteral("\u00a0:"), {.size = 12, .weight = "bold"});
    name->setFixedWidth(96);
    r->addWidget(name);
    auto* field = new QLineEdit(a->backup_box);
    field->setText(text::qstr(load_key(row.id)));
    field->setEchoMode(QLineEdit::Password);
    QString hint = QStringLiteral("Clé ") + text::qstr(row.name) + QStringLiteral(" (facultatif)");
    if (!row.placeholder.empty()) hint += QStringLiteral(", ex. ") + text::qstr(row.placeholder);
    field->setPlaceholderText(hint);
    field->setMinimumHeight(30);
    field->setToolTip(text::qstr(row.note));
    r->addWidget(field, 1);
    // The handler copies the view and not the characters, so the table's text has to outlive the
    // button.
    const std::string_view url = row.url;
    r->addWidget(ghost_button(QStringLiteral("Obtenir ↗"),
                              {.on_click = [url] { open_page(url); }, .height = 28, .size = 11}));
    bl->addLayout(r);
    // The id stays paired with its field, so that generate can collect and save each key under the
    // right provider without going back to the table.
    a->backup_keys.emplace_back(std::string(row.id), field);
  }
  bl->addWidget(label(
      QStringLiteral("ℹ️ Offre gratuite de Mistral\u00a0: vos demandes peuvent servir à entraîner ses "
                     "modèles. OpenRouter\u00a0: Sollvanta n'utilise que ses modèles gratuits."),
      {.size = 10, .color = th.role("fg_muted"), .wrap = true}));
  a->backup_box->hide();
  pl->addWidget(a->backup_box);
  pl->addSpacing(4);

  auto* row_g = new QHBoxLayout();
  a->pdf_lbl = label(QStringLiteral("📄 Aucun PDF sélectionné"), {.size = 12, .color = th.role("fg_muted")});
  // A source counts only along with a PDF. When there is one, the label shows that name in place
  // of the file's, which may mean nothing to the user.
  if (pdf_path && !pdf_path->isEmpty()) {
    a->pdf_path = *pdf_path;
    if (source && !source->isEmpty()) a->pdf_source = *source;
    a->pdf_lbl->setText(
        a->pdf_source ? QString(QStringLiteral("📒 Votre cours « ") + *a->pdf_source + QStringLiteral(" »"))
                      : QString(QStringLiteral("📄 ") + QFileInfo(*pdf_path).fileName()));
    a->pdf_lbl->setStyleSheet(QStringLiteral("color: ") + th.role("success") + QStringLiteral(";"));
  }
  row_g->addWidget(a->pdf_lbl, 1);
  row_g->addWidget(ghost_button(QStringLiteral("📁 Choisir le PDF…"),
                                {.on_click = call(&Assistant::choose_pdf), .height = 32}));
  pl->addLayout(row_g);

  auto* row_h = new QHBoxLayout();
  row_h->addWidget(label(QStringLiteral("Nombre\u00a0:"), {.size = 12, .weight = "bold"}));
  a->count = new QComboBox(panel);
  // Each entry carries its number as item data, and the launches read that data and not the label.
  // Index 1 preselects 40 cards.
  for (int n : {20, 40, 60}) a->count->addItem(QString::number(n) + QStringLiteral(" fiches"), n);
  a->count->setCurrentIndex(1);
  row_h->addWidget(a->count);
  row_h->addSpacing(14);
  row_h->addWidget(label(QStringLiteral("Type\u00a0:"), {.size = 12, .weight = "bold"}));
  a->kind = new QComboBox(panel);
  // The second member of each pair is the value passed to the launches; pick_dest also compares it
  // with "qcm". Changing a label is harmless, changing a value is not.
  for (const auto& [text, value] :
       std::vector<std::pair<QString, QString>>{{QStringLiteral("Questions / réponses"), "qr"},
                                                {QStringLiteral("Fiches à trous"), "trous"},
                                                {QStringLiteral("Q/R + trous"), "mix"},
                                                {QStringLiteral("QCM (5 propositions)"), "qcm"}})
    a->kind->addItem(text, value);
  row_h->addWidget(a->kind);
  row_h->addStretch(1);
  pl->addLayout(row_h);

  // The module asked for by the caller wins, then the one currently open. If neither is usable, as
  // when both belong to packs, dest stays unset and read_course asks for a destination before it
  // reads anything.
  if (usable_module(st, module))
    a->dest = module;
  else if (usable_module(st, st.current_module))
    a->dest = st.current_module;
  auto* row_i = new QHBoxLayout();
  row_i->addWidget(label(QStringLiteral("Ranger dans\u00a0:"), {.size = 12, .weight = "bold"}));
  a->dest_btn = ghost_button(
      QString(), {.on_click = call(&Assistant::pick_dest), .height = 32, .size = 12, .bold = true});
  row_i->addWidget(a->dest_btn, 1);
  pl->addLayout(row_i);

  a->gen_btn = color_button(QStringLiteral("⚡ Générer les fiches (en arrière-plan)"), GREEN,
                            {.on_click = call(&Assistant::generate), .height = 42});
  a->gen_btn->setToolTip(
      QStringLiteral("La fenêtre se ferme et vous continuez à réviser\u00a0: une pastille en bas à droite "
                     "vous prévient quand les fiches sont prêtes."));
  pl->addWidget(a->gen_btn);

  auto* row_k = new QHBoxLayout();
  row_k->setSpacing(8);
  row_k->addWidget(label(QStringLiteral("Sans clé\u00a0:"), {.size = 12, .weight = "bold"}));
  for (const std::string site : {"chatgpt", "gemini", "claude"}) {
    const ChatSite& row = SITES.at(site);
    // The site is captured by value because the loop variable is gone long before the click.
    auto on_click = [weak, site] {
      if (auto self = weak.lock()) self->web_mode(site);
    };
    QPushButton* b = site == "chatgpt" ? color_button(QStringLiteral("✨  ") + text::qstr(row.name), BLUE,
                                                      {.on_click = on_click, .height = 36, .size = 12})
                                       : ghost_button(text::qstr(row.name),
                                                      {.on_click = on_click, .height = 36, .size = 12});
    // The tooltip says how much the user has to do: nothing for a site that sends by itself, no
    // remark for one whose request can be prefilled, and otherwise a paste, since the request is
    // then in the clipboard.
    const QString mark = row.autosend ? QStringLiteral(" (tout seul)")
                         : !row.prefill.empty()
                             ? QString()
                             : QStringLiteral(" (demande copiée\u00a0: collez-la avec Ctrl+V)");
    b->setToolTip(
        QStringLiteral("Avec votre compte gratuit ") + text::qstr(row.name) +
        QStringLiteral(", sans clé ni quota\u00a0: Sollvanta envoie votre cours à ") + text::qstr(row.name) +
        mark +
        QStringLiteral(
            ". Quand il a fini, cliquez « Copier » sous sa réponse\u00a0: Sollvanta récupère les fiches."));
    row_k->addWidget(b, site == "chatgpt" ? 2 : 1);
    a->web_btns.emplace_back(site, b);
  }
  pl->addLayout(row_k);

  a->show_backup_label();
  a->show_dest();
  // This is a look at the moment of opening, not a lasting guard: a job may start or end while the
  // window is up. That is why generate and web_mode test busy() again.
  if (busy()) {
    a->gen_btn->setEnabled(false);
    a->gen_btn->setText(QStringLiteral("⏳ Une génération est déjà en cours (pastille en bas à droite)"));
    for (auto& [site, b] : a->web_btns) b->setEnabled(false);
  }
  return a;
}

// Counts the fields that hold more than blanks, so a key typed as spaces isn't counted. The figure
// is refreshed when the label is redrawn, at opening and on each toggle, and not while the user
// types.
void Assistant::show_backup_label() {
  int n = 0;
  for (auto& [id, field] : backup_keys)
    if (!field->text().trimmed().isEmpty()) ++n;
  backup_btn->setText(QStringLiteral("🛟 IA de secours si Gemini échoue (") + QString::number(n) +
                      QStringLiteral(" / ") + QString::number(BACKUP_AIS.size()) + QStringLiteral(") ") +
                      (backup_open ? QStringLiteral("▴") : QStringLiteral("▾")));
}

void Assistant::toggle_backup() {
  backup_open = !backup_open;
  backup_box->setVisible(backup_open);
  show_backup_label();
}

// Only the displayed text is altered: "Bio > Cellule" is shown as "Bio  ›  Cellule", while dest
// keeps the " > " form that is looked up in the data. A name not found there is marked as new.
void Assistant::show_dest() {
  QString shown = QStringLiteral("Où ranger les fiches\u00a0?");
  if (dest && !dest->empty()) {
    shown = text::qstr(*dest);
    shown.replace(QStringLiteral(" > "), QStringLiteral("  ›  "));
    if (!host->state().data.contains(*dest)) shown += QStringLiteral(" (nouveau)");
  }
  dest_btn->setText(QStringLiteral("📂  ") + shown + QStringLiteral("   ▾"));
}

void Assistant::choose_pdf() {
  const QString path = host->open_file(dlg, QStringLiteral("Sélectionner un cours en PDF"),
                                       QStringLiteral("Fichiers PDF (*.pdf)"));
  // A cancelled dialog leaves the earlier choice as it was.
  if (path.isEmpty()) return;
  pdf_path = path;
  // The source named the course given at opening. Left in place, it would still be preferred to
  // the new file's name, both for the suggested module and for the source recorded with the cards.
  pdf_source.reset();
  pdf_lbl->setText(QStringLiteral("📄 ") + QFileInfo(path).fileName());
  pdf_lbl->setStyleSheet(QStringLiteral("color: ") + host->theme().role("success") + QStringLiteral(";"));
}

void Assistant::pick_dest() {
  // Suggests a name for a new module: the source if there is one, else the file name without its
  // last extension, so "cours.v2.pdf" gives "cours.v2".
  QString base = pdf_source && !pdf_source->isEmpty() ? *pdf_source
                 : pdf_path && !pdf_path->isEmpty()   ? QFileInfo(*pdf_path).completeBaseName()
                                                      : QString();
  if (kind->currentData().toString() == QLatin1String("qcm")) {
    // The loops below strip spaces and dashes from both ends. They matter when there is no PDF: an
    // empty base becomes " – QCM", and the space, the dash and the second space are removed in
    // turn, leaving "QCM".
    base += QStringLiteral(" – QCM");
    while (!base.isEmpty() && (base.front() == ' ' || base.front() == u'–')) base.remove(0, 1);
    while (!base.isEmpty() && (base.back() == ' ' || base.back() == u'–')) base.chop(1);
  }
  std::weak_ptr<Assistant> weak = weak_from_this();
  host->pick_module(
      dest_btn, dest,
      [weak](const std::string& name) {
        if (auto self = weak.lock()) self->choose(name);
      },
      base);
}

void Assistant::choose(const std::string& name) {
  dest = name;
  show_dest();
}

// Returns before the text is there; what depends on it belongs in `then`, which is not called
// after a refusal, a failed read or a text made of blanks.
void Assistant::read_course(std::function<void(const std::string&)> then) {
  if (!pdf_path || pdf_path->isEmpty()) {
    warn(dlg, QStringLiteral("Attention"), QStringLiteral("Choisissez d'abord le cours en PDF."));
    return;
  }
  if (!dest || dest->empty()) {
    warn(dlg, QStringLiteral("Attention"), QStringLiteral("Choisissez où ranger les fiches (bouton 📂)."));
    return;
  }
  // A second launch during a read is dropped without a message. The flag is lowered as soon as the
  // worker's end is reported, before the outcome is examined, so a failed read can be tried again.
  if (reading) return;
  reading = true;
  // A long course must not freeze the window: the text is read on a worker behind a busy window.
  QPointer<GuardedDialog> waiting;
  // Without a link there is no busy window, and the read goes on all the same.
  if (const AppLink* link = host->link()) {
    BusyDialog busy_win =
        _busy_dialog(*link, QStringLiteral("Lecture du cours"), QStringLiteral("Un instant…"));
    waiting = busy_win.dialog;
    waiting->setWindowModality(Qt::WindowModal);
    waiting->show();
  }
  // The worker gets its own copy of the path and touches neither the Assistant nor its widgets.
  const std::string path = pdf_path->toStdString();
  std::weak_ptr<Assistant> weak = weak_from_this();
  run_background(
      dlg, [path](const Progress&) { return extract_pdf_text(path); },
      [weak, waiting, then](JobEnd kind_done, const JobPayload<std::string>& payload) {
        // The busy window is dealt with before the Assistant is looked up, so it goes away even if
        // the Assistant no longer exists. The QPointer is null if there was no such window or if
        // it has been destroyed meanwhile.
        if (waiting) {
          waiting->busy = false;
          waiting->close();
          waiting->deleteLater();
        }
        auto self = weak.lock();
        if (!self) return;
        self->reading = false;
        if (kind_done != JobEnd::ok) {
          warn(self->dlg, QStringLiteral("Erreur"),
               QStringLiteral("Impossible de lire ce PDF\u00a0:\n") + payload.message());
          return;
        }
        // The value is read only past the test above, as a failed read has no text to offer.
        const std::string& text = *payload.value;
        if (QString::fromStdString(text).trimmed().isEmpty()) {
          warn(self->dlg, QStringLiteral("Erreur"),
               QStringLiteral(
                   "Impossible d'extraire du texte de ce fichier PDF (PDF scanné en images\u00a0?)."));
          return;
        }
        then(text);
      });
}

void Assistant::web_mode(const std::string& site) {
  if (busy()) {
    warn(dlg, QStringLiteral("Attention"), BUSY_TEXT);
    return;
  }
  std::weak_ptr<Assistant> weak = weak_from_this();
  // Number and kind are read once the text has arrived, not at the click. The destination can be
  // dereferenced because read_course has already refused an unset one.
  read_course([weak, site](const std::string& text) {
    auto self = weak.lock();
    if (!self) return;
    try {
      web_start(*self->host, text, self->count->currentData().toInt(),
                self->kind->currentData().toString().toStdString(), *self->dest, site);
    } catch (const ValueError& e) {
      // The window stays open after this refusal, so the user can change a choice and launch
      // again.
      warn(self->dlg, QStringLiteral("Erreur"), QString::fromUtf8(e.what()));
      return;
    }
    self->dlg->accept();
  });
}

void Assistant::generate() {
  if (busy()) {
    warn(dlg, QStringLiteral("Attention"), BUSY_TEXT);
    return;
  }
  // The keys are taken at the click and travel with the continuation. Blank backup fields are left
  // out, so `extra` being empty means that no backup key was typed.
  const QString key = api->text().trimmed();
  std::map<std::string, std::string> extra;
  for (auto& [id, field] : backup_keys)
    if (!field->text().trimmed().isEmpty()) extra[id] = field->text().trimmed().toStdString();
  // With no PDF chosen this test is skipped on purpose of order: read_course then asks for the PDF
  // first, and the missing key is reported on the next attempt.
  if (pdf_path && !pdf_path->isEmpty() && key.isEmpty() && extra.empty()) {
    warn(dlg, QStringLiteral("Attention"),
         QStringLiteral(
             "Collez votre clé Gemini (bouton « Obtenir une clé gratuite » si vous n'en avez pas), ou "
             "utilisez « Sans clé\u00a0: ✨ ChatGPT »."));
    return;
  }
  std::weak_ptr<Assistant> weak = weak_from_this();
  read_course([weak, key, extra](const std::string& text) {
    auto self = weak.lock();
    if (!self) return;
    const bool keep = self->remember->isChecked();
    // Keys are stored only after the course was read successfully. With the box unticked, an empty
    // string is saved for Gemini and for each backup provider, while this run still uses the typed
    // keys.
    save_api_key(keep ? key.toStdString() : std::string());
    for (auto& [id, field] : self->backup_keys)
      save_key(id, keep ? field->text().trimmed().toStdString() : std::string());
    // A copy is needed, since what a lambda captures by value can't be modified in it. Gemini's
    // key comes from its own field and joins the others under the id "gemini".
    auto keys = extra;
    if (!key.isEmpty()) keys["gemini"] = key.toStdString();
    const QString source = self->pdf_source && !self->pdf_source->isEmpty()
                               ? *self->pdf_source
                               : QFileInfo(*self->pdf_path).fileName();
    start(*self->host, text, keys, self->count->currentData().toInt(),
          self->kind->currentData().toString().toStdString(), *self->dest, Json(source.toStdString()));
    AiHost* host_ptr = self->host;
    self->dlg->accept();
    // Shown over the main window because the dialog has just been closed.
    toast(host_ptr->main_window(),
          QStringLiteral(
              "🤖 L'IA rédige vos fiches\u00a0: continuez à réviser, on vous prévient (pastille en "
              "bas à droite)"),
          4000);
  });
}

void ai_assistant_dialog(AiHost& host, QWidget* parent, const std::optional<QString>& pdf_path,
                         const std::optional<std::string>& module, const std::optional<QString>& source) {
  // The local pointer keeps the state alive while the modal loop runs. `owner` is declared after
  // it and so destroyed before it: the widgets go first, while the Assistant they refer to still
  // exists.
  auto a = build_assistant(host, parent, pdf_path, module, source);
  std::unique_ptr<GuardedDialog> owner(a->dlg);
  run_modal(*a->dlg);
}

}  // namespace korvane
