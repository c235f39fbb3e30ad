#include "ui/kit/footer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <string>

#include "core/dashboard/constants.h"
#include "core/theme/palettes.h"
#include "ui/kit/theme.h"

namespace korvane {
namespace {

const LegalMention LEGAL{QStringLiteral("Court"),
                         QStringLiteral("La forme longue de la mention, bien plus longue")};

// The row in a host of the given width, laid out.
struct Footer {
  explicit Footer(const Theme& theme, int width, std::function<void()> on_menu = {}) {
    auto* outer = new QVBoxLayout(&host);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);  // as in both pages; the row takes its spacing from them
    auto [r, b] = bottom_bar(theme, std::move(on_menu), LEGAL);
    row = r;
    button = b;
    outer->addLayout(row);
    host.resize(width, 60);
    host.show();
    outer->activate();
    for (int i = 0; i < row->count(); ++i)
      if (auto* l = qobject_cast<QLabel*>(row->itemAt(i)->widget())) pill = l;
  }
  QWidget host;
  QHBoxLayout* row = nullptr;
  QPushButton* button = nullptr;
  QLabel* pill = nullptr;
};

TEST(Footer, ButtonShowsOneAmpersandAndRunsTheMenu) {
  Theme theme("clair");
  int menus = 0;
  Footer f(theme, 1200, [&] { ++menus; });
  EXPECT_EQ(f.button->text(), QStringLiteral("☰   Menu && outils"));
  EXPECT_TRUE(QKeySequence::mnemonic(f.button->text()).isEmpty()) << "no keyboard mnemonic";
  EXPECT_EQ(f.button->height(), 42);
  EXPECT_EQ(f.button->width(), SIDEBAR_W - 30);
  f.button->click();
  f.button->click();
  EXPECT_EQ(menus, 2);
  ASSERT_TRUE(f.pill);
  EXPECT_EQ(f.pill->text(), LEGAL.short_text);
  EXPECT_EQ(f.pill->toolTip(), LEGAL.long_text);
  EXPECT_FALSE(f.pill->wordWrap());
}

// The pill stays at the row's centre at any width that holds both ends, and everything rests on
// the row's bottom edge.
TEST(Footer, PillCentredAndBothOnTheBottomEdge) {
  Theme theme("clair");
  for (int width : {800, 1280, 1917}) {
    Footer f(theme, width);
    SCOPED_TRACE(width);
    ASSERT_TRUE(f.pill);
    EXPECT_NEAR(f.pill->x() + f.pill->width() / 2.0, width / 2.0, 0.5);
    EXPECT_EQ(f.button->geometry().left(), 0);
    EXPECT_EQ(f.button->geometry().bottom(), f.host.height() - 1);
    EXPECT_EQ(f.pill->geometry().bottom(), f.host.height() - 1);
    EXPECT_LT(f.pill->height(), f.button->height());
  }
}

// The veil under the pointer is the text colour, faint: dark on a light palette, light on a dark one.
TEST(Footer, VeilIsTheTextColourOfThePalette) {
  const std::string dark = *DARK_THEMES().begin();
  for (const std::string& name : {std::string("clair"), dark}) {
    Theme theme(name);
    Footer f(theme, 1200);
    const QColor fg(theme.role("fg_text"));
    const QString rgb = QStringLiteral("%1, %2, %3").arg(fg.red()).arg(fg.green()).arg(fg.blue());
    const QString sheet = f.button->styleSheet();
    SCOPED_TRACE(name);
    EXPECT_TRUE(sheet.contains(QStringLiteral("QPushButton:hover { background: rgba(") + rgb + ", 28); }"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("QPushButton:pressed { background: rgba(") + rgb + ", 45); }"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("background: transparent; border: none;")));
    const QColor panel(theme.role("bg_panel"));
    EXPECT_TRUE(f.pill->styleSheet().contains(
        QStringLiteral("rgba(%1, %2, %3, 200)").arg(panel.red()).arg(panel.green()).arg(panel.blue())));
  }
}

}  // namespace
}  // namespace korvane
