/*
 * Opens the badge and exam windows through the controller's wiring, then checks that a grade's
 * counts reach the configuration file. The window test answers dialogs with a temporary modal
 * runner and puts the previous one back before going on to the badge strip. The grading test
 * drives a real session, makes one of its hooks throw and reads the file back from disk, not from
 * memory.
 */
#include <QDialog>
#include <QFile>
#include <stdexcept>

#include "core/play/minijeu.h"
#include "fixture.h"
#include "ui/controller/badges_wiring.h"
#include "ui/kit/dialogs.h"
#include "ui/play/badges_ui.h"

namespace korvane {
namespace {

using BadgesWiring = ControllerTest;

// Pending writes are finished first, otherwise an older file could be read. A file that cannot be
// opened gives a null value.
Json config_on_disk(AppState& st) {
  st.finish_writes();
  QFile f(QString::fromStdString(st.config_file()));
  if (!f.open(QIODevice::ReadOnly)) return Json();
  return Json::parse(f.readAll().toStdString());
}

TEST_F(BadgesWiring, BothWindowsOpenAndCloseThroughTheController) {
  KorvaneApp& a = make();
  std::vector<QString> titles;
  const auto previous = set_modal_runner([&](QDialog& d) {
    d.show();
    titles.push_back(d.windowTitle());
    d.accept();
    return d.result();
  });
  DashboardNeighbours n = dashboard_neighbours(a);
  n.badges_dialog();
  exams_dialog(badges_host(a), [] {});
  set_modal_runner(previous);
  EXPECT_EQ(titles, (std::vector<QString>{"Mes badges", "Mes examens"}));

  int clicks = 0;
  QWidget holder;
  // The click handler passed in must be reached through the real strip's signal: one emit, one
  // call.
  BadgeStripParts strip = n.make_badge_strip(&holder, [&] { ++clicks; });
  auto* real = qobject_cast<BadgeStrip*>(strip.widget);
  ASSERT_TRUE(real);
  EXPECT_TRUE(real->compact);
  EXPECT_EQ(real->badge_size, 30);
  emit real->clicked();
  EXPECT_EQ(clicks, 1);
  strip.refresh();
}

// The grading step: a hook that fails does not keep the others' counts from the file, since the
// badges' hook ends every grade with the configuration saved.
TEST_F(BadgesWiring, EachGradesCountsReachTheFileWhenAHookThrows) {
  KorvaneApp& a = make();
  add_module("M", {due_card("q1"), due_card("q2")});
  a.start_srs();
  auto windows = a.window->findChildren<SrsWindow*>();
  ASSERT_EQ(windows.size(), 1);
  SrsWindow* session = windows[0];
  // The hook is replaced on the session's own services, once the window exists, so that it throws
  // during the grade below.
  session->app.services.pet_on_rating = [](AppState&, QWidget*) -> int { throw std::runtime_error("chat"); };
  session->show_answer();
  session->rate(srs::Grade::good);
  const Json disk = config_on_disk(*a.state);
  EXPECT_EQ(disk["minijeu"]["count"], 1);
  EXPECT_EQ(disk["good_run"], 1);
  // The single grade counts once, leaving 29 cards to go.
  EXPECT_EQ(minijeu::fiches_to_next(*a.state), 29);
}

}  // namespace
}  // namespace korvane
