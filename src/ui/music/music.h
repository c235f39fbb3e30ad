#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/music/catalogue.h"
#include "core/storage/fiche.h"
#include "core/test_seam.h"
#include "platform/mci.h"

namespace korvane {

// What the player plays through and when; every field has a working default.
struct MusicOptions {
  QObject* timer_parent = nullptr;  // the main window; the player's own object when null
  MciSink* mci = nullptr;           // default_mci() when null
  SystemSound* system = nullptr;    // default_system_sound() when null
  std::string music_dir;            // music::MUSIC_DIR() when empty
  std::function<double()> clock;    // monotonic seconds for the fade-out; the program clock when empty
};

// The background-music player: the chosen catalogue entry on two decks of the command interface,
// single pieces repeating with a fade-in, playlists and looped tracks cross-fading, a fade-out
// before every change, silence during reviews unless asked, and lending to the zen garden and the
// mini-game. Everything runs on the GUI thread; nothing it does ever fails loudly.
class Music {
 public:
  // config is the application's configuration record, read and written in place for the run;
  // save_config writes it (with the main window as parent of its error box).
  Music(Json& config, std::function<void()> save_config, MusicOptions options = {});
  ~Music();
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  // Timers made from now on are children of this object (the main window once it exists).
  void set_timer_parent(QObject* parent);

  Json& cfg() { return config_; }
  // The chosen entry: "music" (the default track when absent) when it is shipped, else empty.
  std::string track() const;
  bool is_on() const { return !track().empty(); }
  // "music_volume" as a whole number 0..100; 70 when absent or unreadable.
  int volume() const;
  // The entry that sounds now, the setting or a borrowed one; empty while silent.
  const std::string& playing() const { return _playing; }

  // Plays or stops according to the setting, a borrowing and the open reviews.
  void apply();
  // Silences the music at once.
  void stop();

  // The student's controls.
  void toggle();
  void set_track(const std::string& track);
  // Throws Error for a value that is not a finite number.
  void set_volume(double value, bool save = true);
  void set_review(bool on);
  void set_sfx(bool on);
  // Plays a catalogue entry instead of the setting; an empty or unshipped key gives it back.
  void borrow(std::string_view track = {}, bool restart = false);
  void enter_review();
  void leave_review();

  // A success sound ("succes", "badge") through this player's output.
  void sfx(std::string_view kind);

 private:
  friend struct TestSeam<Music>;

  // Fades the music out over length_ms, then runs then; at once when nothing plays on the decks.
  void _fade_then(std::function<void()> then, int length_ms = music::FADE_OUT);
  // Steps of the poll and fade-out timers.
  void _tick();
  void _fade_step();

  struct Deck {
    double fade = 1.0;  // gain 0..1
    int in = 0;         // fade-in length in ms, 0 for none
  };
  struct LagCheck {
    std::string old_deck, new_deck;
    double offset = 0;
  };

  Deck* deck(std::string_view alias);
  bool send(const std::string& cmd);
  std::optional<long long> status_ms(std::string_view what, std::string_view alias);
  QObject* timer_owner();

  bool _open_play(const std::string& item, bool repeat, std::string_view alias = music::ALIAS,
                  int fade_in = 0, const std::function<double()>& start = {});
  void _close(std::string_view alias);
  void _set_mci_volume();
  void _start_poll();
  bool _start_next(std::string_view alias, int fade_in, const std::function<double()>& start = {});
  void _finish_fade();
  void _save();

  Json& config_;
  std::function<void()> save_config_;
  MciSink* mci_;
  SystemSound* system_;
  std::string dir_;
  std::function<double()> clock_;
  QPointer<QObject> timer_parent_;
  std::unique_ptr<QObject> own_timers_;

  int _reviews = 0;
  std::string _playing;
  bool _mci = false;
  long long _next = 0;
  QPointer<QTimer> _poll;
  std::vector<std::pair<std::string, Deck>> _fades;  // open decks, in the order they opened
  std::string _cur{music::ALIAS};
  std::optional<std::string> _borrowed;
  double _lag = 80;
  std::optional<LagCheck> _check_lag;
  double _out = 1.0;
  QPointer<QTimer> _out_timer;
  std::function<void()> _out_then;
  double _out_ms = music::FADE_OUT;
  double _out_t0 = 0;
};

}  // namespace korvane
