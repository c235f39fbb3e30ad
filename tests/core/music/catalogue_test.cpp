/*
 * Pins down how a key becomes a file of the music folder and how that file becomes the command
 * strings sent to a sound device. The folder, the device and the system's sound player are test
 * doubles, so the tests choose which files exist and which commands are refused, then read the
 * command log. Taking the log empties it, so a later check sees just the commands sent since the
 * last one.
 */
#include "core/music/catalogue.h"

#include <gtest/gtest.h>

#include "../../support/fake_sound.h"

namespace korvane::music {
namespace {

using korvane::testing::FakeMci;
using korvane::testing::FakeSystemSound;
using korvane::testing::MusicFolder;
using Keys = std::vector<std::string>;

TEST(Catalogue, ItemsKeepTheShippedPiecesInPlaylistOrder) {
  MusicFolder all({"zen_jardin", "zen_eau", "zen_bambou", "zen_pluie", "lune"});
  EXPECT_EQ(items("zen", all.dir()), (Keys{"zen_jardin", "zen_eau", "zen_bambou", "zen_pluie"}));
  EXPECT_EQ(items("lune", all.dir()), Keys{"lune"});
  EXPECT_EQ(items("ruisseau", all.dir()), Keys{});
  EXPECT_TRUE(exists("zen", all.dir()));
  EXPECT_FALSE(exists("ruisseau", all.dir()));

  MusicFolder some({"zen_pluie", "zen_eau"});
  // The folder was given rain before water, yet water comes first: the order is the catalogue's,
  // and missing pieces are skipped without leaving a gap.
  EXPECT_EQ(items("zen", some.dir()), (Keys{"zen_eau", "zen_pluie"}));
  EXPECT_TRUE(exists("zen", some.dir()));

  // Presence is looked at on every query.
  some.remove("zen_eau");
  some.remove("zen_pluie");
  EXPECT_FALSE(exists("zen", some.dir()));
}

TEST(Catalogue, AnyKeyWithAFileCountsAndNothingLeadsOutOfTheFolder) {
  MusicFolder dir({"lune", "sfx_badge", "autre"});
  EXPECT_EQ(path("lune", dir.dir()), dir.file("lune"));
  EXPECT_EQ(path("ruisseau", dir.dir()), dir.file("ruisseau")) << "the path does not depend on the file";
  // A key outside the catalogue plays when its file is there.
  EXPECT_EQ(items("autre", dir.dir()), Keys{"autre"});
  EXPECT_TRUE(exists("autre", dir.dir()));
  EXPECT_TRUE(exists("sfx_badge", dir.dir()));
  EXPECT_FALSE(exists("absente", dir.dir()));
  // A setting can hold anything: what is not a key never becomes a path, so no setting leads out
  // of the music folder.
  for (const char* bad : {"", "../lune", "a/b", "Lune", "lune.wav", "lu\"ne", "zen eau"})
    EXPECT_EQ(path(bad, dir.dir()), "") << bad;
  for (const char* not_music : {"", "../musique/lune", "zen/../lune", "Autre", "autre.wav"})
    EXPECT_FALSE(exists(not_music, dir.dir())) << not_music;
}

TEST(Catalogue, AvailableNeedsASoundPlayerAndOneShippedEntry) {
  FakeSystemSound system;
  MusicFolder empty;
  EXPECT_FALSE(available(system, empty.dir()));
  EXPECT_FALSE(available(system, empty.dir() + "/absent"));
  // Effects alone do not count as music, even though exists() accepts an effect's key when its
  // file is there.
  MusicFolder sounds_only({"sfx_succes", "sfx_badge"});
  EXPECT_FALSE(available(system, sounds_only.dir()));
  for (const char* one : {"ruisseau", "zen_pluie", "kalimba_pop"}) {
    MusicFolder dir({one});
    EXPECT_TRUE(available(system, dir.dir())) << one;
    // The same folder is asked again without a player, so the change of answer can come from the
    // player alone. It is put back for the next key.
    system.present = false;
    EXPECT_FALSE(available(system, dir.dir())) << one;
    system.present = true;
  }
}

TEST(Catalogue, CommandStringsQuoteTheFileOrRefuseIt) {
  EXPECT_EQ(open_command("/opt/prog/musique/lune.wav", ALIAS),
            "open \"/opt/prog/musique/lune.wav\" type mpegvideo alias korvane_musique");
  // The file name sits between double quotes in the command, so a quote or a line break inside it
  // would end the name or the command early. The empty string stands for the refusal.
  EXPECT_EQ(open_command("/home/x\"y/lune.wav", ALIAS), "");
  EXPECT_EQ(open_command("/home/x\ny/lune.wav", ALIAS), "");
  EXPECT_EQ(play_command(ALIAS_B, 180, false), "play korvane_musique_b from 180");
  // A start of 0 adds no "from" part; 180 above does.
  EXPECT_EQ(play_command(ALIAS, 0, true), "play korvane_musique repeat");
  EXPECT_EQ(setaudio_command(SFX_ALIAS, 800), "setaudio korvane_sfx volume to 800");

  FakeMci mci;
  EXPECT_FALSE(_mci(mci, open_command("/x\"y.wav", ALIAS)));
  EXPECT_TRUE(mci.log.empty()) << "an unquotable file is never sent";
}

TEST(Catalogue, StatusRepliesReadAsMilliseconds) {
  FakeMci mci;
  struct Case {
    const char* reply;
    std::optional<long long> value;
  };
  // The whole reply must be a number: "12ab" gives no value rather than 12.
  for (const Case& c : {Case{"12", 12}, Case{"", std::nullopt}, Case{"12ab", std::nullopt},
                        Case{"playing", std::nullopt}, Case{"200000", 200000}}) {
    mci.set("korvane_musique", "position", c.reply);
    EXPECT_EQ(_mci_ms(mci, "position"), c.value) << c.reply;
  }
  mci.set("korvane_musique_b", "mode", "playing");
  EXPECT_EQ(_mci_mode(mci, ALIAS_B), "playing");
  EXPECT_EQ(mci.log.back(), "status korvane_musique_b mode");

  MciSink& inert = default_mci();  // may be the real layer: an unopened alias answers nothing
  EXPECT_EQ(_mci_status(inert, "position", "jamais_ouvert"), "");
  EXPECT_EQ(_mci_ms(inert, "length", "jamais_ouvert"), std::nullopt);
}

class SfxTest : public ::testing::Test {
 protected:
  FakeMci mci;
  FakeSystemSound system;
  MusicFolder dir{{"sfx_succes", "sfx_badge"}};
  void play(const Json& config, const char* kind) { sfx(config, kind, mci, system, dir.dir()); }
};

TEST_F(SfxTest, PlaysOverTheMusicOnItsOwnAlias) {
  play(Json::object(), "badge");
  // The alias is closed first because it may still be held by the previous effect, and the volume
  // is set between open and play so that the sound starts at the right level.
  EXPECT_EQ(mci.take(), (Keys{"close korvane_sfx",
                              "open \"" + dir.file("sfx_badge") + "\" type mpegvideo alias korvane_sfx",
                              "setaudio korvane_sfx volume to 800", "play korvane_sfx"}));
  mci.refused = {"open"};
  play(Json{{"sfx", true}}, "succes");
  EXPECT_EQ(mci.take().size(), 2u) << "a refused open ends it after close and open";
}

// Each call has one reason to stay silent, and the log is read once at the end: not even the
// leading close may be sent.
TEST_F(SfxTest, StaysSilentWhenOffUnknownOrUnshipped) {
  play(Json{{"sfx", false}}, "succes");
  play(Json::object(), "fanfare");
  play(Json::object(), "");
  dir.remove("sfx_badge");
  play(Json::object(), "badge");
  system.present = false;
  play(Json::object(), "succes");
  EXPECT_TRUE(mci.log.empty());
}

}  // namespace
}  // namespace korvane::music
