#include "ui/kit/picture_intake.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QWidget>

#include "../../support/event_loop.h"
#include "ui/kit/jobs.h"

namespace korvane {
namespace {

bool busy_window_shown(const QWidget& window) {
  for (const GuardedDialog* d : window.findChildren<GuardedDialog*>())
    if (d->isVisible()) return true;
  return false;
}

// A paste that ends before the busy window's wait: the answer comes, and the busy window stays
// hidden even when that wait runs out while the answer is on screen (a message box of the
// window's, whose own loop keeps the ended busy window alive a while).
TEST(PictureIntake, TheBusyWindowNeverComesUpOnceTheWorkEnded) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  QWidget window;
  window.show();
  QMimeData md;
  md.setText("rien qu'un texte");
  bool answered = false, shown_then = false;
  take_in_pictures(&window, &md, QDir(root.path()).filePath("images"), [&](const QStringList& stored) {
    answered = true;
    EXPECT_TRUE(stored.isEmpty());
    testing::fire_timers(window);  // the busy window's wait runs out under the message box
    shown_then = busy_window_shown(window);
  });
  // The job's own polling only, not yet the busy window's wait.
  for (int i = 0; i < 200000 && !answered; ++i) {
    testing::process_events(1);
    testing::fire_timers(window, PICTURE_BUSY_DELAY_MS - 1);
  }
  ASSERT_TRUE(answered);
  EXPECT_FALSE(shown_then);
  testing::process_events();
  EXPECT_FALSE(busy_window_shown(window));
  EXPECT_TRUE(window.findChildren<GuardedDialog*>().isEmpty()) << "the busy window went";
}

}  // namespace
}  // namespace korvane
