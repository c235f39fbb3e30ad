// The pages keep up with what changes under them without a click: the day at midnight, and the
// review marks of the table when a folder out of review goes.
#include <QLabel>
#include <QTimer>

#include "core/clock/clock.h"
#include "core/dashboard/fiche_rows.h"
#include "core/state/folders.h"
#include "fixture.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/fiches_block.h"
#include "ui/dashboard/page_header.h"
#include "ui/home/home.h"

namespace korvane {
namespace {

// Runs the controller on a clock the test moves by hand, and reads the dashboard's header line and
// the table's review marks. Nothing waits for real time: a test sets the clock, then fires the day
// timer itself.
class PagesFollow : public ControllerTest {
 protected:
  std::shared_ptr<ManualClock> clock =
      std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 30)));  // a Monday
  void SetUp() override {
    ControllerTest::SetUp();
    // The clock is shared with the fixture, so moving it after make() also moves the controller's
    // time. It has to be in the services before make() is called.
    services.clock = clock;
  }
  QString header_line() const { return app->dashboard->head().stats_line->text(); }
  std::vector<QString> marks() const {
    std::vector<QString> out;
    for (const FicheRowRef& r : app->dashboard->block().table->model->rows()) out.push_back(r->due);
    return out;
  }
};

TEST_F(PagesFollow, ThePageShownTurnsToTheNewDayAtMidnight) {
  for (const bool on_dashboard : {false, true}) {
    SCOPED_TRACE(on_dashboard ? "dashboard" : "home");
    // The previous pass left the clock on the 29th, so each pass sets it back.
    clock->set_now(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 30)));
    KorvaneApp& a = make();
    add_module("Cardio",
               {{{"type", "standard"}, {"question", "q"}, {"reponse", "r"}, {"due_date", "2026-12-29"}}});
    for (int i = 0; i < 3; ++i) a.state->history().record_review(std::string("Cardio"));
    on_dashboard ? a.show_dashboard() : a.show_home();
    settle();
    ASSERT_TRUE(a.day_change());
    // From 23:59:30 there are 30 seconds to midnight; one more makes 31,000 ms.
    EXPECT_EQ(a.day_change()->interval(), 31000) << "the wait ends just past midnight";
    if (on_dashboard)
      EXPECT_TRUE(header_line().contains(QStringLiteral("0 à réviser"))) << header_line().toStdString();
    else
      EXPECT_EQ(a.home->date_label->text(),
                QStringLiteral("Lundi 28 décembre  ·  3 fiches révisées aujourd'hui"));

    // A wait that ends early (a computer put to sleep, an hour set back) changes nothing.
    ASSERT_TRUE(fire_timer(*a.window, a.day_change()));
    settle();
    EXPECT_TRUE(a.home->date_label->text().startsWith(QStringLiteral("Lundi 28 décembre")));

    clock->set_now(QDateTime(QDate(2026, 12, 29), QTime(0, 0, 1)));
    ASSERT_TRUE(fire_timer(*a.window, a.day_change()));
    settle();
    if (on_dashboard) {
      EXPECT_TRUE(header_line().contains(QStringLiteral("1 à réviser"))) << header_line().toStdString();
    } else {
      // The three reviews belong to the day before, so the line now carries the date alone.
      EXPECT_EQ(a.home->date_label->text(), QStringLiteral("Mardi 29 décembre"));
    }
    ASSERT_TRUE(a.day_change()->isActive()) << "the next midnight is awaited";
    // At 00:00:01 the next midnight is 86,399 seconds away, but the wait is held to one hour, or
    // 3,600,000 ms.
    EXPECT_EQ(a.day_change()->interval(), 3600000) << "read again within the hour";
    app.reset();
    settle();
  }
}

TEST_F(PagesFollow, DeletingAFolderOutOfReviewPutsTheTableAndHeaderBackInReview) {
  KorvaneApp& a = make();
  add_module("Cardio", {due_card("a"), due_card("b")});
  Folders& folders = a.state->folders();
  ASSERT_TRUE(folders.add_folder("Pause", nullptr));
  folders.set_modules_folder({"Cardio"}, std::string("Pause"), nullptr);
  // Review is turned off on the folder and not on the cards, so both marks come from where the
  // module is filed.
  a.state->due_rules().set_srs_off("folders", "Pause", true, nullptr);
  a.show_dashboard();
  settle();
  ASSERT_EQ(marks(), (std::vector<QString>{OUT_OF_REVIEW, OUT_OF_REVIEW}));
  ASSERT_TRUE(header_line().contains(QStringLiteral("0 à réviser"))) << header_line().toStdString();

  a.dashboard->delete_folder("Pause");
  settle();
  // The folder goes but its module stays: the count of 2 in the header shows that both cards are
  // still there and due again.
  for (const QString& m : marks()) EXPECT_NE(m, OUT_OF_REVIEW);
  EXPECT_TRUE(header_line().contains(QStringLiteral("2 à réviser"))) << header_line().toStdString();
}

}  // namespace
}  // namespace korvane
