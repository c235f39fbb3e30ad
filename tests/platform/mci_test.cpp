#include "platform/mci.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace korvane {
namespace {

using Verb = MciCommand::Verb;

TEST(ParseMci, ReadsEveryFormTheProgramSends) {
  auto open = parse_mci("open \"/opt/prog/musique/lune.wav\" type mpegvideo alias korvane_musique");
  ASSERT_TRUE(open);
  EXPECT_EQ(open->verb, Verb::open);
  EXPECT_EQ(open->file, "/opt/prog/musique/lune.wav");
  EXPECT_EQ(open->alias, "korvane_musique");

  auto spaced = parse_mci("open \"/mes sons/l'été.wav\" type mpegvideo alias korvane_sfx");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->file, "/mes sons/l'été.wav");

  auto vol = parse_mci("setaudio korvane_musique_b volume to 495");
  ASSERT_TRUE(vol);
  EXPECT_EQ(vol->verb, Verb::setaudio_volume);
  EXPECT_EQ(vol->alias, "korvane_musique_b");
  EXPECT_EQ(vol->volume, 495);

  auto play = parse_mci("play korvane_musique from 180 repeat");
  ASSERT_TRUE(play);
  EXPECT_EQ(play->verb, Verb::play);
  EXPECT_EQ(play->from, 180);
  EXPECT_TRUE(play->repeat);

  auto plain = parse_mci("play korvane_sfx");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->from, 0);
  EXPECT_FALSE(plain->repeat);

  auto status = parse_mci("status korvane_musique length");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->verb, Verb::status);
  EXPECT_EQ(status->what, "length");

  EXPECT_EQ(parse_mci("set korvane_musique time format milliseconds")->verb, Verb::set_time_format);
  EXPECT_EQ(parse_mci("close korvane_musique")->verb, Verb::close);
  EXPECT_EQ(parse_mci("stop korvane_musique")->verb, Verb::stop);
}

TEST(ParseMci, RefusesWhatItDoesNotKnowInsteadOfGuessing) {
  const char* bad[] = {
      "",
      "open \"/a.wav\" type mpegvideo alias",       // no alias
      "open \"/a.wav\" type mpegvideo alias x y",   // trailing words
      "open \"/a.wav\" type waveaudio alias x",     // another device type
      "open \"/a.wav type mpegvideo alias x",       // unterminated quote
      "open \"\" type mpegvideo alias x",           // no file
      "open \"/a\".wav\" type mpegvideo alias x",   // a quote inside the path
      "open \"/a\nb.wav\" type mpegvideo alias x",  // control character in the path
      "open /a.wav type mpegvideo alias x",         // path not quoted
      "play korvane musique",                       // alias with a space: two words
      "play korvane-musique",                       // not a plain word
      "play x from",                                // position missing
      "play x from -5",                             // negative position
      "play x repeat from 10",                      // wrong order
      "setaudio x volume to 1001",                  // beyond the scale
      "setaudio x volume to loud",
      "status x volume",  // not a query we answer
      "delete x",
      "close",
  };
  for (const char* cmd : bad) EXPECT_FALSE(parse_mci(cmd)) << cmd;
}

class QtMciTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    file = dir.filePath("lune.wav").toStdString();
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  std::string open_cmd(const std::string& path, const std::string& alias) {
    return "open \"" + path + "\" type mpegvideo alias " + alias;
  }
  QTemporaryDir dir;
  std::string file;
};

TEST_F(QtMciTest, KeepsTrackOfAliasesAndAnswersInCommandTerms) {
  QtMci mci([] { return false; });  // no sound output, as on a headless machine
  EXPECT_EQ(mci.send(open_cmd(dir.filePath("absent.wav").toStdString(), "m")).code, MCI_NO_FILE);
  EXPECT_EQ(mci.send("status m mode").code, MCI_NO_ALIAS);
  EXPECT_EQ(mci.send("status m mode").text, "");

  ASSERT_TRUE(mci.send(open_cmd(file, "m")).ok());
  EXPECT_EQ(mci.send(open_cmd(file, "m")).code, MCI_ALIAS_IN_USE);
  EXPECT_TRUE(mci.send("set m time format milliseconds").ok());
  EXPECT_TRUE(mci.send("setaudio m volume to 350").ok());
  EXPECT_EQ(mci.send("status m mode").text, "stopped");
  EXPECT_EQ(mci.send("status m position").text, "0");
  EXPECT_EQ(mci.send("status m length").code, MCI_NOT_READY);  // an empty file has no length

  // Without an output every play is refused, so callers fall back exactly as with a bad device.
  EXPECT_EQ(mci.send("play m repeat").code, MCI_NO_OUTPUT);
  EXPECT_EQ(mci.send("status m mode").text, "stopped");

  EXPECT_EQ(mci.send("play m; close m").code, MCI_BAD_COMMAND);
  EXPECT_TRUE(mci.send("close m").ok());
  EXPECT_EQ(mci.send("close m").code, MCI_NO_ALIAS);
  EXPECT_TRUE(mci.send(open_cmd(file, "m")).ok()) << "a closed alias can be opened again";
}

TEST_F(QtMciTest, FallbackPlayerRefusesWithoutOutputOrFile) {
  QtSystemSound silent([] { return false; });
  EXPECT_TRUE(silent.available());
  EXPECT_FALSE(silent.loop(file));
  silent.silence();

  QtSystemSound output([] { return true; });
  EXPECT_FALSE(output.loop(dir.filePath("absent.wav").toStdString()));
  output.silence();
}

TEST(DefaultMci, IsUsableWhateverTheMachineHas) {
  // Whether or not the machine has a sound device, a query on an alias never opened fails
  // quietly and the same objects come back on every call.
  MciSink& mci = default_mci();
  EXPECT_EQ(&mci, &default_mci());
  EXPECT_FALSE(mci.send("status korvane_musique mode").ok());
  EXPECT_FALSE(default_system_sound().loop("/nonexistent/lune.wav"));
}

}  // namespace
}  // namespace korvane
