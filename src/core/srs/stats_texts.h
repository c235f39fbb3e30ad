#pragma once

// The texts of the FSRS statistics window, its forecast chart and the optimiser's result window,
// built from the figures of srs_stats and fsrs_optimizer. Numbers are written without the locale;
// decimal figures of these windows carry a decimal comma.

#include <QDate>
#include <QString>
#include <optional>
#include <span>
#include <vector>

#include "core/srs/fsrs_optimizer.h"
#include "core/srs/srs_stats.h"

namespace korvane::stats_texts {

// `x` with exactly `decimals` digits after a point, rounded half to even on its exact value.
QString fixed(double x, int decimals);
// Six significant digits, no trailing zeros, a point: 0.4123, 5000.33, 15001.
QString general(double x);
// A figure of the chart's axis as the student reads it: general's digits, grouped, with a comma.
QString axis_label(double x);

// "—" without a review, else the whole percentage and " %".
QString pct(const srs_stats::Pass& p);

// The long French date, in lower case: "mardi 4 mars 2025".
QString french_date(const QDate& d);

// --- the statistics window

QString retention_tile_sub(int64_t tot30, double target);
QString memory_tile_value(const std::optional<double>& mean);
QString memory_tile_sub(int64_t n_mem);
QString week_tile_sub(const std::vector<int64_t>& days);
QString forecast_summary(const std::vector<int64_t>& days, int64_t overdue);
// The advice under the retention rows; none below 50 reviews in the last 30 days.
std::optional<QString> advice(int64_t ok30, int64_t tot30, double target);
inline const QString NO_DATA_NOTICE = QStringLiteral(
    "Le suivi détaillé commence avec cette version\u00a0: les chiffres apparaîtront au fil de vos sessions "
    "SRS.");
// Shown only with a median stability.
std::optional<QString> memory_line(const std::optional<double>& median, const std::optional<double>& share);
QString count_line(int64_t n_rev, int64_t need);
// Whether the stored "fsrs_weights" are the student's own: neither null nor the defaults.
bool custom_weights(const Json& config);

// --- the forecast chart

struct Scale {
  double step;
  double top;
};
// Three intervals of a step from 1, 2, 5, 10, 20, 25, 50 ... 5000, or top / 3 beyond.
Scale chart_scale(std::span<const int64_t> values);
// "Auj." for today, "+7 j" and so on.
QString day_label(int i);
QString day_tooltip(const QDate& today, int i, int64_t n);

// --- the optimiser's result window

QString rmse_value(const fsrs_optimizer::Evaluation& e);
QString loss_sub(const fsrs_optimizer::Evaluation& e);
QString analysed(const fsrs_optimizer::Evaluation& after);
struct Verdict {
  bool better = false;
  QString text;
};
Verdict verdict(const fsrs_optimizer::Evaluation& before, const fsrs_optimizer::Evaluation& after);
QString weights_text(std::span<const double> weights);

}  // namespace korvane::stats_texts
