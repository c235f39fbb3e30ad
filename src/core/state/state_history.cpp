// The review history (grades per day), the streak and the last module studied.
#include <QDate>
#include <algorithm>
#include <limits>

#include "core/state/history.h"
#include "core/state/state.h"
#include "core/state/state_internal.h"
#include "core/state/state_settings.h"
#include "core/storage/constants.h"
#include "core/storage/days.h"
#include "core/storage/json_format.h"
#include "core/storage/values.h"

namespace korvane {
using namespace state_internal;

namespace {

long long count_on(const Json& history, const std::string& day) {
  return text::whole_from_any(text::member(history, day)).value_or(0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Review history and streak

bool AppState::_write_history(bool wait) {
  if (saves_frozen) return true;
  // Silent by design: an unwritten count stays in memory and goes with the next save or at quit.
  auto written = [this](std::exception_ptr error) {
    history_unwritten_ = error != nullptr;
    return !error;
  };
  std::string bytes;
  try {
    bytes = dump_json(history_.days());
  } catch (const std::exception&) {
    return written(std::current_exception());
  }
  // Never before a cards file handed over earlier: the history counts no grade the cards lack.
  if (wait) return written(writer_->write(history_file(), std::move(bytes), SaveWriter::Supersede::at_end));
  writer_->post(history_file(), std::move(bytes), SaveWriter::Supersede::at_end, written);
  return true;
}

void History::record_review(const std::optional<std::string>& module, QObject* parent) {
  const std::string day = state_.today();
  days_[day] = text::add_saturated(count_on(days_, day), 1);
  state_._write_history();
  remember_module(module.value_or(""), parent);
}

void History::unrecord_review(QObject*) {
  const std::string day = state_.today();
  long long n = text::add_saturated(count_on(days_, day), -1);
  if (n > 0)
    days_[day] = n;
  else if (days_.is_object())
    days_.erase(day);
  state_._write_history();
}

int History::reviewed_today() const {
  return static_cast<int>(std::clamp<long long>(
      count_on(days_, state_.today()), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int History::streak() const {
  // One pass over the history into a set of days: a walk back that looked each day up in the
  // history map would cost the whole history per day.
  const days::DaySet covered = days::covered_days(days_, text::member(state_.config, settings::GEL_DAYS.key));
  return days::streak_in(covered, state_.clock().today(), count_on(days_, state_.today()) != 0);
}

void History::remember_module(std::string_view module, QObject* parent) {
  if (module.empty() || module == FAV_KEY || !state_.data.contains(module)) return;
  const Json& last = text::member(state_.config, settings::LAST_MODULE.key);
  if (last.is_string() && last.get_ref<const std::string&>() == module) return;
  settings::LAST_MODULE.write(state_.config, std::string(module));
  state_.save_config(parent);
}

std::optional<std::string> History::last_module() const {
  const Json& last = text::member(state_.config, settings::LAST_MODULE.key);
  if (last.is_string() && state_.data.contains(last.get_ref<const std::string&>()))
    return last.get<std::string>();
  return std::nullopt;
}

}  // namespace korvane
