#include "core/srs/srs_stats.h"

#include <algorithm>

#include "core/text/values.h"

namespace korvane::srs_stats {

namespace {

const Json* member(const Fiche& fiche, std::string_view key) {
  return text::find_member(fiche, key);
}

bool absent_or_empty(const Json* v) {
  return !v || text::is_falsy(*v);
}

}  // namespace

bool is_new(const Fiche& fiche) {
  if (!absent_or_empty(member(fiche, "revlog"))) return false;
  if (!absent_or_empty(member(fiche, "fsrs"))) return false;
  if (const Json* rep = member(fiche, "repetition"); !absent_or_empty(rep)) {
    const auto n = text::whole_or_none(*rep);
    if (!n || *n != 0) return false;
  }
  return absent_or_empty(member(fiche, "interval"));
}

Forecast forecast(const ModuleCollection& data, int days, const srs::Day& today) {
  const int64_t jd = srs::_today(today).toJulianDay();
  Forecast out;
  out.counts.assign(static_cast<size_t>(std::max(days, 0)), 0);
  _all_fiches(data, [&](const Fiche& f) {
    if (is_new(f)) {
      ++out.new_cards;
      return;
    }
    const Json* due = member(f, "due_date");
    std::optional<int64_t> day;
    if (due && due->is_string()) day = srs::day_number(due->get_ref<const std::string&>());
    int64_t k = day ? *day - jd : 0;
    if (k < 0) {
      ++out.overdue;
      k = 0;
    }
    if (k < days) ++out.counts[static_cast<size_t>(k)];
  });
  return out;
}

const Pass& Retention::at(std::string_view key) const {
  for (size_t i = 0; i < KEYS.size(); ++i)
    if (KEYS[i] == key) return windows[i];
  return windows[2];
}

Retention true_retention(const ModuleCollection& data, const srs::Day& today) {
  const int64_t jd = srs::_today(today).toJulianDay();
  const int64_t from30 = jd - 29, from7 = jd - 6;
  enum { W7, W30, ALL, YOUNG, MATURE };
  Retention out;
  auto count = [&](int w, int64_t passed) {
    out.windows[w].passed += passed;
    out.windows[w].total += 1;
  };
  _all_fiches(data, [&](const Fiche& f) {
    const Json* log = member(f, "revlog");
    if (!log || !log->is_array()) return;
    for (const Json& entry : *log) {
      if (!entry.is_array() || entry.size() < 3) continue;
      if (!entry[0].is_string()) continue;
      const auto day = srs::day_number(entry[0].get_ref<const std::string&>());
      const auto grade = text::whole_or_none(entry[1]);
      const auto elapsed = text::whole_or_none(entry[2]);
      if (!day || !grade || !elapsed) continue;
      if (*elapsed <= 0) continue;
      const int64_t passed = *grade > 1 ? 1 : 0;
      count(ALL, passed);
      if (*day >= from30) {
        count(W30, passed);
        count(*elapsed >= MATURE_DAYS ? MATURE : YOUNG, passed);
      }
      if (*day >= from7) count(W7, passed);
    }
  });
  return out;
}

MemorySummary memory_summary(const ModuleCollection& data, const srs::Day& today) {
  const QDate day = srs::_today(today);
  std::vector<double> stabilities, recalls;
  _all_fiches(data, [&](const Fiche& f) {
    if (const auto info = srs::memory_info(f, day)) {
      stabilities.push_back(info->first);
      recalls.push_back(info->second);
    }
  });
  MemorySummary out;
  out.count = static_cast<int64_t>(stabilities.size());
  if (out.count == 0) return out;
  const double n = static_cast<double>(out.count);
  double sum = 0;
  int64_t above = 0;
  for (double r : recalls) {
    sum += r;
    if (r >= 0.9) ++above;
  }
  out.mean = sum / n;
  out.share = static_cast<double>(above) / n;
  const auto middle = stabilities.begin() + static_cast<std::ptrdiff_t>(stabilities.size() / 2);
  std::nth_element(stabilities.begin(), middle, stabilities.end());
  out.median = *middle;
  return out;
}

TrainingData optimizer_data(const ModuleCollection& data) {
  TrainingData out;
  _all_fiches(data, [&](const Fiche& f) {
    auto seq = srs::full_history(f);
    if (!seq || seq->size() < 2) return;
    for (size_t i = 1; i < seq->size(); ++i)
      if ((*seq)[i].first > 0) ++out.n;
    out.seqs.push_back(std::move(*seq));
  });
  return out;
}

}  // namespace korvane::srs_stats
