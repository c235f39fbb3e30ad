/*
 * Turns figures handed in by the caller into the French labels and sentences of the statistics
 * screens; nothing is kept between calls. Percentages go through `fixed`, while counts and
 * decimals with a comma go through the `fr` helpers. A missing figure becomes a dash or a phrase,
 * or no text at all where the return type is optional, so callers must handle the empty case.
 * Three functions also decide something: `advice` compares retention with its target,
 * `custom_weights` compares stored weights with the defaults, and `verdict` judges an
 * optimisation.
 */
#include "core/srs/stats_texts.h"

#include <charconv>
#include <cmath>
#include <numeric>

#include "core/srs/legacy_sm2.h"
#include "core/srs/srs_settings.h"
#include "core/storage/values.h"
#include "core/text/french.h"

namespace korvane::stats_texts {

namespace {

QString num(int64_t n) {
  return fr::number(n);
}

}  // namespace

// The buffer holds the longest double, a sign, 309 digits and a point, with room left for 89
// decimals. Ties go to the even digit: 12.5 with no decimals gives "12".
QString fixed(double x, int decimals) {
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  return QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
}

// From a million up, six digits no longer reach the units and the text takes an exponent, as in
// "1e+06".
QString general(double x) {
  return QString::number(x, 'g', 6);
}

QString axis_label(double x) {
  return fr::written(general(x));
}

// Multiplying by 100 before dividing keeps exact halves exact: 1 of 8 is 12.5 and shows as 12, 2
// of 3 shows as 67.
QString pct(const srs_stats::Pass& p) {
  if (p.total == 0) return QStringLiteral("—");
  return fixed(100.0 * static_cast<double>(p.passed) / static_cast<double>(p.total), 0) +
         QStringLiteral("\u00a0%");
}

QString french_date(const QDate& d) {
  return fr::date(d);
}

QString retention_tile_sub(int64_t tot30, double target) {
  if (tot30 == 0) return QStringLiteral("pas encore de données");
  return QStringLiteral("objectif ") + fixed(target * 100, 0) + QStringLiteral("\u00a0% · ") +
         fr::count(tot30, u"révision");
}

QString memory_tile_value(const std::optional<double>& mean) {
  if (!mean) return QStringLiteral("—");
  return fixed(*mean * 100, 0) + QStringLiteral("\u00a0%");
}

QString memory_tile_sub(int64_t n_mem) {
  if (n_mem == 0) return QStringLiteral("aucune fiche FSRS");
  return QStringLiteral("moyenne de ") + fr::count(n_mem, u"fiche apprise", u"fiches apprises");
}

QString week_tile_sub(const std::vector<int64_t>& days) {
  int64_t week = 0;
  // Index 0 is today and is left out. A list shorter than eight days adds what it has: {5, 1, 2}
  // gives 3.
  for (size_t i = 1; i <= 7 && i < days.size(); ++i) week += days[i];
  return num(week) + QStringLiteral(" sur les 7 prochains jours");
}

QString forecast_summary(const std::vector<int64_t>& days, int64_t overdue) {
  const int64_t total = std::accumulate(days.begin(), days.end(), int64_t{0});
  // The average includes today: {4, 2, 0} gives 6 / 3 = 2. `overdue` is shown as a part of today's
  // count and is not added to the total.
  const double avg = days.empty() ? 0.0 : static_cast<double>(total) / static_cast<double>(days.size());
  const QString first = QStringLiteral("Aujourd'hui\u00a0: ") + num(days.empty() ? 0 : days[0]) +
                        QStringLiteral(" (dont ") + num(overdue) +
                        QStringLiteral(" en retard)  ·  moyenne ") + fr::decimal(avg, 1);
  return first + QStringLiteral(" par jour  ·  total ") + num(total) +
         QStringLiteral("  ·  nouvelles fiches non comptées");
}

std::optional<QString> advice(int64_t ok30, int64_t tot30, double target) {
  // This floor also keeps the division below away from zero.
  if (tot30 < 50) return std::nullopt;
  const double real = static_cast<double>(ok30) / static_cast<double>(tot30);
  // Within five points of the target counts as on target. For a target of 0.90, 42 of 50 (0.84)
  // falls in this branch, 48 of 50 (0.96) in the next, and 45 of 50 in neither.
  if (real < target - 0.05)
    return QStringLiteral("Vous retenez moins que prévu (") + fixed(real * 100, 0) +
           QStringLiteral("\u00a0% pour ") + fixed(target * 100, 0) +
           QStringLiteral("\u00a0% visés)\u00a0: l'optimiseur ci-dessous peut adapter FSRS à votre mémoire.");
  if (real > target + 0.05)
    return QStringLiteral("Vous retenez plus que prévu (") + fixed(real * 100, 0) +
           QStringLiteral(
               "\u00a0%)\u00a0: vous pourriez baisser un peu la rétention souhaitée, ou optimiser, pour "
               "réviser "
               "moins.");
  return QStringLiteral("✓ Rétention réelle conforme à l'objectif\u00a0: FSRS est bien réglé pour vous.");
}

std::optional<QString> memory_line(const std::optional<double>& median, const std::optional<double>& share) {
  if (!median) return std::nullopt;
  return QStringLiteral("Stabilité médiane\u00a0: ") +
         QString::fromStdString(format_days(std::nearbyint(*median))) + QStringLiteral("  ·  ") +
         fixed(share.value_or(0) * 100, 0) +
         QStringLiteral(
             "\u00a0% des fiches apprises sont aujourd'hui au-dessus de 90\u00a0% de chances de souvenir.");
}

QString count_line(int64_t n_rev, int64_t need) {
  return fr::count(n_rev, u"révision utilisable", u"révisions utilisables") + QStringLiteral(" (minimum ") +
         fr::number(need) +
         QStringLiteral(")\u00a0: fiches suivies depuis leur toute première révision, revues un autre jour.");
}

bool custom_weights(const Json& config) {
  const Json& stored = text::member(config, settings::FSRS_WEIGHTS.key);
  if (stored.is_null()) return false;
  // A value of the wrong shape counts as custom, since it is not the defaults.
  if (!stored.is_array() || stored.size() != srs::DEFAULT_WEIGHTS.size()) return true;
  for (size_t i = 0; i < stored.size(); ++i)
    if (!stored[i].is_number() || stored[i].get<double>() != srs::DEFAULT_WEIGHTS[i]) return true;
  return false;
}

// Takes the first step whose triple reaches the highest value: 40 is above 3 x 10 but within 3 x
// 20, giving step 20 and top 60. No values, or only zeros, give step 1 and top 3, so the axis
// never has zero height. Above 15000 the top is the value itself and the step may be fractional.
Scale chart_scale(std::span<const int64_t> values) {
  int64_t top = 0;
  for (int64_t v : values) top = std::max(top, v);
  static constexpr int64_t STEPS[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000};
  for (int64_t step : STEPS)
    if (top <= 3 * step) return {static_cast<double>(step), static_cast<double>(3 * step)};
  return {static_cast<double>(top) / 3, static_cast<double>(top)};
}

QString day_label(int i) {
  return i == 0 ? QStringLiteral("Auj.") : QStringLiteral("+") + num(i) + QStringLiteral(" j");
}

QString day_tooltip(const QDate& today, int i, int64_t n) {
  QString date = french_date(today.addDays(i));
  // The date comes in lower case but opens the tooltip; the test guards the access to its first
  // character.
  if (!date.isEmpty()) date[0] = date[0].toUpper();
  return date + '\n' + fr::count(n, u"fiche") + QStringLiteral(" à réviser") +
         (i == 0 ? QStringLiteral(" (retards compris)") : QString());
}

QString rmse_value(const fsrs_optimizer::Evaluation& e) {
  return fr::decimal(e.rmse * 100, 1) + QStringLiteral("\u00a0%");
}

QString loss_sub(const fsrs_optimizer::Evaluation& e) {
  return QStringLiteral("écart moyen prédiction / réalité\nperte\u00a0: ") + fr::decimal(e.logloss, 4);
}

QString analysed(const fsrs_optimizer::Evaluation& after) {
  return fr::count(after.n, u"révision analysée", u"révisions analysées") +
         QStringLiteral(
             ". Plus l'écart est petit, plus FSRS prédit juste le moment "
             "où vous oubliez.");
}

Verdict verdict(const fsrs_optimizer::Evaluation& before, const fsrs_optimizer::Evaluation& after) {
  Verdict v;
  // A gain in log loss must exceed 0.0001 to count: from 0.35, 0.34995 changes nothing while
  // 0.3498 is better.
  v.better = after.logloss < before.logloss - 0.0001;
  if (!v.better) {
    v.text = QStringLiteral(
        "Vos paramètres actuels sont déjà les meilleurs pour vos données\u00a0: rien à changer.");
    return v;
  }
  const double gain = (before.rmse - after.rmse) * 100;
  v.text = QStringLiteral("Les paramètres optimisés collent mieux à votre mémoire");
  // The verdict rests on log loss, so the RMSE may not have fallen even when the weights are
  // better; the bracket is then left out. French takes the plural from 2: a fall from 0.052 to
  // 0.031 is 2.1 "points", while 1.9 stays "point".
  if (gain > 0)
    v.text += QStringLiteral(" (écart réduit de ") + fr::decimal(gain, 1) + QStringLiteral(" point") +
              (gain >= 2 ? QStringLiteral("s") : QString()) + QStringLiteral(")");
  v.text += '.';
  return v;
}

// Six significant digits are for reading: a weight with more digits does not read back as the same
// double.
QString weights_text(std::span<const double> weights) {
  QStringList parts;
  for (double w : weights) parts << general(w);
  return parts.join(QStringLiteral(", "));
}

}  // namespace korvane::stats_texts
