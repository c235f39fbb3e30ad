/*
 * Pins derived colours, fonts, style sheets and button pictures to exact strings and numbers, so a
 * change in rounding or in the order of the rules shows up here. Constructing or setting a Theme
 * makes it the active one. The button styles take no theme and follow the active one, so their
 * test builds a Theme before it asks for a style. The jewel test writes, deletes and redraws files
 * in the user's cache folder, and its steps depend on their order.
 */
#include "ui/kit/theme.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

#include "ui/kit/widgets.h"

namespace korvane {
namespace {

TEST(Theme, SetFollowsThePaletteAndBecomesActive) {
  Theme a("gradient_ocean");
  EXPECT_EQ(a.panel_gap(), 12);
  EXPECT_FALSE(a.dark());
  EXPECT_EQ(a.gradient(), (QStringList{"#38BDF8", "#2563EB", "#1E3A8A"}));
  // The same address, not just equal values: the theme refers to the shared palette table and
  // keeps no copy.
  EXPECT_EQ(&a.c(), &PALETTES()["gradient_ocean"]);
  EXPECT_EQ(ACTIVE(), &a);

  // An unknown name falls back to "clair", and the theme still becomes the active one.
  Theme b("pas un th\u00E8me");
  EXPECT_EQ(b.name(), "clair");
  EXPECT_FALSE(b.dark());
  EXPECT_FALSE(b.gradient().has_value());
  EXPECT_FALSE(b.prestige().has_value());
  EXPECT_EQ(b.panel_gap(), 0);
  EXPECT_EQ(ACTIVE(), &b);
  a.set("medina_nuit");
  EXPECT_EQ(ACTIVE(), &a);
  EXPECT_TRUE(a.dark());
  EXPECT_EQ(a.on_accent(), "#1A1206");
  a.set("prestige_blanc");
  EXPECT_EQ(a.prestige(), std::optional<std::string>("blanc"));
  EXPECT_FALSE(a.dark());
}

TEST(Theme, DerivedColours) {
  Theme t("clair");
  EXPECT_EQ(t.hover(), "#D3EEFB");
  EXPECT_EQ(t.sidebar_hover(), "#C8E6F6");
  // Mixes about 0.14 of the colour into the white panel and drops fractions: red is 255 − 0.14 ×
  // 241 = 221.26, so 221 or DD, and blue is 255 − 0.14 × 22 = 251.92, so 251 or FB. A share of 0
  // gives the panel colour, 1 the colour itself.
  EXPECT_EQ(t.tint("#0EA5E9"), "#DDF2FB");
  EXPECT_EQ(t.tint("#0ea5e9", 0), "#FFFFFF");
  EXPECT_EQ(t.tint("#0ea5e9", 1), "#0EA5E9");
  EXPECT_EQ(t.on_accent(), "#FFFFFF");
  t.set("sombre");
  EXPECT_EQ(t.hover(), "#22435D");
  EXPECT_EQ(t.sidebar_hover(), "#112C3E");
}

TEST(Fonts, FamiliesSizesAndWeights) {
  QFont f = font(12.7);
  EXPECT_EQ(f.families(), (QStringList{"Segoe UI", "Segoe UI Emoji", "Segoe UI Symbol"}));
  // The size is cut to a whole number, not rounded.
  EXPECT_EQ(f.pixelSize(), 12);
  // Weight names are matched with their case, so "Bold" is unknown and gives the normal weight.
  EXPECT_EQ(font(13, "Bold").weight(), QFont::Normal);
  EXPECT_EQ(font(13, "bold").weight(), QFont::Bold);
  QFont g = font(14, "semibold", true);
  EXPECT_EQ(g.weight(), QFont::DemiBold);
  EXPECT_TRUE(g.italic());
  install_font_fallbacks();
  EXPECT_TRUE(QFont::substitutes("Segoe UI").contains("Segoe UI Emoji", Qt::CaseInsensitive));
  EXPECT_TRUE(QFont::substitutes("Segoe UI").contains("DejaVu Sans", Qt::CaseInsensitive));
  EXPECT_TRUE(QFont::substitutes("Segoe UI Emoji").contains("Noto Color Emoji", Qt::CaseInsensitive));
}

TEST(StyleSheet, FollowsThePalette) {
  Theme t("clair");
  QString s = stylesheet(t);
  EXPECT_TRUE(s.contains("QFrame#Sidebar { background: #F1F5F9; border-radius: 0px; }"));
  EXPECT_TRUE(s.contains("QHeaderView::section { background: #FAFCFD;"));
  EXPECT_TRUE(s.contains("QPushButton#Ghost:hover { background: #D3EEFB; }"));
  EXPECT_TRUE(s.contains("selection-color: #FFFFFF;"));
  EXPECT_TRUE(s.contains("/* --- barres de d\u00E9filement fines --- */"));
  EXPECT_TRUE(s.endsWith("QFrame#Sidebar[sky=\"true\"] { border: 1px solid rgba(255, 255, 255, 150); }\n"));
  // The two "sky" rules come after the whole base sheet.
  EXPECT_EQ(s, _base_sheet(t) +
                   "\n    QFrame#Card[sky=\"true\"] { border: 1px solid rgba(255, 255, 255, 150); }\n" +
                   "    QFrame#Sidebar[sky=\"true\"] { border: 1px solid rgba(255, 255, 255, 150); }\n");

  t.set("medina_nuit");
  s = stylesheet(t);
  EXPECT_EQ(s.count("selection-color: #1A1206;"), 3);
  EXPECT_TRUE(s.contains("QMenu::item:selected { background: #D4A853; color: #1A1206; }"));
  EXPECT_TRUE(s.contains("QFrame#MainPanel { background: #0B1A2B; border-radius: 16px; }"));
  EXPECT_TRUE(s.contains("rgba(255, 255, 255, 20)"));

  t.set("prestige_blanc");
  s = stylesheet(t);
  // The prestige rules must stand between the base rules and the "sky" rules, because among
  // equally specific rules the later one wins.
  const qsizetype prestige = s.indexOf("QPushButton#Ghost { border-image: none;");
  EXPECT_GT(prestige, s.indexOf("QCheckBox {"));
  EXPECT_LT(prestige, s.indexOf("[sky=\"true\"]"));
}

TEST(StyleSheet, SoftenCardsPolishesOnlyChanges) {
  QFrame card;
  card.setObjectName("Card");
  // Switching off a property that was never set does not create it.
  soften_cards({&card}, false);
  EXPECT_FALSE(card.property("sky").isValid());  // never had it: left alone
  // Null entries in the list are skipped, and the flag defaults to true.
  soften_cards({&card, nullptr});
  EXPECT_EQ(card.property("sky"), QVariant(true));
  soften_cards({}, true);
}

TEST(ButtonStyle, PlainAndPrestige) {
  {
    Theme plain("clair");
    // The hover colour is the background with each channel times 0.88, fractions dropped: B9 is
    // 185, and 162.8 becomes 162 or A2.
    QString s = button_style("#10B981");
    EXPECT_EQ(
        s,
        "QPushButton { background: #10B981; color: #FFFFFF; border: none; border-radius: 12px; padding: 8px "
        "16px; font-weight: bold; font-size: 13px; }QPushButton:hover { background: #0EA271; "
        "}QPushButton:disabled { background: #4CA084; }");
    // An empty hover colour counts as none given, so it is derived: A5 is 165, and 145.2 becomes
    // 145 or 91.
    EXPECT_TRUE(button_style("#0EA5E9", "#FFFFFF", 12, "").contains("#0C91CD"));
    EXPECT_TRUE(button_style("#0EA5E9").contains("disabled { background: #4B96B8; }"));
    s = button_style("#0EA5E9", "#FFFFFF", 8, "#123456", "8px 16px", 15);
    EXPECT_TRUE(s.contains("border-radius: 8px") && s.contains("font-size: 15px") && s.contains("#123456"));
  }
  Theme gold("prestige_blanc");
  // Under a prestige theme the given colours are not used as such: the background only selects the
  // family, here gold for green, and the hover colour is ignored.
  EXPECT_EQ(button_style("#10B981", "#000000", 12, "#ABCDEF"), satin_style("gold"));
}

TEST(Prestige, FamiliesShadesAndGradients) {
  struct Case {
    std::optional<QString> bg;
    const char* fam;
  };
  // Red, violet and orange give ruby, and green gives gold. Blue and yellow go to lacquer, as do
  // an empty, missing or unreadable colour.
  const Case cases[] = {{"#ef4444", "ruby"},    {"#8B5CF6", "ruby"},       {"#10B981", "gold"},
                        {"#0EA5E9", "lacquer"}, {"#F59E0B", "ruby"},       {"#FAC800", "lacquer"},
                        {"", "lacquer"},        {std::nullopt, "lacquer"}, {"pas une couleur", "lacquer"}};
  for (const Case& c : cases) EXPECT_EQ(_family(c.bg), c.fam) << c.bg.value_or("none").toStdString();

  // The amount runs from −1, black, through 0, unchanged, to 1, white.
  EXPECT_EQ(_shade("#d4af37", 0), "#D4AF37");
  EXPECT_EQ(_shade("#123456", 1), "#FFFFFF");
  EXPECT_EQ(_shade("#123456", -1), "#000000");
  // The stops fit a base of #D4AF37 lightened by 0.22 and darkened by 0.12: red is 212, so 212 +
  // 0.22 × 43 = 221.46 gives DD and 212 × 0.88 = 186.56 gives BA.
  EXPECT_EQ(satin(GOLD), "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #DDC063, stop:1 #BA9A30)");
  EXPECT_TRUE(satin(LACQUER).endsWith("stop:0 #4E4D51, stop:1 #19171D)"));
  EXPECT_TRUE(satin(RUBY).endsWith("stop:0 #C34650, stop:1 #9D0F1B)"));
  EXPECT_EQ(
      gold_gradient(),
      "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFF3C4, stop:0.3 #E9C766, stop:0.55 #B8862B, stop:0.8 "
      "#F4D47C, stop:1 #9C6F1E)");
  // With both flags set the gradient runs from left to right and uses a second set of colours at
  // the same stops.
  EXPECT_EQ(
      gold_gradient(true, true),
      "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #8A6A28, stop:0.3 #D9B860, stop:0.55 #8A6A28, stop:0.8 "
      "#C9A54E, stop:1 #7A5C20)");

  QString s = satin_style("gold");
  EXPECT_TRUE(s.contains(
      ":hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #E1C775, stop:1 #BEA145); }"));
  EXPECT_TRUE(s.contains(
      ":pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #C9B05D, stop:1 #A3872A); }"));
  EXPECT_TRUE(s.contains(
      ":disabled { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #BFB182, stop:1 #998853); }"));
  EXPECT_TRUE(s.contains("border-radius: 12px; padding: 8px 16px; font-weight: bold; font-size: 13px; }"));
  s = satin_style("lacquer", 10, "6px 16px", std::nullopt, "QMessageBox QPushButton");
  // A radius of 10 was asked for, and 12 comes out.
  EXPECT_TRUE(s.contains("border-radius: 12px"));
  EXPECT_FALSE(s.contains("font-size"));
  // An unknown family is an error here, unlike an unknown colour, which falls back to lacquer.
  EXPECT_THROW(satin_style("emerald"), std::invalid_argument);
}

TEST(Prestige, CompactFlatButtons) {
  QPushButton b;
  b.setObjectName("Ghost");
  watch_compact(&b);
  // Watching the same button a second time must not change the results below.
  watch_compact(&b);
  struct Step {
    int w, h;
    bool compact;
  };
  // Compact needs a width below 70 and a height below 28, both at once. The last step shows that
  // the property can also be switched on again.
  for (Step s : {Step{69, 27, true}, Step{70, 27, false}, Step{69, 28, false}, Step{40, 20, true}}) {
    b.resize(s.w, s.h);
    // The button is never shown, so resize() alone delivers no event, and the test sends it by
    // hand.
    QResizeEvent ev(b.size(), QSize());
    QCoreApplication::sendEvent(&b, &ev);
    EXPECT_EQ(b.property("compact").toBool(), s.compact) << s.w << "x" << s.h;
  }
}

TEST(Jewels, DrawnOnceIntoTheUsersCacheFolder) {
  const QString path = bijou_png("gold", "hover");
  EXPECT_TRUE(path.endsWith("/korvane_prestige/bijou_v2_gold_hover.png"));
  EXPECT_FALSE(path.contains('\\'));
  EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));  // not the shared temp folder
  const QDateTime first = QFileInfo(path).lastModified();
  // The second call finds the file and leaves it alone, as the unchanged time shows.
  EXPECT_EQ(bijou_png("gold", "hover"), path);
  EXPECT_EQ(QFileInfo(path).lastModified(), first);

  QImage img(bijou_png("gold", "normal"));
  ASSERT_EQ(img.size(), QSize(450, 102));
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
  const QColor middle(img.pixel(225, 51));  // the dome's middle is gold, near #D4AF37
  EXPECT_NEAR(middle.red(), 0xD4, 8);
  EXPECT_NEAR(middle.green(), 0xAF, 8);
  EXPECT_NEAR(middle.blue(), 0x37, 8);
  // A deleted file is drawn again within the same process, so the function checks the disk and not
  // just its memory of earlier calls.
  QFile::remove(path);
  bijou_png("gold", "hover");
  EXPECT_TRUE(QFileInfo::exists(path));

  QString st = bijou_style("gold", std::nullopt);
  EXPECT_TRUE(
      st.contains("border-width: 8px 13px; border-radius: 0px; padding: 0 3px; color: #2A1C05; font-weight: "
                  "bold; background: transparent; }"));
  // The slices read top, right, bottom, left. Of the 450 by 102 picture they leave a middle of 348
  // by 54 to stretch, while the corners keep their shape.
  EXPECT_TRUE(st.contains("') 24 51 24 51 stretch stretch;"));
  EXPECT_FALSE(st.contains("font-size"));
}

}  // namespace
}  // namespace korvane
