#include <QApplication>
#include <QTimer>

#include "core/srs/srs_windows.h"
#include "fixture.h"
#include "ui/controller/srs_windows_wiring.h"
#include "ui/srs_windows/ahead.h"
#include "ui/srs_windows/regularity.h"
#include "ui/srs_windows/session_summary.h"
#include "ui/srs_windows/srs_settings.h"

namespace korvane {
namespace {

using SrsWindowsOpen = ControllerTest;

// Closes the modal window once it runs, and notes its title.
void close_when_open(std::vector<QString>& titles) {
  QTimer::singleShot(0, qApp, [&titles] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) {
      titles.push_back("(none)");
      return;
    }
    titles.push_back(w->windowTitle());
    w->close();
  });
}

TEST_F(SrsWindowsOpen, EachWindowOpensThroughTheControllerAndCloses) {
  const ControllerServices real = default_services();
  services.srs_settings_dialog = real.srs_settings_dialog;
  services.regularity_dialog = real.regularity_dialog;
  services.ahead_dialog = real.ahead_dialog;
  KorvaneApp& a = make();
  settle();
  add_module("Cœur", {{{"question", "q"}, {"due_date", "2999-01-01"}}});
  std::vector<QString> titles;
  const Json before = a.state->config;
  close_when_open(titles);
  a.open("srs_settings");
  close_when_open(titles);
  a.open("regularity");
  close_when_open(titles);
  a.open("ahead");
  close_when_open(titles);
  a.start_srs();  // nothing due: the congratulation
  close_when_open(titles);
  session_summary(srs_windows_host(a), a.window.get(), {{"counts", {{"good", 2}}}, {"remaining", 0}});
  EXPECT_EQ(titles, (std::vector<QString>{"Réglages de la révision", "Régularité", "Réviser en avance",
                                          "Réviser en avance", "Session terminée"}));
  // Opening and closing wrote none of the windows' keys.
  for (const char* key : srs_windows::SAVED_KEYS)
    EXPECT_EQ(a.state->config.contains(key), before.contains(key)) << key;
  EXPECT_FALSE(a.state->config.contains("ahead_days"));
  settle();
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST_F(SrsWindowsOpen, PauseIsOfferedOnlyWithAnAdoptedCatAndAGameInReserve) {
  KorvaneApp& a = make();
  settle();
  const SrsWindowsHost host = srs_windows_host(a);
  const Json adopted = {{"name", "Mochi"}, {"coat", "tigre"}};
  struct Case {
    const char* name;
    const char* release;
    Json pet;
    int tokens;
    bool playable;
  } cases[] = {{"all there", "2000-01-01", adopted, 1, true},
               {"no game left", "2000-01-01", adopted, 0, false},
               {"no cat", "2000-01-01", Json::object(), 2, false},
               {"not released yet", "2999-01-01", adopted, 2, false}};
  for (const auto& c : cases) {
    a.state->config["pet_release"] = c.release;
    a.state->config["pet"] = c.pet;
    a.state->config["minijeu"] = {{"tokens", c.tokens}};
    EXPECT_EQ(host.can_play(), c.playable) << c.name;
  }
  EXPECT_EQ(host.describe("inconnu").name, "inconnu");
  EXPECT_EQ(host.describe("inconnu").icon, "🏅");
}

}  // namespace
}  // namespace korvane
