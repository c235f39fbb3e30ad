/*
 * Checks the texts of the statistics window and the chart scale derived from its counts. Figures
 * go in as plain numbers or small structs and come out as French sentences, so no card collection
 * is needed. Several functions return nothing when there is too little to say, and the tests check
 * for that before reading the text. Long sentences are often compared only by their start or end,
 * which leaves the rest free to change.
 */
#include "core/srs/stats_texts.h"

#include <gtest/gtest.h>

#include "core/text/french.h"

namespace korvane::stats_texts {
namespace {

TEST(StatsTexts, PercentagesRoundHalfToEvenWithASpace) {
  const struct {
    srs_stats::Pass p;
    const char* text;
  } cases[] = {{{0, 0}, "—"},         {{0, 7}, "0\u00a0%"},  {{7, 7}, "100\u00a0%"}, {{2, 3}, "67\u00a0%"},
               {{1, 8}, "12\u00a0%"}, {{3, 8}, "38\u00a0%"}, {{9, 7}, "129\u00a0%"}};
  for (const auto& c : cases) EXPECT_EQ(pct(c.p), QString::fromUtf8(c.text)) << c.text;
  // This format keeps six significant digits, a decimal point and no trailing zeros: 15001 / 3 * 2
  // is 10000.666..., shown as 10000.7.
  EXPECT_EQ(general(0.4123), "0.4123");
  EXPECT_EQ(general(15.6911), "15.6911");
  EXPECT_EQ(general(1.2), "1.2");
  EXPECT_EQ(general(15001.0 / 3 * 2), "10000.7");
  EXPECT_EQ(fixed(0.125, 2), "0.12");  // exact halves go to the even digit
  EXPECT_EQ(fixed(0.375, 2), "0.38");
}

// Each tile has its own wording for an empty figure, so no count of zero reaches the ordinary
// sentence in these tiles. A recall of 0.875 is 87.5 and rounds to the even 88.
TEST(StatsTexts, WindowLinesFollowTheirFigures) {
  EXPECT_EQ(retention_tile_sub(0, 0.9), "pas encore de données");
  EXPECT_EQ(retention_tile_sub(1, 0.9), "objectif 90\u00a0% · 1 révision");
  EXPECT_EQ(retention_tile_sub(2, 0.9), "objectif 90\u00a0% · 2 révisions");
  EXPECT_EQ(memory_tile_value(std::nullopt), "—");
  EXPECT_EQ(memory_tile_value(0.875), "88\u00a0%");
  EXPECT_EQ(memory_tile_sub(0), "aucune fiche FSRS");
  EXPECT_EQ(memory_tile_sub(1), "moyenne de 1 fiche apprise");
  EXPECT_EQ(memory_tile_sub(3), "moyenne de 3 fiches apprises");

  std::vector<int64_t> days(30, 0);
  EXPECT_EQ(forecast_summary(days, 0),
            "Aujourd'hui\u00a0: 0 (dont 0 en retard)  ·  moyenne 0,0 par jour  ·  total 0  "
            "·  nouvelles fiches non comptées");
  EXPECT_EQ(week_tile_sub(days), "0 sur les 7 prochains jours");
  days[0] = 12;
  for (int i = 1; i <= 8; ++i) days[static_cast<size_t>(i)] = i;  // 1 + ... + 8 = 36
  // The last day takes what is left, 87, so that the total is 135 and the mean over 30 days is
  // exactly 4.5.
  days[29] = 135 - 12 - 36;
  EXPECT_EQ(forecast_summary(days, 3),
            "Aujourd'hui\u00a0: 12 (dont 3 en retard)  ·  moyenne 4,5 par jour  ·  total "
            "135  ·  nouvelles fiches non comptées");
  // The week starts tomorrow: days 1 to 7 add up to 28, and today's 12 is left out.
  EXPECT_EQ(week_tile_sub(days), "28 sur les 7 prochains jours");

  // Counts past 999 group their digits; the word after a count agrees with it.
  struct Case {
    int64_t n;
    const char *shown, *analysed;
  } cases[] = {
      {1, "1", "1 révision analysée."},
      {2, "2", "2 révisions analysées."},
      {12345, "12\u202f345", "12\u202f345 révisions analysées."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const QString n = QString::fromUtf8(c.shown);
    // A forecast shorter than a week is accepted; the sum covers just the days present.
    EXPECT_EQ(week_tile_sub({0, c.n}), n + " sur les 7 prochains jours");
    // Today alone: the total is today's count.
    const QString summary = forecast_summary({c.n}, c.n);
    // The same count serves as today's cards and as overdue ones, so grouping is checked in both
    // places at once.
    EXPECT_TRUE(summary.startsWith("Aujourd'hui\u00a0: " + n + " (dont " + n + " en retard)"))
        << summary.toStdString();
    EXPECT_TRUE(summary.endsWith("total " + n + "  ·  nouvelles fiches non comptées"))
        << summary.toStdString();
    EXPECT_TRUE(analysed({0.3, 0.04, c.n}).startsWith(QString::fromUtf8(c.analysed)));
  }

  // Zero takes the singular here as well, and the minimum is quoted even when the count already
  // exceeds it.
  EXPECT_TRUE(count_line(0, 200).startsWith("0 révision utilisable (minimum 200)\u00a0: fiches suivies"));
  EXPECT_TRUE(
      count_line(350, 200).startsWith("350 révisions utilisables (minimum 200)\u00a0: fiches suivies"));
}

// Too few reviews give no advice, even when all 49 were passed. Around a target of 90 the band is
// five points on either side with both ends included: 85 and 95 conform, 84 and 96 do not.
TEST(StatsTexts, AdviceThresholdsAroundTheTarget) {
  const struct {
    int64_t ok, tot;
    const char* text;  // null: no advice
  } cases[] = {
      {49, 49, nullptr},
      {84, 100,
       "Vous retenez moins que prévu (84\u00a0% pour 90\u00a0% visés)\u00a0: l'optimiseur ci-dessous peut "
       "adapter FSRS à "
       "votre "
       "mémoire."},
      {85, 100, "✓ Rétention réelle conforme à l'objectif\u00a0: FSRS est bien réglé pour vous."},
      {95, 100, "✓ Rétention réelle conforme à l'objectif\u00a0: FSRS est bien réglé pour vous."},
      {96, 100,
       "Vous retenez plus que prévu (96\u00a0%)\u00a0: vous pourriez baisser un peu la rétention souhaitée, "
       "ou "
       "optimiser, "
       "pour réviser moins."},
  };
  for (const auto& c : cases) {
    const auto a = advice(c.ok, c.tot, 0.9);
    if (!c.text) {
      EXPECT_FALSE(a) << c.ok;
      continue;
    }
    // Stops the test before the empty optional would be dereferenced on the next line.
    ASSERT_TRUE(a) << c.ok;
    EXPECT_EQ(*a, QString::fromUtf8(c.text));
  }
}

// With no median there is no line at all. Half days go to the even number, so 12.5 gives 12 and
// 13.5 gives 14. The first 24 characters end right after the day unit, which leaves the share out
// of these two checks.
TEST(StatsTexts, MemoryLineRoundsTheMedianToAnEvenDay) {
  EXPECT_FALSE(memory_line(std::nullopt, std::nullopt));
  EXPECT_EQ(memory_line(12.5, 0.5)->left(24), "Stabilité médiane\u00a0: 12 j");
  EXPECT_EQ(memory_line(13.5, 0.5)->left(24), "Stabilité médiane\u00a0: 14 j");
  // Longer medians switch to months: 45 days read as 1,5. The share 0.625 is 62.5 and rounds to
  // 62.
  EXPECT_EQ(*memory_line(45, 0.625),
            "Stabilité médiane\u00a0: 1,5 mois  ·  62\u00a0% des fiches apprises sont aujourd'hui "
            "au-dessus de 90\u00a0% de chances de souvenir.");
}

// Defaults written out in full count the same as no weights, so the comparison is by value and not
// by the presence of the key.
TEST(StatsTexts, OwnWeightsAreNeitherNullNorTheDefaults) {
  EXPECT_FALSE(custom_weights(Json::object()));
  EXPECT_FALSE(custom_weights({{"fsrs_weights", nullptr}}));
  EXPECT_FALSE(custom_weights({{"fsrs_weights", Json(srs::DEFAULT_WEIGHTS)}}));
  Json other = Json(srs::DEFAULT_WEIGHTS);
  other[3] = 15.7;
  EXPECT_TRUE(custom_weights({{"fsrs_weights", other}}));
  // The list is now one value short and still counts as the user's own: its length is not
  // validated here.
  other.erase(other.begin());
  EXPECT_TRUE(custom_weights({{"fsrs_weights", other}}));
}

// The step is the smallest of a fixed series whose triple reaches the highest value. For 7, a step
// of 2 would stop at 6, so 5 is taken and the top is 15. A value equal to the top still fits, as
// 30 does with step 10. Past 15000 the series ends and the step becomes a third of the maximum. An
// empty list keeps the smallest scale.
TEST(StatsTexts, ChartScaleSpansThreeSteps) {
  const struct {
    std::vector<int64_t> values;
    double step, top;
  } cases[] = {{{}, 1, 3},
               {{0, 1}, 1, 3},
               {{3}, 1, 3},
               {{4}, 2, 6},
               {{7}, 5, 15},
               {{16}, 10, 30},
               {{30}, 10, 30},
               {{31}, 20, 60},
               {{61}, 25, 75},
               {{76}, 50, 150},
               {{151}, 100, 300},
               {{15000}, 5000, 15000},
               {{15001}, 15001.0 / 3, 15001}};
  for (const auto& c : cases) {
    const Scale s = chart_scale(c.values);
    EXPECT_EQ(s.step, c.step) << c.values.size();
    EXPECT_EQ(s.top, c.top);
  }
  EXPECT_EQ(general(15001.0 / 3), "5000.33");
  const QString g(fr::GROUP_SEP);
  // Axis labels use the French group separator and a decimal comma, unlike the general format
  // above with its point.
  EXPECT_EQ(axis_label(15001.0 / 3), "5" + g + "000,33");
  EXPECT_EQ(axis_label(15000), "15" + g + "000");
  EXPECT_EQ(axis_label(25), "25");
}

// The second argument is an offset from the given day, so 3 after Tuesday is Friday. Only offset 0
// mentions overdue cards, since they are counted on today.
TEST(StatsTexts, DayTooltipsAndLabels) {
  const QDate tuesday(2025, 3, 4);
  EXPECT_EQ(day_tooltip(tuesday, 0, 1), "Mardi 4 mars 2025\n1 fiche à réviser (retards compris)");
  EXPECT_EQ(day_tooltip(tuesday, 3, 12), "Vendredi 7 mars 2025\n12 fiches à réviser");
  EXPECT_EQ(day_tooltip(tuesday, 1, 0), "Mercredi 5 mars 2025\n0 fiche à réviser");
  EXPECT_EQ(french_date(QDate(2025, 8, 17)), "dimanche 17 août 2025");
  EXPECT_EQ(day_label(0), "Auj.");
  EXPECT_EQ(day_label(14), "+14 j");
}

TEST(StatsTexts, ResultFiguresAndVerdicts) {
  const fsrs_optimizer::Evaluation before{0.35124, 0.0423, 512};
  // The error is a fraction shown as a percentage with one decimal: 0.0423 gives 4,2. The loss
  // keeps four decimals.
  EXPECT_EQ(rmse_value(before), "4,2\u00a0%");
  EXPECT_EQ(loss_sub(before), "écart moyen prédiction / réalité\nperte\u00a0: 0,3512");
  EXPECT_EQ(analysed(before).left(24), "512 révisions analysées.");

  // The loss alone decides whether the new weights are better; a larger error, 0.05 to 0.06, does
  // not overturn it. The gain must also exceed a small margin, since 0.35005 to 0.3500 counts as
  // no improvement. The reduction is mentioned only when the error fell, and its plural follows
  // the unrounded figure: 1.96 prints as 2,0 but stays singular.
  const struct {
    double loss_after, rmse_before, rmse_after;
    bool better;
    const char* text;
  } cases[] = {
      {0.3500, 0.05, 0.04, false,
       "Vos paramètres actuels sont déjà les meilleurs pour vos données\u00a0: rien à changer."},
      {0.3600, 0.05, 0.04, false,
       "Vos paramètres actuels sont déjà les meilleurs pour vos données\u00a0: rien à changer."},
      {0.3400, 0.05, 0.05, true, "Les paramètres optimisés collent mieux à votre mémoire."},
      {0.3400, 0.05, 0.06, true, "Les paramètres optimisés collent mieux à votre mémoire."},
      {0.3400, 0.07, 0.05, true,
       "Les paramètres optimisés collent mieux à votre mémoire (écart réduit de 2,0 points)."},
      {0.3400, 0.0696, 0.05, true,
       "Les paramètres optimisés collent mieux à votre mémoire (écart réduit de 2,0 point)."},
  };
  for (const auto& c : cases) {
    const Verdict v = verdict({0.35005, c.rmse_before, 10}, {c.loss_after, c.rmse_after, 10});
    EXPECT_EQ(v.better, c.better) << c.text;
    EXPECT_EQ(v.text, QString::fromUtf8(c.text));
  }
  const double w[] = {0.4123, 1.2, 3.173, 15.6911};
  EXPECT_EQ(weights_text(w), "0.4123, 1.2, 3.173, 15.6911");
}

}  // namespace
}  // namespace korvane::stats_texts
