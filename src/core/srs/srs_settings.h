#pragma once

// The scheduler's configuration keys: each read as srs::settings reads the whole set, so that a
// window showing one value shows the one the scheduler uses.

#include <cstdint>
#include <string>

#include "core/storage/setting.h"

namespace korvane::settings {

extern const Setting<std::string> SRS_ALGO;  // "fsrs" or "sm2"
extern const Setting<double> FSRS_RETENTION;
extern const Setting<int64_t> FSRS_MAX_INTERVAL;
extern const Setting<bool> SRS_FUZZ;
extern const Setting<int64_t> NEW_IMPORT_PER_DAY;
extern const Setting<int64_t> AGAIN_MINUTES;
extern const Setting<int64_t> HARD_NEW_MINUTES;
extern const Setting<int64_t> GOOD_NEW_MINUTES;
extern const Setting<int64_t> EASY_NEW_MAX;
extern const Setting<Json> FSRS_WEIGHTS;  // stored: null for the default weights, else the 19 numbers
extern const Setting<int64_t> LEECH_THRESHOLD;

}  // namespace korvane::settings
