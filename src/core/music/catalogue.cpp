/*
 * Turns music and sound-effect keys into WAV paths, checks which files are on disk, and builds and
 * sends the text commands that play them. A key passes through path, then items, which expands a
 * playlist and drops the pieces whose file is absent; exists and available rest on that answer.
 * Command builders only return strings, and _mci or _mci_status hands them to the sink. Disk
 * presence is tested afresh on each call, so a file added or removed while the program runs is
 * noticed.
 */
#include "core/music/catalogue.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/music/music_settings.h"
#include "core/storage/values.h"
#include "platform/paths.h"

namespace korvane::music {

const std::vector<Entry> TRACKS = {
    {"ruisseau", "💧  Ruisseau"},
    {"lune", "🌙  Clair de lune"},
};
const std::vector<Entry> ZEN = {
    {"zen", "🎋  Jardin zen — playlist"}, {"zen_jardin", "🪷  Jardin"},     {"zen_eau", "🫧  Sous l'eau"},
    {"zen_bambou", "🎍  Bambou"},         {"zen_pluie", "🌧  Pluie douce"},
};
const std::vector<Entry> GROOVE = {
    {"lofi_chat", "☕  Lo-fi chat"},
    {"kalimba_pop", "🎶  Kalimba pop"},
};
const std::map<std::string, std::vector<std::string>> PLAYLISTS = {
    {"zen", {"zen_jardin", "zen_eau", "zen_bambou", "zen_pluie"}},
};
const std::map<std::string, int> LOOPS = {{"lofi_chat", 6000}, {"kalimba_pop", 4800}};
// The values go through path like track keys, so they must satisfy is_key: "succes" leads to
// sfx_succes.wav.
const std::map<std::string, std::string> SFX = {{"succes", "sfx_succes"}, {"badge", "sfx_badge"}};

namespace {

bool is_key(std::string_view key) {
  if (key.empty()) return false;
  return std::all_of(key.begin(), key.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

bool is_file(const std::string& file) {
  std::error_code ec;
  // The error_code overload makes an unreadable or missing path answer false instead of throwing.
  return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

bool is_unquotable(const std::string& file) {
  return std::any_of(file.begin(), file.end(),
                     [](char c) { return c == '"' || static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

const std::string& MUSIC_DIR() {
  static const std::string dir = app_file("musique");
  return dir;
}

std::string path(std::string_view track, const std::string& dir) {
  if (!is_key(track)) return {};
  // The key check must come first: joining an absolute path with / would discard dir altogether.
  return (std::filesystem::path(dir) / (std::string(track) + ".wav")).string();
}

std::vector<std::string> items(std::string_view track, const std::string& dir) {
  std::vector<std::string> candidates;
  auto playlist = PLAYLISTS.find(std::string(track));
  // A playlist key stands for its members alone; a zen.wav would not be looked for. With
  // zen_eau.wav absent, "zen" gives zen_jardin, zen_bambou, zen_pluie.
  if (playlist != PLAYLISTS.end())
    candidates = playlist->second;
  else
    candidates = {std::string(track)};
  std::vector<std::string> out;
  for (const auto& key : candidates)
    // Any key with its file counts, shipped in the catalogue or added beside it; path gives
    // nothing for a text that is not a key, so nothing outside the music folder is played.
    if (is_file(path(key, dir))) out.push_back(key);
  return out;
}

bool exists(std::string_view track, const std::string& dir) {
  return !items(track, dir).empty();
}

bool available(const SystemSound& system, const std::string& dir) {
  if (!system.available()) return false;
  for (const auto* group : {&TRACKS, &ZEN, &GROOVE})
    for (const auto& [key, label] : *group)
      if (exists(key, dir)) return true;
  return false;
}

std::string open_command(const std::string& file, std::string_view alias) {
  if (file.empty() || is_unquotable(file)) return {};
  // The quotes keep a path with spaces in one piece, and the explicit type stops the .wav
  // extension from choosing the device.
  return "open \"" + file + "\" type mpegvideo alias " + std::string(alias);
}

std::string set_ms_command(std::string_view alias) {
  return "set " + std::string(alias) + " time format milliseconds";
}

std::string setaudio_command(std::string_view alias, int level) {
  return "setaudio " + std::string(alias) + " volume to " + std::to_string(level);
}

std::string play_command(std::string_view alias, long long from, bool repeat) {
  std::string cmd = "play " + std::string(alias);
  // Without "from", MCI plays from the current position, so 0 resumes rather than rewinds. A start
  // of 1500 with repeat gives "play <alias> from 1500 repeat".
  if (from > 0) cmd += " from " + std::to_string(from);
  if (repeat) cmd += " repeat";
  return cmd;
}

std::string close_command(std::string_view alias) {
  return "close " + std::string(alias);
}

std::string status_command(std::string_view alias, std::string_view what) {
  return "status " + std::string(alias) + " " + std::string(what);
}

bool _mci(MciSink& sink, const std::string& cmd) {
  if (cmd.empty()) return false;
  return sink.send(cmd).ok();
}

std::string _mci_status(MciSink& sink, std::string_view what, std::string_view alias) {
  // Replies come through a buffer of 64 characters, the terminating null included.
  std::string text = sink.send(status_command(alias, what)).text;
  // With no null in the reply, find gives npos and the minimum falls to 63: a 70-character reply
  // keeps its first 63.
  text = text.substr(0, std::min(text.find('\0'), size_t{63}));
  return text;
}

std::string _mci_mode(MciSink& sink, std::string_view alias) {
  return _mci_status(sink, "mode", alias);
}

std::optional<long long> _mci_ms(MciSink& sink, std::string_view what, std::string_view alias) {
  // The number is in the alias's current time format, hence milliseconds only once set_ms_command
  // has been sent for it.
  return text::read_whole(_mci_status(sink, what, alias), text::OutOfRange::saturate);
}

void sfx(const Json& config, std::string_view kind, MciSink& sink, const SystemSound& system,
         const std::string& dir) {
  if (!system.available()) return;
  if (config.is_object() && config.contains(settings::SFX.key) && text::is_falsy(config[settings::SFX.key]))
    return;
  auto it = SFX.find(std::string(kind));
  // An unknown kind becomes the empty key, for which path returns nothing, and the file test below
  // ends the call.
  std::string file = path(it == SFX.end() ? std::string() : it->second, dir);
  if (!is_file(file)) return;
  std::string alias(SFX_ALIAS);
  // The previous effect's alias is left open after playing, and MCI refuses to open one already in
  // use. The result is ignored because closing fails when nothing is open.
  _mci(sink, close_command(alias));
  if (!_mci(sink, open_command(file, alias))) return;
  _mci(sink, setaudio_command(alias, SFX_VOLUME));
  _mci(sink, play_command(alias));
}

}  // namespace korvane::music
