/*
 * Runs two modal windows on cards: a large form for new ones and an editor for an existing one.
 * The large form and the drawer's panel never talk directly: text passes between them through the
 * host's draft, so the panel being left must write it before the other reads it. The editor works
 * on its own boxes and image lists, and the card changes only when its save step accepts the
 * input. Both windows are sized from the screen their parent stands on.
 */
#include "ui/cards/card_windows.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <memory>

#include "core/cards/card_form.h"
#include "core/state/state.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "ui/cards/card_host.h"
#include "ui/cards/form_panel.h"
#include "ui/cards/image_row.h"
#include "ui/kit/formatbar.h"
#include "ui/kit/modal.h"
#include "ui/kit/richedit.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

// A null widget, or one without a screen, falls back to the primary screen; 1280 by 800 is used
// when there is no screen at all.
QSize available_size(QWidget* w) {
  QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().size() : QSize(1280, 800);
}

void big_form_dialog(CardFormHost& app, FormPanel* small_panel_in, std::function<void()> on_saved) {
  // Held through a QPointer because the modal loop below can run code that deletes the small
  // panel; the pointer then becomes null and the final reload is skipped.
  QPointer<FormPanel> small_panel = small_panel_in ? small_panel_in : app.drawer_panel();
  // Typed text sits only in the small panel's fields until this call, so it has to come before the
  // large panel loads the draft.
  if (small_panel) small_panel->keep_drafts();
  QDialog dlg(app.main_window());
  dlg.setWindowTitle(QStringLiteral("Nouvelle fiche — Sollvanta"));
  dlg.setWindowFlags(dlg.windowFlags() | Qt::WindowMaximizeButtonHint);
  dlg.resize(cards::big_form_size(available_size(app.main_window())));
  auto* lay = new QVBoxLayout(&dlg);
  lay->setContentsMargins(14, 14, 14, 14);
  auto* panel = new FormPanel(app, 0, &dlg, true);
  panel->reload_drafts();
  // Saving leaves the window open, so this can run once per card. An empty function is not
  // connected, because calling it would throw.
  if (on_saved) QObject::connect(panel, &FormPanel::saved, &dlg, [on_saved] { on_saved(); });
  lay->addWidget(panel);
  // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
  for (const char* keys : {"Ctrl+Return", "Ctrl+Enter"}) {
    auto* sc = new QShortcut(QKeySequence(QString::fromLatin1(keys)), &dlg);
    QObject::connect(sc, &QShortcut::activated, panel, [panel] { panel->save_current(); });
  }
  run_modal(dlg);
  panel->keep_drafts();
  if (small_panel) small_panel->reload_drafts();
}

// Returns true once the edit has been applied to the card, even if the immediate write did not
// succeed; closing the window without saving gives false.
bool edit_fiche_dialog(CardFormHost& app, const FicheRef& fiche, QWidget* parent) {
  if (!is_card(fiche)) return false;
  QWidget* owner = parent ? parent : app.main_window();
  const Theme& th = app.theme();
  QDialog dlg(owner);
  dlg.setWindowTitle(QStringLiteral("Modifier la fiche"));
  dlg.resize(cards::edit_dialog_size(available_size(owner)));
  auto* lay = new QVBoxLayout(&dlg);
  lay->setContentsMargins(22, 16, 22, 16);
  lay->setSpacing(6);
  QLabel* heading = label(QStringLiteral("✏️ Modification de la fiche"),
                          {.size = 17, .weight = "bold", .color = "#F59E0B"});
  heading->setAlignment(Qt::AlignCenter);
  lay->addWidget(heading);
  const cards::EditKind kind = cards::edit_kind(*fiche);
  // Declared before the bar, which captures it by reference and reads it on use, when the boxes
  // made further down exist. Such captures of locals hold only because the dialog runs and ends
  // inside this function.
  RichEdit* target = nullptr;
  lay->addWidget(new FormatBar(
      th, [&target] { return target; }, QStringLiteral("Mise en forme"), nullptr, kind.can_hole));
  QString help = QStringLiteral(
      "Sélectionnez du texte puis cliquez une couleur · Ctrl+Z annuler · Ctrl+Y rétablir · Ctrl+B gras");
  if (kind.can_hole) help += QStringLiteral(" · Trou : Ctrl+Maj+C (le mot entre {{ }})");
  lay->addWidget(label(help, {.size = 11, .color = th.role("fg_muted"), .wrap = true}));
  lay->addWidget(label(QStringLiteral("Question / Intitulé\u00a0:"), {.size = 13, .weight = "bold"}));
  auto* q_box = new RichEdit(th, 110);
  q_box->setObjectName("q_box");
  lay->addWidget(q_box, 2);
  QPlainTextEdit* choices_box = nullptr;
  if (kind.is_qcm) {
    lay->addWidget(label(
        QStringLiteral("Propositions — une par ligne, « [x] » = bonne réponse, « [ ] » = fausse\u00a0:"),
        {.size = 13, .weight = "bold"}));
    choices_box = new QPlainTextEdit;
    choices_box->setObjectName("choices_box");
    choices_box->setFont(korvane::font(14));
    choices_box->setMinimumHeight(140);
    choices_box->setPlainText(cards::choices_text(*fiche));
    lay->addWidget(choices_box, 2);
  }
  const QString r_label =
      kind.was_cloze ? QStringLiteral("Réponse (infos en plus pour une fiche à trous, facultatif)\u00a0:")
      : kind.is_qcm  ? QStringLiteral("Explication de la correction (facultatif)\u00a0:")
                     : QStringLiteral("Réponse\u00a0:");
  lay->addWidget(label(r_label, {.size = 13, .weight = "bold"}));
  auto* r_box = new RichEdit(th, 150);
  r_box->setObjectName("r_box");
  lay->addWidget(r_box, 3);
  q_box->load(fiche->value(card::QUESTION.key, Json("")));
  r_box->load(fiche->value(card::REPONSE.key, Json("")));
  target = r_box;
  for (RichEdit* e : {q_box, r_box})
    QObject::connect(e, &RichEdit::focused, &dlg, [&target](RichEdit* ed) { target = ed; });
  // The image row is built on these two lists and the save step reads them again, so they must
  // stay alive until the dialog has closed.
  const std::string images_dir = IMAGES_DIR();
  QStringList q_imgs = cards::edit_question_images(*fiche, images_dir);
  QStringList a_imgs = cards::edit_answer_images(*fiche, images_dir);
  auto* images = new ImageRow(app, q_imgs, a_imgs);
  images->connect_paste(q_box, r_box);
  lay->addWidget(images);
  bool saved = false;
  // A problem reported by apply_edit shows a warning and returns early, which keeps the dialog
  // open with everything typed.
  const auto save = [&] {
    cards::EditInput in{q_box->extract(), r_box->extract(), std::nullopt, q_imgs, a_imgs};
    if (choices_box) in.choices = choices_box->toPlainText();
    if (auto problem = cards::apply_edit(*fiche, kind, in))
      return warn(&dlg, QStringLiteral("Attention"), *problem);
    const bool written = app.state().save_data(&dlg);
    // The card is already changed in memory here, so a failed write is followed by a request for a
    // later one.
    if (!written) app.state().save_data_soon();
    saved = written;
    // Kept apart from the saved flag: this one gives the return value, while the flag only allows
    // the success toast.
    dlg.setProperty("edited", true);
    dlg.accept();
  };
  QPushButton* save_btn = color_button(QStringLiteral("💾 Enregistrer les modifications"), th.role("success"),
                                       {.on_click = save, .height = 44});
  save_btn->setObjectName("save");
  lay->addWidget(save_btn);
  auto* sc = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Return")), &dlg);
  QObject::connect(sc, &QShortcut::activated, &dlg, save);
  r_box->setFocus();
  run_modal(dlg);
  if (saved) toast(owner, QStringLiteral("✨ Fiche mise à jour"));
  return dlg.property("edited").toBool();
}

}  // namespace korvane
