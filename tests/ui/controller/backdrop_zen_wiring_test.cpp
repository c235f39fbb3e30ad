/*
 * Follows the background setting from the stored configuration to the widget laid behind a page,
 * then opens the zen garden. The first test writes the setting directly and calls make_backdrop,
 * while the next two go through set_backdrop, which may refuse a choice. The dashboard test then
 * watches the background's timer, which depends on the animations setting, on economy mode and on
 * the window being shown. Each test builds its controller with make() and lets pending events
 * settle before checking the result.
 */
#include <QApplication>
#include <QTimer>

#include "core/config/settings.h"
#include "fixture.h"
#include "ui/backdrop/backdrop.h"
#include "ui/controller/backdrop_wiring.h"
#include "ui/dashboard/dashboard.h"
#include "ui/kit/dialogs.h"
#include "ui/zen/sand_view.h"

namespace korvane {
namespace {

using BackdropWiring = ControllerTest;

TEST_F(BackdropWiring, TheChosenKeyGivesItsBackgroundAndTheSkyOtherwise) {
  KorvaneApp& a = make();
  settle();
  QWidget page;
  // A null kind means that no Backdrop is expected, which is how the sky is recognised here. An
  // unknown stored value must end there as well, just like "ciel".
  const std::pair<const char*, const char*> cases[] = {{"neurones", "neurones"},
                                                       {"anatomie", "anatomie"},
                                                       {"minimal", "minimal"},
                                                       {"ciel", nullptr},
                                                       {"inconnu", nullptr}};
  for (const auto& [stored, kind] : cases) {
    a.state->config[settings::BACKDROP.key] = stored;
    // The widget has both a Qt parent and a unique_ptr. This works because `page` is declared
    // first and so destroyed last: deleting the child removes it from its parent, which then has
    // nothing left to delete.
    std::unique_ptr<PageBackground> made(make_backdrop(a, &page));
    EXPECT_EQ(made->parentWidget(), &page);
    auto* b = dynamic_cast<Backdrop*>(made.get());
    if (!kind) {
      EXPECT_EQ(b, nullptr) << stored;
      continue;
    }
    ASSERT_NE(b, nullptr) << stored;
    EXPECT_EQ(b->kind, kind);
    // The net and the plates each belong to one kind, so "minimal" must have neither.
    EXPECT_EQ(b->net != nullptr, std::string(kind) == "neurones");
    EXPECT_EQ(b->plates != nullptr, std::string(kind) == "anatomie");
  }
  // A missing key is a case apart from an unknown value, and must give the sky too.
  a.state->config.erase(settings::BACKDROP.key);
  std::unique_ptr<PageBackground> fallback(make_backdrop(a, &page));
  EXPECT_EQ(dynamic_cast<Backdrop*>(fallback.get()), nullptr);
}

// No build brings the anatomy plates: choosing them says where they go and leaves the page's
// background as it was, while a background drawn by the program is taken at once.
TEST_F(BackdropWiring, ChoosingPlatesThatAreNotThereSaysWhereTheyGo) {
  KorvaneApp& a = make();
  settle();
  ASSERT_FALSE(std::filesystem::exists(plates_dir())) << "this test runs without shipped plates";
  a.set_backdrop("anatomie");
  settle();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(last_box_title(), "Planches d'anatomie");
  EXPECT_TRUE(last_box_text().contains(QString::fromStdString(plates_dir())))
      << last_box_text().toStdString();
  EXPECT_EQ(settings::BACKDROP.read(a.state->config), "ciel");
  a.set_backdrop("minimal");
  settle();
  // `boxes` keeps the earlier message, so a count still at 1 means that choosing "minimal" opened
  // none.
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(settings::BACKDROP.read(a.state->config), "minimal");
}

TEST_F(BackdropWiring, TheDashboardLaysTheChosenBackgroundAndEconomyStopsIt) {
  KorvaneApp& a = make();  // animations off: the page switch happens at once
  a.set_backdrop("minimal");
  settle();
  a.window->show();
  a.show_dashboard();
  settle();
  ASSERT_TRUE(a.dashboard);
  auto* b = dynamic_cast<Backdrop*>(a.dashboard->sky());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->kind, "minimal");
  EXPECT_TRUE(b->isVisible());
  EXPECT_FALSE(b->timer->isActive());  // shown while the animations are off
  // The configuration is changed directly, so the set_sky_eco call that follows is what brings the
  // running background in line with it.
  a.state->config["animations"] = true;
  a.set_sky_eco(false);
  EXPECT_TRUE(b->timer->isActive());
  a.set_sky_eco(true);
  EXPECT_FALSE(b->timer->isActive());
  a.set_sky_eco(false);
  EXPECT_TRUE(b->timer->isActive());
  // Hiding the window must stop the timer even with economy mode off and animations on.
  a.window->hide();
  EXPECT_FALSE(b->timer->isActive());
}

TEST_F(BackdropWiring, TheZenGardenOpensThroughTheControllerAndCloses) {
  real_window("jardin");
  KorvaneApp& a = make();
  settle();
  QString title;
  // The dialog is inspected and accepted inside the runner, so open() returns with the garden
  // already closed and the previous runner can be put back at once.
  const ModalRunner previous = set_modal_runner([&title](QDialog& dlg) {
    title = dlg.windowTitle();
    EXPECT_NE(dlg.findChild<SandView*>(), nullptr);
    dlg.accept();
    return dlg.result();
  });
  a.open("jardin");
  set_modal_runner(previous);
  EXPECT_EQ(title, "Jardin zen");
  EXPECT_TRUE(std::filesystem::exists(a.state->data_dir() + "/jardin_zen.json"));
  settle();
}

}  // namespace
}  // namespace korvane
