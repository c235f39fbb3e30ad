#include <QTimer>
#include <fstream>

#include "core/server/friends.h"
#include "fixture.h"
#include "ui/dashboard/dashboard.h"
#include "ui/home/home.h"
#include "ui/sky/cloud_sky.h"

namespace korvane {
namespace {

using SkyWiring = ControllerTest;

TEST_F(SkyWiring, BothPagesLieOnTheAnimatedSky) {
  KorvaneApp& a = make();
  ASSERT_TRUE(a.home);
  auto* home_sky = dynamic_cast<CloudSky*>(a.home->sky);
  ASSERT_NE(home_sky, nullptr);
  EXPECT_TRUE(home_sky->covers) << "the page gives the sky its cards";
  EXPECT_EQ(home_sky->parentWidget(), a.home.data());
  EXPECT_TRUE(home_sky->isVisible());

  Dashboard* d = a.ensure_dashboard();
  ASSERT_NE(d, nullptr);
  auto* dash_sky = dynamic_cast<CloudSky*>(d->sky());
  ASSERT_NE(dash_sky, nullptr);
  a.show_dashboard();
  settle();
  EXPECT_FALSE(home_sky->timer->isActive()) << "a hidden sky runs no timer";
  EXPECT_FALSE(home_sky->isVisible());

  // The student adopts a cat: both skies read it again.
  a.state->config["pet"] = Json{{"name", "Mistigri"}, {"coat", "roux"}};
  a.refresh_pet();
  ASSERT_TRUE(home_sky->scene.pet.has_value());
  EXPECT_EQ(home_sky->scene.pet->name, "Mistigri");
  EXPECT_TRUE(dash_sky->scene.pet.has_value());
}

// The friends unit reaches the sky only through the controller's slot: a visit lands on a shown,
// running animated sky with the student's own cat, never on another background.
TEST_F(SkyWiring, AFriendsCatVisitsTheShownSky) {
  KorvaneApp& a = make();
  auto* sky = dynamic_cast<CloudSky*>(a.home->sky);
  ASSERT_NE(sky, nullptr);
  amis::FriendVisit visit{"f1", pet::look_of("noir", "adulte"), "Le chat de Lina passe te voir\u00a0!"};
  a.state->config["pet"] = Json{{"name", "Mistigri"}, {"coat", "roux"}};  // the cat it visits
  a.refresh_pet();
  PageBackground plain;
  EXPECT_FALSE(a.services.sky_start_visit(&plain, visit));
  sky->timer->stop();
  EXPECT_FALSE(a.services.sky_start_visit(sky, visit));  // a stopped sky would never move it
  sky->timer->start();
  EXPECT_TRUE(a.services.sky_start_visit(sky, visit));
  ASSERT_TRUE(sky->scene.visitor.has_value());
  EXPECT_FALSE(a.services.sky_start_visit(sky, visit));  // one visitor at a time
}

TEST_F(SkyWiring, OtherBackdropsKeepTheirStandIn) {
  std::ofstream(CONFIG_FILE(), std::ios::binary) << R"({"backdrop": "minimal"})";
  KorvaneApp& a = make();
  ASSERT_TRUE(a.home && a.home->sky);
  EXPECT_EQ(dynamic_cast<CloudSky*>(a.home->sky), nullptr);
}

}  // namespace
}  // namespace korvane
