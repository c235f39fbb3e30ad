/*
 * Checks how dialogs are sized and built from shared pieces. A wanted size is cut to the available
 * screen area, which dialog_frame gets through a replaceable hook, and the result is a hidden
 * dialog with its layout already installed. Small helpers for figure tiles and centred labels are
 * checked too.
 */
#include "ui/kit/dialog_frame.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

// Width and height are capped separately at the area less 40 and less 60: for 1366 x 728, a height
// of 760 becomes 668 and a width of 1400 becomes 1326. The area's origin plays no part.
TEST(DialogFrame, SizeFitsTheAvailableAreaSideBySide) {
  struct Case {
    QSize want;
    QRect area;
    QSize got;
  } cases[] = {{{4000, 3000}, {0, 0, 1920, 1040}, {1880, 980}},
               {{720, 760}, {0, 0, 1920, 1040}, {720, 760}},
               {{720, 760}, {0, 0, 1366, 728}, {720, 668}},
               {{1400, 300}, {100, 0, 1366, 728}, {1326, 300}}};
  for (const auto& c : cases) EXPECT_EQ(fit_dialog_size(c.want.width(), c.want.height(), c.area), c.got);
}

TEST(DialogFrame, FrameTakesTheMainWindowsScreenWhateverTheParent) {
  QWidget main_window, other;
  std::vector<const QWidget*> asked;
  ScreenArea previous = set_screen_area([&asked](const QWidget* w) {
    asked.push_back(w);
    return QRect(0, 0, 1366, 728);
  });
  DialogFrame own = dialog_frame(&main_window, "Titre", 720, 760);
  EXPECT_EQ(own.dialog->parentWidget(), &main_window);
  EXPECT_EQ(own.dialog->windowTitle(), "Titre");
  EXPECT_EQ(own.dialog->size(), QSize(720, 668));
  EXPECT_EQ(own.dialog->layout(), own.layout);
  EXPECT_EQ(own.layout->contentsMargins(), QMargins(26, 20, 26, 18));
  EXPECT_EQ(own.layout->spacing(), 10);
  EXPECT_FALSE(own.dialog->isVisible());
  DialogFrame over = dialog_frame(&main_window, "Autre", 500, 400, &other);
  EXPECT_EQ(over.dialog->parentWidget(), &other);
  // Both calls asked about the main window, although the second dialog has another parent.
  EXPECT_EQ(asked, (std::vector<const QWidget*>{&main_window, &main_window}));
  // The hook captures the local `asked` by reference, so it must be removed before the test
  // returns.
  set_screen_area(previous);
}

TEST(DialogFrame, TilesAndCentredLabels) {
  Theme theme("clair");
  for (const QString& sub : {QString(), QString("sous-ligne")}) {
    Card* tile = figure_tile("67 %", "rétention", sub, "#10B981", theme);
    const auto lines = tile->findChildren<QLabel*>();
    // An empty third text adds no label at all, rather than a blank line.
    ASSERT_EQ(lines.size(), sub.isEmpty() ? 2 : 3);
    EXPECT_EQ(lines[0]->text(), "67 %");
    EXPECT_EQ(lines[0]->font().pixelSize(), 20);
    EXPECT_TRUE(lines[0]->styleSheet().contains("#10B981"));
    EXPECT_EQ(lines[1]->text(), "rétention");
    if (!sub.isEmpty()) {
      EXPECT_TRUE(lines[2]->wordWrap());
    }
    // The tile comes without a parent, so the caller owns it until a layout or widget takes it;
    // here the test deletes it.
    EXPECT_EQ(tile->parent(), nullptr);
    delete tile;
  }
  QLabel l("x");
  EXPECT_EQ(centered(&l), &l);
  EXPECT_EQ(l.alignment(), Qt::AlignCenter);
}

}  // namespace
}  // namespace korvane
