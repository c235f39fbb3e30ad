/*
 * Checks the statistics window, the optimiser's result window and the optimiser run against a
 * StatsHost, which holds real state in a temporary folder. Dialogs never wait for a user: each
 * test registers a handler under the window's title before the call that opens it, and the handler
 * plays the user's part. The fit is usually replaced through the app's optimize hook, so that
 * progress, failure and interruption can be provoked at will, while the last test runs the real
 * one from button to reopened window. Assertions rest on visible French texts, the configuration,
 * the cards and the recorded boxes.
 */
#include "ui/fsrs_stats/stats_window.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <atomic>

#include "core/srs/srs.h"
#include "stats_fixture.h"
#include "ui/fsrs_stats/forecast_chart.h"
#include "ui/kit/jobs.h"

namespace korvane::testing {
namespace {

const QString STATS = QStringLiteral("Statistiques FSRS");
const QString BUSY = QStringLiteral("⚙ Optimisation FSRS");
const QString RESULT = QStringLiteral("Résultat de l'optimisation");

bool has(const QStringList& texts, const QString& text) {
  return texts.contains(text);
}

bool has_start(const QStringList& texts, const QString& start) {
  for (const QString& t : texts)
    if (t.startsWith(start)) return true;
  return false;
}

// Looks the button up by object name, not by its label. The result is null when the window has no
// such button, and the callers dereference it unchecked.
QPushButton* optimise_button(const QWidget& w) {
  return w.findChild<QPushButton*>(QStringLiteral("optimise"));
}

TEST(FsrsStatsWindow, EmptyCollectionShowsDashesAndTheNoDataNotice) {
  StatsHost host;
  auto dlg = build_stats_dialog(*host.app);
  EXPECT_EQ(dlg->windowTitle(), STATS);
  // The window asks for 900 by 820 but gives way on a small screen, leaving 40 pixels of width and
  // 60 of height, so the expected size is computed from the screen the test runs on.
  EXPECT_EQ(dlg->size(),
            QSize(900, 820).boundedTo(dlg->screen()->availableGeometry().size() - QSize(40, 60)));
  const QStringList t = label_texts(*dlg);
  for (const char* text :
       {"📈  Statistiques FSRS", "pas encore de données", "aucune fiche FSRS", "0 sur les 7 prochains jours",
        // The tile's words agree with its 0.
        "Nouvelle fiche", "jamais révisée", "Rétention réelle (30 j)",
        "Aujourd'hui\u00a0: 0 (dont 0 en retard)  ·  moyenne 0,0 par jour  ·  "
        "total 0  ·  nouvelles fiches non comptées",
        "Paramètres actuels\u00a0: par défaut"})
    EXPECT_TRUE(has(t, QString::fromUtf8(text))) << text;
  EXPECT_EQ(t.count(QStringLiteral("—")), 2 + 5);  // two tiles and the five rows
  EXPECT_TRUE(has(t, stats_texts::NO_DATA_NOTICE));
  EXPECT_FALSE(has_start(t, QStringLiteral("Stabilité médiane")));
  EXPECT_FALSE(has_start(t, QStringLiteral("L'algorithme actif est SM-2")));
  EXPECT_TRUE(has_start(t, QStringLiteral("0 révision utilisable (minimum 200)")));
  const auto* bar = dlg->findChild<QProgressBar*>();
  EXPECT_EQ(bar->maximum(), 200);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_FALSE(optimise_button(*dlg)->isEnabled());
  const auto* chart = dlg->findChild<ForecastChart*>();
  // The forecast holds one entry for each of 30 days even when nothing is due, so the chart gets
  // zeros and not an empty list.
  EXPECT_EQ(chart->values, std::vector<int64_t>(30, 0));
}

// Two cards carry a memory state, and the figures follow from them. The first has stability 10 and
// was last seen 10 days ago, which gives a recall of 0.9; the second was seen today, recall 1,
// hence the mean of 95 %. Both count as above 90 %, so the limit itself is included. The median of
// stabilities 10 and 15 is shown as 15, the upper of the two middle values.
TEST(FsrsStatsWindow, FixtureFiguresTilesRowsAdviceAndMemory) {
  StatsHost host;
  host.add_module("A", {
                           reviewed(84, 16),  // 100 true reviews in the last 30 days, 84 passed
                           {{"repetition", 1},
                            {"interval", 2},
                            {"due_date", day(-2)},
                            {"fsrs", {{"s", 10.0}, {"d", 5.0}, {"last", day(-10)}}}},  // overdue, recall 0.9
                           {{"repetition", 1},
                            {"interval", 2},
                            {"due_date", day(3)},
                            {"fsrs", {{"s", 15.0}, {"d", 5.0}, {"last", day(0)}}}},
                           {{"question", "nouvelle"}},
                           {{"repetition", 1}, {"interval", 2}, {"due_date", day(1)}, {"hors_srs", true}},
                       });
  // This review lies 40 days back, outside the 30-day window, so it leaves 84 / 100 alone and
  // appears in the wider row as 85 / 101.
  host.add_module("B", {{{"question", "nouvelle"}}, reviewed(1, 0, -40)});
  // Switching module B off removes its due card and its new card from the counts, but its past
  // review still feeds the retention rows and the optimiser.
  host.st->config["srs_off"] = {{"modules", {"B"}}};
  auto dlg = build_stats_dialog(*host.app);
  const QStringList t = label_texts(*dlg);
  for (const char* text :
       {"84\u00a0%", "objectif 90\u00a0% · 100 révisions", "95\u00a0%", "moyenne de 2 fiches apprises",
        "2 sur les 7 prochains jours", "84 / 100", "85 / 101", "Paramètres actuels\u00a0: par défaut",
        "Vous retenez moins que prévu (84\u00a0% pour 90\u00a0% visés)\u00a0: l'optimiseur ci-dessous peut "
        "adapter FSRS à votre mémoire.",
        "Stabilité médiane\u00a0: 15 j  ·  100\u00a0% des fiches apprises sont aujourd'hui au-dessus de "
        "90\u00a0% "
        "de chances de souvenir.",
        "Aujourd'hui\u00a0: 1 (dont 1 en retard)  ·  moyenne 0,1 par jour  ·  total 3  ·  nouvelles "
        "fiches non comptées"})
    EXPECT_TRUE(has(t, QString::fromUtf8(text))) << text;
  EXPECT_FALSE(has(t, stats_texts::NO_DATA_NOTICE));
  // Tomorrow: the first card only (the one out of review and module B are left out of the forecast).
  const auto* chart = dlg->findChild<ForecastChart*>();
  // Entry 0 is today and also takes the card that was due two days ago; entry 3 is the card due in
  // three days. With tomorrow's card that makes the total of 3, or 0.1 per day over 30 days, while
  // the tile for the next 7 days says 2 because it leaves today out.
  EXPECT_EQ(chart->values[0], 1);
  EXPECT_EQ(chart->values[1], 1);
  EXPECT_EQ(chart->values[3], 1);
  // One new card in review; B's new card is not counted.
  EXPECT_EQ(t.count(QStringLiteral("1")), 2);  // "À réviser demain" and "Nouvelles fiches"
  // The optimiser counts every module: 100 + 1 usable reviews.
  EXPECT_TRUE(has_start(t, QStringLiteral("101 révisions utilisables (minimum 200)")));
  EXPECT_FALSE(optimise_button(*dlg)->isEnabled());
}

// The cases sit on both sides of the limit: 199 reviews keep the button disabled and 200 enable
// it. The bar stops at 200 even with 350 reviews. Default weights written out in full still read
// as "par défaut", and SM-2 disables the button however many reviews there are.
TEST(FsrsStatsWindow, OptimiserEnabledFromTwoHundredReviewsUnderFsrs) {
  const struct {
    int reviews;
    bool sm2;
    Json weights;
    int bar;
    bool enabled;
    const char* params;
  } cases[] = {
      {199, false, nullptr, 199, false, "par défaut"},
      {200, false, Json(srs::DEFAULT_WEIGHTS), 200, true, "par défaut"},
      {350, false, Json(std::vector<double>(19, 1.0)), 200, true, "personnalisés"},
      {350, true, nullptr, 200, false, "par défaut"},
  };
  for (const auto& c : cases) {
    StatsHost host;
    // The helper adds a first review with an elapsed value of -1 before the counted ones. It is
    // not a usable review, so the window reports exactly c.reviews.
    host.add_module("A", {reviewed(c.reviews, 0, -40)});
    if (c.sm2) host.st->config["srs_algo"] = "sm2";
    host.st->config["fsrs_weights"] = c.weights;
    auto dlg = build_stats_dialog(*host.app);
    const QStringList t = label_texts(*dlg);
    EXPECT_EQ(dlg->findChild<QProgressBar*>()->value(), c.bar) << c.reviews;
    EXPECT_EQ(optimise_button(*dlg)->isEnabled(), c.enabled) << c.reviews;
    EXPECT_TRUE(has(t, QStringLiteral("Paramètres actuels\u00a0: ") + QString::fromUtf8(c.params)))
        << c.reviews;
    EXPECT_EQ(has_start(t, QStringLiteral("L'algorithme actif est SM-2")), c.sm2);
    EXPECT_TRUE(has_start(t, QString::number(c.reviews) + QStringLiteral(" révisions utilisables")));
  }
}

// A fit that lowers the gap from 0.0723 to 0.0423, shown as 7,2 % and 4,2 %, hence the 3,0 points
// of the verdict. Only the loss after fitting varies between tests, and it decides whether the
// window offers to apply the weights.
fsrs_optimizer::Result sample_result(double loss_after = 0.31) {
  fsrs_optimizer::Result r;
  r.weights = srs::DEFAULT_WEIGHTS;
  r.weights[0] = 0.4123;
  r.weights[1] = 1.2;
  r.before = {0.35124, 0.0723, 300};
  r.after = {loss_after, 0.0423, 300};
  r.defaults = r.before;
  return r;
}

TEST(FsrsResultWindow, ShowsBothFitsAndTheVerdict) {
  StatsHost host;
  auto dlg = build_result_dialog(*host.app, host.main_win.get(), sample_result());
  EXPECT_EQ(dlg->windowTitle(), RESULT);
  const QStringList t = label_texts(*dlg);
  for (const char* text :
       {"⚙  Résultat de l'optimisation", "7,2\u00a0%", "4,2\u00a0%", "Paramètres actuels",
        "Paramètres optimisés", "écart moyen prédiction / réalité\nperte\u00a0: 0,3512",
        "écart moyen prédiction / réalité\nperte\u00a0: 0,3100",
        "Les paramètres optimisés collent mieux à votre mémoire (écart réduit de 3,0 points)."})
    EXPECT_TRUE(has(t, QString::fromUtf8(text))) << text;
  EXPECT_TRUE(has_start(t, QStringLiteral("300 révisions analysées.")));
  EXPECT_TRUE(has_start(t, QStringLiteral("Appliquer\u00a0: les intervalles futurs")));
  EXPECT_TRUE(
      dlg->findChild<QPlainTextEdit*>()->toPlainText().startsWith("0.4123, 1.2, 3.173, 15.6911, 7.1949"));
  EXPECT_TRUE(button(*dlg, QStringLiteral("✓  Appliquer")));
  EXPECT_TRUE(button(*dlg, QStringLiteral("Garder les actuels")));

  // The loss drops by a mere 0.00004, from 0.35124 to 0.35120, and this counts as no improvement
  // although the gap still shrinks by 3 points. The window then has a single way out, "Fermer",
  // and no button to apply.
  auto same = build_result_dialog(*host.app, host.main_win.get(), sample_result(0.35120));
  const QStringList s = label_texts(*same);
  EXPECT_TRUE(
      has(s, QStringLiteral(
                 "Vos paramètres actuels sont déjà les meilleurs pour vos données\u00a0: rien à changer.")));
  EXPECT_FALSE(has_start(s, QStringLiteral("Appliquer\u00a0:")));
  EXPECT_FALSE(button(*same, QStringLiteral("✓  Appliquer")));
  EXPECT_TRUE(button(*same, QStringLiteral("Fermer")));
}

// Three cards cover the cases of a replay: a log complete from the first review, a log that starts
// later, and a card without memory state. Only the first may change.
TEST(FsrsResultWindow, ApplyStoresTheWeightsAndReplaysOnlyTheMemoryStates) {
  StatsHost host;
  Json learned = reviewed(3, 1, -5, 3, {{"fsrs", {{"s", 1.0}, {"d", 5.0}, {"last", day(-5)}, {"reps", 5}}}});
  Json partial = {{"repetition", 2},
                  {"interval", 9},
                  {"due_date", day(4)},
                  {"fsrs", {{"s", 2.0}, {"d", 4.0}, {"last", day(-1)}}},
                  {"revlog", Json::array({Json::array({day(-1), 3, 4})})}};
  Json plain = reviewed(2, 0);
  host.add_module("A", {learned, partial, plain});
  const fsrs_optimizer::Result res = sample_result();

  // Kept: nothing changes.
  host.handlers[RESULT] = [](QDialog& d) {
    button(d, QStringLiteral("Garder les actuels"))->click();
    return d.result();
  };
  EXPECT_FALSE(_optimizer_result(*host.app, host.main_win.get(), res));
  EXPECT_FALSE(host.st->config.contains("fsrs_weights"));
  EXPECT_EQ(*host.st->data.get("A")->at(0), learned);

  host.handlers[RESULT] = [](QDialog& d) {
    button(d, QStringLiteral("✓  Appliquer"))->click();
    return d.result();
  };
  EXPECT_TRUE(_optimizer_result(*host.app, host.main_win.get(), res));
  EXPECT_EQ(host.st->config["fsrs_weights"], Json(res.weights));
  const FicheList& cards = *host.st->data.get("A");
  // Saving gives each card its identifier; nothing else may change but the replayed state.
  auto as_saved = [](Json card, const FicheRef& saved) {
    card["uid"] = saved->at("uid");
    return card;
  };
  Json expected = learned;
  // The expected state is rebuilt from the whole log with the new weights, so the stored stability
  // of 1.0 must not influence it.
  expected["fsrs"] = *srs::replay(learned, res.weights);
  EXPECT_EQ(*cards[0], as_saved(expected, cards[0]));  // due date and interval untouched
  EXPECT_EQ(*cards[1], as_saved(partial, cards[1]));   // its log does not reach back to the first review
  EXPECT_EQ(*cards[2], as_saved(plain, cards[2]));     // no memory state
  // Writes may still be pending when the call returns; they must be finished before the files are
  // read back below.
  host.st->finish_writes();
  EXPECT_TRUE(host.boxes.empty());
  auto read = [](const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? Json::parse(f.readAll().toStdString()) : Json();
  };
  EXPECT_EQ(read(host.st->config_file())["fsrs_weights"], Json(res.weights));
  EXPECT_EQ(read(host.st->data_file())["A"][0]["fsrs"], expected["fsrs"]);

  // Fitted weights equal to the defaults are stored as none.
  fsrs_optimizer::Result defaults = res;
  // The handler that clicks "Appliquer" is still registered, and the loss is still the better
  // 0.31, so the button it needs is there.
  defaults.weights = srs::DEFAULT_WEIGHTS;
  EXPECT_TRUE(_optimizer_result(*host.app, host.main_win.get(), defaults));
  EXPECT_TRUE(host.st->config["fsrs_weights"].is_null());
}

TEST(FsrsOptimiserRun, ReportsProgressAndHandsTheResultOn) {
  StatsHost host;
  host.st->config["fsrs_weights"] = Json(std::vector<double>(19, 1.0));
  std::vector<double> seen_current;
  size_t seen_seqs = 0;
  host.app->optimize = [&](const fsrs_optimizer::Sequences& seqs, std::span<const double> current,
                           const fsrs_optimizer::ProgressFn& progress, const fsrs_optimizer::StopFn&) {
    seen_seqs = seqs.size();
    seen_current.assign(current.begin(), current.end());
    progress(40, 160);
    return sample_result();
  };
  std::vector<int> bars;
  host.handlers[BUSY] = [&](QDialog& d) {
    EXPECT_TRUE(has(label_texts(d), QStringLiteral("412 fiches analysées")));
    EXPECT_TRUE(has(label_texts(d), QStringLiteral("Calcul en cours...")));
    auto* bar = d.findChild<QProgressBar*>();
    EXPECT_EQ(bar->maximum(), 1000);
    // Connected before the run starts, so that each later change of the bar is recorded. Progress
    // 40 of 160 on a scale of 1000 gives 250, and the test expects no other value, not even a
    // final jump to the maximum.
    QObject::connect(bar, &QProgressBar::valueChanged, &d, [&](int v) { bars.push_back(v); });
    return StatsHost::run_busy(d);
  };
  bool result_shown = false;
  host.handlers[RESULT] = [&](QDialog& d) {
    result_shown = true;
    EXPECT_TRUE(has_start(label_texts(d), QStringLiteral("300 révisions analysées.")));
    return int(QDialog::Rejected);
  };
  const fsrs_optimizer::Sequences seqs(412, srs::ReviewSequence{{-1, 3}, {2, 3}});
  // False because the result window was rejected: the return value tells whether weights were
  // applied, not whether the fit succeeded.
  EXPECT_FALSE(_optimize(*host.app, host.main_win.get(), seqs));
  EXPECT_TRUE(result_shown);
  EXPECT_EQ(seen_seqs, 412u);
  EXPECT_EQ(seen_current, std::vector<double>(19, 1.0));
  EXPECT_EQ(bars, std::vector<int>{250});
  EXPECT_TRUE(host.boxes.empty());
}

TEST(FsrsOptimiserRun, AFailureClosesTheBusyWindowThenWarns) {
  StatsHost host;
  host.app->optimize = [](const fsrs_optimizer::Sequences& seqs, std::span<const double>,
                          const fsrs_optimizer::ProgressFn&,
                          const fsrs_optimizer::StopFn&) -> fsrs_optimizer::Result {
    return fsrs_optimizer::optimize(seqs);  // far too few reviews
  };
  host.handlers[BUSY] = StatsHost::run_busy;
  // One sequence of two reviews holds a single usable one, since the first has no elapsed time;
  // hence "1 sur 200" in the message.
  EXPECT_FALSE(_optimize(*host.app, host.main_win.get(), {{{-1, 3}, {2, 3}}}));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].title, "Optimiseur FSRS");
  EXPECT_EQ(host.boxes[0].text,
            "L'optimisation a échoué\u00a0:\nPas assez de révisions\u00a0: 1 sur 200 nécessaires.");
  EXPECT_EQ(host.opened, std::vector<QString>{BUSY});
}

TEST(FsrsOptimiserRun, WithoutTheNumericLibraryItOnlyWarns) {
  StatsHost host;
  host.app->numeric_available = [] { return false; };
  EXPECT_FALSE(_optimize(*host.app, host.main_win.get(), {{{-1, 3}, {2, 3}}}));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, NUMERIC_MISSING);
  // The check comes before any window opens, so not even the busy window may appear.
  EXPECT_TRUE(host.opened.empty());
}

// Quitting while a fit runs: the worker stops at its next step, the run ends quietly.
TEST(FsrsOptimiserRun, QuittingDuringTheRunStopsTheWorker) {
  StatsHost host;
  // Atomic because the worker sets it while the test's thread polls it.
  std::atomic<bool> started{false};
  host.app->optimize = [&](const fsrs_optimizer::Sequences&, std::span<const double>,
                           const fsrs_optimizer::ProgressFn& progress,
                           const fsrs_optimizer::StopFn& stop) -> fsrs_optimizer::Result {
    started = true;
    // The loop has no end of its own: it leaves only by throwing once stop() answers true. A stop
    // request that never arrived would make the test hang in cancel_and_join.
    for (int step = 0;; ++step) {
      if (stop()) throw fsrs_optimizer::Interrupted();
      progress(step % 160, 160);
      std::this_thread::yield();
    }
  };
  host.handlers[BUSY] = [&](QDialog& d) {
    d.show();
    // Waiting for the fit to begin makes sure that the cancellation hits a running worker and not
    // one that has yet to start.
    EXPECT_TRUE(run_until(d, [&] { return started.load(); }));
    background_workers().cancel_and_join();
    EXPECT_TRUE(run_until(d, [&] { return !d.isVisible(); }));
    return d.result();
  };
  EXPECT_FALSE(_optimize(*host.app, host.main_win.get(), {{{-1, 3}, {2, 3}}}));
  // An interrupted fit is not reported like a failed one: no box appears, and no worker remains
  // registered.
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(background_workers().count(), 0u);
}

// The whole chain on a real fit: the button, the busy window, the result, then a fresh window.
TEST(FsrsStatsWindow, AppliedWeightsReopenTheWindowWithNewFigures) {
  StatsHost host;
  std::vector<Json> cards;
  // Fifty cards with four reviews after the first give exactly the 200 the optimiser requires, so
  // removing a card or a review would disable the button. As i runs from 0 to 3, each card fails
  // exactly one of its four reviews.
  for (int c = 0; c < 50; ++c) {
    Json log = Json::array({Json::array({day(-80), 1 + c % 4, -1})});
    for (int i = 0; i < 4; ++i)
      log.push_back(Json::array({day(-60 + 10 * i), (c + i) % 4 == 0 ? 1 : 3, 1 + (c + i) % 9}));
    cards.push_back({{"repetition", 3},
                     {"interval", 5},
                     {"due_date", day(c % 20)},
                     {"revlog", log},
                     {"fsrs", {{"s", 3.0}, {"d", 5.0}, {"last", day(-30)}}}});
  }
  host.add_module("A", cards);
  int stats_opened = 0;
  host.handlers[STATS] = [&](QDialog& d) {
    if (++stats_opened == 1) {
      // The click runs the whole chain before it returns, busy window and result window included.
      // The first window ends with result 0 and a second one still opens, so reopening does not
      // depend on an accepted result.
      optimise_button(d)->click();
      EXPECT_EQ(d.result(), 0);
    } else {
      EXPECT_TRUE(has(label_texts(d), QStringLiteral("Paramètres actuels\u00a0: personnalisés")));
    }
    return d.result();
  };
  host.handlers[BUSY] = StatsHost::run_busy;
  host.handlers[RESULT] = [](QDialog& d) {
    // The button exists only if the real fit beats the current weights. Without it the dialog is
    // left alone, and the list of opened windows below fails the test instead of a null pointer
    // crashing it.
    if (QPushButton* apply = button(d, QStringLiteral("✓  Appliquer"))) apply->click();
    return d.result();
  };
  stats_dialog(*host.app);
  EXPECT_EQ(host.opened, (std::vector<QString>{STATS, BUSY, RESULT, STATS}));
  EXPECT_TRUE(host.st->config["fsrs_weights"].is_array());
  EXPECT_NE(host.st->data.get("A")->at(0)->at("fsrs")["s"], 3.0);
}

}  // namespace
}  // namespace korvane::testing
