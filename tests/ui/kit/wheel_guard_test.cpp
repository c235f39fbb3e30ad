/*
 * Synthetic wheel notches are sent to spin boxes, lists and sliders to check who gets them: the
 * box or the page around it. guard_wheel is installed on the application before the boxes are
 * made, and the event loop runs once they are shown. Inside a scroll area, a notch scrolls the
 * page until the box is focused by Tab or by a click; focus that the window gives on opening does
 * not count. A box with nothing to scroll around it takes the wheel at once, and scroll bars are
 * not guarded.
 */
#include "ui/kit/wheel_guard.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "../../support/event_loop.h"

namespace korvane {
namespace {

// One notch of the wheel, downwards, over the middle of `w`.
void wheel_down(QWidget* w) {
  const QPointF at = QPointF(w->rect().center());
  // Qt counts the wheel angle in eighths of a degree: 120 is one usual notch of 15 degrees, and
  // the minus sign turns it downwards.
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  // sendEvent delivers before returning and passes through the application's event filters; it
  // does not take ownership, so an event on the stack is fine.
  QApplication::sendEvent(w, &e);
}

// A long page in a scroll area, a box near its top.
struct Page {
  // Owns the whole tree: the content widget, its layout and the boxes added to it go when the area
  // does.
  std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
  QVBoxLayout* lay = nullptr;
  Page() {
    auto* content = new QWidget;
    // Far taller than the 200-pixel area, so there is always room to scroll down.
    content->setMinimumHeight(2000);
    lay = new QVBoxLayout(content);
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->resize(300, 200);
  }
  int scrolled() const { return area->verticalScrollBar()->value(); }
};

TEST(WheelGuard, BoxesTakeTheWheelOnlyOnceFocused) {
  // Installed on the application, so it covers boxes created afterwards without any call per box.
  guard_wheel(*QCoreApplication::instance());
  struct Case {
    const char* name;
    // Returns a box without a parent; adding it to the page's layout gives it one, which then
    // deletes it.
    std::function<QWidget*()> make;
    std::function<int(QWidget*)> value;
  } cases[] = {
      {"number box",
       [] {
         auto* s = new QSpinBox;
         // The start value lies away from both ends, so a notch has room to change it.
         s->setRange(1, 240);
         s->setValue(15);
         return s;
       },
       [](QWidget* w) { return static_cast<QSpinBox*>(w)->value(); }},
      {"drop-down list",
       [] {
         auto* c = new QComboBox;
         c->addItems({"FSRS", "SM-2", "autre"});
         return c;
       },
       [](QWidget* w) { return static_cast<QComboBox*>(w)->currentIndex(); }},
      {"slider",
       [] {
         auto* s = new QSlider(Qt::Horizontal);
         s->setRange(0, 100);
         s->setValue(50);
         return s;
       },
       [](QWidget* w) { return static_cast<QSlider*>(w)->value(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    QWidget* box = c.make();
    page.lay->addWidget(box);
    page.lay->addStretch(1);
    page.area->show();
    // Keyboard focus needs an active window; without this the hasFocus() check further down could
    // fail.
    QApplication::setActiveWindow(page.area.get());
    testing::process_events();
    EXPECT_TRUE(wheel_guarded(box));
    // Qt::WheelFocus would let the first notch give the box the focus, and the following ones
    // would then change its value.
    EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus) << "the wheel alone gives no focus";
    const int before = c.value(box);

    wheel_down(box);
    EXPECT_EQ(c.value(box), before) << "passing over a box changes nothing";
    EXPECT_GT(page.scrolled(), 0) << "the page scrolls instead";

    // The window handed its first box the focus on opening; Tab onto it is the student's choice.
    box->clearFocus();
    // Focus is cleared first because setFocus() on a widget that already has it does nothing, and
    // the Tab reason would be lost.
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(box->hasFocus());
    // The earlier notch has already moved the page, so the second one is compared with this
    // position, not with 0.
    const int scrolled = page.scrolled();
    wheel_down(box);
    // Only a change is asked for, since the step of one notch differs from one kind of box to
    // another.
    EXPECT_NE(c.value(box), before) << "a focused box turns";
    EXPECT_EQ(page.scrolled(), scrolled);
  }
}

TEST(WheelGuard, ABoxOutsideAPageKeepsTheWheelAndScrollBarsAreFree) {
  guard_wheel(*QCoreApplication::instance());
  // Nothing to scroll around it (a volume slider in a menu): the wheel is the box's.
  QSpinBox alone;
  alone.setValue(15);
  alone.show();
  testing::process_events();
  EXPECT_EQ(alone.focusPolicy(), Qt::StrongFocus);
  // No scroll area encloses this box, so one notch takes it from 15 to 14 without a click or Tab.
  wheel_down(&alone);
  EXPECT_EQ(alone.value(), 14);

  // A click on the box that the window focused on opening hands it the wheel.
  Page page_with_box;
  auto* first = new QSpinBox;
  first->setValue(15);
  page_with_box.lay->addWidget(first);
  page_with_box.area->show();
  QApplication::setActiveWindow(page_with_box.area.get());
  testing::process_events();
  // This is the reason Qt gives when a window becomes active. Focus received that way must leave
  // the value at 15.
  first->setFocus(Qt::ActiveWindowFocusReason);
  wheel_down(first);
  EXPECT_EQ(first->value(), 15);
  // The click lands on the line edit inside the spin box, not on the box itself, and must still
  // count as choosing the box.
  auto* field = first->findChild<QLineEdit*>();
  ASSERT_TRUE(field);
  QTest::mouseClick(field, Qt::LeftButton);
  wheel_down(first);
  EXPECT_EQ(first->value(), 14);

  Page page;
  page.area->show();
  testing::process_events();
  // A guarded scroll bar would be useless under the mouse: one notch over it must move the page
  // directly.
  EXPECT_FALSE(wheel_guarded(page.area->verticalScrollBar()));
  wheel_down(page.area->verticalScrollBar());
  EXPECT_GT(page.scrolled(), 0);
}

}  // namespace
}  // namespace korvane
