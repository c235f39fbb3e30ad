/*
 * Opens the tool windows through the app's launchers and checks what they show and keep: the
 * corner bar, the chrono's running timers, the dialogs' titles and the calendar's layout. A test
 * that needs the wired windows calls plug() before make(), so that the app is built with them.
 * Modal windows are inspected inside a runner that closes them and is then put back, while the
 * chrono stays open beside the app and is reached through chrono_window().
 */
#include "ui/controller/tools_wiring.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "fixture.h"
#include "ui/dashboard/dashboard.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/tools/chrono_widget.h"
#include "ui/tools/corner_bar.h"

namespace korvane {
namespace {

// The real tool windows, but the tour does not open by itself at start-up.
class ToolsWiring : public ControllerTest {
 protected:
  // The tour's slot is saved around wire_tools() and put back, so the fixture's own version stays
  // in force at start-up.
  void plug() {
    auto start_tour = services.tour_maybe_show;
    wire_tools(services);
    services.tour_maybe_show = start_tour;
  }
};

TEST_F(ToolsWiring, BothPagesCarryTheCornerBar) {
  KorvaneApp& a = make();
  ASSERT_TRUE(a.home);
  CornerBar* home_bar = a.home->findChild<CornerBar*>();
  ASSERT_NE(home_bar, nullptr);
  // The home page's bar has no such button, so code that uses home_btn must allow for null.
  EXPECT_EQ(home_bar->home_btn, nullptr);
  CornerBar* board_bar = a.ensure_dashboard()->findChild<CornerBar*>();
  ASSERT_NE(board_bar, nullptr);
  ASSERT_NE(board_bar->home_btn, nullptr);
}

TEST_F(ToolsWiring, OneChronoWindowKeptOverAThemeChange) {
  plug();
  KorvaneApp& a = make();
  a.open("chrono");
  ChronoWidget* first = chrono_window();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->parentWidget(), a.window.get());
  EXPECT_TRUE(first->isVisible());
  a.open("chrono");
  EXPECT_EQ(chrono_window(), first);
  // Both timers are started so that the theme change has running state to carry over.
  first->pm_toggle();
  first->sw_toggle();
  // Picks the theme that isn't in force, so a real change happens whichever one the app started
  // with.
  a.change_theme(a.theme->name() == "sombre" ? "clair" : "sombre");
  settle();
  a.open("chrono");
  ChronoWidget* second = chrono_window();
  // The theme change replaced the window, so `first` must not be followed from here on. The new
  // window has to take over the running timers.
  ASSERT_NE(second, first);
  EXPECT_TRUE(second->timers.pm_running());
  EXPECT_TRUE(second->timers.sw_running());
  second->close_();
  EXPECT_FALSE(second->isVisible());
  settle();
}

// Each tool window opens over the main window through its launcher and closes again.
TEST_F(ToolsWiring, ToolWindowsOpenThroughTheLaunchers) {
  plug();
  KorvaneApp& a = make();
  QStringList titles;
  // Rejecting the dialog here lets a.open() return at once.
  ModalRunner previous = set_modal_runner([&](QDialog& d) {
    titles << d.windowTitle();
    EXPECT_EQ(d.parentWidget(), a.window.get());
    d.reject();
    return 0;
  });
  struct Case {
    const char* key;
    QString title;
  } cases[] = {{"todo", QStringLiteral("📋 To-Do List - Sollvanta")},
               {"calendar", QStringLiteral("Calendrier de Révision")},
               {"help", QStringLiteral("Méthodologie Sollvanta")},
               {"about", QStringLiteral("À propos de Sollvanta")}};
  for (const auto& c : cases) {
    // Cleared for each key, so the comparison also proves that exactly one dialog opened.
    titles.clear();
    a.open(c.key);
    EXPECT_EQ(titles, QStringList{c.title});
  }
  set_modal_runner(std::move(previous));
  settle();
}

// The weekday names sit right above the first week, and the weeks fill the panel down to its
// foot, at the window's own size and in a larger one, for months of four to six weeks.
TEST_F(ToolsWiring, TheCalendarsWeeksFillItsPanel) {
  plug();
  KorvaneApp& a = make();
  int looked = 0;
  ModalRunner previous = set_modal_runner([&](QDialog& d) {
    auto* grid = d.findChild<QGridLayout*>();
    EXPECT_TRUE(grid);
    if (!grid) return 0;
    auto* next = [&]() -> QPushButton* {
      for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("▶")) return b;
      return nullptr;
    }();
    d.show();
    // The list is made before the first resize, so its first entry is the window's own size.
    for (const QSize size : {d.size(), QSize(900, 1000)}) {
      d.resize(size);
      for (int month = 0; month < 12; ++month) {
        next->click();
        settle();  // the new days show and take their places

        const QRect panel = grid->parentWidget()->contentsRect();
        // Labels are the weekday names and buttons the days. first_top starts at INT_MAX, so a
        // grid without days fails the gap check below.
        int head_bottom = 0, head_spare = 0, first_top = INT_MAX, last_bottom = 0;
        for (int i = 0; i < grid->count(); ++i) {
          const QWidget* w = grid->itemAt(i)->widget();
          if (qobject_cast<const QLabel*>(w)) {
            head_bottom = std::max(head_bottom, w->geometry().bottom());
            head_spare = std::max(head_spare, w->height() - w->sizeHint().height());
          }
          if (qobject_cast<const QPushButton*>(w)) {
            first_top = std::min(first_top, w->geometry().top());
            last_bottom = std::max(last_bottom, w->geometry().bottom());
          }
        }
        const std::string at = std::to_string(size.height()) + " px, month " + std::to_string(month);
        // A header row that swallowed spare height would stand taller than its size hint.
        EXPECT_LE(head_spare, 2) << at;
        // bottom() is the last pixel inside a widget, hence the extra 1: with a spacing of 6,
        // names ending at 29 and days starting at 36 are 7 apart, which passes.
        EXPECT_LE(first_top - head_bottom, grid->verticalSpacing() + 1) << at;
        EXPECT_GE(last_bottom, panel.bottom() - grid->contentsMargins().bottom() - 1) << at;
        ++looked;
      }
    }
    d.reject();
    return 0;
  });
  a.open("calendar");
  set_modal_runner(std::move(previous));
  settle();
  // Two sizes of twelve months each; a smaller number means the runner left early or never ran.
  EXPECT_EQ(looked, 24);
}

}  // namespace
}  // namespace korvane
