#include <QImage>
#include <QTest>

#include "fixture.h"
#include "ui/home/home.h"
#include "ui/play/avatar_portrait.h"

namespace korvane {
namespace {

using HomePortrait = ControllerTest;

QImage shot(QWidget* w) {
  QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  w->render(&img);
  return img;
}

TEST_F(HomePortrait, TheHomePageShowsTheCharacterAndOpensTheProfileFromIt) {
  KorvaneApp& a = make();
  a.show_home();
  settle();
  auto* portrait = qobject_cast<AvatarPortrait*>(a.home->portrait);
  ASSERT_TRUE(portrait);
  EXPECT_EQ(portrait->size(), QSize(122, 122));
  const QImage before = shot(portrait);

  // The profile window (recorded here) saves a new look; the page's refresh shows it at once.
  a.state->config["avatar"] = Json{{"sexe", "h"}, {"style", "barbe"}, {"bloc", "bordeaux"}};
  QTest::mouseRelease(portrait, Qt::LeftButton);
  EXPECT_TRUE(called("profile"));
  settle();
  EXPECT_NE(shot(portrait), before);
  AvatarPortrait fresh(*a.state, *a.theme, 122);
  EXPECT_EQ(shot(portrait), shot(&fresh));
  a.window->close();
  settle();
}

// The greeting says the name the student chose, once the page refreshes after the profile's save.
TEST_F(HomePortrait, TheGreetingUsesTheSavedName) {
  KorvaneApp& a = make();
  a.show_home();
  settle();
  EXPECT_TRUE(a.home->hello_label->text().contains(QStringLiteral("Docteur")));
  a.state->config["avatar"] = Json{{"nom", "  Léa <b>  "}};
  a.home->refresh();
  settle();
  EXPECT_TRUE(a.home->hello_label->text().contains(QStringLiteral("Léa <b>")))
      << a.home->hello_label->text().toStdString();
  EXPECT_EQ(a.home->hello_label->textFormat(), Qt::PlainText);
  a.window->close();
  settle();
}

}  // namespace
}  // namespace korvane
