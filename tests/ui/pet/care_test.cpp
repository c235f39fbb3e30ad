/*
 * Checks the care window for a cat adopted before each test. Most cases call build_care and press
 * the parts it returns; the last one runs care_dialog and acts through `runner`. The stored record
 * is patched before the window is built, then a click is followed through the labels, the toast,
 * the cat's motion, the `refreshed` counter and sometimes the config file on disk. The records
 * treat 2026-12-20 as today, so a field dated the day before counts as out of date.
 */
#include <QGridLayout>
#include <QPointer>

#include "core/play/pet.h"
#include "core/play/pet_texts.h"
#include "core/storage/jsonio.h"
#include "pet_windows_fixture.h"
#include "ui/pet/care.h"
#include "ui/pet/surprise.h"

namespace korvane::testing {
namespace {

class CareTest : public PetWindowsTest {
 protected:
  // GoogleTest calls only this override, so the base set-up has to be called by hand, and before
  // adopt uses the state.
  void SetUp() override {
    PetWindowsTest::SetUp();
    ASSERT_TRUE(pet::adopt(*st, "Moka", "roux"));
  }
  // Changes fields of the stored record, as days of meals and reviews would have.
  void with(const Json& fields) {
    // Changes a copy and puts the whole record back, so fields that are not named keep their
    // value. A null is stored as null, it does not remove the field. Only the config in memory is
    // touched here.
    Json p = pet::data(*st);
    for (const auto& [k, v] : fields.items()) p[k] = v;
    st->config["pet"] = p;
  }
  PetHost& friends_host(bool available) {
    friends_offered = available;
    return host();
  }
  Json on_disk() const {
    // Pending writes are finished first; otherwise the file could still hold what was there before
    // the last action.
    st->finish_writes();
    return load_json(st->config_file(), Json()).first;
  }
  static QString toast_of(QDialog& d) {
    QLabel* t = current_toast(&d);
    return t ? t->text() : QString();
  }
  // The duration a toast was shown for, read from its own timer.
  static int toast_ms(QDialog& d) {
    // Gives -1 when there is no toast or no timer in it, a value no expected duration can match,
    // so the check fails instead of crashing.
    QLabel* t = current_toast(&d);
    if (!t) return -1;
    auto* timer = t->findChild<QTimer*>();
    return timer ? timer->interval() : -1;
  }
};

TEST_F(CareTest, LayoutAndFirstTexts) {
  auto cv = build_care(host());
  EXPECT_EQ(cv->dialog->windowTitle(), "Mon chat");
  EXPECT_EQ(cv->dialog->size(), QSize(660, 700));
  EXPECT_EQ(cv->view->size(), QSize(260, 234));
  EXPECT_EQ(cv->view->zoom(), 1.0);
  EXPECT_TRUE(cv->view->timer()->isActive());
  EXPECT_EQ(cv->title->text(), "Moka");
  // A cat never fed is hungry on its adoption day.
  EXPECT_EQ(cv->mood_lbl->text(),
            QStringLiteral("<span style='color:#D97706'>A faim</span> · regarde sa gamelle"));
  EXPECT_EQ(cv->mood_lbl->textFormat(), Qt::RichText);
  // The countdown is 30 fed days less those already counted: 0 gives 30 here, and one full day
  // gives 29 in MealsOfTheDay.
  EXPECT_EQ(cv->stage_lbl->text(),
            QStringLiteral("Chaton · nourri 0 jour · jeune chat dans 30 jours nourri"));
  EXPECT_EQ(cv->bar->value(), 30);
  EXPECT_EQ(cv->croq_lbl->text(), QStringLiteral("🍖  6 / 18 croquettes"));
  EXPECT_EQ(cv->croq_lbl->toolTip(), pet::croq_tooltip());
  EXPECT_EQ(cv->feed_btn->text(), QStringLiteral("🍽  Repas 1/2 (3 croquettes)"));
  EXPECT_EQ(cv->rules->text(), pet::rules_line());
  EXPECT_EQ(cv->show->text(), QStringLiteral("Afficher Moka dans le ciel (accueil et tableau de bord)"));
  EXPECT_TRUE(cv->show->isChecked());
  EXPECT_TRUE(cv->study->isChecked());
  EXPECT_TRUE(cv->size_box->isEnabled());
  EXPECT_EQ(cv->friends_btn, nullptr);
  EXPECT_EQ(cv->close_btn->text(), "Fermer");
  cv->close_btn->click();
  EXPECT_EQ(cv->dialog->result(), QDialog::Accepted);
  // `cv` still owns the dialog at this point, so it is the closing that has to stop the animation,
  // not the destruction of the view.
  EXPECT_FALSE(cv->view->timer()->isActive());
}

TEST_F(CareTest, TheNameIsShownAsPlainText) {
  with({{"name", "<b>Moka</b>"}});
  auto cv = build_care(host());
  // The mood label is rich text, but the name is typed by the user: as plain text its tags show as
  // characters and are not rendered.
  EXPECT_EQ(cv->title->textFormat(), Qt::PlainText);
  EXPECT_EQ(cv->title->text(), "<b>Moka</b>");
}

TEST_F(CareTest, AccessoriesShowWhatTheBadgesUnlocked) {
  st->config["badges"] = {{"s7", "2026-12-01"}};
  auto cv = build_care(host());
  ASSERT_EQ(cv->accessories.size(), 8u);
  auto* grid = cv->accessories[0]->parentWidget()->findChild<QGridLayout*>();
  ASSERT_TRUE(grid);
  const QString muted = th->role("fg_muted");
  for (size_t i = 0; i < 8; ++i) {
    QLabel* cell = cv->accessories[i];
    // s7 is the only badge in the config and unlocks the first accessory, so the other seven cells
    // must have the locked look.
    const bool owned = i == 0;
    EXPECT_EQ(cell->text(), pet::accessory_cell(pet::ACCESSORIES[i], owned, muted)) << i;
    EXPECT_EQ(cell->text().startsWith(QStringLiteral("✅ ")), owned) << i;
    EXPECT_EQ(cell->textFormat(), Qt::RichText);
    EXPECT_EQ(cell->font().bold(), owned) << i;
    EXPECT_TRUE(cell->styleSheet().contains(owned ? th->role("fg_text") : muted)) << i;
    int row = -1, col = -1, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(cell), &row, &col, &rs, &cs);
    // Rows of four: i = 5 belongs in row 1, column 1.
    EXPECT_EQ(row, int(i) / 4) << i;
    EXPECT_EQ(col, int(i) % 4) << i;
  }
}

TEST_F(CareTest, HiddenCatIsStillDrawnAndTheSkySwitchActsAtOnce) {
  pet::set_hidden(*st, true);
  const Json before = st->config["pet"];
  auto cv = build_care(host());
  EXPECT_FALSE(cv->show->isChecked());
  ASSERT_TRUE(cv->view->look());
  EXPECT_EQ(cv->view->look()->name, "Moka");
  // The view has a look although the cat is hidden, and building the window must not get it by
  // clearing the stored flag.
  EXPECT_EQ(st->config["pet"], before);
  cv->show->setChecked(true);
  EXPECT_FALSE(pet::data(*st)["hidden"].get<bool>());
  EXPECT_FALSE(on_disk()["pet"]["hidden"].get<bool>());
  EXPECT_EQ(refreshed, 1);
  cv->show->setChecked(false);
  EXPECT_TRUE(pet::data(*st)["hidden"].get<bool>());
  EXPECT_EQ(refreshed, 2);
  // Hiding the cat again takes it out of the sky only; the open window keeps drawing it.
  EXPECT_TRUE(cv->view->look());
}

TEST_F(CareTest, ReviewCatSwitchDrivesTheSizeList) {
  st->config["study_cat"] = false;
  // Not one of the list's sizes, so no item matches and the first one is shown.
  st->config["study_cat_size"] = "enorme";
  auto cv = build_care(host());
  EXPECT_FALSE(cv->study->isChecked());
  EXPECT_FALSE(cv->size_box->isEnabled());
  ASSERT_EQ(cv->size_box->count(), 4);
  EXPECT_EQ(cv->size_box->itemText(0), QStringLiteral("Automatique (selon la fenêtre)"));
  EXPECT_EQ(cv->size_box->currentIndex(), 0);
  // Showing the first item for an unknown size stores nothing.
  EXPECT_EQ(st->config["study_cat_size"], "enorme");
  cv->study->setChecked(true);
  EXPECT_TRUE(cv->size_box->isEnabled());
  EXPECT_TRUE(st->config["study_cat"].get<bool>());
  cv->size_box->setCurrentIndex(3);
  // What is stored is the item's data key, not the text shown in the list.
  EXPECT_EQ(st->config["study_cat_size"], "grand");
  EXPECT_EQ(on_disk()["study_cat_size"], "grand");
}

TEST_F(CareTest, StoredSizeIsTheCurrentItem) {
  st->config["study_cat_size"] = "moyen";
  auto cv = build_care(host());
  EXPECT_EQ(cv->size_box->currentData().toString(), "moyen");
}

TEST_F(CareTest, FriendsButton) {
  struct Case {
    bool available;
    Json amis_ok;
    int friends;
    const char* text;  // null: no button
  };
  // The number of friends appears only when amis_ok is set and the list is not empty: the second
  // case has three friends and still gets the general text. The first has both, but the host does
  // not offer friends, so there is no button at all.
  const Case cases[] = {
      {false, true, 3, nullptr},
      {true, nullptr, 3, "👥 Mes amis\u00a0: leurs chats passent vous voir"},
      {true, true, 3, "👥 Mes amis (3)"},
      {true, true, 0, "👥 Mes amis\u00a0: leurs chats passent vous voir"},
  };
  for (const Case& c : cases) {
    // A null in the table stands for a missing key, so the value left by the case before is
    // erased, not overwritten.
    if (c.amis_ok.is_null())
      st->config.erase("amis_ok");
    else
      st->config["amis_ok"] = c.amis_ok;
    Json list = Json::array();
    for (int i = 0; i < c.friends; ++i) list.push_back({{"id", "f" + std::to_string(i)}});
    st->config["amis"] = {{"liste", list}};
    auto cv = build_care(friends_host(c.available));
    if (!c.text) {
      EXPECT_EQ(cv->friends_btn, nullptr);
      continue;
    }
    ASSERT_TRUE(cv->friends_btn) << c.text;
    EXPECT_EQ(cv->friends_btn->text(), QString::fromUtf8(c.text));
    friends_parents.clear();
    cv->friends_btn->click();
    // The click must pass on the care dialog itself as parent, once; the list was emptied just
    // before so that earlier cases do not count.
    EXPECT_EQ(friends_parents, std::vector<QWidget*>{cv->dialog.get()});
  }
}

TEST_F(CareTest, MealsOfTheDay) {
  // At 3 croquettes a meal, 9 pay for both meals: 6 are left after the first and 3 after the
  // second.
  with({{"croq", 9}});
  auto cv = build_care(host());
  cv->feed_btn->click();
  EXPECT_EQ(toast_of(*cv->dialog),
            QStringLiteral("Miam\u00a0! Encore un repas aujourd'hui pour qu'il grandisse."));
  EXPECT_EQ(toast_ms(*cv->dialog), 2500);
  EXPECT_GT(cv->view->motion().eat, 0.0);
  EXPECT_EQ(cv->feed_btn->text(), QStringLiteral("🍽  Repas 2/2 (3 croquettes)"));
  EXPECT_TRUE(cv->mood_lbl->text().contains(">Content</span>"));
  EXPECT_EQ(cv->croq_lbl->text(), QStringLiteral("🍖  6 / 18 croquettes"));
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(on_disk()["pet"]["meals"], 1);
  // deleteLater acts only once events are processed. Without these two steps the first meal's
  // toast could still be found below, where the second meal must show none.
  current_toast(cv->dialog.get())->deleteLater();
  process_events();

  cv->feed_btn->click();
  EXPECT_EQ(current_toast(cv->dialog.get()), nullptr);
  EXPECT_EQ(cv->feed_btn->text(), QStringLiteral("✓  Ses 2 repas du jour sont servis"));
  // The button stays enabled after the last meal because a further click has its own answer,
  // tested in the next case.
  EXPECT_TRUE(cv->feed_btn->isEnabled());
  EXPECT_TRUE(cv->mood_lbl->text().contains(">Ravi</span>"));
  EXPECT_EQ(cv->bar->value(), 95);
  EXPECT_EQ(cv->stage_lbl->text(),
            QStringLiteral("Chaton · nourri 1 jour · jeune chat dans 29 jours nourri"));
  EXPECT_EQ(refreshed, 2);
}

TEST_F(CareTest, AThirdMealIsRefusedWithStrokes) {
  // The stock could pay for three meals, so the refusal can only come from the two meals already
  // recorded for today.
  with({{"croq", 9}, {"meals_day", "2026-12-20"}, {"meals", 2}, {"last_fed", "2026-12-20"}});
  const Json before = st->config;
  auto cv = build_care(host());
  const QString stock = cv->croq_lbl->text();
  cv->feed_btn->click();
  EXPECT_EQ(toast_of(*cv->dialog),
            QStringLiteral("Moka a eu ses 2 repas aujourd'hui\u00a0: revenez demain\u00a0!"));
  EXPECT_EQ(toast_ms(*cv->dialog), 1800);
  EXPECT_EQ(cv->view->motion().hearts.size(), 5u);
  EXPECT_GT(cv->view->motion().purr, 0.0);
  // Comparing the whole config shows that a refused meal takes no croquette and changes no meal
  // count or date.
  EXPECT_EQ(st->config, before);
  EXPECT_EQ(cv->croq_lbl->text(), stock);
  EXPECT_EQ(refreshed, 0);
}

TEST_F(CareTest, MissingCroquettesToast) {
  struct Case {
    Json fields;
    const char* text;
  };
  // A meal costs 3 croquettes and 15 reviewed cards earn one. In the first case 2 are missing,
  // which is 30 cards, less the 4 already reviewed today: 26. In the third, the 9 cards date from
  // the day before and do not count, so 1 missing croquette asks for the full 15. The (+3) hint
  // goes away once bonus_day is today.
  const Case cases[] = {
      {{{"croq", 1}, {"count_day", "2026-12-20"}, {"count", 4}, {"bonus_day", nullptr}},
       "Il manque 2 croquettes\u00a0: révisez encore 26 fiches, ou finissez toutes les fiches du jour "
       "(+3)\u00a0!"},
      {{{"croq", 1}, {"count_day", "2026-12-20"}, {"count", 4}, {"bonus_day", "2026-12-20"}},
       "Il manque 2 croquettes\u00a0: révisez encore 26 fiches\u00a0!"},
      {{{"croq", 2}, {"count_day", "2026-12-19"}, {"count", 9}, {"bonus_day", "2026-12-20"}},
       "Il manque 1 croquette\u00a0: révisez encore 15 fiches\u00a0!"},
      {{{"croq", 0}, {"bonus_day", "2026-12-19"}},
       "Il manque 3 croquettes\u00a0: révisez encore 45 fiches, ou finissez toutes les fiches du jour "
       "(+3)\u00a0!"},
  };
  for (const Case& c : cases) {
    // Fields a case leaves out carry over from the one before: the last case keeps the 9 cards of
    // 2026-12-19, which still do not count, hence 3 × 15 = 45.
    with(c.fields);
    const Json before = st->config;
    auto cv = build_care(host());
    cv->feed_btn->click();
    EXPECT_EQ(toast_of(*cv->dialog), QString::fromUtf8(c.text));
    EXPECT_EQ(toast_ms(*cv->dialog), 3500);
    EXPECT_EQ(cv->view->motion().eat, 0.0);
    EXPECT_TRUE(cv->view->motion().hearts.empty());
    EXPECT_EQ(st->config, before);
  }
  EXPECT_EQ(refreshed, 0);
}

TEST_F(CareTest, ForcedLookLeavesTheRecordAlone) {
  pet::set_hidden(*st, true);
  const Json before = st->config;
  const Json disk = on_disk();
  EXPECT_FALSE(pet::look(*st));
  const auto lk = forced_look(*st);
  ASSERT_TRUE(lk);
  // pet::look gives nothing for a hidden cat, so the flag is lifted just long enough to take a
  // look to compare with, then set again so that the config can match `before`.
  pet::set_hidden(*st, false);
  const auto shown = pet::look(*st);
  pet::set_hidden(*st, true);
  EXPECT_EQ(lk->name, shown->name);
  EXPECT_EQ(lk->coat, shown->coat);
  EXPECT_EQ(lk->stage, shown->stage);
  EXPECT_EQ(lk->mood, shown->mood);
  EXPECT_EQ(lk->fur, shown->fur);
  EXPECT_EQ(lk->acc, shown->acc);
  EXPECT_EQ(st->config, before);
  EXPECT_EQ(on_disk(), disk);
}

TEST_F(CareTest, WildCatSurpriseAfterTheMealThatMakes180Days) {
  // Day 179 with one meal already served today: the next meal completes the day and makes 180.
  with({{"croq", 9}, {"fed", 179}, {"meals_day", "2026-12-20"}, {"meals", 1}, {"last_fed", "2026-12-20"}});
  auto cv = build_care(host());
  // Called directly, without waiting for the timer. At 179 days the check must neither show the
  // surprise nor mark it as seen.
  cv->check_on_opening();
  EXPECT_EQ(current_toast(cv->dialog.get()), nullptr);
  EXPECT_EQ(cv->view->motion().sparkle, 0.0);
  EXPECT_FALSE(pet::data(*st).value("fauve_seen", false));

  cv->feed_btn->click();
  EXPECT_EQ(toast_of(*cv->dialog), QStringLiteral("✨  Moka est devenu un bébé tigre\u00a0!"));
  EXPECT_EQ(toast_ms(*cv->dialog), 5000);
  EXPECT_GT(cv->view->motion().sparkle, 0.0);
  EXPECT_GT(cv->view->motion().eat, 0.0);
  EXPECT_EQ(cv->view->look()->stage, "fauve");
  EXPECT_EQ(cv->stage_lbl->text(), QStringLiteral("Bébé tigre · nourri 180 jours"));
  // This flag is what keeps the surprise from coming back, so it has to reach the disk and not
  // just the memory.
  EXPECT_TRUE(on_disk()["pet"]["fauve_seen"].get<bool>());
  cv->close_btn->click();

  // Once only: neither a new opening nor a later check shows it again.
  auto again = build_care(host());
  again->check_on_opening();
  EXPECT_EQ(current_toast(again->dialog.get()), nullptr);
  EXPECT_EQ(again->view->motion().sparkle, 0.0);
}

TEST_F(CareTest, OpeningOnAWildCatNamesItsWildForm) {
  // Past 180 days with fauve_seen not set, so the surprise is still due on opening. The wild form
  // depends on the coat: tigre becomes a lion, where roux became a tiger.
  with({{"coat", "tigre"}, {"fed", 200}});
  auto cv = build_care(host());
  EXPECT_EQ(cv->surprise_timer->interval(), 300);
  EXPECT_TRUE(cv->surprise_timer->isSingleShot());
  EXPECT_TRUE(cv->surprise_timer->isActive());
  EXPECT_EQ(cv->surprise_timer->parent(), cv->dialog.get());
  // Nothing before the timer runs out.
  EXPECT_EQ(current_toast(cv->dialog.get()), nullptr);
  // Runs the timer out at once, so the test does not wait the 300 ms.
  fire_timers(*cv->surprise_timer);
  EXPECT_EQ(toast_of(*cv->dialog), QStringLiteral("✨  Moka est devenu un bébé lion\u00a0!"));
  EXPECT_TRUE(pet::data(*st)["fauve_seen"].get<bool>());
  EXPECT_EQ(refreshed, 0);
}

TEST_F(CareTest, ClosingEarlyLeavesNoTimerBehind) {
  with({{"fed", 200}});
  QPointer<QTimer> tick, surprise;
  // Both flags start at the failing value: an ASSERT inside the lambda leaves only the lambda, and
  // the checks after care_dialog must then fail too.
  bool ticking_while_open = false, ticking_after_close = true;
  runner = [&](QDialog& d) {
    auto* view = d.findChild<PetView*>();
    ASSERT_TRUE(view);
    tick = view->timer();
    ticking_while_open = tick->isActive();
    // Searches the dialog's direct children only, where the surprise timer lives, and tells it
    // apart by its interval.
    for (QTimer* t : d.findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
      if (t->interval() == SURPRISE_CHECK_MS) surprise = t;
    EXPECT_TRUE(surprise && surprise->isActive());
    d.reject();
    ticking_after_close = tick->isActive();
  };
  care_dialog(host());
  // Lets any deferred deletion take place before the pointers are checked for null.
  process_events();
  EXPECT_TRUE(ticking_while_open);
  EXPECT_FALSE(ticking_after_close);
  EXPECT_FALSE(tick);
  EXPECT_FALSE(surprise);
  EXPECT_TRUE(main_win->findChildren<QTimer*>().isEmpty());
  // The surprise never ran: the window was gone before its check.
  EXPECT_FALSE(pet::data(*st).value("fauve_seen", false));
}

}  // namespace
}  // namespace korvane::testing
