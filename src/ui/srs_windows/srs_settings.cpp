/*
 * Shows the stored review settings in a scrolling form and writes them back on save. The
 * constructor reads the configuration once, fills the controls, then connects their signals and
 * runs a first refresh. While the user edits, refresh copies the controls into a throwaway
 * configuration to recompute the example, so the live one stays as it was. do_save checks the
 * weights text first, then sends the same controls through write_current into the live
 * configuration and adds the settings the example does without. The cloze colour lives in
 * cloze_col rather than in a control, and takes effect for the program on save.
 */
#include "ui/srs_windows/srs_settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "core/config/settings.h"
#include "core/error.h"
#include "core/srs/srs.h"
#include "core/srs/srs_windows.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/text/richtext.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// Returns a padded card and hands its new layout back through lay, replacing whatever the pointer
// held. The card has no parent yet: it gets one when the caller adds it to a layout.
Card* card_with(QVBoxLayout*& lay, int spacing) {
  auto* card = new Card;
  lay = new QVBoxLayout(card);
  lay->setContentsMargins(18, 14, 18, 14);
  lay->setSpacing(spacing);
  return card;
}

// Falls back to the default cloze colour when the text is not a hex colour. Colours pass through
// here on their way in and again before they enter markup.
QString valid_colour(const QString& col) {
  return richtext::is_hex_colour(col.toStdString()) ? col : QString::fromUtf8(richtext::CLOZE_DEFAULT.data());
}

}  // namespace

// The order of construction matters: cards and rows appear in the order they are added, and the
// signals are connected after the last value is set. The host is kept by reference, so it must
// outlive the window.
SrsSettingsDialog::SrsSettingsDialog(SrsWindowsHost& host, QWidget* parent)
    : QDialog(parent ? parent : host.main_window()), host_(host) {
  AppState& st = host_.state();
  const Theme& th = host_.theme();
  const srs::SchedulerSettings cur = srs::settings(st.config);
  // The date is read once, so the examples stay comparable with each other even if midnight passes
  // while the window is open.
  today_ = st.clock().today();
  // The starting colour is the one the text renderer currently uses, not a value read from the
  // configuration here.
  cloze_col = valid_colour(QString::fromStdString(richtext::cloze_fg()));

  QVBoxLayout* outer =
      frame_dialog(this, host_.main_window(), QStringLiteral("Réglages de la révision"), 720, 760);
  scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  auto* lay = new QVBoxLayout(body);
  lay->setContentsMargins(0, 0, 8, 0);
  lay->setSpacing(10);
  // The scroll area takes ownership of body, which was created without a parent.
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  lay->addWidget(label(QStringLiteral("🧠  Réglages de la révision"),
                       {.size = 20, .weight = "bold", .color = th.role("accent")}));
  lay->addWidget(label(QStringLiteral("Choisissez l'algorithme qui décide quand chaque fiche revient."),
                       {.size = 13, .color = th.role("fg_muted")}));
  lay->addSpacing(6);

  // Algorithm.
  QVBoxLayout* al = nullptr;
  algo_card = card_with(al, 6);
  r_fsrs = new QRadioButton(QStringLiteral("FSRS  —  recommandé"));
  r_sm2 = new QRadioButton(QStringLiteral("SM-2 amélioré  —  l'algorithme classique"));
  grp = new QButtonGroup(this);
  for (QRadioButton* r : {r_fsrs, r_sm2}) {
    r->setFont(korvane::font(14, "bold"));
    grp->addButton(r);
  }
  // Exclusivity keeps exactly one algorithm checked once the stored choice is set. write_current
  // and refresh rely on it when they look at r_sm2 alone.
  grp->setExclusive(true);
  auto muted = [&th](const QString& text, int size) {
    return label(text, {.size = size, .color = th.role("fg_muted"), .wrap = true});
  };
  al->addWidget(r_fsrs);
  al->addWidget(
      muted(QStringLiteral("    Prédit, pour chaque fiche, le moment où vous allez l'oublier. Moins de "
                           "révisions pour le même résultat."),
            12));
  al->addSpacing(4);
  al->addWidget(r_sm2);
  al->addWidget(
      muted(QStringLiteral("    Facilité propre à chaque fiche (À revoir −0,20 · Assez bien −0,15 · "
                           "Facile +0,15) ; « Assez bien » allonge l'intervalle ×1,2."),
            12));
  (cur.sm2() ? r_sm2 : r_fsrs)->setChecked(true);
  lay->addWidget(algo_card);

  // FSRS.
  QVBoxLayout* fl = nullptr;
  fsrs_card = card_with(fl, 8);
  fl->addWidget(label(QStringLiteral("Réglages FSRS"), {.size = 14, .weight = "bold"}));
  auto* ret_row = new QHBoxLayout;
  ret_row->addWidget(label(QStringLiteral("Rétention souhaitée"), {.size = 13}));
  slider = new QSlider(Qt::Horizontal);
  // The slider works in whole percents while the configuration holds a fraction: position 90 is
  // saved as 0.90. The range is set before the value so that the value is bounded by it.
  slider->setRange(70, 99);
  slider->setValue(srs_windows::retention_percent(cur.fsrs_retention));
  ret_row->addWidget(slider, 1);
  ret_lbl = label(QString(), {.size = 16, .weight = "bold", .color = th.role("accent")});
  ret_lbl->setMinimumWidth(56);
  ret_row->addWidget(ret_lbl);
  fl->addLayout(ret_row);
  ret_help = muted(QString(), 12);
  fl->addWidget(ret_help);
  example = label(QString(), {.size = 12, .weight = "bold", .color = th.role("fg_text"), .wrap = true});
  fl->addWidget(example);
  auto* max_row = new QHBoxLayout;
  max_row->addWidget(label(QStringLiteral("Intervalle maximal"), {.size = 13}));
  max_row->addStretch(1);
  max_spin = new QSpinBox;
  french_digits(max_spin);
  max_spin->setRange(30, 36500);
  max_spin->setSingleStep(30);
  max_spin->setSuffix(QStringLiteral(" jours"));
  // Clamping happens on 64 bits, before the narrowing to int, so a huge stored number cannot wrap
  // into an unrelated one. A stored 100000 shows as 36500 and a stored 10 as 30; a save then
  // stores the clamped figure.
  max_spin->setValue(int(std::clamp<int64_t>(cur.fsrs_max_interval, 30, 36500)));
  max_spin->setMinimumWidth(130);
  max_row->addWidget(max_spin);
  fl->addLayout(max_row);
  adv_btn =
      ghost_button(QStringLiteral("⚙  Paramètres avancés (19 valeurs FSRS)"), {.height = 30, .size = 12});
  fl->addWidget(adv_btn);
  adv = new QWidget;
  auto* advl = new QVBoxLayout(adv);
  advl->setContentsMargins(0, 0, 0, 0);
  advl->addWidget(
      muted(QStringLiteral("Les 19 poids du modèle FSRS-5 (séparés par des virgules). Ne les changez "
                           "que si vous savez ce que vous faites, par exemple pour coller des valeurs "
                           "optimisées depuis Anki."),
            11));
  weights = new QPlainTextEdit;
  weights->setFixedHeight(64);
  // The weights are edited as free text, and nothing checks them until do_save parses them.
  weights->setPlainText(srs_windows::weights_text(cur.fsrs_weights));
  weights->setStyleSheet(QStringLiteral("QPlainTextEdit { background: ") + th.role("bg_main") +
                         QStringLiteral("; color: ") + th.role("fg_text") +
                         QStringLiteral("; border: 1px solid ") + th.role("border") +
                         QStringLiteral("; border-radius: 8px; padding: 4px; }"));
  advl->addWidget(weights);
  reset = ghost_button(QStringLiteral("↺  Valeurs par défaut"),
                       {.on_click = [this] { reset_weights(); }, .height = 28, .size = 12});
  advl->addWidget(reset, 0, Qt::AlignLeft);
  // Hidden explicitly, which is the state toggle_adv tests to decide whether to open the panel.
  adv->hide();
  fl->addWidget(adv);
  lay->addWidget(fsrs_card);

  // New cards and session.
  new_card = card_with(nl_, 8);
  nl_->addWidget(label(QStringLiteral("Nouvelles fiches et séance"), {.size = 14, .weight = "bold"}));
  // spin_row appends to nl_, so these calls must follow the card_with call that sets it, and their
  // order is the order on screen. Zero is allowed here, unlike for the delays below, which start
  // at 1.
  new_day = spin_row(QStringLiteral("📥 Nouvelles fiches importées, par jour et par module"), 0, 9999,
                     int(cur.new_import_per_day), QStringLiteral(" fiches"));
  nl_->addWidget(
      muted(QStringLiteral("Fiches venues d'un pack ou d'un import\u00a0: elles entrent dans vos révisions "
                           "au compte-gouttes, dans l'ordre du module. Les fiches écrites à la main et "
                           "celles de l'assistant IA arrivent toutes tout de suite."),
            11));
  again_min = spin_row(QStringLiteral("🔴 « À revoir »\u00a0: la fiche revient après"), 1, 240,
                       int(cur.again_minutes), QStringLiteral(" min"));
  hard_min = spin_row(QStringLiteral("🟠 « Assez bien » (fiche en apprentissage)\u00a0: revient après"),
                      1, 240, int(cur.hard_new_minutes), QStringLiteral(" min"));
  good_min = spin_row(QStringLiteral("🟢 1er « Bien » (fiche en apprentissage)\u00a0: revient après"), 1,
                      240, int(cur.good_new_minutes), QStringLiteral(" min"));
  easy_max = spin_row(QStringLiteral("⭐ « Facile » (nouvelle fiche)\u00a0: environ (± 1 jour)"), 1, 365,
                      int(cur.easy_new_max), QStringLiteral(" jours"));
  nl_->addWidget(muted(
      QStringLiteral(
          "Comme Anki\u00a0: une nouvelle fiche apprend par étapes. « À revoir » la remet au début, « Assez "
          "bien » la garde à son étape, il faut deux « Bien » (ou un « Facile ») pour qu'elle parte en "
          "jours. Tous les passages servent à FSRS. Une fiche qui revient dans la séance passe dès que "
          "son temps est écoulé ; si la liste se termine avant, elle passe tout de suite, en dernier."),
      11));
  lay->addWidget(new_card);

  // Variation, leeches, returning cards, cloze colour.
  QVBoxLayout* cl = nullptr;
  com = card_with(cl, 8);
  // A check box never wraps its text: the box says what it turns on, and the why goes in a line
  // under it that wraps with the window.
  fuzz = new QCheckBox(QStringLiteral("Variation aléatoire des intervalles (±5\u00a0%)"));
  fuzz->setFont(korvane::font(12));
  fuzz->setChecked(cur.srs_fuzz);
  cl->addWidget(fuzz);
  cl->addWidget(
      muted(QStringLiteral("Évite que des fiches apprises ensemble reviennent toutes le même jour."), 11));
  auto* leech_row = new QHBoxLayout;
  leech_row->addWidget(label(QStringLiteral("🩸 Fiche « sangsue » après"), {.size = 13}));
  leech = new QSpinBox;
  leech->setRange(3, 30);
  // Same clamp before narrowing as for the maximum interval: a stored 2 shows as 3, and a stored
  // 50 as 30.
  leech->setValue(int(std::clamp<int64_t>(cur.leech_threshold, 3, 30)));
  leech->setSuffix(QStringLiteral(" oublis"));
  leech->setMinimumWidth(110);
  leech_row->addWidget(leech);
  leech_row->addStretch(1);
  cl->addLayout(leech_row);
  cl->addWidget(
      muted(QStringLiteral("Une fiche oubliée trop souvent est signalée\u00a0: il vaut souvent mieux la "
                           "reformuler ou la découper."),
            11));
  auto* spread_row = new QHBoxLayout;
  spread_row->addWidget(label(QStringLiteral("▶️ Remise en révision\u00a0: au plus"), {.size = 13}));
  spread = new QSpinBox;
  spread->setRange(1, 500);
  // This value comes from the rules for due cards held by the state, not from the scheduler
  // settings used for the other controls.
  spread->setValue(std::clamp(st.due_rules().spread_per_day(), 1, 500));
  spread->setSuffix(QStringLiteral(" fiches / jour"));
  spread->setMinimumWidth(150);
  spread_row->addWidget(spread);
  spread_row->addStretch(1);
  cl->addLayout(spread_row);
  cl->addWidget(muted(
      QStringLiteral("Quand vous remettez en révision un module, un dossier ou un pack retiré "
                     "(⏸️), ses fiches dues sont réparties sur les jours suivants sans dépasser ce "
                     "nombre par jour (sur 30 jours au plus)."),
      11));
  auto* cloze_row = new QHBoxLayout;
  cloze_row->addWidget(label(QStringLiteral("🧩 Mots révélés des fiches à trous"), {.size = 13}));
  cloze_btn = ghost_button(QStringLiteral("  Changer ▾"), {.height = 30, .size = 12});
  cloze_row->addWidget(cloze_btn);
  // The one rich-text label of the window: its only outside value is a checked "#RRGGBB" colour.
  cloze_demo = label(QString(), {.size = 13, .format = Qt::RichText});
  cloze_row->addWidget(cloze_demo, 1);
  cl->addLayout(cloze_row);
  // The menu reports its choice as an optional colour, and pick_cloze turns an absent or empty one
  // into the default.
  cloze_menu = palette_menu(this, [this](const std::optional<QString>& col) { pick_cloze(col); });
  // Fills the swatch and the sample sentence, so it must come after both cloze_btn and cloze_demo
  // are created.
  show_cloze();
  lay->addWidget(com);
  lay->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel = ghost_button(QStringLiteral("Annuler"), {.height = 38, .parent = this});
  save = color_button(QStringLiteral("💾  Enregistrer"), GREEN, {.height = 38, .radius = 10, .parent = this});
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  outer->addLayout(buttons);

  // Wired once every control holds its value, so that building runs no handler.
  connect(adv_btn, &QPushButton::clicked, this, [this] { toggle_adv(); });
  // The menu opens under the button's lower left corner; exec expects screen coordinates, hence
  // the mapping.
  connect(cloze_btn, &QPushButton::clicked, this,
          [this] { cloze_menu->exec(cloze_btn->mapToGlobal(cloze_btn->rect().bottomLeft())); });
  // One handler serves the controls below and recomputes everything from their current values, so
  // it does not matter which of them changed. The daily intake and the « À revoir » delay are not
  // connected: their values are read at the next refresh or save.
  auto again = [this] { refresh(); };
  connect(slider, &QSlider::valueChanged, this, again);
  connect(max_spin, &QSpinBox::valueChanged, this, again);
  connect(fuzz, &QCheckBox::toggled, this, again);
  connect(hard_min, &QSpinBox::valueChanged, this, again);
  connect(good_min, &QSpinBox::valueChanged, this, again);
  connect(easy_max, &QSpinBox::valueChanged, this, again);
  // Listening to one radio button is enough, because the exclusive group toggles r_fsrs whichever
  // button is clicked. Connecting r_sm2 as well would run refresh twice per change.
  connect(r_fsrs, &QRadioButton::toggled, this, again);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save, &QPushButton::clicked, this, [this] { do_save(); });
  // No handler has run so far, so this first call fills the labels created empty and sets whether
  // the FSRS card is enabled.
  refresh();
}

// Adds a captioned number field to the card behind nl_, which must already be set. The range goes
// in before the value: a spin box starts with 0 to 99, so setting 200 first would leave 99. A
// value outside lo and hi is pulled to the nearer bound.
QSpinBox* SrsSettingsDialog::spin_row(const QString& text, int lo, int hi, int value, const QString& suffix,
                                      int width) {
  auto* row = new QHBoxLayout;
  row->addWidget(label(text, {.size = 13}));
  row->addStretch(1);
  auto* spin = new QSpinBox;
  french_digits(spin);
  spin->setRange(lo, hi);
  spin->setValue(value);
  spin->setSuffix(suffix);
  spin->setMinimumWidth(width);
  row->addWidget(spin);
  nl_->addLayout(row);
  return spin;
}

// Replaces the text in the box and nothing else; the stored weights change if the user then saves.
void SrsSettingsDialog::reset_weights() {
  weights->setPlainText(srs_windows::weights_text(srs::DEFAULT_WEIGHTS));
}

void SrsSettingsDialog::toggle_adv() {
  // isHidden reports the panel's own flag. isVisible would also be false while the window itself
  // is not shown, and the toggle could then not close the panel before the window is displayed.
  adv->setVisible(adv->isHidden());
  // The scroll waits for the next turn of the event loop, when the layout has had a chance to give
  // the opened panel its size. Passing this as context drops the call if the window is destroyed
  // first.
  if (!adv->isHidden()) QTimer::singleShot(0, this, [this] { scroll->ensureWidgetVisible(adv, 0, 20); });
}

// Redraws the button swatch and the sample from cloze_col. The colour is checked again before it
// enters the markup because cloze_col is public and can be set without going through pick_cloze.
void SrsSettingsDialog::show_cloze() {
  cloze_btn->setIcon(swatch_icon(cloze_col));
  cloze_demo->setText(QStringLiteral("  Le facteur IV est le <span style=\"color:") +
                      valid_colour(cloze_col) + QStringLiteral("\">calcium</span>."));
}

// Changes the pending colour and its preview; the program's own cloze colour waits for do_save. No
// choice, an empty choice and an invalid colour all give the default.
void SrsSettingsDialog::pick_cloze(const std::optional<QString>& col) {
  cloze_col = col && !col->isEmpty() ? valid_colour(*col) : QString::fromUtf8(richtext::CLOZE_DEFAULT.data());
  show_cloze();
}

// Starts from an empty object, so the result holds what write_current puts there and none of the
// other stored keys.
Json SrsSettingsDialog::current_cfg() const {
  Json cfg = Json::object();
  write_current(cfg);
  return cfg;
}

// Shared by the live example and the save, so that both read the controls the same way. It leaves
// out the weights, the leech threshold, the daily cap on returning cards and the cloze colour,
// which do_save writes itself. A setting added here therefore reaches both paths.
void SrsSettingsDialog::write_current(Json& cfg) const {
  settings::SRS_ALGO.write(cfg, r_sm2->isChecked() ? "sm2" : "fsrs");
  // Dividing by 100.0 keeps the fraction: 85 becomes 0.85, where an integer division would give 0.
  settings::FSRS_RETENTION.write(cfg, slider->value() / 100.0);
  settings::FSRS_MAX_INTERVAL.write(cfg, max_spin->value());
  settings::SRS_FUZZ.write(cfg, fuzz->isChecked());
  settings::NEW_IMPORT_PER_DAY.write(cfg, new_day->value());
  settings::AGAIN_MINUTES.write(cfg, again_min->value());
  settings::HARD_NEW_MINUTES.write(cfg, hard_min->value());
  settings::GOOD_NEW_MINUTES.write(cfg, good_min->value());
  settings::EASY_NEW_MAX.write(cfg, easy_max->value());
}

void SrsSettingsDialog::refresh() {
  const int v = slider->value();
  ret_lbl->setText(QString::number(v) + QStringLiteral("\u00a0%"));
  ret_help->setText(srs_windows::retention_help(v));
  // The example is computed from a fresh configuration without weights, so text being typed in the
  // weights box does not reach it.
  example->setText(srs_windows::example_text(current_cfg(), today_));
  // Choosing SM-2 greys out the whole card, but its controls keep their values and write_current
  // still reads them. Switching back to FSRS finds the settings unchanged.
  fsrs_card->setEnabled(!r_sm2->isChecked());
}

void SrsSettingsDialog::do_save() {
  srs::Weights parsed;
  try {
    // Parsing comes before the first write, so a rejected text leaves the live configuration
    // untouched and the window open for correction.
    parsed = srs::parse_weights(weights->toPlainText().toStdString());
  } catch (const Error& e) {
    warn(this, QStringLiteral("Paramètres FSRS"), QString::fromUtf8(e.what()));
    return;
  }
  AppState& st = host_.state();
  // A reference to the program's live configuration, not a copy: each write below is visible to
  // the rest of the program before save_config runs.
  Json& cfg = st.config;
  write_current(cfg);
  settings::FSRS_WEIGHTS.write(cfg, srs_windows::stored_weights(parsed));
  settings::LEECH_THRESHOLD.write(cfg, leech->value());
  settings::SRS_SPREAD_PER_DAY.write(cfg, spread->value());
  settings::CLOZE_COLOR.write(cfg, cloze_col.toStdString());
  // Reads back the value just written, so the write of the colour must come first.
  richtext::set_cloze_color(cfg[settings::CLOZE_COLOR.key]);
  st.save_config(this);
  // Accepting ends exec with the result that srs_settings_dialog reports as true, so it comes
  // after the save.
  accept();
}

bool srs_settings_dialog(SrsWindowsHost& host) {
  SrsSettingsDialog dlg(host);
  return dlg.exec() == QDialog::Accepted;
}

}  // namespace korvane
