/*
 * Computes the review statistics, lays them out in a modal window and drives the optimiser from
 * it. Figures are taken once while build_stats_dialog runs and are not refreshed in place. The run
 * button calls _optimize, which waits behind a busy window for the worker's result and passes it
 * to _optimizer_result; if the student accepts there, apply_weights changes the state. That
 * success travels back as true to the button's handler, which closes the window and opens a
 * freshly computed one. Dialogs are held by unique_ptr but may also be deleted by their Qt parent,
 * hence the QPointer checks after the modal runs.
 */
#include "ui/fsrs_stats/stats_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/config/settings.h"
#include "core/srs/srs.h"
#include "core/srs/srs_stats.h"
#include "core/srs/stats_texts.h"
#include "core/state/state.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "core/text/french.h"
#include "ui/fsrs_stats/forecast_chart.h"
#include "ui/kit/applink.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/jobs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace T = stats_texts;

const QString NUMERIC_MISSING = QStringLiteral(
    "L'optimiseur FSRS a besoin de la bibliothèque de calcul Eigen 3, absente de cette installation. "
    "Installez le paquet libeigen3-dev puis recompilez Sollvanta.");

namespace {

QLabel* text_label(const QString& text, int size, std::string_view weight, const QString& color, bool wrap) {
  return label(text, {.size = size, .weight = weight, .color = color, .wrap = wrap});
}

// Creates a card and hands its layout back through lay, whose previous value is ignored. The card
// owns the layout but has no parent itself until the caller adds it to another layout. A negative
// spacing keeps the default of the widget style.
Card* card_with(QVBoxLayout*& lay, int top, int bottom, int spacing = -1) {
  auto* card = new Card;
  lay = new QVBoxLayout(card);
  lay->setContentsMargins(18, top, 18, bottom);
  if (spacing >= 0) lay->setSpacing(spacing);
  return card;
}

// A section card of the page opening on its title and its muted explanation.
Card* section(QVBoxLayout*& lay, const QString& title, const QString& explanation, const QString& muted) {
  Card* card = card_with(lay, 14, 14, 6);
  lay->addWidget(text_label(title, 14, "bold", {}, false));
  lay->addWidget(text_label(explanation, 11, "normal", muted, true));
  return card;
}

// Pairs of a key in the retention result and the label of its row, in display order. Each key is
// looked up with at, so it must be one that true_retention fills in.
const std::pair<const char*, const char*> PERIODS[] = {
    {"7", "7 derniers jours"},
    {"30", "30 derniers jours"},
    {"all", "Depuis le début du suivi"},
    {"young", "Fiches jeunes (intervalle < 21 j, 30 derniers jours)"},
    {"mature", "Fiches matures (intervalle ≥ 21 j, 30 derniers jours)"},
};

// The collection the forecast counts: modules in review, without the cards taken out one by one.
ModuleCollection forecast_input(const AppState& st) {
  const auto excluded = st.due_rules().srs_excluded_modules();
  ModuleCollection out;
  for (const auto& [name, list] : st.data) {
    // An excluded module is left out altogether, while a module with a null list or no matching
    // card is still set, with an empty list.
    if (excluded.count(name)) continue;
    FicheList kept;
    if (list)
      for (const FicheRef& f : *list)
        if (is_card(f) && DueRules::in_srs(*f, name, excluded)) kept.push_back(f);
    out.set(name, make_fiche_list(std::move(kept)));
  }
  return out;
}

// Stores the weights, then recomputes memory states in place. Only cards that already hold an
// object under the FSRS key are touched, so a card without a state does not gain one here. Both
// saves come last, once memory is consistent with the new weights.
void apply_weights(AppState& st, const srs::Weights& w, QWidget* parent) {
  // Default weights are written as null, so a student who ends up on them is not recorded as
  // having personal ones.
  settings::FSRS_WEIGHTS.write(st.config, w == srs::DEFAULT_WEIGHTS ? Json(nullptr) : Json(w));
  for (const auto& [name, list] : st.data) {
    if (!list) continue;
    for (const FicheRef& f : *list) {
      if (!is_card(f)) continue;
      const auto it = f->find(card::FSRS.key);
      if (it == f->end() || !it->is_object()) continue;
      // A card whose replay yields nothing keeps its former state. The assignment replaces an
      // existing value without inserting a key, so the iterator stays valid.
      if (auto state = srs::replay(*f, w)) *it = std::move(*state);
    }
  }
  st.save_config(parent);
  st.save_data(parent);
}

}  // namespace

Frame _dialog(const FsrsStatsApp& app, const QString& title, int w, int h, QWidget* parent) {
  return dialog_frame(app.link.window(), title, w, h, parent);
}

// Gathers every figure first, then builds the widgets from top to bottom. The caller owns the
// returned dialog, and app must outlive it because the run button's handler keeps a reference to
// it.
std::unique_ptr<QDialog> build_stats_dialog(FsrsStatsApp& app) {
  AppState& st = app.state;
  const Theme& th = app.theme;
  const srs::SchedulerSettings cfg = srs::settings(st.config);
  const QDate today = QDate::fromString(QString::fromStdString(st.today()), Qt::ISODate);
  const srs_stats::Forecast fc = srs_stats::forecast(forecast_input(st), 30, today);
  const srs_stats::Retention ret = srs_stats::true_retention(st.data, today);
  const srs_stats::MemorySummary mem = srs_stats::memory_summary(st.data, today);
  const double target = cfg.fsrs_retention;
  const srs_stats::Pass p30 = ret.at("30");
  // Shared because the click handler needs the sequences after this function has returned; copying
  // the pointer into the lambda avoids copying the whole training set.
  auto data = std::make_shared<srs_stats::TrainingData>(srs_stats::optimizer_data(st.data));
  const int64_t need = fsrs_optimizer::MIN_REVIEWS;
  const QString muted = th.role("fg_muted"), fg = th.role("fg_text"), accent = th.role("accent");

  auto [raw, outer] = _dialog(app, QStringLiteral("Statistiques FSRS"), 900, 820);
  std::unique_ptr<QDialog> dlg(raw);
  outer->setContentsMargins(0, 0, 0, 12);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget;
  auto* lay = new QVBoxLayout(page);
  lay->setContentsMargins(26, 20, 26, 8);
  lay->setSpacing(10);
  scroll->setWidget(page);
  outer->addWidget(scroll, 1);

  lay->addWidget(text_label(QStringLiteral("📈  Statistiques FSRS"), 20, "bold", accent, false));
  if (cfg.sm2())
    lay->addWidget(
        text_label(QStringLiteral("L'algorithme actif est SM-2\u00a0: la mémoire estimée et l'optimiseur ne "
                                  "concernent que FSRS (Réglages de la révision)."),
                   12, "normal", AMBER, true));

  auto* tiles = new QHBoxLayout;
  tiles->setSpacing(10);
  tiles->addWidget(figure_tile(T::pct(p30), QStringLiteral("Rétention réelle (30 j)"),
                               T::retention_tile_sub(p30.total, target), GREEN, th),
                   1);
  tiles->addWidget(figure_tile(T::memory_tile_value(mem.mean), QStringLiteral("Mémoire estimée aujourd'hui"),
                               T::memory_tile_sub(mem.count), VIOLET, th),
                   1);
  // Index 0 is today, so tomorrow is index 1; a forecast with fewer than two days shows 0 instead
  // of reading past the end.
  tiles->addWidget(figure_tile(fr::number(fc.counts.size() > 1 ? fc.counts[1] : 0),
                               QStringLiteral("À réviser demain"), T::week_tile_sub(fc.counts), accent, th),
                   1);
  tiles->addWidget(
      figure_tile(fr::number(fc.new_cards), fr::agree(fc.new_cards, u"Nouvelle fiche", u"Nouvelles fiches"),
                  fr::agree(fc.new_cards, u"jamais révisée", u"jamais révisées"), BLUE, th),
      1);
  lay->addLayout(tiles);

  QVBoxLayout* fl = nullptr;
  Card* forecast_card = card_with(fl, 14, 12);
  fl->addWidget(
      text_label(QStringLiteral("Prévisions — fiches à réviser par jour (30 jours)"), 14, "bold", {}, false));
  fl->addWidget(text_label(T::forecast_summary(fc.counts, fc.overdue), 11, "normal", muted, true));
  fl->addWidget(new ForecastChart(th, fc.counts, today));
  lay->addWidget(forecast_card);

  QVBoxLayout* rl = nullptr;
  Card* retention_card =
      section(rl, QStringLiteral("Rétention réelle"),
              QStringLiteral("Part des révisions réussies (tout sauf « À revoir ») sur des fiches "
                             "déjà apprises, revues un autre jour. FSRS vise la rétention "
                             "souhaitée\u00a0: les deux chiffres doivent être proches."),
              muted);
  for (const auto& [key, name] : PERIODS) {
    const srs_stats::Pass& p = ret.at(key);
    auto* row = new QHBoxLayout;
    row->addWidget(text_label(QString::fromUtf8(name), 12, "normal", {}, false));
    row->addStretch(1);
    // A period without reviews leaves this text blank rather than showing a count out of zero.
    row->addWidget(
        text_label(p.total ? fr::out_of(p.passed, p.total) : QString(), 11, "normal", muted, false));
    QLabel* percent = text_label(T::pct(p), 13, "bold", fg, false);
    percent->setMinimumWidth(52);
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(percent);
    rl->addLayout(row);
  }
  // The notice about missing data appears only when there is no advice and the whole history
  // counts no review. With some reviews but no advice, neither line is added.
  if (const auto advice = T::advice(p30.passed, p30.total, target))
    rl->addWidget(text_label(*advice, 12, "bold", fg, true));
  else if (ret.at("all").total == 0)
    rl->addWidget(text_label(T::NO_DATA_NOTICE, 11, "normal", muted, true));
  if (const auto line = T::memory_line(mem.median, mem.share))
    rl->addWidget(text_label(*line, 11, "normal", muted, true));
  lay->addWidget(retention_card);

  QVBoxLayout* ol = nullptr;
  Card* optimiser_card =
      section(ol, QStringLiteral("⚙  Optimiseur FSRS"),
              QStringLiteral("Ajuste les 19 paramètres de FSRS à VOTRE mémoire, à partir de votre "
                             "historique de révisions (comme l'optimiseur d'Anki). À relancer de "
                             "temps en temps, par exemple une fois par mois."),
              muted);
  ol->addWidget(text_label(
      QStringLiteral("Paramètres actuels\u00a0: ") +
          (T::custom_weights(st.config) ? QStringLiteral("personnalisés") : QStringLiteral("par défaut")),
      12, "bold", fg, false));
  auto* bar = new QProgressBar;
  bar->setTextVisible(false);
  bar->setFixedHeight(8);
  bar->setRange(0, static_cast<int>(need));
  // Capped at the minimum so that the bar stays full beyond it: if need were 400, 650 reviews
  // would be shown as 400. The cap also applies before the narrowing to int.
  bar->setValue(static_cast<int>(std::min(data->n, need)));
  bar->setStyleSheet(
      QStringLiteral("QProgressBar { background: ") + th.role("border") +
      QStringLiteral("; border: none; border-radius: 4px; } QProgressBar::chunk { background: ") + accent +
      QStringLiteral("; border-radius: 4px; }"));
  ol->addWidget(bar);
  ol->addWidget(text_label(T::count_line(data->n, need), 11, "normal", muted, true));
  QPushButton* run =
      color_button(QStringLiteral("⚙  Optimiser mes paramètres"), accent, {.height = 36, .radius = 10});
  run->setObjectName(QStringLiteral("optimise"));
  // Two conditions must hold: enough reviews to fit on, and FSRS as the active algorithm. As the
  // button is never re-enabled later, a change of settings shows only in a newly built window.
  run->setEnabled(data->n >= need && !cfg.sm2());
  ol->addWidget(run, 0, Qt::AlignLeft);
  lay->addWidget(optimiser_card);
  lay->addStretch(1);

  auto* close_row = new QHBoxLayout;
  close_row->setContentsMargins(26, 0, 26, 2);
  // A plain pointer for the handlers, since dlg is moved out to the caller on return. The buttons
  // belong to the dialog, so their handlers cannot fire after it is gone.
  QDialog* d = dlg.get();
  close_row->addWidget(color_button(QStringLiteral("Fermer"), accent,
                                    {.on_click = [d] { d->accept(); }, .height = 38, .radius = 10}));
  outer->addLayout(close_row);

  // The dialog is the context object, so the connection ends with it. done hides this window
  // first, but its modal loop returns only after this handler does: the new window therefore runs
  // nested inside the old one's loop, and the old dialog is destroyed after the new one closes.
  QObject::connect(run, &QPushButton::clicked, d, [&app, d, data] {
    if (_optimize(app, d, data->seqs)) {
      d->done(0);
      stats_dialog(app);
    }
  });
  return dlg;
}

void stats_dialog(FsrsStatsApp& app) {
  std::unique_ptr<QDialog> dlg = build_stats_dialog(app);
  // Two owners could delete this dialog: the unique_ptr and its Qt parent. The QPointer turns null
  // if the parent did so during the modal loop, and release then prevents a second deletion.
  QPointer<QDialog> alive(dlg.get());
  app.exec(*dlg);
  if (!alive) (void)dlg.release();  // its parent window went first and took it along
}

// Looks synchronous to its caller: the modal loop of the busy window keeps events flowing while
// the worker runs, and the completion callback leaves its outcome in two locals read afterwards. A
// missing facility, a cancelled run, a failure, a quitting program and a refused result all return
// false.
bool _optimize(FsrsStatsApp& app, QWidget* parent, const fsrs_optimizer::Sequences& seqs) {
  const srs::SchedulerSettings cfg = srs::settings(app.state.config);
  // Copied into a vector that the job captures by value, so the span given to the optimiser stays
  // valid for the whole run even if the configuration changes meanwhile.
  const std::vector<double> cur(cfg.weights.begin(), cfg.weights.end());
  if (!app.numeric_available()) {
    warn(parent, QStringLiteral("Optimiseur FSRS"), NUMERIC_MISSING);
    return false;
  }
  BusyDialog busy = _busy_dialog(
      app.link, QStringLiteral("⚙ Optimisation FSRS"),
      fr::count(static_cast<long long>(seqs.size()), u"fiche analysée", u"fiches analysées"), true);
  busy.status->setText(QStringLiteral("Calcul en cours..."));
  QPointer<GuardedDialog> window(busy.dialog);
  std::optional<JobEnd> kind;  // none while the job runs
  JobPayload<fsrs_optimizer::Result> payload;
  // The worker owns copies of what it reads; the window it reports to may be gone by its end, and
  // then nothing is delivered.
  run_background(
      busy.dialog,
      [optimize = app.optimize, seqs, cur](const Progress& p) {
        return optimize(
            seqs, cur, [&p](int done, int total) { p(done, total); }, [&p] { return p.cancelled(); });
      },
      [window, &kind, &payload](JobEnd k, const JobPayload<fsrs_optimizer::Result>& result) {
        // done only asks the modal loop to end; exec returns after this callback has finished, so
        // kind and payload are already set when the code below reads them.
        window->busy = false;
        window->done(0);
        kind = k;
        payload = result;
      },
      [bar = QPointer<QProgressBar>(busy.bar)](long long done, long long total,
                                               const std::optional<QString>&) {
        if (bar) bar->setValue(progress_permille(done, total));
      });
  app.exec(*busy.dialog);
  // Must happen before kind and payload go out of scope: the callback writes to them by reference,
  // and without the window nothing more is delivered. If the parent has already deleted the
  // window, the pointer is null and delete does nothing.
  delete window.data();
  if (!kind) return false;  // the program is quitting
  if (kind != JobEnd::ok) {
    try {
      // Rethrown only to tell the exception types apart. An interruption ends quietly, while any
      // other exception, or a failure without one, falls through to the warning below.
      if (payload.error) std::rethrow_exception(payload.error);
    } catch (const fsrs_optimizer::Interrupted&) {
      return false;
    } catch (...) {
    }
    warn(parent, QStringLiteral("Optimiseur FSRS"),
         QStringLiteral("L'optimisation a échoué\u00a0:\n") + payload.message());
    return false;
  }
  return _optimizer_result(app, parent, *payload.value);
}

// Shows the error before and after the fit and lets the verdict decide what is offered. Only a
// better result gets a button that accepts; otherwise the single button rejects, so weights that
// do not improve on the current ones cannot be applied from it.
std::unique_ptr<QDialog> build_result_dialog(FsrsStatsApp& app, QWidget* parent,
                                             const fsrs_optimizer::Result& res) {
  const Theme& th = app.theme;
  auto [raw, lay] = _dialog(app, QStringLiteral("Résultat de l'optimisation"), 620, 520, parent);
  std::unique_ptr<QDialog> dlg(raw);
  QDialog* d = dlg.get();
  lay->addWidget(
      text_label(QStringLiteral("⚙  Résultat de l'optimisation"), 18, "bold", th.role("accent"), false));
  lay->addWidget(text_label(T::analysed(res.after), 12, "normal", th.role("fg_muted"), true));
  auto* row = new QHBoxLayout;
  row->addWidget(figure_tile(T::rmse_value(res.before), QStringLiteral("Paramètres actuels"),
                             T::loss_sub(res.before), SLATE, th),
                 1);
  row->addWidget(figure_tile(T::rmse_value(res.after), QStringLiteral("Paramètres optimisés"),
                             T::loss_sub(res.after), GREEN, th),
                 1);
  lay->addLayout(row);
  const T::Verdict v = T::verdict(res.before, res.after);
  lay->addWidget(text_label(v.text, 13, "bold", th.role("fg_text"), true));
  if (v.better)
    lay->addWidget(
        text_label(QStringLiteral("Appliquer\u00a0: les intervalles futurs utiliseront ces paramètres, et la "
                                  "mémoire des fiches suivies depuis le début est recalculée. Les dates "
                                  "déjà prévues ne changent pas. Vous pourrez revenir aux valeurs par "
                                  "défaut dans les Réglages de la révision."),
                   11, "normal", th.role("fg_muted"), true));
  // The weights are shown whatever the verdict, read-only but still selectable for copying.
  auto* box = new QPlainTextEdit(T::weights_text(res.weights));
  box->setReadOnly(true);
  box->setFixedHeight(56);
  lay->addWidget(box);
  lay->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  if (v.better) {
    buttons->addWidget(
        ghost_button(QStringLiteral("Garder les actuels"), {.on_click = [d] { d->reject(); }, .height = 38}));
    buttons->addWidget(color_button(QStringLiteral("✓  Appliquer"), GREEN,
                                    {.on_click = [d] { d->accept(); }, .height = 38, .radius = 10}));
  } else {
    buttons->addWidget(color_button(QStringLiteral("Fermer"), th.role("accent"),
                                    {.on_click = [d] { d->reject(); }, .height = 38, .radius = 10}));
  }
  lay->addLayout(buttons);
  return dlg;
}

// Runs the result window and applies the weights on acceptance. res belongs to the caller's
// payload and has to stay alive through the modal loop, because the weights are read after it.
bool _optimizer_result(FsrsStatsApp& app, QWidget* parent, const fsrs_optimizer::Result& res) {
  std::unique_ptr<QDialog> dlg = build_result_dialog(app, parent, res);
  QPointer<QDialog> alive(dlg.get());
  const int code = app.exec(*dlg);
  // If the dialog was destroyed with its parent, parent must not be used for the saves below, so
  // this leaves before any weight is applied.
  if (!alive) {
    (void)dlg.release();
    return false;
  }
  // Every other way of closing the window leaves the configuration and the cards untouched.
  if (code != QDialog::Accepted) return false;
  apply_weights(app.state, res.weights, parent);
  return true;
}

}  // namespace korvane
