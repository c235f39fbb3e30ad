/*
 * Defines each scheduler key as a setting object made of its key text, a default and a read
 * function. Defaults are copied from one default-constructed settings object, and reads go through
 * `srs::settings`, so conversion and bounds stay in the engine and are not repeated here. The
 * defaults object has to be built before the settings that copy from it.
 */
#include "core/srs/srs_settings.h"

#include <type_traits>

#include "core/srs/srs.h"

namespace korvane::settings {

namespace {

// A scheduler setting as the scheduler reads the whole set.
template <auto member>
auto scheduled(const Json& config, std::string_view,
               const std::remove_cvref_t<decltype(srs::SchedulerSettings().*member)>&) {
  // The key and the default go unused because `srs::settings` finds and corrects the value itself.
  // Each read makes the whole configuration effective and keeps one member, so code needing
  // several values does less work by calling `srs::settings` once.
  return srs::settings(config).*member;
}

// Must stay above the settings below: objects in one source file are initialised in the order they
// are written.
const srs::SchedulerSettings SCHEDULER;

}  // namespace

const Setting<std::string> SRS_ALGO{"srs_algo", SCHEDULER.srs_algo,
                                    scheduled<&srs::SchedulerSettings::srs_algo>};
const Setting<double> FSRS_RETENTION{"fsrs_retention", SCHEDULER.fsrs_retention,
                                     scheduled<&srs::SchedulerSettings::fsrs_retention>};
const Setting<int64_t> FSRS_MAX_INTERVAL{"fsrs_max_interval", SCHEDULER.fsrs_max_interval,
                                         scheduled<&srs::SchedulerSettings::fsrs_max_interval>};
const Setting<bool> SRS_FUZZ{"srs_fuzz", SCHEDULER.srs_fuzz, scheduled<&srs::SchedulerSettings::srs_fuzz>};
const Setting<int64_t> NEW_IMPORT_PER_DAY{"new_import_per_day", SCHEDULER.new_import_per_day,
                                          scheduled<&srs::SchedulerSettings::new_import_per_day>};
const Setting<int64_t> AGAIN_MINUTES{"again_minutes", SCHEDULER.again_minutes,
                                     scheduled<&srs::SchedulerSettings::again_minutes>};
const Setting<int64_t> HARD_NEW_MINUTES{"hard_new_minutes", SCHEDULER.hard_new_minutes,
                                        scheduled<&srs::SchedulerSettings::hard_new_minutes>};
const Setting<int64_t> GOOD_NEW_MINUTES{"good_new_minutes", SCHEDULER.good_new_minutes,
                                        scheduled<&srs::SchedulerSettings::good_new_minutes>};
const Setting<int64_t> EASY_NEW_MAX{"easy_new_max", SCHEDULER.easy_new_max,
                                    scheduled<&srs::SchedulerSettings::easy_new_max>};
const Setting<Json> FSRS_WEIGHTS{"fsrs_weights", SCHEDULER.fsrs_weights,
                                 scheduled<&srs::SchedulerSettings::fsrs_weights>};
const Setting<int64_t> LEECH_THRESHOLD{"leech_threshold", SCHEDULER.leech_threshold,
                                       scheduled<&srs::SchedulerSettings::leech_threshold>};

}  // namespace korvane::settings
