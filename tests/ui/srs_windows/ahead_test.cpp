/*
 * Checks the window for studying cards ahead of time: which cards it counts for a number of days,
 * when it lets the student start, and what it stores. Each test fills the state with modules,
 * builds the dialog on the fixture's host and works its controls directly, without running it
 * modally. The fixed day, 4 March 2025, makes the dates in the texts predictable, and the host's
 * `calls` list shows whether a session was asked for.
 */
#include "ui/srs_windows/ahead.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "core/storage/constants.h"
#include "host_fixture.h"

namespace korvane::testing {
namespace {

using Ahead = SrsWindowsTest;

// A module of cards due on the given days after today (2025-03-04).
void add_module(AppState& st, const std::string& name, std::vector<int> in_days) {
  // An offset of 0 gives a card due on 2025-03-04 and 2 one due on 2025-03-06; an empty list gives
  // a module without cards.
  FicheListRef list = make_fiche_list();
  for (int d : in_days)
    list->push_back(
        make_fiche({{"question", "q"},
                    {"due_date", QDate(2025, 3, 4).addDays(d).toString(Qt::ISODate).toStdString()},
                    {"interval", 3},
                    {"repetition", 2}}));
  st.data.set(name, list);
}

TEST_F(Ahead, CountTextsAndTheDisabledStart) {
  add_module(*st, "Anatomie > Cœur", {0, 2, 5});
  st->config["ahead_days"] = 1;
  AheadDialog d(host, "Anatomie > Cœur");
  EXPECT_FALSE(d.bravo_text);
  // Cards already due today count.
  EXPECT_EQ(d.count->text(), "1 fiche prévue d'ici le 05/03");
  EXPECT_TRUE(d.go->isEnabled());
  // The last day is included: 4 March plus 2 is the 6th, so the cards at 0 and 2 count and the one
  // at 5 does not.
  d.days->setValue(2);
  EXPECT_EQ(d.count->text(), "2 fiches prévues d'ici le 06/03");
  EXPECT_EQ(d.windowTitle(), "Réviser en avance");
  EXPECT_EQ(d.size(), QSize(520, 330));

  add_module(*st, "Vide", {10});
  AheadDialog empty(host, "Vide");
  EXPECT_EQ(empty.days->value(), 1);
  EXPECT_EQ(empty.count->text(),
            "Aucune fiche de « Vide » prévue d'ici le 05/03\u00a0: allongez la durée ou choisissez un autre "
            "module.");
  EXPECT_FALSE(empty.go->isEnabled());
  // Called directly, past the disabled button: starting with no card must still ask the host for
  // nothing.
  empty.start();
  EXPECT_TRUE(calls.empty());
  empty.days->setValue(10);
  EXPECT_TRUE(empty.go->isEnabled());
  EXPECT_EQ(empty.count->text(), "1 fiche prévue d'ici le 14/03");
}

TEST_F(Ahead, NamesTheSchedulerInUseAndCountsTheSubModules) {
  // A module that only files sub-modules: a review takes their cards, and so does studying ahead.
  add_module(*st, "Anatomie", {});
  // The cards at 0, 2 and 1 days lie in two sub-modules and all fall within 3 days, hence 3 cards
  // by 07/03, while the parent itself has none.
  add_module(*st, "Anatomie > Cœur", {0, 2});
  add_module(*st, "Anatomie > Os", {1});
  st->config["ahead_days"] = 3;
  struct Case {
    const char* algo;
    const char* named;
  } cases[] = {{"fsrs", "FSRS en tient compte"}, {"sm2", "SM-2 en tient compte"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.algo);
    st->config["srs_algo"] = c.algo;
    AheadDialog d(host, "Anatomie");
    ASSERT_TRUE(d.about);
    EXPECT_TRUE(d.about->text().contains(c.named)) << d.about->text().toStdString();
    EXPECT_EQ(d.count->text(), "3 fiches prévues d'ici le 07/03");
    d.go->click();
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"srs_ahead:Anatomie:3", "srs_ahead:Anatomie:3"}));
}

TEST_F(Ahead, StoredDaysClampedOrFallingBack) {
  add_module(*st, "M", {});
  struct Case {
    // A missing value, 0, a text or an object falls back to 3 days, while a number that is too
    // large is brought down to 60.
    Json stored;
    int days;
  } cases[] = {{Json(), 3}, {0, 3}, {"trois", 3}, {Json::object({{"a", 1}}), 3}, {100, 60}, {9, 9}};
  for (const auto& c : cases) {
    // A null case stands for a key that is absent, not for a stored null.
    if (c.stored.is_null())
      st->config.erase("ahead_days");
    else
      st->config["ahead_days"] = c.stored;
    AheadDialog d(host, "M");
    EXPECT_EQ(d.days->value(), c.days) << c.stored.dump();
  }
}

TEST_F(Ahead, ClosingWritesNothingAndStartingStoresTheDaysShown) {
  add_module(*st, "M", {4});
  st->config["ahead_days"] = "trois";
  {
    AheadDialog d(host, "M");
    d.days->setValue(20);
    d.close_btn->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
  }
  // The unusable stored value is left as it was: opening and closing the window does not replace
  // it with the default.
  EXPECT_EQ(st->config["ahead_days"], "trois");
  EXPECT_TRUE(config_on_disk().is_null());
  EXPECT_TRUE(calls.empty());

  AheadDialog d(host, "M");
  d.days->setValue(5);
  d.go->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(st->config["ahead_days"], 5);
  // Read back from the file, so the choice is known to reach the disk and not just the
  // configuration in memory.
  EXPECT_EQ(config_on_disk().value("ahead_days", 0), 5);
  EXPECT_EQ(calls, (std::vector<std::string>{"srs_ahead:M:5"}));
}

TEST_F(Ahead, CongratulationNamesTheModulePlainly) {
  add_module(*st, "Anatomie > <b>Cœur</b>", {});
  AheadDialog d(host, "Anatomie > <b>Cœur</b>", true);
  ASSERT_TRUE(d.bravo_text);
  // Just the last part of the module's path is named, and its tags appear as typed.
  EXPECT_EQ(d.bravo_text->text(), "Toutes les fiches de « <b>Cœur</b> » sont révisées pour aujourd'hui.");
  EXPECT_EQ(d.bravo_text->textFormat(), Qt::PlainText);
  EXPECT_EQ(ahead_module_name(FAV_KEY), "⭐ Favoris");
  EXPECT_EQ(ahead_module_name("Anatomie > Cœur"), "Cœur");
}

}  // namespace
}  // namespace korvane::testing
