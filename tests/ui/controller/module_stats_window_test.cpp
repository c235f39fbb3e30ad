// The module statistics window, opened from the dashboard through the real controller and closed by
// the test.
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "fixture.h"
#include "ui/dashboard/dashboard.h"
#include "ui/kit/dialogs.h"

namespace korvane::testing {
namespace {

using DashboardWindows = ControllerTest;

TEST_F(DashboardWindows, ModuleStatisticsShowTheFourCountsAndClose) {
  KorvaneApp& a = make();
  settle();
  // The dates lie far in the past and far in the future, so the counts do not depend on the day
  // the test runs.
  add_module("A > B", {{{"question", "q"}, {"repetition", 0}, {"due_date", "2000-01-01"}},
                       {{"question", "r"}, {"repetition", 3}, {"interval", 22}, {"due_date", "2999-01-01"}}});
  a.show_dashboard();
  settle();
  QString title;
  QStringList figures;
  // Title and figures are read while the dialog still exists; the first button found then closes
  // it.
  set_modal_runner([&](QDialog& d) {
    title = d.windowTitle();
    for (QLabel* l : d.findChildren<QLabel*>("figure")) figures << l->text();
    d.findChild<QPushButton*>()->click();
    return d.result();
  });
  a.dashboard->module_stats();
  // The runner captures locals by reference, so it is replaced before they go out of scope.
  set_modal_runner({});
  EXPECT_EQ(title, "Statistiques — A > B");
  ASSERT_EQ(figures.size(), 4);
  EXPECT_EQ(figures, (QStringList{"2", "1", "1", "1"}));
}

}  // namespace
}  // namespace korvane::testing
