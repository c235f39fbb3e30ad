#include <gtest/gtest.h>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "../../support/revlog_size.h"
#include "core/srs/srs.h"
#include "review_window_host.h"
#include "ui/review/cardview.h"
#include "ui/review/grade_buttons.h"
#include "ui/review/srs_window.h"

namespace korvane::testing {
namespace {

const std::vector<std::string> GRADE_NAMES = {"again", "hard", "good", "easy"};

QString button_interval(const SrsWindow& win, const std::string& grade) {
  for (const auto& e : win.rate_btns)
    if (srs::grade_name(e.grade) == grade) return e.button->ivl->text();
  return {};
}

// A card already learned, last seen `days_ago` days before 2026-12-21 and due today.
FicheRef learned(const std::string& q, const std::string& last, double stability) {
  return card(q, {{"interval", 5},
                  {"repetition", 2},
                  {"due_date", "2026-12-21"},
                  {"fsrs", {{"s", stability}, {"d", 5.0}, {"last", last}, {"reps", 2}}},
                  {"revlog", Json::array({Json::array({last, 3, 0})})}});
}

// One whole session, from the first question to the summary: order, counters, previews, grades,
// the timed return of a forgotten card, an undo, and the files on disk.
TEST(SrsSession, WholeSessionWithTimedReturnUndoAndFiles) {
  Boxes boxes;
  TestHost host;
  // Two new cards around one learned card: the learned one comes first, the new ones keep their order.
  FicheRef a = card("alpha"), b = learned("beta", "2026-12-16", 3.0), c = card("gamma");
  module_of_cards(host, "Anatomie", {a, b, c});
  const FicheList due = host.st->due_rules().due_in(*host.st->fiches("Anatomie"), "Anatomie");
  ASSERT_EQ(due.size(), 3u);

  SrsWindow win(host, "Anatomie", due);
  win.show();
  EXPECT_EQ(win.windowTitle(), "Répétition Espacée (SRS) — Anatomie");
  ASSERT_EQ(win.session.queue(), (FicheList{b, a, c}));
  EXPECT_EQ(win.card->fiche, b);
  EXPECT_EQ(win.counter->text(), "🔥 Carte SRS 1 sur 3  ·  3 restantes");
  EXPECT_EQ(win.progress->value(), 0);
  EXPECT_FALSE(win.extra_btn->isVisible());
  EXPECT_TRUE(win.show_row->isVisible());
  EXPECT_FALSE(win.rate_row->isVisible());

  // A grade before the answer is ignored entirely.
  win.rate(srs::Grade::good);
  EXPECT_EQ(revlog_size(*b), 1u);
  EXPECT_FALSE(host.read_json("historique_revisions.json"));

  // The answer with the previews: each button shows what the engine would give with the module's load.
  win.show_answer();
  EXPECT_TRUE(win.session.answered());
  EXPECT_TRUE(win.rate_row->isVisible());
  EXPECT_FALSE(win.show_row->isVisible());
  const srs::DueLoad load = srs::due_load(*host.st->data.get("Anatomie"), host.today());
  for (const auto& g : GRADE_NAMES) {
    const auto days = srs::preview_days(*b, g, host.st->config, host.today(), &load);
    EXPECT_EQ(button_interval(win, g), interval_text(days, srs::return_minutes(g, host.st->config))) << g;
  }
  EXPECT_EQ(button_interval(win, "again"), "10 min");
  EXPECT_EQ(win.rate_btns[0].button->key->text(), "1");

  // "again": the card waits ten minutes; the history is written at once, the cards file later.
  win.rate(srs::Grade::again);
  EXPECT_EQ(revlog_size(*b), 2u);
  ASSERT_EQ(win.session.waiting().size(), 1u);
  EXPECT_EQ(win.session.waiting()[0].first, 1000.0 + 600);
  EXPECT_EQ(win.session.waiting()[0].second, b);
  EXPECT_EQ(host.read_json("historique_revisions.json").value(), Json({{"2026-12-21", 1}}));
  EXPECT_TRUE(host.st->save_pending());
  EXPECT_FALSE(host.read_json("modules_fiches.json"));
  EXPECT_EQ(win.card->fiche, a);
  EXPECT_EQ(win.counter->text(), "🔥 Carte SRS 2 sur 4  ·  3 restantes");
  EXPECT_EQ(win.progress->value(), 250);
  EXPECT_TRUE(win.extra_btn->isVisible());

  // A new card graded "easy" leaves with the interval its button announced.
  win.show_answer();
  const QString announced = button_interval(win, "easy");
  win.rate(srs::Grade::easy);
  EXPECT_EQ(interval_text((*a)["interval"].get<long long>(), 0), announced);
  EXPECT_EQ(win.card->fiche, c);

  // Eleven minutes later "hard" on a new card sends it back too, and the forgotten card, whose time
  // has come, is put right at the current position.
  host.hand_clock->set_monotonic(1000.0 + 660);
  win.show_answer();
  EXPECT_EQ(button_interval(win, "hard"), "15 min");
  win.rate(srs::Grade::hard);
  EXPECT_EQ(win.card->fiche, b);
  ASSERT_EQ(win.session.waiting().size(), 1u);
  EXPECT_EQ(win.session.waiting()[0].second, c);
  EXPECT_EQ(win.counter->text(), "🔥 Carte SRS 4 sur 5  ·  2 restantes");
  EXPECT_EQ(host.read_json("historique_revisions.json").value(), Json({{"2026-12-21", 3}}));

  // Undo takes the "hard" back: the exact earlier record of the card, shown again on its question,
  // no longer waiting, and one review less for the day.
  Fiche c_before_hard = *c;
  srs::restore(c_before_hard, win.session.undo_steps().back().snapshot);
  win.undo();
  EXPECT_EQ(*c, c_before_hard);
  EXPECT_EQ(revlog_size(*c), 0u);
  EXPECT_TRUE(win.session.waiting().empty());
  EXPECT_EQ(win.card->fiche, c);
  EXPECT_FALSE(win.session.answered());
  EXPECT_EQ(win.session.count(srs::Grade::hard), 0);
  EXPECT_EQ(host.read_json("historique_revisions.json").value(), Json({{"2026-12-21", 2}}));
  EXPECT_EQ(win.counter->text(), "🔥 Carte SRS 3 sur 4  ·  2 restantes");

  win.show_answer();
  win.rate(srs::Grade::easy);
  EXPECT_EQ(win.card->fiche, b);
  host.hand_clock->set_monotonic(1000.0 + 900);
  win.show_answer();
  win.rate(srs::Grade::easy);

  // The end: the summary gets the session's figures, the window closes, the cards are on disk.
  ASSERT_EQ(host.summaries.size(), 1u);
  const SessionStats& stats = host.summaries[0];
  EXPECT_EQ(stats["counts"], Json({{"again", 1}, {"hard", 0}, {"good", 0}, {"easy", 3}}));
  EXPECT_DOUBLE_EQ(stats["seconds"].get<double>(), 900.0);
  EXPECT_EQ(stats["leeches"], 0);
  EXPECT_EQ(stats["streak"], 1);
  EXPECT_EQ(stats["badges"], Json::array());
  // Every due card of the day is done: the daily bonus goes to the future cat and earns a game.
  EXPECT_EQ(stats["pet"], "🍪  +3 croquettes mises de côté pour votre futur chat · 3 en réserve");
  EXPECT_EQ(host.st->config["minijeu"]["tokens"], 1);
  EXPECT_EQ(stats["module"], "Anatomie");
  EXPECT_EQ(stats["module_name"], "Anatomie");
  EXPECT_EQ(stats["scope"], "Anatomie");
  EXPECT_EQ(stats["remaining"], 0);
  std::vector<std::string> keys;
  for (auto it = stats.begin(); it != stats.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"counts", "seconds", "leeches", "streak", "badges", "pet",
                                            "module", "module_name", "scope", "remaining"}));
  EXPECT_FALSE(win.isVisible());
  EXPECT_EQ(win.result(), QDialog::Accepted);

  EXPECT_EQ(host.read_json("historique_revisions.json").value(), Json({{"2026-12-21", 4}}));
  EXPECT_FALSE(host.st->save_pending());
  const auto on_disk = host.read_json("modules_fiches.json");
  ASSERT_TRUE(on_disk);
  const Json& cards = (*on_disk)["Anatomie"];
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0], *a);
  EXPECT_EQ(cards[1], *b);
  EXPECT_EQ(cards[2], *c);
  EXPECT_EQ(cards[1]["revlog"].size(), 3u);
  EXPECT_EQ(cards[2]["revlog"].size(), 1u);
  handle_posted();
  EXPECT_GE(host.count_refreshes, 1);
}

}  // namespace
}  // namespace korvane::testing
