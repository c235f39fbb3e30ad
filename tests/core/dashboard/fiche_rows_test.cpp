/*
 * Pins down what the card table shows: the record built for one card, the lazily filled list of
 * those records, the selection footer, and the ticks left by a drag over the check boxes. Each
 * part is driven directly with plain values, and the date is passed in, so results do not depend
 * on the day of the run. Except for the lazy list, the expectations sit in tables whose label or
 * inputs are printed when a case fails.
 */
#include <gtest/gtest.h>

#include "core/dashboard/fiche_rows.h"
#include "core/text/french.h"

namespace korvane {
namespace {

// Due texts are relative to this date: 8 March reads as late, 10 March as today, 11 March as
// tomorrow.
const QDate TODAY_DATE(2024, 3, 10);

// The place holds the module, the card's index in that module, its position in the listing, and
// whether the listing mixes modules. That last flag picks the number: index 40 and position 2 give
// 41 in the module's own view and 3 in a mixed one.
struct RowCase {
  const char* what;
  Json card;
  RowPlace place;
  bool in_review;
  long long number;
  QString text;
  QString due;
  QString due_state;
  bool fav;
};

// The caller passes the review state separately, and it wins over the date: a card due on the very
// day still gets the state "none" when out of review.
TEST(FicheRow, RecordsFollowTheListing) {
  const std::vector<RowCase> cases = {
      {"own module: number from the card's position",
       {{"type", "standard"}, {"question", "Le cœur"}, {"due_date", "2024-03-10"}, {"favori", true}},
       {"Anatomie > Cœur", 40, 2, false},
       true,
       41,
       "Le cœur",
       "Aujourd'hui",
       "today",
       true},
      {"favourites view: number from the listing, module leaf in front",
       {{"type", "standard"}, {"question", "Le cœur"}, {"due_date", "2024-03-08"}},
       {"Anatomie > Cœur", 40, 2, true},
       true,
       3,
       "Cœur  ·  Le cœur",
       "En retard · 08/03",
       "late",
       false},
      {"leech in a mixed listing: module, joiner, drop, title",
       {{"type", "standard"}, {"question", "Valve"}, {"leech", true}, {"due_date", "2024-03-11"}},
       {"Anatomie", 0, 0, true},
       true,
       1,
       "Anatomie  ·  🩸 Valve",
       "Demain",
       "future",
       false},
      {"out of review whatever its date",
       {{"type", "standard"}, {"question", "Q"}, {"due_date", "2024-03-10"}, {"hors_srs", true}},
       {"M", 4, 0, false},
       false,
       5,
       "Q",
       "⏸️ Hors révision",
       "none",
       false},
      {"no due date",
       {{"type", "standard"}, {"question", "Q"}},
       {"M", 0, 0, false},
       true,
       1,
       "Q",
       "—",
       "none",
       false},
  };
  for (const RowCase& c : cases) {
    const FicheRef card = make_fiche(c.card);
    const FicheRowRef row = make_fiche_row(card, c.place, c.in_review, TODAY_DATE);
    EXPECT_EQ(row->fiche, card) << c.what;  // the collection's own record, not a copy
    EXPECT_EQ(row->index, c.place.index) << c.what;
    EXPECT_EQ(row->module, c.place.module) << c.what;
    EXPECT_EQ(row->number, c.number) << c.what;
    EXPECT_EQ(row->text, c.text) << c.what;
    EXPECT_EQ(row->due, c.due) << c.what;
    EXPECT_EQ(row->due_state, c.due_state) << c.what;
    EXPECT_EQ(row->fav, c.fav) << c.what;
    EXPECT_EQ(row->kind, "Q/R") << c.what;
    EXPECT_EQ(row->kind_color, "#0EA5E9") << c.what;
  }
}

// Rows are made when first asked for, once: every later ask, through any copy, gives that record.
TEST(LazyFicheRows, MakesEachRowOnceWhenFirstAskedFor) {
  // Logs each call to the maker in order, so the assertions can tell a stored row from one made
  // again.
  std::vector<size_t> made;
  const auto row_of = [&made](size_t i) {
    made.push_back(i);
    auto r = std::make_shared<FicheRow>();
    r->number = static_cast<long long>(i) + 1;
    return r;
  };
  const LazyFicheRows rows(100000, row_of);
  const LazyFicheRows copy = rows;
  EXPECT_EQ(rows.size(), 100000u);
  EXPECT_TRUE(made.empty());
  const FicheRowRef& r = rows[41999];
  EXPECT_EQ(r->number, 42000);
  // Copies share their rows: the copy returns the same record without calling the maker a second
  // time.
  EXPECT_EQ(copy[41999], r);
  EXPECT_EQ(copy.find(r.get()), 41999u);
  EXPECT_EQ(made, std::vector<size_t>{41999});
  EXPECT_FALSE(rows.find(nullptr)) << "a row never made is none of the records";
  // The search goes by address, not content, so a separate blank row is not found.
  EXPECT_FALSE(rows.find(std::make_shared<FicheRow>().get()));

  // This list uses the same maker, so its calls 0, 1, 2 are logged after the earlier 41999.
  const LazyFicheRows few(3, row_of);
  EXPECT_EQ(few.all().size(), 3u);
  EXPECT_EQ(made, (std::vector<size_t>{41999, 0, 1, 2}));
  EXPECT_EQ(few[1], few.all()[1]);

  const FicheRows ready = {std::make_shared<FicheRow>()};
  // A list built from finished rows hands back those very records and needs no maker.
  const LazyFicheRows given(ready);
  EXPECT_EQ(given[0], ready[0]);
  EXPECT_TRUE(LazyFicheRows().empty());
}

// The head box has three glyphs: empty for no selection, half for 3 of 12, full for 12 of 12.
// "Select all" shows only between those ends, and the single-card actions only at exactly one.
TEST(FicheFooter, FollowsTheSelection) {
  struct Case {
    long long n, total;
    QString count;
    bool all, none, single, other;
    QString glyph;
  };
  const QString idle = QStringLiteral(" · glissez sur les cases ☐ pour en cocher plusieurs");
  const std::vector<Case> cases = {
      {0, 0, "0 fiche" + idle, false, false, false, false, "☐"},
      {0, 1, "1 fiche" + idle, false, false, false, false, "☐"},
      {0, 12, "12 fiches" + idle, false, false, false, false, "☐"},
      {0, 1500, QStringLiteral("1\u202F500 fiches") + idle, false, false, false, false, "☐"},
      {1, 12, "1 / 12 sélectionnée", true, true, true, true, "▣"},
      {1, 1, "1 / 1 sélectionnée", false, true, true, true, "☑"},
      {3, 12, "3 / 12 sélectionnées", true, true, false, true, "▣"},
      {12, 12, "12 / 12 sélectionnées", false, true, false, true, "☑"},
  };
  for (const Case& c : cases) {
    const FooterState s = footer_state(c.n, c.total);
    EXPECT_EQ(s.count_text, c.count) << c.n << "/" << c.total;
    EXPECT_EQ(s.all_visible, c.all) << c.n << "/" << c.total;
    EXPECT_EQ(s.none_visible, c.none) << c.n << "/" << c.total;
    EXPECT_EQ(s.single_visible, c.single) << c.n << "/" << c.total;
    EXPECT_EQ(s.other_visible, c.other) << c.n << "/" << c.total;
    EXPECT_EQ(s.head_check, c.glyph) << c.n << "/" << c.total;
    // The label is checked in every case, even where its button is hidden, so it must be filled
    // whatever the selection.
    EXPECT_EQ(s.all_text, "☑  Tout sélectionner (" + fr::number(c.total) + ")");
  }
}

// Runs are inclusive, ascending pairs, and touching runs merge: ticking 3 to 7 beside ticked rows
// 2 and 8 gives the one run 2 to 8.
TEST(FicheTickDrag, SpanTakesThePressStateAndTheRestItsStateBefore) {
  struct Case {
    const char* what;
    std::set<int> before;
    int start, reached;
    bool on;
    RowRuns runs;
  };
  const std::vector<Case> cases = {
      {"down from an unticked row", {0, 9}, 3, 7, true, {{0, 0}, {3, 7}, {9, 9}}},
      {"back up: rows left behind return", {0, 9}, 3, 5, true, {{0, 0}, {3, 5}, {9, 9}}},
      {"past the press upwards", {0, 9}, 3, 1, true, {{0, 3}, {9, 9}}},
      {"runs join ticked neighbours", {2, 8}, 3, 7, true, {{2, 8}}},
      {"unticking clears the span only", {1, 2, 3, 4, 5, 8}, 2, 4, false, {{1, 1}, {5, 5}, {8, 8}}},
      {"unticking the pressed row alone", {4}, 4, 4, false, {}},
  };
  // Each call starts from the ticks held before the press, not from the previous drag step. Going
  // down to row 7 and back to 5 therefore frees rows 6 and 7 again.
  for (const Case& c : cases) EXPECT_EQ(tick_drag_runs(c.before, c.start, c.reached, c.on), c.runs) << c.what;
}

}  // namespace
}  // namespace korvane
