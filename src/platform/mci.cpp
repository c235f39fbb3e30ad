/*
 * Plays sound through a small set of MCI-style text commands, carried out with Qt Multimedia.
 * parse_mci turns a command into a checked MciCommand or nothing, and QtMci::send applies it to
 * the deck its alias names: open creates the deck, the other verbs need it to exist, close
 * destroys it. QtSystemSound keeps at most one looping sound beside the decks, on the same Channel
 * base. default_mci and default_system_sound hand out one shared pair tied to the application
 * object, or inert objects when there is none.
 */
#include "platform/mci.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <charconv>
#include <vector>

namespace korvane {

namespace {

// The words are views into text, so they are valid only while the command's characters are. Runs
// of spaces count as one separator; a tab is part of a word.
std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

bool is_alias(std::string_view word) {
  if (word.empty() || word.size() > 64) return false;
  for (char c : word) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// A command word of digits only: no sign, no blanks, at most twelve digits. Its own rule, stricter
// than the lenient readers of core/storage/values (which take signs and blanks around a number), and
// platform sits below core, so it may not use them.
std::optional<long long> whole_number(std::string_view word) {
  long long value = 0;
  if (word.empty() || word.size() > 12) return std::nullopt;
  for (char c : word)
    if (c < '0' || c > '9') return std::nullopt;
  // Twelve digits at most, 999999999999, fit in a long long, so this conversion cannot overflow
  // and its result needs no check.
  std::from_chars(word.data(), word.data() + word.size(), value);
  return value;
}

// The file is cut out between the quotes before the rest is split, so a path may contain spaces:
// open "a b.mp3" type mpegvideo alias x gives the file a b.mp3 and the alias x.
std::optional<MciCommand> parse_open(std::string_view command) {
  constexpr std::string_view head = "open \"";
  if (command.substr(0, head.size()) != head) return std::nullopt;
  size_t close_quote = command.find('"', head.size());
  if (close_quote == std::string_view::npos) return std::nullopt;
  std::string_view file = command.substr(head.size(), close_quote - head.size());
  if (file.empty()) return std::nullopt;
  // Control characters are refused. The cast keeps bytes of 0x80 and above, as in UTF-8 names,
  // from counting as negative and being refused with them.
  for (char c : file)
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
  auto rest = split_words(command.substr(close_quote + 1));
  if (rest.size() != 4 || rest[0] != "type" || rest[1] != "mpegvideo" || rest[2] != "alias" ||
      !is_alias(rest[3]))
    return std::nullopt;
  MciCommand cmd;
  cmd.verb = MciCommand::Verb::open;
  cmd.file = std::string(file);
  cmd.alias = std::string(rest[3]);
  return cmd;
}

}  // namespace

std::optional<MciCommand> parse_mci(std::string_view command) {
  if (command.substr(0, 5) == "open ") return parse_open(command);
  auto w = split_words(command);
  // The other verbs all have the alias as their second word, so it is checked once here.
  if (w.size() < 2 || !is_alias(w[1])) return std::nullopt;
  MciCommand cmd;
  cmd.alias = std::string(w[1]);
  const std::string_view verb = w[0];
  if (verb == "set") {
    if (w.size() != 5 || w[2] != "time" || w[3] != "format" || w[4] != "milliseconds") return std::nullopt;
    cmd.verb = MciCommand::Verb::set_time_format;
  } else if (verb == "setaudio") {
    if (w.size() != 5 || w[2] != "volume" || w[3] != "to") return std::nullopt;
    auto level = whole_number(w[4]);
    if (!level || *level > 1000) return std::nullopt;
    cmd.verb = MciCommand::Verb::setaudio_volume;
    cmd.volume = static_cast<int>(*level);
  } else if (verb == "play") {
    cmd.verb = MciCommand::Verb::play;
    // i steps over the optional parts in their one accepted order, and the command is good only if
    // it ends at the last word. "play a from 500 repeat" moves i from 2 to 4 to 5 and passes;
    // "play a repeat from 500" stops at 3 of 5 and is refused.
    size_t i = 2;
    if (i < w.size() && w[i] == "from") {
      if (i + 1 >= w.size()) return std::nullopt;
      auto from = whole_number(w[i + 1]);
      if (!from) return std::nullopt;
      cmd.from = *from;
      i += 2;
    }
    if (i < w.size() && w[i] == "repeat") {
      cmd.repeat = true;
      ++i;
    }
    if (i != w.size()) return std::nullopt;
  } else if (verb == "stop" || verb == "close") {
    if (w.size() != 2) return std::nullopt;
    cmd.verb = verb == "stop" ? MciCommand::Verb::stop : MciCommand::Verb::close;
  } else if (verb == "status") {
    if (w.size() != 3 || (w[2] != "mode" && w[2] != "position" && w[2] != "length")) return std::nullopt;
    cmd.verb = MciCommand::Verb::status;
    cmd.what = std::string(w[2]);
  } else {
    return std::nullopt;
  }
  return cmd;
}

bool has_audio_output() {
  return !QMediaDevices::audioOutputs().isEmpty();
}

namespace {

// A media player with its own output. The output is declared first so that the player, which
// points at it, goes first.
struct Channel {
  QAudioOutput output;
  QMediaPlayer player;
  bool playing = false;     // asked to play and not ended, stopped or failed since
  qint64 pending_from = 0;  // start position waiting for the media to be loaded

  // The signals are connected before setSource, so that no status or error raised while loading is
  // missed. The handlers capture this, so a Channel must stay at its address.
  explicit Channel(const QString& file) {
    player.setAudioOutput(&output);
    QObject::connect(
        &player, &QMediaPlayer::mediaStatusChanged, &player, [this](QMediaPlayer::MediaStatus s) {
          if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia) playing = false;
          // The waiting position is applied once and cleared, so that a later status change does
          // not jump back to it.
          if ((s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia) && pending_from > 0) {
            player.setPosition(pending_from);
            pending_from = 0;
          }
        });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &player, [this] { playing = false; });
    player.setSource(QUrl::fromLocalFile(file));
  }

  // Seeks at once when the media is loaded, including after it has played to its end; otherwise
  // the position waits in pending_from for the status handler.
  void start(qint64 from, bool repeat) {
    player.setLoops(repeat ? QMediaPlayer::Infinite : 1);
    if (from > 0) {
      auto s = player.mediaStatus();
      if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia || s == QMediaPlayer::EndOfMedia)
        player.setPosition(from);
      else
        pending_from = from;
    }
    // Set before play(), so that an error reported during the call can still clear it.
    playing = true;
    player.play();
  }
};

// An empty function would throw when called, so it is replaced by the real device check.
std::function<bool()> output_probe(std::function<bool()> given) {
  return given ? std::move(given) : std::function<bool()>(has_audio_output);
}

bool is_file(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).isFile();
}

}  // namespace

struct QtMci::Deck : Channel {
  using Channel::Channel;
};

QtMci::QtMci(std::function<bool()> has_output) : has_output_(output_probe(std::move(has_output))) {}

// Defaulted after Deck is defined, so that its full type is known where the decks are destroyed.
QtMci::~QtMci() = default;

// Answers with a code and, for status, a text. MCI_OK for open means only that the file exists and
// a deck was made: loading goes on afterwards, and a file that cannot be decoded shows up later as
// a "stopped" mode.
MciReply QtMci::send(const std::string& command) {
  auto cmd = parse_mci(command);
  if (!cmd) return {MCI_BAD_COMMAND, {}};
  using Verb = MciCommand::Verb;
  if (cmd->verb == Verb::open) {
    // An alias must be closed before it can be opened again; the deck in place is left as it is.
    if (decks_.count(cmd->alias)) return {MCI_ALIAS_IN_USE, {}};
    if (!is_file(cmd->file)) return {MCI_NO_FILE, {}};
    decks_[cmd->alias] = std::make_unique<Deck>(QString::fromStdString(cmd->file));
    return {MCI_OK, {}};
  }
  auto it = decks_.find(cmd->alias);
  if (it == decks_.end()) return {MCI_NO_ALIAS, {}};
  Deck& deck = *it->second;
  switch (cmd->verb) {
    case Verb::set_time_format:  // positions are always milliseconds here
      return {MCI_OK, {}};
    case Verb::setaudio_volume:
      // Scales 0 to 1000 down to Qt's 0 to 1, so 250 becomes 0.25.
      deck.output.setVolume(static_cast<float>(cmd->volume) / 1000.0f);
      return {MCI_OK, {}};
    case Verb::play:
      // Refused up front: nothing could be heard, and a media backend left to write to a missing
      // device may crash its render thread instead of reporting an error.
      if (!has_output_()) return {MCI_NO_OUTPUT, {}};
      deck.start(cmd->from, cmd->repeat);
      return {MCI_OK, {}};
    case Verb::stop:
      deck.playing = false;
      deck.player.stop();
      return {MCI_OK, {}};
    case Verb::close:
      // This destroys the deck and its player, so the reference deck must not be used after it.
      decks_.erase(it);
      return {MCI_OK, {}};
    case Verb::status: {
      if (cmd->what == "mode") {
        // The flag is asked first, so a deck told to play reads "playing" even while its media is
        // still loading.
        if (!deck.playing) return {MCI_OK, "stopped"};
        bool paused = deck.player.playbackState() == QMediaPlayer::PausedState;
        return {MCI_OK, paused ? "paused" : "playing"};
      }
      qint64 value = cmd->what == "position" ? deck.player.position() : deck.player.duration();
      // The duration is 0 until it is known, so that is reported as not ready; a position of 0 is
      // a proper answer.
      if (cmd->what == "length" && value <= 0) return {MCI_NOT_READY, {}};
      return {MCI_OK, std::to_string(value)};
    }
    // Open has returned above; the case is listed so that the switch names every verb.
    case Verb::open:
      break;
  }
  return {MCI_BAD_COMMAND, {}};
}

struct QtSystemSound::Loop : Channel {
  using Channel::Channel;
};

QtSystemSound::QtSystemSound(std::function<bool()> has_output)
    : has_output_(output_probe(std::move(has_output))) {}

QtSystemSound::~QtSystemSound() = default;

// The previous loop ends before the checks, so a call that returns false leaves silence, not the
// old sound.
bool QtSystemSound::loop(const std::string& path) {
  loop_.reset();
  if (!has_output_() || !is_file(path)) return false;
  loop_ = std::make_unique<Loop>(QString::fromStdString(path));
  loop_->start(0, true);
  return true;
}

void QtSystemSound::silence() {
  // Destroying the channel stops its player; with no loop running this does nothing.
  loop_.reset();
}

namespace {

// Used when there is no application object. Each command gets MCI_NO_OUTPUT, even one that
// parse_mci would refuse.
class InertMci : public MciSink {
 public:
  MciReply send(const std::string&) override { return {MCI_NO_OUTPUT, {}}; }
};

class InertSystemSound : public SystemSound {
 public:
  bool available() const override { return false; }
  bool loop(const std::string&) override { return false; }
  void silence() override {}
};

// Holds the run's sound objects as a child of the application object, so that the media players
// are gone before Qt Multimedia is torn down.
class SoundHolder : public QObject {
 public:
  using QObject::QObject;
  QtMci mci;
  QtSystemSound system;
};

SoundHolder* holder() {
  // The application object owns the holder and deletes it. The QPointer then turns null by itself,
  // so a later call does not return a dangling pointer and can make a new holder for a new
  // application object.
  static QPointer<SoundHolder> held;
  if (!held && QCoreApplication::instance()) held = new SoundHolder(QCoreApplication::instance());
  return held;
}

}  // namespace

// The reference may point into the holder, so ask again at each use rather than keep it past the
// application object.
MciSink& default_mci() {
  static InertMci inert;
  SoundHolder* h = holder();
  return h ? static_cast<MciSink&>(h->mci) : inert;
}

SystemSound& default_system_sound() {
  static InertSystemSound inert;
  SoundHolder* h = holder();
  return h ? static_cast<SystemSound&>(h->system) : inert;
}

}  // namespace korvane
