/*
 * Builds the buttons directly from small colour tables and reads back their labels, minimum sizes
 * and style sheets. The tints are compared with blend() on the panel colour instead of fixed
 * values, so a light and a dark palette go through the same assertions.
 */
#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "review_window_host.h"
#include "ui/kit/theme.h"
#include "ui/review/grade_buttons.h"

namespace korvane::testing {
namespace {

TEST(GradeButtons, ShowWhatTheyAreGivenAndClickAnywhere) {
  const Json c = {{"bg_panel", "#FFFFFF"}, {"fg_text", "#0F172A"}, {"fg_muted", "#64748B"}};
  int clicks = 0;
  RateButton b("Assez bien", "#F59E0B", c, [&] { ++clicks; });
  EXPECT_EQ(b.minimumHeight(), 60);
  EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
  // The expected width is measured in the label's own font, plus 90 pixels, so the check does not
  // depend on the fonts of the machine.
  EXPECT_EQ(b.minimumWidth(), QFontMetrics(b.name->font()).horizontalAdvance("Assez bien") + 90);
  RateButton wider("Assez bien, vraiment", "#F59E0B", c, {});
  EXPECT_GT(wider.minimumWidth(), b.minimumWidth());

  b.set_info("2", "15 min");
  EXPECT_EQ(b.key->text(), "2");
  EXPECT_FALSE(b.key->isHidden());
  EXPECT_EQ(b.ivl->text(), "15 min");
  b.set_info("", "3 jours");
  EXPECT_TRUE(b.key->isHidden());
  // The key label was hidden by the empty key just before, so a new key has to show it again.
  b.set_info("g", "3 jours");
  EXPECT_FALSE(b.key->isHidden());

  // A press on the name or the interval is a press of the button.
  b.resize(240, 60);
  b.show();
  // The click below is sent straight to the button, so it would not notice a label that swallows
  // the mouse; this attribute is checked for that.
  for (QLabel* l : {b.name, b.ivl}) EXPECT_TRUE(l->testAttribute(Qt::WA_TransparentForMouseEvents));
  QTest::mouseClick(&b, Qt::LeftButton, {}, b.ivl->geometry().center());
  EXPECT_EQ(clicks, 1);
}

TEST(GradeButtons, TintsFollowThePanelColour) {
  const Json light = {{"bg_panel", "#FFFFFF"}, {"fg_text", "#0F172A"}, {"fg_muted", "#64748B"}};
  const Json dark = {{"bg_panel", "#111827"}, {"fg_text", "#F9FAFB"}, {"fg_muted", "#9CA3AF"}};
  for (const Json& c : {light, dark}) {
    const QString bg = QString::fromStdString(c["bg_panel"].get<std::string>());
    RateButton b("Bien", "#10B981", c, {});
    EXPECT_TRUE(b.styleSheet().startsWith("QPushButton { background: " + blend(bg, "#10B981", 0.12) +
                                          "; border: 1px solid " + blend(bg, "#10B981", 0.35) + ";"));
    EXPECT_TRUE(b.styleSheet().contains("QPushButton:hover { background: " + blend(bg, "#10B981", 0.22) +
                                        "; border-color: #10B981; }"));
    QPushButton* s = soft_button("✏️ Modifier", "#64748B", c, {}, 48);
    EXPECT_EQ(s->minimumHeight(), 48);
    EXPECT_EQ(s->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(s->styleSheet().contains(
        "; color: " + QString::fromStdString(c["fg_text"].get<std::string>()) + "; border: 1px solid"));
    EXPECT_TRUE(s->styleSheet().contains("padding: 4px 12px;"));
    // No parent was passed to soft_button(), so the test deletes the button itself.
    delete s;
  }
}

}  // namespace
}  // namespace korvane::testing
