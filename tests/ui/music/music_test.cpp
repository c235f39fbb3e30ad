#include "ui/music/music.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QTimer>
#include <cmath>

#include "../../support/event_loop.h"
#include "../../support/fake_sound.h"
#include "../../support/music_seams.h"
#include "core/error.h"

namespace korvane {
namespace {

using korvane::testing::FakeMci;
using korvane::testing::FakeSystemSound;
using korvane::testing::MusicFolder;
using Keys = std::vector<std::string>;

const std::string A = "korvane_musique";
const std::string B = "korvane_musique_b";

class MusicTest : public ::testing::Test {
 protected:
  Json config = Json::object();
  int saves = 0;
  double now = 1000.0;
  FakeMci mci;
  FakeSystemSound system;
  MusicFolder dir{{"ruisseau", "lune", "zen_jardin", "zen_eau", "zen_bambou", "zen_pluie", "lofi_chat",
                   "kalimba_pop", "sfx_succes", "sfx_badge"}};
  QObject window;  // the player's timers are made under it, as under the main window
  Music music{config, [this] { ++saves; },
              MusicOptions{&window, &mci, &system, dir.dir(), [this] { return now; }}};

  // The player's timers, told apart by their periods: the 200 ms poll, the 50 ms fade-out steps.
  bool timer_running(int interval) {
    for (QTimer* t : window.findChildren<QTimer*>())
      if (t->interval() == interval && t->isActive()) return true;
    return false;
  }
  bool polling() { return timer_running(200); }
  bool fading() { return timer_running(50); }
  // Runs the player's timer of that period once, as the end of its interval would.
  void fire(int interval) {
    for (QTimer* t : window.findChildren<QTimer*>())
      if (t->interval() == interval) {
        QMetaObject::invokeMethod(t, "timeout");
        return;
      }
    ADD_FAILURE() << "no timer of " << interval << " ms";
  }
  void tick() { fire(200); }
  void fade_step() { fire(50); }
  bool has_fade_timer() {
    for (QTimer* t : window.findChildren<QTimer*>())
      if (t->interval() == 50) return true;
    return false;
  }

  std::string open(const std::string& key, const std::string& alias = A) {
    return "open \"" + dir.file(key) + "\" type mpegvideo alias " + alias;
  }
  // The opening of a piece on a deck, once the deck has been closed.
  Keys start_of(const std::string& key, const std::string& alias = A) {
    return {"close " + alias, open(key, alias), "set " + alias + " time format milliseconds"};
  }
  static Keys levels(const Keys& log) {
    Keys out;
    for (const auto& c : log)
      if (c.rfind("setaudio", 0) == 0) out.push_back(c);
    return out;
  }
  static bool has(const Keys& log, const std::string& cmd) {
    return std::find(log.begin(), log.end(), cmd) != log.end();
  }
  void deck(const std::string& alias, long long position, long long length, const char* mode = "playing") {
    mci.set(alias, "position", position);
    mci.set(alias, "length", length);
    mci.set(alias, "mode", mode);
  }
  // Runs the fade-out under way to its end, as its timer would.
  void finish_fade() {
    now += 10.0;
    fade_step();
  }
  void play(const char* key) {
    config["music"] = key;
    music.apply();
    mci.take();
  }
  // Carries a single piece past its fade-in, so that a fade-out is heard from the full level.
  void steady() {
    mci.set(A, "position", 3000);
    tick();
    mci.take();
  }
  // The piece on the first deck has ended; returns what the tick that notices it sent.
  Keys end_piece() {
    mci.set(A, "mode", "stopped");
    tick();
    return mci.take();
  }
};

TEST_F(MusicTest, TrackIsTheSettingWhenItIsShipped) {
  EXPECT_EQ(music.track(), "zen_bambou");
  struct Case {
    Json value;
    std::string track;
  };
  for (const Case& c : {Case{"lune", "lune"}, Case{"zen", "zen"}, Case{"", ""}, Case{nullptr, ""},
                        Case{false, ""}, Case{"../musique/lune", ""}, Case{"inconnu", ""},
                        // A key with its file counts, in the catalogue or not.
                        Case{"sfx_badge", "sfx_badge"}}) {
    config["music"] = c.value;
    EXPECT_EQ(music.track(), c.track) << c.value.dump();
    EXPECT_EQ(music.is_on(), !c.track.empty());
  }
  config.erase("music");
  dir.remove("zen_bambou");
  EXPECT_EQ(music.track(), "");
  EXPECT_FALSE(music.is_on());
}

TEST_F(MusicTest, VolumeIsAWholeNumberOrSeventy) {
  EXPECT_EQ(music.volume(), 70);
  struct Case {
    Json value;
    int volume;
  };
  for (const Case& c : {Case{150, 100}, Case{-3, 0}, Case{42.9, 42}, Case{"55", 55}, Case{" 12 ", 12},
                        Case{"abc", 70}, Case{"42.9", 70}, Case{nullptr, 70}, Case{Json::array({5}), 70},
                        Case{1e300, 100}, Case{"99999999999999999999999", 100}}) {
    config["music_volume"] = c.value;
    EXPECT_EQ(music.volume(), c.volume) << c.value.dump();
  }
}

TEST_F(MusicTest, SinglePieceRepeatsOnTheFirstDeckAndFadesIn) {
  config["music"] = "lune";
  music.apply();
  Keys expected = start_of("lune");
  expected.insert(expected.end(), {"setaudio korvane_musique volume to 0", "play korvane_musique repeat"});
  EXPECT_EQ(mci.take(), expected);
  EXPECT_TRUE(polling());
  EXPECT_TRUE(system.log.empty());

  music.apply();
  EXPECT_TRUE(mci.take().empty()) << "the wanted entry already plays";

  mci.set(A, "position", 750);
  tick();
  EXPECT_EQ(mci.take(), (Keys{"status korvane_musique position", "setaudio korvane_musique volume to 350"}));
  EXPECT_TRUE(polling());

  mci.set(A, "position", 3000);
  tick();
  EXPECT_EQ(levels(mci.take()), Keys(2, "setaudio korvane_musique volume to 700"));
  EXPECT_FALSE(polling()) << "a steady single piece needs no poll";

  // A position that cannot be read ends the polling and leaves the gain as it is.
  play("ruisseau");
  mci.set(A, "position", "");
  tick();
  EXPECT_TRUE(levels(mci.take()).empty());
  EXPECT_FALSE(polling());
}

TEST_F(MusicTest, PlaylistResumesAfterTheLastPieceStarted) {
  // Five pieces started one after another: the whole playlist, then its first piece again.
  play("zen");
  for (const char* k : {"zen_eau", "zen_bambou", "zen_pluie", "zen_jardin"})
    ASSERT_TRUE(has(end_piece(), open(k))) << k;
  music.stop();
  music.apply();
  Keys log = mci.take();
  EXPECT_TRUE(has(log, open("zen_eau"))) << "the sixth piece";
  EXPECT_TRUE(has(log, "play korvane_musique")) << "a sequence is never repeated by the device";
  EXPECT_TRUE(has(end_piece(), open("zen_bambou"))) << "then the seventh";

  // With one member left the playlist is a single piece, and it counts no started piece.
  music.stop();
  for (const char* k : {"zen_eau", "zen_bambou", "zen_pluie"}) dir.remove(k);
  music.apply();
  log = mci.take();
  EXPECT_TRUE(has(log, open("zen_jardin")));
  EXPECT_TRUE(has(log, "play korvane_musique repeat"));
  music.stop();
  for (const char* k : {"zen_eau", "zen_bambou", "zen_pluie"}) dir.add(k);
  music.apply();
  log = mci.take();
  EXPECT_TRUE(has(log, open("zen_pluie"))) << "the eighth piece";
  EXPECT_TRUE(has(log, "play korvane_musique"));
}

TEST_F(MusicTest, PlaylistCrossFadesOnTheOtherDeck) {
  play("zen");  // zen_jardin on the first deck
  deck(A, 191000, 200000);
  tick();
  Keys log = mci.take();
  EXPECT_FALSE(has(log, open("zen_eau", B))) << "9 s before the end is too early";
  EXPECT_TRUE(has(log, "setaudio korvane_musique volume to 700")) << "its fade-in is long over";

  deck(A, 192000, 200000);
  tick();
  log = mci.take();
  Keys next = start_of("zen_eau", B);
  EXPECT_TRUE(std::search(log.begin(), log.end(), next.begin(), next.end()) != log.end());
  EXPECT_TRUE(has(log, "setaudio korvane_musique_b volume to 0"));
  EXPECT_TRUE(has(log, "play korvane_musique_b")) << "a playlist piece starts from its beginning";

  // Halfway through: both decks ramp, in the order they opened, complementary at constant power;
  // between playlist pieces no lag is measured (no extra position reads before the ramps).
  deck(A, 196000, 200000);
  deck(B, 4000, 200000);
  tick();
  EXPECT_EQ(mci.take(), (Keys{"status korvane_musique mode", "status korvane_musique position",
                              "status korvane_musique length", "status korvane_musique position",
                              "status korvane_musique length", "status korvane_musique_b position",
                              "status korvane_musique_b length", "setaudio korvane_musique volume to 495",
                              "setaudio korvane_musique_b volume to 495"}));

  // A gain that moves by 0.01 or less sends nothing.
  deck(A, 196020, 200000);
  deck(B, 4020, 200000);
  tick();
  EXPECT_TRUE(levels(mci.take()).empty());

  // The outgoing piece ends: the other deck carries on alone.
  mci.set(A, "mode", "stopped");
  tick();
  EXPECT_EQ(mci.take(), (Keys{"status korvane_musique mode", "close korvane_musique"}));
  tick();
  EXPECT_EQ(mci.take(), (Keys{"status korvane_musique_b mode", "status korvane_musique_b position",
                              "status korvane_musique_b length", "status korvane_musique_b position",
                              "status korvane_musique_b length"}))
      << "the second deck is the one followed now";

  // Stopping now closes both decks.
  music.stop();
  EXPECT_EQ(mci.take(), (Keys{"close korvane_musique", "close korvane_musique_b"}));
  EXPECT_EQ(music.playing(), "");
}

// The whole conversation of a playlist: its start, the tick that opens the cross-fade, the ramps,
// the volume (rounded halfway to even) and the stop, command by command.
TEST_F(MusicTest, PlaylistConversationIsExact) {
  config["music"] = "zen";
  music.apply();
  EXPECT_EQ(mci.take(), (Keys{"close korvane_musique",
                              "open \"" + dir.file("zen_jardin") + "\" type mpegvideo alias korvane_musique",
                              "set korvane_musique time format milliseconds",
                              "setaudio korvane_musique volume to 0", "play korvane_musique"}));

  deck(A, 3000, 200000);
  tick();
  EXPECT_EQ(mci.take(), (Keys{"status korvane_musique mode", "status korvane_musique position",
                              "status korvane_musique length", "status korvane_musique position",
                              "status korvane_musique length", "setaudio korvane_musique volume to 700"}));

  deck(A, 192000, 200000);
  deck(B, 0, 200000);
  tick();
  EXPECT_EQ(mci.take(),
            (Keys{"status korvane_musique mode", "status korvane_musique position",
                  "status korvane_musique length", "close korvane_musique_b",
                  "open \"" + dir.file("zen_eau") + "\" type mpegvideo alias korvane_musique_b",
                  "set korvane_musique_b time format milliseconds", "setaudio korvane_musique volume to 700",
                  "setaudio korvane_musique_b volume to 0", "play korvane_musique_b",
                  "status korvane_musique position", "status korvane_musique length",
                  "status korvane_musique_b position", "status korvane_musique_b length"}));

  // Outgoing ramp 0.5 (gain 0.7071), incoming ramp 500/8000 (gain exactly 0.25).
  deck(A, 196000, 200000);
  deck(B, 500, 200000);
  tick();
  EXPECT_EQ(mci.take(), (Keys{"status korvane_musique mode", "status korvane_musique position",
                              "status korvane_musique length", "status korvane_musique position",
                              "status korvane_musique length", "status korvane_musique_b position",
                              "status korvane_musique_b length", "setaudio korvane_musique volume to 495",
                              "setaudio korvane_musique_b volume to 175"}));

  // 1 x 10 x 0.25 = 2.5 goes down to 2, 3 x 10 x 0.25 = 7.5 up to 8.
  music.set_volume(1, false);
  EXPECT_EQ(mci.take(),
            (Keys{"setaudio korvane_musique volume to 7", "setaudio korvane_musique_b volume to 2"}));
  music.set_volume(3, false);
  EXPECT_EQ(mci.take(),
            (Keys{"setaudio korvane_musique volume to 21", "setaudio korvane_musique_b volume to 8"}));

  music.stop();
  EXPECT_EQ(mci.take(), (Keys{"close korvane_musique", "close korvane_musique_b"}));
}

// Lending the music and taking it back: the fade-out levels, the stop and the new start, command
// by command.
TEST_F(MusicTest, BorrowingConversationIsExact) {
  // The last fade-out step: silence, both decks closed, then the new sequence on the first deck.
  auto last_step_then = [this](const std::string& key) {
    return Keys{"setaudio korvane_musique volume to 0",
                "close korvane_musique",
                "close korvane_musique_b",
                "close korvane_musique",
                open(key),
                "set korvane_musique time format milliseconds",
                "setaudio korvane_musique volume to 0",
                "play korvane_musique"};
  };
  play("zen");
  deck(A, 3000, 200000);
  tick();
  mci.take();

  music.borrow("lofi_chat");
  EXPECT_TRUE(mci.take().empty()) << "the fade-out speaks only on its steps";
  now += 0.3;
  fade_step();
  EXPECT_EQ(mci.take(), Keys{"setaudio korvane_musique volume to 350"});
  now += 0.35;  // past the end, whatever the rounding of the clock
  fade_step();
  EXPECT_EQ(mci.take(), last_step_then("lofi_chat"));

  deck(A, 3000, 60000);
  tick();
  mci.take();
  music.borrow();
  now += 0.75;
  fade_step();
  EXPECT_EQ(mci.take(), Keys{"setaudio korvane_musique volume to 350"});
  now += 0.75;
  fade_step();
  // Two sequence pieces were started (zen_jardin, lofi_chat): the playlist goes on at its third.
  EXPECT_EQ(mci.take(), last_step_then("zen_bambou"));
}

TEST_F(MusicTest, LoopedTrackContinuesItselfAndCorrectsItsLag) {
  config["music"] = "lofi_chat";
  music.apply();
  EXPECT_TRUE(has(mci.take(), "play korvane_musique")) << "looped by cross-fade, not by the device";

  deck(A, 54100, 60000);
  tick();
  Keys log = mci.take();
  EXPECT_TRUE(has(log, open("lofi_chat", B)));
  EXPECT_TRUE(has(log, "play korvane_musique_b from 180"));
  // The start is read from the outgoing deck at the last moment, right before the play.
  EXPECT_EQ(log, (Keys{"status korvane_musique mode", "status korvane_musique position",
                       "status korvane_musique length", "close korvane_musique_b",
                       "open \"" + dir.file("lofi_chat") + "\" type mpegvideo alias korvane_musique_b",
                       "set korvane_musique_b time format milliseconds",
                       "setaudio korvane_musique volume to 0", "setaudio korvane_musique_b volume to 0",
                       "status korvane_musique position", "play korvane_musique_b from 180",
                       "status korvane_musique position", "status korvane_musique length",
                       "status korvane_musique_b position", "status korvane_musique_b length",
                       "setaudio korvane_musique volume to 694", "setaudio korvane_musique_b volume to 0"}));

  // The tick after reads both positions once to measure how late the second deck was heard: it
  // is 120 ms ahead, so the lag of 80 ms goes down by half of that, to 20.
  const Keys steady_ramps{"status korvane_musique mode",    "status korvane_musique position",
                          "status korvane_musique length",  "status korvane_musique position",
                          "status korvane_musique length",  "status korvane_musique_b position",
                          "status korvane_musique_b length"};
  deck(A, 54300, 60000);
  deck(B, 420, 60000);
  tick();
  Keys measured = steady_ramps;
  measured.insert(measured.begin() + 3,
                  {"status korvane_musique position", "status korvane_musique_b position"});
  measured.insert(measured.end(),
                  {"setaudio korvane_musique volume to 682", "setaudio korvane_musique_b volume to 185"});
  EXPECT_EQ(mci.take(), measured);
  tick();
  EXPECT_EQ(mci.take(), steady_ramps) << "measured once";

  // Next pass, back on the first deck: it starts where the second deck is past the start of its
  // cross-fade (nothing here), plus the lag.
  mci.set(A, "mode", "stopped");
  tick();
  EXPECT_EQ(mci.take(), (Keys{"status korvane_musique mode", "close korvane_musique"}));
  deck(B, 54000, 60000);
  tick();
  log = mci.take();
  EXPECT_EQ(log.front(), "status korvane_musique_b mode") << "the second deck carries on";
  EXPECT_TRUE(has(log, "play korvane_musique from 20"));

  // A large error is held within the bounds: 800 ms ahead brings the lag down to 0, not below, so
  // the pass after starts 100 ms in, where the first deck is past its cross-fade, nothing added.
  deck(B, 54100, 60000);
  deck(A, 900, 60000);
  tick();
  mci.set(B, "mode", "stopped");
  tick();
  deck(A, 54100, 60000);
  tick();
  EXPECT_TRUE(has(mci.take(), "play korvane_musique_b from 100"));
}

TEST_F(MusicTest, EndedPieceWithoutSuccessorOpensTheNextOnTheSameDeck) {
  play("zen");
  mci.set(A, "mode", "stopped");
  tick();
  Keys log = mci.take();
  EXPECT_EQ(log[1], "close korvane_musique");
  EXPECT_TRUE(has(log, open("zen_eau")));
  EXPECT_TRUE(has(log, "setaudio korvane_musique volume to 0")) << "it fades in";
  EXPECT_EQ(music.playing(), "zen");

  mci.refused = {"open"};
  mci.set(A, "mode", "");
  tick();
  EXPECT_EQ(music.playing(), "");
  EXPECT_FALSE(polling());
  mci.refused.clear();
  mci.take();
  music.apply();
  EXPECT_TRUE(has(mci.take(), open("zen_pluie")))
      << "the piece that failed (zen_bambou) is skipped next time";
}

TEST_F(MusicTest, SystemSoundPlayerTakesOverWhenTheDecksRefuse) {
  mci.refused = {"play"};
  play("lune");
  EXPECT_EQ(system.log, Keys{"loop " + dir.file("lune")});
  EXPECT_EQ(music.playing(), "lune");
  int faded = 0;
  seam(music)._fade_then([&] { ++faded; });
  EXPECT_EQ(faded, 1) << "nothing plays on the decks: no fade-out";
  EXPECT_FALSE(has_fade_timer());
  seam(music)._tick();  // no poll timer was made to run it
  EXPECT_FALSE(polling());

  music.set_volume(20, false);
  EXPECT_TRUE(mci.take().empty()) << "the fallback has no volume";
  EXPECT_EQ(config["music_volume"], 20);

  music.stop();
  EXPECT_EQ(system.log.back(), "silence");
  EXPECT_TRUE(mci.take().empty());

  system.loop_ok = false;
  config["music"] = "ruisseau";
  music.apply();
  EXPECT_EQ(music.playing(), "");
  music.apply();
  EXPECT_FALSE(mci.take().empty()) << "the next apply tries again";

  system.present = false;
  music.apply();
  EXPECT_TRUE(mci.take().empty()) << "no sound player, no music";
  music.stop();
  EXPECT_TRUE(mci.take().empty()) << "stopping silence is only the poll";
}

TEST_F(MusicTest, ReviewsSilenceTheMusicUnlessAsked) {
  play("lune");
  music.enter_review();
  EXPECT_EQ(mci.take(), (Keys{"close korvane_musique", "close korvane_musique_b"}));
  music.enter_review();
  music.leave_review();
  EXPECT_TRUE(mci.take().empty());
  EXPECT_EQ(music.playing(), "");
  music.leave_review();
  EXPECT_TRUE(has(mci.take(), open("lune")));
  music.leave_review();
  EXPECT_TRUE(mci.take().empty());

  music.enter_review();
  EXPECT_EQ(mci.take(), (Keys{"close korvane_musique", "close korvane_musique_b"}))
      << "a review left once too often counts for nothing";
  music.set_review(true);
  EXPECT_EQ(config["music_review"], true);
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(has(mci.take(), open("lune")));
  music.enter_review();
  EXPECT_TRUE(mci.take().empty()) << "music goes on in review";
}

TEST_F(MusicTest, FadeOutFallsLinearlyThenRunsTheFollowUpOnce) {
  int calls = 0;
  seam(music)._fade_then([&] { ++calls; });
  EXPECT_EQ(calls, 1) << "nothing plays: at once";
  EXPECT_FALSE(has_fade_timer());

  play("lune");
  mci.set(A, "position", 3000);
  tick();
  mci.take();
  seam(music)._fade_then([&] { ++calls; });
  EXPECT_TRUE(fading());
  now += 0.75;
  fade_step();
  EXPECT_EQ(mci.take(), Keys{"setaudio korvane_musique volume to 350"}) << "half the level half way";
  now += 0.75;
  fade_step();
  EXPECT_EQ(mci.take(), (Keys{"setaudio korvane_musique volume to 0", "close korvane_musique",
                              "close korvane_musique_b"}));
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(fading());
  play("lune");
  steady();
  music.set_volume(70, false);
  EXPECT_EQ(mci.take(), Keys{"setaudio korvane_musique volume to 700"}) << "the fade-out factor is back to 1";
}

TEST_F(MusicTest, SecondFadeOutKeepsTheLevelAndOnlyTheLastFollowUpRuns) {
  const Keys half{"setaudio korvane_musique volume to 350"};
  play("lune");
  steady();
  std::string ran;
  seam(music)._fade_then([&] { ran += "first"; });
  now += 0.75;
  fade_step();
  EXPECT_EQ(mci.take(), half);
  seam(music)._fade_then([&] { ran += "second"; }, 600);
  fade_step();
  EXPECT_EQ(mci.take(), half) << "the level reached is kept";
  now += 0.15;
  fade_step();
  EXPECT_EQ(mci.take(), Keys{"setaudio korvane_musique volume to 175"}) << "a quarter of 600 ms later";
  now += 0.16;
  fade_step();
  EXPECT_EQ(ran, "second");

  // The shortest fade-out is 50 ms.
  play("lune");
  steady();
  seam(music)._fade_then(nullptr, 10);
  now += 0.025;
  fade_step();
  EXPECT_EQ(mci.take(), half);
}

TEST_F(MusicTest, ChoosingATrackSavesItAndStartsItAfterTheFadeOut) {
  play("zen");
  music.set_track("lune");
  EXPECT_EQ(config["music"], "lune");
  EXPECT_EQ(config["music_last"], "lune");
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(fading());
  EXPECT_FALSE(has(mci.log, open("lune")));
  finish_fade();
  Keys log = mci.take();
  EXPECT_TRUE(has(log, open("lune")));
  EXPECT_EQ(log.back(), "play korvane_musique repeat");
  mci.set(A, "position", 3000);
  tick();
  EXPECT_EQ(levels(mci.take()).back(), "setaudio korvane_musique volume to 700")
      << "the fade-out factor is back to 1";

  music.set_track("");
  finish_fade();
  EXPECT_EQ(config["music"], "");
  EXPECT_EQ(config["music_last"], "lune");
  EXPECT_EQ(music.playing(), "");
}

TEST_F(MusicTest, ToggleCutsOrResumesTheLastShippedChoice) {
  play("lune");
  music.toggle();
  EXPECT_EQ(config["music"], "");
  finish_fade();
  EXPECT_EQ(music.playing(), "");

  config["music_last"] = "lune";
  music.toggle();
  EXPECT_EQ(music.playing(), "lune") << "nothing to fade out: at once";

  struct Case {
    std::vector<const char*> missing;
    std::string chosen;
  };
  for (const Case& c : {Case{{"lune"}, "zen_bambou"}, Case{{"lune", "zen_bambou", "ruisseau"}, "ruisseau"}}) {
    config["music"] = "";
    music.stop();
    for (const char* k : c.missing) dir.remove(k);
    music.toggle();
    EXPECT_EQ(config["music"], c.chosen);
  }
  EXPECT_EQ(music.playing(), "") << "ruisseau is saved but not shipped";
}

TEST_F(MusicTest, BorrowingPlaysAnotherEntryAndGivesTheSettingBack) {
  const Keys half{"setaudio korvane_musique volume to 350"};
  play("zen");
  deck(A, 3000, 200000);
  tick();
  mci.take();
  const Json before = config;
  music.borrow("lofi_chat");
  EXPECT_TRUE(fading());
  now += 0.3;
  fade_step();
  EXPECT_EQ(mci.take(), half) << "600 ms when a borrowed track takes over";
  finish_fade();
  EXPECT_EQ(music.playing(), "lofi_chat");
  EXPECT_EQ(config, before);

  mci.take();
  music.borrow("lofi_chat");
  EXPECT_FALSE(fading());
  EXPECT_TRUE(mci.take().empty()) << "already playing: no break";
  music.borrow("lofi_chat", true);
  EXPECT_TRUE(fading()) << "a new game starts it again";
  finish_fade();
  EXPECT_TRUE(has(mci.take(), open("lofi_chat")));

  deck(A, 3000, 60000);
  tick();
  mci.take();
  music.borrow();
  now += 0.75;
  fade_step();
  EXPECT_EQ(mci.take(), half) << "1500 ms when the setting comes back";
  finish_fade();
  EXPECT_EQ(music.playing(), "zen");
  // Every sequence counts its started pieces together: one for zen_jardin, two for the looped
  // track, so the playlist goes on at its fourth piece.
  EXPECT_TRUE(has(mci.take(), open("zen_pluie")));

  music.borrow("inconnu");
  EXPECT_FALSE(fading()) << "an unshipped key gives back a setting that already plays";
}

TEST_F(MusicTest, VolumeIsClampedAndHeardAtOnce) {
  play("lune");
  music.set_volume(55, false);
  EXPECT_EQ(config["music_volume"], 55);
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(mci.take(), Keys{"setaudio korvane_musique volume to 0"}) << "still at the start of its fade-in";
  for (auto [value, stored] : {std::pair{130.0, 100}, {-4.0, 0}, {55.8, 55}}) {
    music.set_volume(value);
    EXPECT_EQ(config["music_volume"], stored) << value;
  }
  EXPECT_EQ(saves, 3);
  EXPECT_THROW(music.set_volume(std::nan("")), Error);
  EXPECT_EQ(config["music_volume"], 55);
}

TEST_F(MusicTest, SwitchingSoundsOnPlaysASample) {
  music.set_sfx(false);
  EXPECT_EQ(config["sfx"], false);
  EXPECT_TRUE(mci.take().empty());
  music.set_sfx(true);
  EXPECT_EQ(saves, 2);
  Keys log = mci.take();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1], open("sfx_succes", "korvane_sfx"));
}

TEST(MusicTimers, RunOnTheEventLoopAsChildrenOfTheWindow) {
  Json config{{"music", "lune"}};
  FakeMci mci;
  FakeSystemSound system;
  MusicFolder dir({"lune"});
  QObject window;
  double now = 0;
  Music music(config, nullptr, MusicOptions{&window, &mci, &system, dir.dir(), [&] { return now; }});
  music.apply();
  auto timers = window.findChildren<QTimer*>();
  ASSERT_EQ(timers.size(), 1u) << "the poll";
  EXPECT_EQ(timers[0]->interval(), 200);
  int calls = 0;
  seam(music)._fade_then([&] { ++calls; }, 10);
  timers = window.findChildren<QTimer*>();
  ASSERT_EQ(timers.size(), 2u) << "and the fade-out";
  for (QTimer* t : timers) EXPECT_FALSE(t->isSingleShot());
  EXPECT_EQ(timers[1]->interval(), 50);
  now += 0.005;
  korvane::testing::fire_timers(window, 50);
  EXPECT_EQ(calls, 0) << "half way";
  mci.take();
  now += 1.0;  // well past the end
  korvane::testing::fire_timers(window, 50);
  EXPECT_EQ(calls, 1);
  const Keys log = mci.take();
  EXPECT_NE(std::find(log.begin(), log.end(), "close korvane_musique"), log.end())
      << "the music stopped at the end of the fade";
}

}  // namespace
}  // namespace korvane
