/*
 * Checks which widget a notice belongs to, by walking up the parents of the object given until a
 * widget is found.
 */
#include <gtest/gtest.h>
#include <QObject>
#include <QWidget>

#include "ui/controller/korvane_app.h"

namespace korvane {
namespace {

TEST(NoticeWindow, IsTheWidgetItselfElseTheNearestWidgetAboveElseTheMainWindow) {
  QWidget main_window;
  QWidget dialog;
  // Declared after its parent so that it is destroyed first; otherwise the parent would delete an
  // object on the stack.
  QWidget button(&dialog);
  QObject helper(&button);
  QObject inner(&helper);
  QObject lone;
  QObject lone_child(&lone);
  const struct {
    QObject* parent;
    QWidget* expected;
  } cases[] = {
      {&dialog, &dialog},    {&button, &button},          {&helper, &button},      {&inner, &button},
      {&lone, &main_window}, {&lone_child, &main_window}, {nullptr, &main_window},
  };
  for (const auto& c : cases)
    EXPECT_EQ(notice_window(c.parent, &main_window), c.expected) << (c.parent ? "" : "null");
  EXPECT_EQ(notice_window(nullptr, nullptr), nullptr);  // no main window yet: no owner
}

}  // namespace
}  // namespace korvane
