/*
 * Plays the background music on MCI devices, called decks here, and falls back on the system's
 * looping sound when a deck cannot start. apply compares the wanted track with _playing and starts
 * its first piece; a poll timer then runs _tick, which ramps the gains and overlaps the next
 * piece, or the next pass of a loop, on the second deck. Track changes go through _fade_then,
 * which lowers the common factor _out, stops the music and then runs its continuation. An empty
 * _playing means that nothing plays, and _mci tells which of the two ways is in use.
 */
#include "ui/music/music.h"

#include <algorithm>
#include <cmath>

#include "core/clock/clock.h"
#include "core/config/settings.h"
#include "core/error.h"
#include "core/storage/values.h"

namespace korvane {

using namespace music;

namespace {

constexpr int POLL_MS = 200;
constexpr int FADE_STEP_MS = 50;
// Bounds, in milliseconds, the start-up delay learned for an incoming deck; each measurement
// corrects it by half the error found.
constexpr double LAG_MAX = 400;
constexpr double LAG_WEIGHT = 0.5;
constexpr double GAIN_STEP = 0.01;

double steady_seconds() {
  return default_clock().monotonic();
}

}  // namespace

Music::Music(Json& config, std::function<void()> save_config, MusicOptions options)
    : config_(config),
      save_config_(std::move(save_config)),
      mci_(options.mci ? options.mci : &default_mci()),
      system_(options.system ? options.system : &default_system_sound()),
      dir_(options.music_dir.empty() ? MUSIC_DIR() : options.music_dir),
      clock_(options.clock ? std::move(options.clock) : std::function<double()>(steady_seconds)),
      timer_parent_(options.timer_parent) {}

// The timers may belong to an outside parent and their callbacks capture this, so they must not
// outlive the object.
Music::~Music() {
  delete _poll.data();
  delete _out_timer.data();
}

// Only timers created afterwards get this parent; existing ones keep theirs.
void Music::set_timer_parent(QObject* parent) {
  timer_parent_ = parent;
}

QObject* Music::timer_owner() {
  if (timer_parent_) return timer_parent_;
  if (!own_timers_) own_timers_ = std::make_unique<QObject>();
  return own_timers_.get();
}

std::string Music::track() const {
  std::string key = settings::MUSIC.read(config_);
  return exists(key, dir_) ? key : std::string();
}

int Music::volume() const {
  return settings::MUSIC_VOLUME.read(config_);
}

// Null when the deck is not open. The pointer leads into _fades, so it must not be kept across a
// call that opens or closes a deck.
Music::Deck* Music::deck(std::string_view alias) {
  for (auto& [name, d] : _fades)
    if (name == alias) return &d;
  return nullptr;
}

bool Music::send(const std::string& cmd) {
  return music::_mci(*mci_, cmd);
}

std::optional<long long> Music::status_ms(std::string_view what, std::string_view alias) {
  return _mci_ms(*mci_, what, alias);
}

// ---- starting and stopping ---------------------------------------------------------------------

void Music::apply() {
  // A borrowed track wins over the chosen one, and a review with music turned off silences both.
  std::string wanted = _borrowed ? *_borrowed : track();
  if (_reviews > 0 && !settings::MUSIC_REVIEW.read(config_)) wanted.clear();
  if (wanted == _playing || !system_->available()) return;
  stop();
  if (wanted.empty()) return;
  std::vector<std::string> pieces = items(wanted, dir_);
  if (pieces.empty()) return;  // its files went away since it was chosen: nothing to play
  // A looped track counts as a sequence even with one piece: it is opened without repeat, because
  // _tick starts its next pass on the other deck. _next carries on between starts: at 5 with three
  // pieces, 5 % 3 picks the third.
  const bool sequence = pieces.size() > 1 || LOOPS.count(wanted);
  const std::string first = sequence ? pieces[_next % pieces.size()] : pieces.front();
  _cur = ALIAS;
  if (_open_play(first, !sequence, ALIAS, FADE_IN)) {
    _playing = wanted;
    _mci = true;
    if (sequence) ++_next;
    _start_poll();
    return;
  }
  // Only this one piece is looped here, with no poll, fades or volume, all of which need a deck.
  if (system_->loop(path(first, dir_))) {
    _playing = wanted;
    _mci = false;
  } else {
    // Left empty, so that a later apply() tries again.
    _playing.clear();
  }
}

void Music::stop() {
  if (_poll) _poll->stop();
  if (!_playing.empty()) {
    if (_mci) {
      for (std::string_view d : DECKS) _close(d);
    } else if (system_->available()) {
      system_->silence();
    }
  }
  _playing.clear();
}

// ---- decks -------------------------------------------------------------------------------------

bool Music::_open_play(const std::string& item, bool repeat, std::string_view alias, int fade_in,
                       const std::function<double()>& start) {
  // Frees the alias first, then opens, sets milliseconds and applies the gain before playing, so
  // that a fade-in starts from silence. Any failure closes the deck again and leaves no entry in
  // _fades.
  _close(alias);
  if (send(open_command(path(item, dir_), alias))) {
    send(set_ms_command(alias));
    _fades.emplace_back(std::string(alias), Deck{fade_in != 0 ? 0.0 : 1.0, fade_in});
    _set_mci_volume();
    // Read as late as possible: a looped track's next pass must start where the music is now.
    double from = start ? start() : 0.0;
    // A position that is not finite cannot be converted to an integer, so it starts the piece from
    // the beginning.
    long long whole = std::isfinite(from) ? static_cast<long long>(std::trunc(from)) : 0;
    if (send(play_command(alias, whole, repeat))) return true;
  }
  _close(alias);
  return false;
}

void Music::_close(std::string_view alias) {
  send(close_command(alias));
  std::erase_if(_fades, [&](const auto& entry) { return entry.first == alias; });
}

// Levels run from 0 to 1000: volume 40 with a deck gain of 0.5 and _out at 1 gives 200.
void Music::_set_mci_volume() {
  const int vol = volume();
  for (const auto& [alias, d] : _fades) {
    // nearbyint rounds a value exactly halfway to the even neighbour.
    int level = static_cast<int>(std::nearbyint(vol * 10.0 * d.fade * _out));
    send(setaudio_command(alias, std::clamp(level, 0, 1000)));
  }
}

void Music::_start_poll() {
  if (!_poll) {
    _poll = new QTimer(timer_owner());
    _poll->setInterval(POLL_MS);
    QObject::connect(_poll.data(), &QTimer::timeout, _poll.data(), [this] { _tick(); });
  }
  _poll->start();
}

// The pieces are listed again at each start, so files added or removed meanwhile are taken into
// account.
bool Music::_start_next(std::string_view alias, int fade_in, const std::function<double()>& start) {
  std::vector<std::string> pieces = items(_playing, dir_);
  if (pieces.empty()) return false;  // every piece went away: like a piece that cannot be opened
  const std::string piece = pieces[_next % pieces.size()];
  ++_next;  // grows even when the open fails, so a broken piece is skipped next time
  return _open_play(piece, false, alias, fade_in, start);
}

void Music::_tick() {
  if (!_mci || _playing.empty()) {
    if (_poll) _poll->stop();
    return;
  }
  auto loop = LOOPS.find(_playing);
  const bool looped = loop != LOOPS.end();
  const double xf = looped ? loop->second : XFADE;

  if (!looped && items(_playing, dir_).size() < 2) {
    // A single piece repeats by itself; the poll only drives its fade-in.
    Deck* d = deck(_cur);
    auto pos = d ? status_ms("position", _cur) : std::nullopt;
    if (!d || !pos) {
      if (_poll) _poll->stop();
      return;
    }
    // The square root lifts the start of the ramp: a quarter of the way through the fade-in, the
    // gain is already 0.5.
    d->fade = d->in == 0 ? 1.0 : std::sqrt(std::min(1.0, static_cast<double>(*pos) / d->in));
    _set_mci_volume();
    if (d->fade >= 1.0 || *pos >= d->in) {
      d->fade = 1.0;
      _set_mci_volume();
      if (_poll) _poll->stop();
    }
    return;
  }

  const std::string other(_cur == ALIAS ? ALIAS_B : ALIAS);
  // The current deck has ended. If the other is open, it takes over; otherwise no cross-fade had
  // started, and the next piece opens on the same alias with a plain fade-in. If that fails too,
  // _playing is cleared so that apply() can start again.
  if (_mci_mode(*mci_, _cur) != "playing") {
    _close(_cur);
    if (deck(other)) {
      _cur = other;  // the cross-fade is over
    } else if (!_start_next(_cur, FADE_IN)) {
      if (_poll) _poll->stop();
      _playing.clear();
    }
    return;
  }

  auto pos = status_ms("position", _cur);
  auto len = status_ms("length", _cur);
  // With a length of 180000 and xf at 4000, the overlap starts at the first poll from 176000 on.
  // Requiring the other deck to be closed makes it start only once.
  if (pos && len && *len != 0 && *len - *pos <= xf && !deck(other)) {
    const std::string old = _cur;
    std::function<double()> start;
    if (looped) {
      // Continue the music seamlessly: where the outgoing deck is now, past the start of its
      // cross-fade, plus the time the incoming deck takes to be heard.
      const double read_pos = static_cast<double>(*pos);
      const double fade_start = static_cast<double>(*len) - xf;
      // Called by _open_play once the new deck is open. With a length of 60000, xf at 3000, the
      // old deck at 57150 and a lag of 80, the new one starts at 57150 - 57000 + 80 = 230.
      start = [this, old, read_pos, fade_start] {
        auto now = status_ms("position", old);
        double at = (now && *now != 0) ? static_cast<double>(*now) : read_pos;
        return at - fade_start + _lag;
      };
    }
    _start_next(other, static_cast<int>(xf), start);
    _check_lag.reset();
    if (looped) _check_lag = LagCheck{old, other, static_cast<double>(*len) - xf};
  } else if (_check_lag && deck(other)) {
    LagCheck check = *_check_lag;
    _check_lag.reset();
    auto old_pos = status_ms("position", check.old_deck);
    auto new_pos = status_ms("position", check.new_deck);
    if (old_pos && new_pos) {
      double error = static_cast<double>(*new_pos) - (static_cast<double>(*old_pos) - check.offset);
      _lag = std::max(0.0, std::min(LAG_MAX, _lag - error * LAG_WEIGHT));
    }
  }

  // Ramps follow the devices' positions, not the number of ticks, so a late tick shifts nothing.
  bool changed = false;
  const auto decks = _fades;
  for (const auto& [alias, d] : decks) {
    auto p = status_ms("position", alias);
    auto l = status_ms("length", alias);
    if (!p || !l || *l == 0) continue;
    double rise = d.in == 0 ? 1.0 : static_cast<double>(*p) / d.in;
    double fall = std::max(0.0, static_cast<double>(*l - *p)) / xf;
    // During an overlap one deck's rise mirrors the other's fall, and square roots keep the summed
    // power steady: halfway, both gains are about 0.71.
    double gain = std::sqrt(std::max(0.0, std::min({1.0, rise, fall})));
    if (std::abs(gain - d.fade) > GAIN_STEP) {
      // The loop runs over a copy, so the new gain is written to the live entry.
      if (Deck* live = deck(alias)) live->fade = gain;
      changed = true;
    }
  }
  if (changed) _set_mci_volume();
}

// ---- fade-out ----------------------------------------------------------------------------------

void Music::_fade_then(std::function<void()> then, int length_ms) {
  // Replaces a continuation still waiting: only the latest request runs.
  _out_then = std::move(then);
  if (_playing.empty() || !_mci) {
    _finish_fade();
    return;
  }
  if (!_out_timer) {
    _out_timer = new QTimer(timer_owner());
    _out_timer->setInterval(FADE_STEP_MS);
    QObject::connect(_out_timer.data(), &QTimer::timeout, _out_timer.data(), [this] { _fade_step(); });
  }
  // At least one step long, which also keeps the divisions by _out_ms off zero. With _out at 0.5
  // and a new length of 400, the start is set 200 ms back, so the fade goes on from 0.5.
  _out_ms = std::max(FADE_STEP_MS, length_ms);
  // Continue from the level reached: a second fade-out only changes the speed.
  _out_t0 = clock_() - (1.0 - _out) * _out_ms / 1000.0;
  if (!_out_timer->isActive()) _out_timer->start();
}

void Music::_fade_step() {
  _out = std::max(0.0, 1.0 - (clock_() - _out_t0) * 1000.0 / _out_ms);
  _set_mci_volume();
  if (_out <= 0) _finish_fade();
}

void Music::_finish_fade() {
  if (_out_timer) _out_timer->stop();
  // Moved out before it is called, since it may itself ask for a new fade and set _out_then.
  std::function<void()> then = std::move(_out_then);
  _out_then = nullptr;
  // The music stops before _out returns to 1, or the old piece would jump back to full level. If
  // _out never dropped, nothing was faded and the continuation decides what happens to the music.
  if (_out < 1.0) stop();
  _out = 1.0;
  if (then) then();
}

// ---- controls ----------------------------------------------------------------------------------

void Music::borrow(std::string_view track_key, bool restart) {
  std::optional<std::string> borrowed;
  // An empty or unknown key ends the borrowing and brings back the chosen track.
  if (!track_key.empty() && exists(track_key, dir_)) borrowed = std::string(track_key);
  const std::string wanted = borrowed ? *borrowed : track();
  _borrowed = borrowed;
  if (wanted == _playing && !(restart && borrowed)) return;
  _fade_then([this] { apply(); }, borrowed ? FADE_OUT_FAST : FADE_OUT);
}

void Music::set_track(const std::string& track_key) {
  settings::MUSIC.write(config_, track_key);
  // Turning the music off passes an empty key and leaves MUSIC_LAST alone, so toggle() can bring
  // the same track back.
  if (!track_key.empty()) settings::MUSIC_LAST.write(config_, track_key);
  if (save_config_) save_config_();
  _fade_then([this] { apply(); });
}

void Music::toggle() {
  if (is_on()) {
    set_track("");
    return;
  }
  const std::string last = settings::MUSIC_LAST.read(config_);
  if (!last.empty() && exists(last, dir_))
    set_track(last);
  else if (exists(DEFAULT, dir_))
    set_track(std::string(DEFAULT));
  else
    set_track(TRACKS.front().first);
}

void Music::set_volume(double value, bool save) {
  // Refused before anything is written, so the stored volume stays as it was.
  if (!std::isfinite(value)) throw Error("Volume invalide.");
  settings::MUSIC_VOLUME.write(config_, text::clamp_percent(value));
  if (!_playing.empty() && _mci) _set_mci_volume();
  if (save && save_config_) save_config_();
}

void Music::_save() {
  if (save_config_) save_config_();
  // Takes effect at once, without the fade-out that a track change gets.
  apply();
}

void Music::set_review(bool on) {
  settings::MUSIC_REVIEW.write(config_, on);
  _save();
}

void Music::set_sfx(bool on) {
  settings::SFX.write(config_, on);
  if (save_config_) save_config_();
  if (on) sfx("succes");
}

void Music::sfx(std::string_view kind) {
  music::sfx(config_, kind, *mci_, *system_, dir_);
}

void Music::enter_review() {
  // Reviews are counted, not flagged, so when they nest the music comes back only after the last
  // one ends.
  ++_reviews;
  apply();
}

void Music::leave_review() {
  _reviews = std::max(0, _reviews - 1);
  apply();
}

}  // namespace korvane
