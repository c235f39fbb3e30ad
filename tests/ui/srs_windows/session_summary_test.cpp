/*
 * Builds end-of-session windows from small JSON statistics and checks the figures, text lines,
 * grade bar, buttons and effects that come out. The constructor decides which lines and offers
 * exist, so statistics, badge texts and the playable flag must be ready before it runs. Effects
 * start only with play_effects. The two offers close the window first and run later from timers on
 * the main window, so those tests process events and fire the timers before they read the calls
 * log.
 */
#include "ui/srs_windows/session_summary.h"

#include <QPushButton>
#include <QTest>

#include "core/error.h"
#include "core/storage/constants.h"
#include "host_fixture.h"

namespace korvane::testing {
namespace {

using Summary = SrsWindowsTest;

bool has_line(const SessionSummary& s, const QString& text) {
  for (QLabel* l : s.lines)
    if (l->text() == text) return true;
  return false;
}

// The bar's pixel colours at the middle of each quarter of its width, and the far ends.
QImage render(QWidget& w, int width) {
  w.resize(width, w.height());
  QImage img(w.size(), QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  // Only what the widget paints itself, not the window background.
  w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  return img;
}

// Equal up to the rounding of a 16-bit colour into an 8-bit pixel.
bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
         std::abs(a.blue() - b.blue()) <= 1 && a.alpha() == b.alpha();
}

TEST_F(Summary, FiguresPillsAndBar) {
  // 59.9 seconds show as 59 s: the fraction is dropped, not rounded.
  SessionSummary s(host, nullptr, {{"counts", {{"good", 4}}}, {"seconds", 59.9}});
  EXPECT_EQ(s.figures[0]->text(), "4");
  EXPECT_EQ(s.figures[1]->text(), "100\u00a0%");
  EXPECT_EQ(s.figures[2]->text(), "59 s");
  EXPECT_EQ(texts(s.pills), (std::vector<QString>{"À revoir\u00a0: 0", "Assez bien\u00a0: 0", "Bien\u00a0: 4",
                                                  "Facile\u00a0: 0"}));
  EXPECT_TRUE(s.pills[2]->styleSheet().startsWith("color: #10B981; background: "));
  EXPECT_TRUE(s.pills[2]->styleSheet().endsWith("; border-radius: 12px; padding: 6px 4px;"));
  EXPECT_EQ(s.windowTitle(), "Session terminée");
  EXPECT_EQ(s.size(), QSize(560, 520));
  EXPECT_TRUE(has_line(s, "Toutes les fiches dues de cette session ont été validées."));
  // No streak, badge, pet or leeches line; no offer but the finish button.
  EXPECT_EQ(s.lines.size(), 2u);
  EXPECT_FALSE(s.ahead_btn);
  EXPECT_FALSE(s.pause_btn);
  ASSERT_TRUE(s.finish);

  const QImage all_green = render(*s.bar, 200);
  EXPECT_EQ(all_green.pixelColor(100, 6), QColor(GREEN));
  EXPECT_EQ(all_green.pixelColor(0, 0).alpha(), 0);  // the rounded end
}

TEST_F(Summary, BarSharesFollowTheGradesAndLeaveOtherKeysAsTrack) {
  const QColor track = QColor(SLATE).lighter(170);
  // The shares are laid out as again, hard, good, easy, whatever order the counts are written in.
  // Each is its count over the sum of the counts, unknown keys included: good 2 and autre 2 fill
  // 100 of the 200 pixels with green and leave the rest as track. A sum of zero paints only the
  // track.
  struct Case {
    const char* name;
    Json counts;
    std::vector<QColor> quarters;  // at x = 25, 75, 125, 175 of 200
  } cases[] = {
      {"four equal",
       {{"easy", 1}, {"good", 1}, {"hard", 1}, {"again", 1}},
       {QColor(RED), QColor(AMBER), QColor(GREEN), QColor(BLUE)}},
      {"again then good",
       {{"again", 1}, {"good", 3}},
       {QColor(RED), QColor(GREEN), QColor(GREEN), QColor(GREEN)}},
      {"unknown key is track", {{"good", 2}, {"autre", 2}}, {QColor(GREEN), QColor(GREEN), track, track}},
      {"nothing", Json::object(), {track, track, track, track}},
      {"all zero", {{"again", 0}, {"good", 0}}, {track, track, track, track}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GradeBar bar(c.counts);
    const QImage img = render(bar, 200);
    // Each sample is the middle of a 50 pixel quarter, so a border that falls a pixel off does not
    // matter.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(img.pixelColor(25 + 50 * i, 6), c.quarters[size_t(i)])) << i;
  }
}

TEST_F(Summary, RatesAndUnknownKeys) {
  // The rate is the share of cards not graded again, so an unknown key counts as a success: 3 of 4
  // gives 75. Halves go to the even number: 7 of 8 is 87.5 and shows 88, 5 of 8 is 62.5 and shows
  // 62. Without cards the rate is 0, with no division by zero.
  struct Case {
    Json counts;
    const char *total, *rate;
  } cases[] = {{{{"again", 1}, {"good", 7}}, "8", "88\u00a0%"},
               {{{"again", 3}, {"good", 5}}, "8", "62\u00a0%"},
               {Json::object(), "0", "0\u00a0%"},
               {{{"again", 0}, {"hard", 0}}, "0", "0\u00a0%"},
               {{{"again", 1}, {"autre", 3}}, "4", "75\u00a0%"}};
  for (const auto& c : cases) {
    SessionSummary s(host, nullptr, {{"counts", c.counts}});
    EXPECT_EQ(s.figures[0]->text(), c.total) << c.counts.dump();
    EXPECT_EQ(s.figures[1]->text(), c.rate) << c.counts.dump();
    EXPECT_EQ(s.figures[2]->text(), "0 s");
  }
  // seconds may be left out, as in the loop above, but counts may not.
  EXPECT_THROW(SessionSummary(host, nullptr, {{"seconds", 3}}), Error);
}

// The graded count names its cards in agreement with it, and counts past 999 group their digits.
TEST_F(Summary, CountsAgreeAndGroupTheirDigits) {
  struct Case {
    int good;
    QString figure, caption, pill;
  } cases[] = {{1, "1", "fiche notée", "Bien\u00a0: 1"},
               {2, "2", "fiches notées", "Bien\u00a0: 2"},
               {12345, "12\u202f345", "fiches notées", "Bien\u00a0: 12\u202f345"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.good);
    SessionSummary s(host, nullptr, {{"counts", {{"good", c.good}}}});
    EXPECT_EQ(s.figures[0]->text(), c.figure);
    const auto shown = s.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](QLabel* l) { return l->text() == c.caption; }));
    EXPECT_EQ(s.pills[2]->text(), c.pill);
  }
}

TEST_F(Summary, LinesShownWhenTheirConditionHolds) {
  // A line appears only when its entry has something to say: null, 0 and an empty text leave it
  // out. remaining differs, since 0 has a line of its own and only null counts as absent. A scope
  // takes the place of the line about due cards, and a missing module_name reads « ce module ».
  struct Case {
    const char* name;
    Json stats;
    std::vector<QString> lines;  // after the title
  } cases[] = {
      {"remaining one",
       {{"scope", "Cœur  ·  mot-clé « <b>x</b> »"}, {"remaining", 1}, {"module_name", "Cœur"}},
       {"Séance\u00a0: Cœur  ·  mot-clé « <b>x</b> »",
        "⚠️  Il reste 1 fiche à réviser aujourd'hui dans « Cœur » (hors de cette séance)\u00a0: « "
        "Réviser maintenant » la propose."}},
      {"remaining two without a name",
       {{"remaining", 2}},
       {"Toutes les fiches dues de cette session ont été validées.",
        "⚠️  Il reste 2 fiches à réviser aujourd'hui dans « ce module » (hors de cette "
        "séance)\u00a0: "
        "« "
        "Réviser "
        "maintenant » les propose."}},
      {"nothing left",
       {{"remaining", 0}, {"module_name", "Cœur"}, {"streak", 1}},
       {"Toutes les fiches dues de cette session ont été validées.",
        "✅  Plus aucune fiche à réviser aujourd'hui dans « Cœur ».",
        "🔥  Série en cours\u00a0: 1 jour d'affilée"}},
      {"null remaining, streak, pet, one leech",
       {{"remaining", nullptr}, {"streak", 5}, {"pet", "Minou a gagné <i>2</i> croquettes"}, {"leeches", 1}},
       {"Toutes les fiches dues de cette session ont été validées.",
        "🔥  Série en cours\u00a0: 5 jours d'affilée", "Minou a gagné <i>2</i> croquettes",
        "🩸  1 fiche « sangsue » signalée\u00a0: pensez à la reformuler."}},
      {"three badges, two leeches",
       {{"badges", {"serie_7", "b2", "b3"}}, {"leeches", 2}, {"pet", ""}},
       {"Toutes les fiches dues de cette session ont été validées.",
        "🏅  Nouveau badge\u00a0: Série de 7 — 7 jours", "🏅  Nouveau badge\u00a0: b2 — ",
        "… et 1 autre\u00a0: voir « Mes badges »",
        "🩸  2 fiches « sangsue » signalées\u00a0: pensez à les reformuler."}},
      {"two badges, null list elsewhere",
       {{"badges", {"b1", "b2"}}},
       {"Toutes les fiches dues de cette session ont été validées.", "🏅  Nouveau badge\u00a0: b1 — ",
        "🏅  Nouveau badge\u00a0: b2 — "}},
      {"null badges",
       {{"badges", nullptr}, {"streak", 0}, {"leeches", 0}},
       {"Toutes les fiches dues de cette session ont été validées."}},
  };
  // Gives the badges fixed texts. The icon does not reach the line: serie_7 has a flame here and
  // still gets the medal. Two badges are named at most and the others are counted, so three end in
  // « et 1 autre ».
  describe_badge = [](const std::string& id) {
    if (id == "serie_7") return BadgeText{"🔥", "Série de 7", "7 jours"};
    return BadgeText{"🏅", QString::fromStdString(id), ""};
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Added here instead of in each case, since the constructor throws without counts.
    c.stats["counts"] = {{"good", 1}};
    SessionSummary s(host, nullptr, c.stats);
    std::vector<QString> shown = texts(s.lines);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "🎉  Session terminée\u00a0!");
    shown.erase(shown.begin());
    EXPECT_EQ(shown, c.lines);
    // Outside texts are never read as markup.
    for (QLabel* l : s.lines) EXPECT_EQ(l->textFormat(), Qt::PlainText);
  }
}

TEST_F(Summary, OffersAndTheSoundChosen) {
  // Studying ahead needs both remaining at 0 and a module, while the pause depends only on
  // playable. A new badge changes the sound.
  struct Case {
    const char* name;
    Json stats;
    bool playable, ahead, pause;
    const char* sound;
  } cases[] = {
      {"nothing left in a module", {{"remaining", 0}, {"module", "Cœur"}}, false, true, false, "sfx:succes"},
      {"nothing left, no module", {{"remaining", 0}}, true, false, true, "sfx:succes"},
      {"cards left", {{"remaining", 3}, {"module", "Cœur"}}, false, false, false, "sfx:succes"},
      {"no remaining", {{"module", "Cœur"}, {"badges", {"b"}}}, true, false, true, "sfx:badge"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is shared by the cases, so it is emptied before each window. The exact comparison
    // below then also shows that building the window plays nothing.
    calls.clear();
    playable = c.playable;
    c.stats["counts"] = Json::object();
    SessionSummary s(host, nullptr, c.stats);
    EXPECT_EQ(bool(s.ahead_btn), c.ahead);
    EXPECT_EQ(bool(s.pause_btn), c.pause);
    s.play_effects();
    EXPECT_EQ(calls, (std::vector<std::string>{"confetti", c.sound}));
  }
}

TEST_F(Summary, EnterFinishesInsteadOfStudyingAhead) {
  playable = true;
  SessionSummary s(host, nullptr, {{"counts", {{"good", 1}}}, {"remaining", 0}, {"module", "M"}});
  ASSERT_TRUE(s.ahead_btn && s.pause_btn);
  s.show();
  QApplication::setActiveWindow(&s);
  process_events();
  EXPECT_TRUE(s.finish->isDefault());
  QWidget* focused = QApplication::focusWidget();
  // The key goes to the widget that has the focus, as a real one would, or to the dialog if the
  // platform gave the focus to none.
  QTest::keyClick(focused ? focused : &s, Qt::Key_Return);
  EXPECT_EQ(s.result(), QDialog::Accepted);
  process_events();
  // An offer pressed by mistake would show only once its delayed call runs, so events and timers
  // are worked off before the log is read.
  fire_timers(*main_win, 300);
  // calls.front() is evaluated only when the check fails, so an empty list is not read.
  EXPECT_TRUE(calls.empty()) << calls.front();
}

TEST_F(Summary, DeferredOffersRunAfterTheSummaryIsGone) {
  playable = true;
  // Made on the heap so that it can be deleted between the click and the deferred call. That call
  // must therefore not touch the summary, and its timer has to belong to main_win.
  auto* s =
      new SessionSummary(host, nullptr, {{"counts", {{"good", 1}}}, {"remaining", 0}, {"module", "A > B"}});
  s->ahead_btn->click();
  EXPECT_EQ(s->result(), QDialog::Accepted);
  delete s;
  EXPECT_TRUE(calls.empty());
  process_events();
  fire_timers(*main_win);
  EXPECT_EQ(calls, (std::vector<std::string>{"ahead:A > B"}));

  calls.clear();
  // playable is still true, so the pause button exists; without a module there is no offer to
  // study ahead.
  s = new SessionSummary(host, nullptr, {{"counts", {{"good", 1}}}});
  s->pause_btn->click();
  delete s;
  process_events();
  EXPECT_TRUE(calls.empty());  // 300 ms later, not at once
  fire_timers(*main_win, 300);
  EXPECT_EQ(calls, (std::vector<std::string>{"minijeu"}));
}

}  // namespace
}  // namespace korvane::testing
