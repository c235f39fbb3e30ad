/*
 * Converts key bindings stored in Tk notation into the names Qt uses, from plain text and from
 * configuration values.
 */
#include "core/review/keys.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(TkToQtKey, ConvertsStoredBindings) {
  // Modifiers match in either case and keep their written order, KeyPress is dropped, and single
  // letters become capitals: "<Alt-KeyPress-x>" gives "Alt+X". An unknown name such as "minus"
  // passes through, and text without its closing bracket comes back as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"None", ""},
      {"   ", ""},
      {"<space>", "Space"},
      {"<Control-n>", "Ctrl+N"},
      {"<Control-N>", "Ctrl+N"},
      {"<control-n>", "Ctrl+N"},
      {"<Control-Return>", "Ctrl+Return"},
      {"<Return>", "Return"},
      {"<KP_Enter>", "Enter"},
      {"<Enter>", "Return"},
      {"1", "1"},
      {"<Control-Right>", "Ctrl+Right"},
      {"<Control-Shift-s>", "Ctrl+Shift+S"},
      {"<Shift-Control-s>", "Shift+Ctrl+S"},
      {"<Command-s>", "Ctrl+S"},
      {"<Option-x>", "Alt+X"},
      {"<Alt-KeyPress-x>", "Alt+X"},
      {"<KeyPress-a>", "A"},
      {"<Meta-x>", "Meta+X"},
      {"<F5>", "F5"},
      {"<Control-minus>", "Ctrl+minus"},
      {"<Escape>", "Esc"},
      {"<Prior>", "PgUp"},
      {"<Next>", "PgDown"},
      {"<BackSpace>", "Backspace"},
      {"<Delete>", "Del"},
      {"<>", ""},
      {"-", ""},
      {"<--->", ""},
      {"<space", "<space"},
      {" <Tab> ", "Tab"},
  };
  for (const auto& [stored, expected] : cases) EXPECT_EQ(tk_to_qt_key(QString(stored)), expected) << stored;
}

TEST(TkToQtKey, ReadsConfigurationValues) {
  // A null reads as no binding, and a number as its digits.
  EXPECT_EQ(tk_to_qt_key(Json()), "");
  EXPECT_EQ(tk_to_qt_key(Json("<Control-s>")), "Ctrl+S");
  EXPECT_EQ(tk_to_qt_key(Json(3)), "3");
}

}  // namespace
}  // namespace korvane
