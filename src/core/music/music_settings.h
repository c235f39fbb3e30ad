#pragma once

// The music's configuration keys.

#include <string>

#include "core/storage/setting.h"

namespace korvane::settings {

extern const Setting<std::string> MUSIC;  // the chosen track; absent: the default one, another kind: none
extern const Setting<int> MUSIC_VOLUME;   // 0..100, 70 when none can be read
extern const Setting<bool> MUSIC_REVIEW;  // the music goes on during reviews
extern const Setting<bool> SFX;           // success sounds
extern const Setting<std::string> MUSIC_LAST;  // the track last chosen; empty when none

}  // namespace korvane::settings
