/*
 * Checks message cards at three levels: the dialog built from a JSON message, the queue that opens
 * unseen messages, and the animated Party background. The fixture puts an AppState on a temporary
 * folder, and its host answers each dialog in place of a modal loop, noting the title, so
 * show_next can run straight through. Tests that build a card directly bypass that answer and own
 * the dialog. The frame test needs no state and compares painted images pixel by pixel.
 */
#include "ui/messages/message_card.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/server/messages.h"
#include "core/state/state.h"
#include "core/storage/json_format.h"
#include "ui/kit/theme.h"
#include "ui/messages/party.h"

namespace korvane {
namespace {

// The cards over a real state and a bare main window, each card answered by the test as it runs.
class MessagesTestHost : public MessagesHost {
 public:
  AppState* st = nullptr;
  QWidget* window = nullptr;
  Theme light{"clair"};
  // Must be set before a card is run: calling an empty std::function throws.
  std::function<int(QDialog*)> answer;

  AppState& state() const override { return *st; }
  const Theme& theme() const override { return light; }
  QWidget* main_window() const override { return window; }
  void confetti(QWidget*) override {}
  void sfx(const QString&) override {}
  int exec(QDialog* dialog) override { return answer(dialog); }
};

struct CardTest : ::testing::Test {
  // Declared before the state, so it is destroyed after it and the folder outlives its user.
  QTemporaryDir dir;
  std::unique_ptr<AppState> state;
  QWidget main;
  MessagesTestHost host;
  std::vector<std::string> shown;

  void SetUp() override {
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.notifier = [](const Notice&) {};
    state = std::make_unique<AppState>(o);
    host.st = state.get();
    host.window = &main;
    // The title is read while the dialog is still alive; only the text is kept, for checking the
    // order afterwards.
    host.answer = [this](QDialog* d) {
      shown.push_back(d->findChild<QLabel*>("title")->text().toStdString());
      return 0;
    };
  }
  // The active list is not held by the fixture's state, so it is emptied here to keep one test's
  // messages out of the next.
  void TearDown() override { messages::set_active(Json::array()); }
};

TEST_F(CardTest, TextsAndHeightsByStyle) {
  state->config["avatar"] = Json{{"nom", "Lina"}};
  state->history().days() = Json{{"2026-03-13", 120}};
  struct Case {
    const char* message;
    const char* title;
    const char* button;
    bool stats;
    int top;
  } cases[] = {
      {R"({"id":1,"style":"anniversaire","texte":"Bravo {prenom}"})", "🎂 Joyeux anniversaire, Lina !",
       "Merci ❤️", true, 175},
      {R"({"id":2,"style":"felicitations"})", "💌 Un message pour vous", "Merci", false, 40},
      {R"({"id":3,"style":"autre","titre":"<b>{prenom}</b>"})", "<b>Lina</b>", "Merci", false, 40},
  };
  for (const auto& c : cases) {
    std::unique_ptr<QDialog> d(make_card_dialog(host, parse_json(c.message)));
    auto* title = d->findChild<QLabel*>("title");
    EXPECT_EQ(title->text().toStdString(), c.title);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);  // server texts are never markup
    bool found = false;
    for (auto* b : d->findChildren<QPushButton*>()) found |= b->text() == QString::fromUtf8(c.button);
    EXPECT_TRUE(found) << c.message;
    EXPECT_EQ(d->findChild<QLabel*>("stats") != nullptr, c.stats);
    EXPECT_EQ(d->layout()->contentsMargins().top(), c.top);
    EXPECT_EQ(d->height(), 520) << c.message;
    EXPECT_EQ(d->findChild<Party*>("party")->geometry(), QRect(0, 0, 620, 520));
  }
  std::unique_ptr<QDialog> d(make_card_dialog(host, parse_json(R"({"id":4,"style":"anniversaire"})")));
  EXPECT_EQ(d->findChild<QLabel*>("stats")->text(), "📚 120 fiches révisées");
  // 1500 times a four-character word gives 6000 characters, enough to take the card from 520 to
  // 860 high.
  Json tall = Json{{"id", 5}};
  std::string words;
  for (int i = 0; i < 1500; ++i) words += "mot ";
  tall["texte"] = words;
  d.reset(make_card_dialog(host, tall));
  EXPECT_EQ(d->height(), 860);
}

TEST_F(CardTest, BirthdayFiguresAgreeWithTheirCounts) {
  struct Case {
    Json history;
    QString line;
  } cases[] = {
      {Json{{state->today(), 1}}, "📚 1 fiche révisée   ·   🔥 1 jour d'affilée"},
      {Json::object(), "📚 0 fiche révisée"},
      {Json{{"2020-01-01", 1234}}, QStringLiteral("📚 1\u202F234 fiches révisées")},
  };
  // One review today gives the singular and a one-day streak; an empty history keeps the singular
  // for 0 and drops the streak; 1234 reviews on an old day are grouped with a narrow no-break
  // space, also without a streak.
  for (const auto& c : cases) {
    state->history().days() = c.history;
    std::unique_ptr<QDialog> d(make_card_dialog(host, parse_json(R"({"id":4,"style":"anniversaire"})")));
    EXPECT_EQ(d->findChild<QLabel*>("stats")->text(), c.line) << c.history.dump();
  }
}

TEST_F(CardTest, UnseenMessagesOpenOnceEachInOrderAndWaitForAModal) {
  messages::set_active(
      parse_json(R"([{"id":1,"titre":"un"},{"id":2,"titre":"deux"},{"id":3,"titre":"trois"}])"));
  // Message 2 counts as already seen, so only 1 and 3 are left to open.
  state->config["messages_vus"] = Json::array({2});
  QDialog modal(&main);
  modal.setWindowModality(Qt::ApplicationModal);
  modal.show();
  // Without a modal window really up, the empty list checked below would prove nothing.
  ASSERT_TRUE(QApplication::activeModalWidget());
  show_next(host);
  EXPECT_TRUE(shown.empty());  // waits while another window is modal
  modal.hide();
  // Four calls for two unseen messages: the surplus ones must open nothing.
  for (int i = 0; i < 4; ++i) show_next(host);
  EXPECT_EQ(shown, (std::vector<std::string>{"un", "trois"}));
  // Ids are appended in the order shown, after the one already there.
  EXPECT_EQ(state->config["messages_vus"], Json::array({2, 1, 3}));
}

TEST_F(CardTest, TheBackgroundTicksOnlyWhileShownAndBalloonsWrap) {
  Party simple(QStringLiteral("simple"));
  EXPECT_TRUE(simple.balloons.empty());
  Party birthday(QStringLiteral("anniversaire"));
  birthday.resize(620, 520);
  ASSERT_EQ(birthday.balloons.size(), 9u);
  EXPECT_FALSE(birthday.timer->isActive());
  birthday.show();
  EXPECT_TRUE(birthday.timer->isActive());
  EXPECT_EQ(birthday.timer->interval(), 40);
  birthday.hide();
  EXPECT_FALSE(birthday.timer->isActive());
  // One step at this speed carries the balloon past the top limit, and it must come back at
  // exactly 1.15. The timer is stopped by now, so the direct call is the only step.
  birthday.balloons[0].y = -0.199;
  birthday.balloons[0].v = 0.07;
  birthday.step();
  EXPECT_DOUBLE_EQ(birthday.balloons[0].y, 1.15);
  QImage img(620, 520, QImage::Format_ARGB32);
  birthday.render(&img);
  EXPECT_EQ(img.pixelColor(310, 2).name(), QColor("#FFE4EC").name());
}

// Each step repaints only what moved: a frame built step by step from the steps' regions must be
// the frame painted whole, balloons wrapping from the top to the bottom included.
TEST(PartyFrames, RepaintingWhatMovedGivesTheWholeFrame) {
  Party party(QStringLiteral("anniversaire"));
  party.resize(560, 420);
  party.balloons[0].y = -0.15;  // about to wrap
  party.balloons[1].y = 0.3;    // passing behind the cake
  // Twice the widget's size with a ratio of 2, so the regions are also tested where one logical
  // pixel covers four real ones.
  QImage kept(party.size() * 2, QImage::Format_ARGB32_Premultiplied);
  kept.setDevicePixelRatio(2);
  party.render(&kept);
  for (int i = 0; i < 60; ++i) {
    party.step();
    // Keeps the final comparison meaningful: repainting the whole widget at each step would pass
    // it trivially.
    EXPECT_LT(party.last_dirty.boundingRect().height() * party.last_dirty.boundingRect().width(), 560 * 420);
    // render places the region's top-left corner at the given offset, so passing that same corner
    // keeps the pixels in place. The empty flags leave out the window background and children.
    party.render(&kept, party.last_dirty.boundingRect().topLeft(), party.last_dirty, {});
  }
  QImage whole(kept.size(), kept.format());
  whole.setDevicePixelRatio(2);
  party.render(&whole);
  // No step runs between the two images, so a pixel that a step changed but left out of its region
  // shows up here as a stale one.
  EXPECT_EQ(kept, whole);
}

}  // namespace
}  // namespace korvane
