/*
 * Checks the strip of badges in its full and compact forms, along with the date texts and the
 * announcement of new badges. The strip builds its items from the earned badges in the
 * configuration and from the review history, when constructed and again on `refresh()`. Tests
 * therefore change the state first and refresh afterwards. Item rectangles decide which tooltip
 * the pointer gets, while a left release anywhere tested counts as a click.
 */
#include <QMouseEvent>

#include "badges_fixture.h"
#include "core/play/badges.h"

namespace korvane::testing {
namespace {

using Strip = BadgesUiTest;

// Collects one text field from each item; the pointer to member lets the same helper serve any
// QString field.
QStringList field(const BadgeStrip& s, QString badges::BadgeItem::*member) {
  QStringList out;
  for (const auto& it : s.items) out << it.*member;
  return out;
}

// The event goes straight to the strip and is handled before `sendEvent` returns, so neither the
// real cursor nor the event loop matters.
void move_to(BadgeStrip& s, QPointF at) {
  QMouseEvent e(QEvent::MouseMove, at, s.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&s, &e);
}

void release(BadgeStrip& s, QPointF at, Qt::MouseButton b) {
  QMouseEvent e(QEvent::MouseButtonRelease, at, s.mapToGlobal(at), b, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&s, &e);
}

TEST_F(Strip, SizesOfEveryConfigurationInUse) {
  struct Case {
    int size;
    bool captions, compact;
    bool three_items;
    QSize want;
  };
  const Case cases[] = {{46, true, false, false, {615, 80}},
                        {64, true, false, false, {852, 98}},
                        {34, false, true, true, {141, 38}},
                        {34, false, true, false, {96, 38}},
                        {30, false, true, true, {126, 34}}};
  for (const Case& c : cases) {
    st->config["badges"] = c.three_items ? Json{{"s7", "2026-01-01"}} : Json::object();
    BadgeStrip s(host, c.size, c.captions, nullptr, c.compact);
    EXPECT_EQ(s.size(), c.want) << c.size;
    EXPECT_EQ(s.items.size(), c.compact ? (c.three_items ? 3u : 2u) : 12u);
  }
  st->config["badges"] = {{"s7", "2026-01-01"}};
  BadgeStrip home(host, 34, false, nullptr, true);
  const auto r = home.item_rects();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], QRectF(0, 2, 34, 34));
  EXPECT_EQ(r[1], QRectF(45, 2, 34, 34));
  // The pill follows the second disc, which ends at 45 + 34 = 79, after a gap of 15. It is 1.35
  // times 34 wide and 0.62 times 34 high, and centred on the discs: 2 + (34 - 21.08) / 2 = 8.46.
  EXPECT_NEAR(r[2].x(), 94, 1e-9);
  EXPECT_NEAR(r[2].y(), 8.46, 1e-9);
  EXPECT_NEAR(r[2].width(), 45.9, 1e-9);
  EXPECT_NEAR(r[2].height(), 21.08, 1e-9);

  BadgeStrip full(host);
  const auto f = full.item_rects();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f[size_t(i)], QRectF(61 * i, 2, 46, 46));
  // The second group has smaller discs, centred on the first six: 2 + (46 - 33) / 2 = 8.5.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f[size_t(6 + i)], QRectF(380 + 40 * i, 8.5, 33, 33));
}

TEST_F(Strip, CompactFormCountsTheOtherBadges) {
  struct Case {
    Json earned;
    QStringList texts;
    QString pill_tip;
  };
  const Json all = {{"s7", "x"}, {"s30", "x"}, {"s90", "x"}, {"s180", "x"}, {"s365", "x"}, {"s730", "x"}};
  // The compact form shows the highest streak badge earned, the next one to earn if there is one,
  // and the pill. The pill counts the earned badges not shown: six earned give +5, and s7, s30,
  // s90 with patte_or give 4 - 1 = 3.
  const Case cases[] = {
      {Json::object(), {"7 j", "🏅"}, "Voir tous les badges à gagner"},
      {all, {"2 ans", "🏅 +5"}, "5 autres badges gagnés · cliquez pour voir tous vos badges"},
      {{{"s7", "x"}, {"s30", "x"}, {"s90", "x"}, {"patte_or", "x"}},
       {"3 m", "6 m", "🏅 +3"},
       "3 autres badges gagnés · cliquez pour voir tous vos badges"},
  };
  for (const Case& c : cases) {
    st->config["badges"] = c.earned;
    BadgeStrip s(host, 34, false, nullptr, true);
    EXPECT_EQ(field(s, &badges::BadgeItem::text), c.texts) << c.earned.dump();
    EXPECT_EQ(s.items.back().tip, c.pill_tip);
  }
  st->config["badges"] = Json::object();
  BadgeStrip none(host, 34, false, nullptr, true);
  EXPECT_EQ(none.items[0].sub, "7 j");
}

TEST_F(Strip, TipsSubsAndArcsFollowTheStreak) {
  // A current streak of 3 days and a record of 12.
  reviewed(-40, -29);
  // Both ends are included: days -40 to -29 make the record of 12, and days -2 to 0 the current 3.
  reviewed(-2, 0);
  BadgeStrip s(host);
  const auto& seven = s.items[0];
  EXPECT_EQ(seven.tip,
            "Badge bronze · 1 semaine — 7 jours d'affilée (série actuelle\u00a0: 3 j, record\u00a0: 12 j)");
  EXPECT_EQ(seven.sub, "dans 4 j");
  // Qt measures arcs in sixteenths of a degree, 5760 to the full circle, and negative spans run
  // clockwise. Three days of seven give -17280 / 7, cut to -2468 by integer division.
  EXPECT_EQ(BadgeStrip::arc_span(seven), -2468);
  EXPECT_EQ(s.items[5].sub, "dans 727 j");
  EXPECT_EQ(BadgeStrip::arc_span(s.items[5]), -5760 * 3 / 730);

  // A streak past a threshold whose badge is not recorded: a full arc, and never a negative count.
  reviewed(-9, -3);
  s.refresh();
  EXPECT_EQ(s.items[0].sub, "dans 0 j");
  EXPECT_EQ(BadgeStrip::arc_span(s.items[0]), -5760);

  st->history().days() = Json::object();
  s.refresh();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(BadgeStrip::arc_span(s.items[size_t(i)]), 0);
    EXPECT_EQ(s.items[size_t(i)].sub, QString::number(badges::STREAK_BADGES[size_t(i)].days) + " j");
  }

  // The value "hier" is not a date: the badge still counts as earned, but the tip shows "?" and
  // the caption falls back to "gagné".
  st->config["badges"] = {{"s7", "2026-03-07"}, {"s30", "hier"}, {"patte_or", "2026-01-02"}};
  s.refresh();
  EXPECT_EQ(s.items[0].tip, "Badge bronze · 1 semaine — gagné le 7 mars 2026");
  EXPECT_EQ(s.items[0].sub, "7 mars");
  EXPECT_EQ(s.items[1].tip, "Badge argent · 1 mois — gagné le ?");
  EXPECT_EQ(s.items[1].sub, "gagné");
  // From index 6 on come the badges not tied to a streak; items 9 and 10 stay hidden behind "?"
  // until earned.
  EXPECT_EQ(field(s, &badges::BadgeItem::text).mid(6), (QStringList{"🎯", "🧠", "🌅", "?", "?", "🐾"}));
  EXPECT_EQ(s.items[9].tip, "Badge secret\u00a0: à découvrir en révisant");
  EXPECT_EQ(s.items[9].name, "Secret");
  EXPECT_EQ(s.items[11].tip, "Patte d'or — 200 points au jeu du chat (gagné le 2 janv. 2026)");
  EXPECT_EQ(s.items[6].tip, "Sans faute — 100 bonnes réponses d'affilée");
}

TEST_F(Strip, PointerTooltipsAndLeftClicks) {
  BadgeStrip s(host);
  EXPECT_TRUE(s.toolTip().isEmpty());
  move_to(s, {20, 66});  // in the caption zone of the first badge
  EXPECT_EQ(s.toolTip(), s.items[0].tip);
  // The sixth disc ends at 5 * 61 + 46 = 351 and the second group begins at 380, so x = 360 falls
  // between them and gets the strip's general tip.
  move_to(s, {360, 20});
  EXPECT_EQ(s.toolTip(), "Mes badges de régularité");
  move_to(s, {390, 20});
  EXPECT_EQ(s.toolTip(), s.items[6].tip);

  int clicks = 0;
  QObject::connect(&s, &BadgeStrip::clicked, &s, [&] { ++clicks; });
  release(s, {360, 20}, Qt::RightButton);
  EXPECT_EQ(clicks, 0);
  release(s, {360, 20}, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

TEST_F(Strip, DateTexts) {
  EXPECT_EQ(badges::_fr("2026-03-07"), "7 mars 2026");
  EXPECT_EQ(badges::_fr_short("2026-03-07"), "7 mars");
  EXPECT_EQ(badges::_fr("2026-02-01"), "1 févr. 2026");
  // An empty text, a day that does not exist and a plain word all take the fallback instead of
  // producing a wrong date.
  for (const char* bad : {"", "2026-02-30", "bientôt"}) {
    EXPECT_EQ(badges::_fr(bad), "?");
    EXPECT_EQ(badges::_fr_short(bad), "gagné");
  }
}

TEST_F(Strip, AnnounceNamesTheLastBadgeAndCountsTheOthers) {
  struct Case {
    std::vector<std::string> ids;
    QString text;
  };
  // The badge named is the last one in the list as passed, and the suffix counts those before it,
  // singular for one and absent for none.
  const Case cases[] = {
      {{"s7"}, "Badge bronze · 1 semaine — 7 jours de révision d'affilée"},
      {{"s7", "s30", "mille"}, "Mille fiches — 1\u202f000 fiches révisées au total  (+2 autres)"},
      {{"patte_or", "leve_tot"}, "Lève-tôt — Une révision avant 7 h du matin  (+1 autre)"},
      {{"s7", "s30", "s90", "centurion"},
       "Centurion — 100 fiches révisées en une seule journée  (+3 autres)"},
  };
  main_win->show();
  for (const Case& c : cases) {
    // Cleared in each round, so the check below proves one sound per announcement, however many
    // badges it covers.
    sounds.clear();
    badges::announce(host, c.ids);
    QLabel* t = current_toast(main_win.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text(), "🏅  Nouveau badge\u00a0: " + c.text);
    EXPECT_EQ(sounds, std::vector<QString>{"badge"});
  }
  QWidget other;
  other.show();
  // The optional third argument chooses the window that carries the toast in place of the main
  // one.
  badges::announce(host, {"s7"}, &other);
  EXPECT_TRUE(current_toast(&other));
  sounds.clear();
  badges::announce(host, {});
  EXPECT_TRUE(sounds.empty());
}

// Drawn once and then laid as a picture, the strip still shows a new streak after its refresh.
TEST_F(Strip, ARefreshedStripShowsItsNewState) {
  BadgeStrip s(host);
  const QImage before = s.grab().toImage();
  // Two grabs of an unchanged strip must match exactly, otherwise the inequality after the refresh
  // would prove nothing.
  EXPECT_EQ(s.grab().toImage(), before);
  reviewed(-2, 0);
  EXPECT_EQ(s.grab().toImage(), before) << "nothing is read again until the owner refreshes";
  s.refresh();
  EXPECT_NE(s.grab().toImage(), before);
}

}  // namespace
}  // namespace korvane::testing
