#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// Music and sounds speak multimedia command strings ("open \"…\" type mpegvideo alias x",
// "play x repeat", "status x position" …). This unit is the only place that knows how they are
// carried out, so that the player stays the same whatever plays the sound underneath.

// Result codes of a command; 0 is success, the others only tell the caller it failed.
constexpr int MCI_OK = 0;
constexpr int MCI_BAD_COMMAND = 1;   // not a command string of ours, or a malformed one
constexpr int MCI_NO_ALIAS = 2;      // the alias is not open
constexpr int MCI_ALIAS_IN_USE = 3;  // open on an alias that is already open
constexpr int MCI_NO_FILE = 4;       // open of a file that is not there
constexpr int MCI_NO_OUTPUT = 5;     // no sound output on this machine
constexpr int MCI_NOT_READY = 6;     // the value asked for is not known yet

struct MciReply {
  int code = MCI_BAD_COMMAND;
  std::string text;  // the reply of a status query; empty otherwise
  bool ok() const { return code == MCI_OK; }
};

// Where command strings go. The real one plays sound; tests record the strings.
class MciSink {
 public:
  virtual ~MciSink() = default;
  virtual MciReply send(const std::string& command) = 0;
};

// The plain looping player that takes over when the command interface refuses a piece.
class SystemSound {
 public:
  virtual ~SystemSound() = default;
  // Whether this system has such a player at all; music is offered only then.
  virtual bool available() const = 0;
  // Loops the file until silence(); false when it cannot be played.
  virtual bool loop(const std::string& path) = 0;
  virtual void silence() = 0;
};

// One command string, read. Only the forms the program sends are understood; anything else,
// and any alias that is not a plain word, is refused rather than guessed at.
struct MciCommand {
  enum class Verb { open, set_time_format, setaudio_volume, play, stop, close, status };
  Verb verb = Verb::close;
  std::string alias;
  std::string file;     // open: the path between the double quotes
  int volume = 0;       // setaudio: 0 to 1000
  long long from = 0;   // play: start position in ms, 0 for the current position
  bool repeat = false;  // play: the device repeats the piece by itself
  std::string what;     // status: "mode", "position" or "length"
};
std::optional<MciCommand> parse_mci(std::string_view command);

// Carries the commands out over Qt Multimedia, one media player and audio output per alias.
// Must live and be used on the GUI thread. Without a sound output every play is refused, so
// callers fall back or stay silent exactly as they would with a refused device.
class QtMci : public MciSink {
 public:
  // has_output tells whether a sound output exists now; by default it asks the system.
  explicit QtMci(std::function<bool()> has_output = {});
  ~QtMci() override;
  QtMci(const QtMci&) = delete;
  QtMci& operator=(const QtMci&) = delete;

  MciReply send(const std::string& command) override;

 private:
  struct Deck;
  std::function<bool()> has_output_;
  std::map<std::string, std::unique_ptr<Deck>> decks_;
};

// The looping fallback player over Qt Multimedia.
class QtSystemSound : public SystemSound {
 public:
  explicit QtSystemSound(std::function<bool()> has_output = {});
  ~QtSystemSound() override;
  QtSystemSound(const QtSystemSound&) = delete;
  QtSystemSound& operator=(const QtSystemSound&) = delete;

  bool available() const override { return true; }
  bool loop(const std::string& path) override;
  void silence() override;

 private:
  struct Loop;
  std::function<bool()> has_output_;
  std::unique_ptr<Loop> loop_;
};

// Whether the machine has a sound output at this moment.
bool has_audio_output();

// The run's command interface and fallback player, made on first use and destroyed with the
// application object. Before the application exists (or after it is gone) they are inert: every
// command fails and the fallback is unavailable.
MciSink& default_mci();
SystemSound& default_system_sound();

}  // namespace korvane
