#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"
#include "platform/mci.h"

namespace korvane::music {

// The shipped music: one WAV file per key in the program's "musique" folder, each of which may be
// missing from an installation. A key is a short lower-case ASCII word; the empty key means no
// music.

using Entry = std::pair<std::string, std::string>;  // key, label shown in menus

extern const std::vector<Entry> TRACKS;
extern const std::vector<Entry> ZEN;
extern const std::vector<Entry> GROOVE;
// Playlist key to its members, in playing order.
extern const std::map<std::string, std::vector<std::string>> PLAYLISTS;
// Tracks that loop by cross-fading into a fresh start of themselves, with their cross-fade in ms.
extern const std::map<std::string, int> LOOPS;
// Success-sound kind to the key of its file.
extern const std::map<std::string, std::string> SFX;

inline constexpr std::string_view DEFAULT = "zen_bambou";
inline constexpr std::string_view ALIAS = "korvane_musique";
inline constexpr std::string_view ALIAS_B = "korvane_musique_b";
inline constexpr std::string_view DECKS[2] = {ALIAS, ALIAS_B};
inline constexpr std::string_view SFX_ALIAS = "korvane_sfx";
inline constexpr int FADE_IN = 3000;
inline constexpr int XFADE = 8000;
inline constexpr int FADE_OUT = 1500;
inline constexpr int FADE_OUT_FAST = 600;
inline constexpr int SFX_VOLUME = 800;

// The program folder's "musique", fixed for the run.
const std::string& MUSIC_DIR();

// Full path of the key's file, present or not; empty for a text that is not a key, so that no
// setting can point outside the music folder.
std::string path(std::string_view track, const std::string& dir = MUSIC_DIR());
// The pieces to play for an entry, in order: the playlist's members or the key alone, keeping
// the keys whose file is there now, in the catalogue or not.
std::vector<std::string> items(std::string_view track, const std::string& dir = MUSIC_DIR());
bool exists(std::string_view track, const std::string& dir = MUSIC_DIR());
// Whether music can be offered at all: a sound player exists and one catalogue entry is shipped.
bool available(const SystemSound& system = default_system_sound(), const std::string& dir = MUSIC_DIR());

// The command strings, built in one place. open_command is empty for a path that cannot be
// quoted safely (a double quote or a control character in it): such a file is never opened.
std::string open_command(const std::string& file, std::string_view alias);
std::string set_ms_command(std::string_view alias);
std::string setaudio_command(std::string_view alias, int level);
std::string play_command(std::string_view alias, long long from = 0, bool repeat = false);
std::string close_command(std::string_view alias);
std::string status_command(std::string_view alias, std::string_view what);

// The command layer: true when the command succeeded; a status reply, empty when it failed or
// wrote nothing; the reply read as a whole number.
bool _mci(MciSink& sink, const std::string& cmd);
std::string _mci_status(MciSink& sink, std::string_view what, std::string_view alias = ALIAS);
std::string _mci_mode(MciSink& sink, std::string_view alias = ALIAS);
std::optional<long long> _mci_ms(MciSink& sink, std::string_view what, std::string_view alias = ALIAS);

// Plays the success sound of a kind ("succes", "badge") over the music, when sounds are on in the
// configuration ("sfx", on when absent) and its file is shipped. Never fails.
void sfx(const Json& config, std::string_view kind, MciSink& sink, const SystemSound& system,
         const std::string& dir = MUSIC_DIR());
inline void sfx(const Json& config, std::string_view kind) {
  sfx(config, kind, default_mci(), default_system_sound());
}

}  // namespace korvane::music
