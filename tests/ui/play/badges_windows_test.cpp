/*
 * Checks the badge dialog and the exam window over the fixture's real state. Each test first seeds
 * the configuration or history, because the windows are built from it, then reads the labels on
 * screen and, for exams, what is stored under "exams". The exam window is driven through its own
 * widgets and its add and remove calls, with a counter as its change callback. The clock stands at
 * 15 January 2026, which fixes day counts such as J-11.
 */
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "badges_fixture.h"
#include "core/play/badges.h"
#include "ui/play/badges_ui.h"

namespace korvane::testing {
namespace {

using Windows = BadgesUiTest;

// The search is recursive, so labels nested at any depth are found, but w itself is not among
// them. Labels without text are dropped.
std::vector<QLabel*> labels_of(QWidget* w) {
  std::vector<QLabel*> out;
  for (QLabel* l : w->findChildren<QLabel*>())
    if (!l->text().isEmpty()) out.push_back(l);
  return out;
}

// The whole text has to match, no-break spaces included; a label that merely contains it does not
// count.
bool has_text(QWidget* w, const QString& text) {
  for (QLabel* l : labels_of(w))
    if (l->text() == text) return true;
  return false;
}

TEST_F(Windows, BadgesWindowTexts) {
  // Marks 14 and 15 January as reviewed, hence the streak and the record of 2 days expected below.
  reviewed(-1, 0);
  st->config["gels"] = 2;
  st->config["badges"] = {{"patte_or", "2026-01-10"}};
  auto dlg = build_badges_dialog(host);
  EXPECT_EQ(dlg->windowTitle(), "Mes badges");
  EXPECT_TRUE(has_text(dlg.get(), "🏅  Mes badges de régularité"));
  EXPECT_TRUE(has_text(
      dlg.get(),
      "Série actuelle\u00a0: 2 j  ·  Record\u00a0: 2 j  ·  ❄️ Gels en réserve\u00a0: 2 / 2"));
  EXPECT_TRUE(has_text(dlg.get(), "Comment ça marche"));
  // The surprises: the three open ones, the secret one earned (bold green, ticked), no other secret.
  QStringList surprises;
  // A surprise's label carries its id as object name. Ids without a label are skipped, so the
  // comparison also proves that no unearned secret is listed.
  for (const badges::Surprise& s : badges::SURPRISES)
    if (auto* l = dlg->findChild<QLabel*>(s.id)) surprises << l->text();
  EXPECT_EQ(surprises,
            (QStringList{"🎯  Sans faute — 100 bonnes réponses d'affilée",
                         "🧠  Module maîtrisé — Un module d'au moins 30 fiches retenu à 90\u00a0%",
                         "🌅  Lève-tôt — Une révision avant 7 h du matin",
                         "🐾  Patte d'or — 200 points au jeu du chat  ✓"}));
  EXPECT_TRUE(dlg->findChild<QLabel*>("patte_or")->styleSheet().contains("#10B981"));
  auto* strip = dlg->findChild<BadgeStrip*>();
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->badge_size, 64);
  EXPECT_EQ(strip->items.size(), 12u);

  // The first dialog is kept for the click at the end; a second one is built to read the emptied
  // state.
  st->config.erase("gels");
  st->config.erase("badges");
  st->history().days() = Json::object();
  auto empty = build_badges_dialog(host);
  EXPECT_TRUE(has_text(
      empty.get(),
      "Série actuelle\u00a0: 0 j  ·  Record\u00a0: 0 j  ·  ❄️ Gels en réserve\u00a0: 0 / 2"));
  EXPECT_FALSE(empty->findChild<QLabel*>("patte_or"));

  // "Fermer" closes it.
  for (QPushButton* b : dlg->findChildren<QPushButton*>())
    if (b->text() == "Fermer") b->click();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

class ExamsWin : public BadgesUiTest {
 protected:
  void SetUp() override {
    BadgesUiTest::SetUp();
    // "Cardio > ECG" lies below "Cardio", so the window should offer two modules out of these
    // three. The tag in "Pneumo <b>" shows whether names are escaped.
    for (const char* m : {"Cardio", "Cardio > ECG", "Pneumo <b>"})
      st->data.set(m, std::make_shared<FicheList>());
    st->pack_modules["Pneumo <b>"] = "pack1";
  }
  // Matches the raw module name kept in UserRole, since the visible text starts with an icon.
  // Callers use the result unchecked, so the module must be in the list.
  QListWidgetItem* item(ExamsWindow& w, const QString& module) {
    for (int i = 0; i < w.modules->count(); ++i)
      if (w.modules->item(i)->data(Qt::UserRole).toString() == module) return w.modules->item(i);
    return nullptr;
  }
  // A row is either a label itself or a widget holding labels, and both forms are collected.
  // Layout items without a widget, such as a stretch, give null and are passed over.
  QStringList rows(ExamsWindow& w) {
    QStringList out;
    for (int i = 0; i < w.rows->count(); ++i) {
      QWidget* row = w.rows->itemAt(i)->widget();
      if (auto* l = qobject_cast<QLabel*>(row)) out << l->text();
      if (row)
        for (QLabel* l : labels_of(row)) out << l->text();
    }
    return out;
  }
  int changes = 0;
};

TEST_F(ExamsWin, ModuleListOffersTopLevelModulesAndTogglesOnAClick) {
  ExamsWindow w(host, [this] { ++changes; });
  ASSERT_EQ(w.modules->count(), 2);
  EXPECT_EQ(w.modules->item(0)->text(), "📚  Cardio");
  EXPECT_EQ(w.modules->item(1)->text(), "📦  Pneumo <b>");
  // The proposed date is two weeks ahead, 15 + 14 = 29 January, and no day before today can be
  // chosen.
  EXPECT_EQ(w.date->date(), QDate(2026, 1, 29));
  EXPECT_EQ(w.date->minimumDate(), QDate(2026, 1, 15));
  w.dialog()->show();
  QListWidgetItem* cardio = w.modules->item(0);
  const QRect box = w.modules->visualItemRect(cardio);
  QTest::mouseClick(w.modules->viewport(), Qt::LeftButton, {}, box.center());
  EXPECT_EQ(cardio->checkState(), Qt::Checked);
  // This click aims at the check box at the left edge. Qt toggles the box by itself there, so a
  // row click that toggled too would cancel it and leave the item checked.
  QTest::mouseClick(w.modules->viewport(), Qt::LeftButton, {}, QPoint(box.left() + 8, box.center().y()));
  EXPECT_EQ(cardio->checkState(), Qt::Unchecked);
  EXPECT_EQ(rows(w), QStringList{"Aucun examen prévu pour l'instant."});
}

TEST_F(ExamsWin, ValidationOrderThenAddAndRemove) {
  ExamsWindow w(host, [this] { ++changes; });
  // Spaces alone count as no name. No module is ticked either, yet only the name is complained
  // about, so it is tested first.
  w.name->setText("   ");
  w.add();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Mes examens");
  EXPECT_EQ(boxes[0].text, "Donnez un nom à l'examen.");
  w.name->setText(" Partiel <i>cardio</i> ");
  w.add();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Cochez au moins un module.");
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(st->config.contains("exams"));

  item(w, "Cardio")->setCheckState(Qt::Checked);
  item(w, "Pneumo <b>")->setCheckState(Qt::Checked);
  w.date->setDate(QDate(2026, 1, 26));
  w.add();
  const Json first = {
      {"nom", "Partiel <i>cardio</i>"}, {"date", "2026-01-26"}, {"modules", {"Cardio", "Pneumo <b>"}}};
  EXPECT_EQ(st->config["exams"], Json::array({first}));
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(w.name->text().isEmpty());
  EXPECT_EQ(item(w, "Cardio")->checkState(), Qt::Unchecked);
  // The name and the ticks are cleared after an addition but the date stays, which is how "Bis"
  // below lands on the same day without setting one.
  EXPECT_EQ(w.date->date(), QDate(2026, 1, 26));
  // Every inserted text is escaped: the rich-text row shows the names as typed.
  EXPECT_EQ(rows(w), QStringList{"<b>Partiel &lt;i&gt;cardio&lt;/i&gt;</b> · 26/01/2026 (J-11) · prêt à 0 "
                                 "%<br><span style='color:" +
                                 th->role("fg_muted") + "'>Cardio, Pneumo &lt;b&gt;</span>"});

  // A second exam on the same day goes after the first, an earlier one before both.
  w.name->setText("Bis");
  item(w, "Cardio")->setCheckState(Qt::Checked);
  w.add();
  w.name->setText("Avant");
  item(w, "Cardio")->setCheckState(Qt::Checked);
  w.date->setDate(QDate(2026, 1, 15));
  w.add();
  QStringList names;
  for (const auto& e : st->config["exams"]) names << QString::fromStdString(e["nom"].get<std::string>());
  EXPECT_EQ(names, (QStringList{"Avant", "Partiel <i>cardio</i>", "Bis"}));
  EXPECT_TRUE(rows(w)[0].contains("(J-0)"));

  // The list shrinks at each removal, so its first entry is taken each time. Three additions and
  // three removals make the six changes.
  for (int i = 0; i < 3; ++i) w.remove(w.list()[0]);
  EXPECT_EQ(st->config["exams"], Json::array());
  EXPECT_EQ(changes, 6);
  EXPECT_EQ(rows(w), QStringList{"Aucun examen prévu pour l'instant."});
  process_events();
}

TEST_F(ExamsWin, PastAndDamagedEntriesGoAtTheFirstChange) {
  // The first date is past and the second lacks its dashes, so neither is listed. The third is
  // kept although its module is not in the state, and shows only the last part of its path.
  st->config["exams"] = Json::array({{{"nom", "Ancien"}, {"date", "2025-06-12"}, {"modules", {"Cardio"}}},
                                     {{"nom", "Vieux"}, {"date", "20250101"}, {"modules", {"Cardio"}}},
                                     {{"nom", "Gardé"}, {"date", "2026-02-01"}, {"modules", {"X > Y"}}}});
  // An empty callback is allowed: the addition below has nobody to tell.
  ExamsWindow w(host, {});
  EXPECT_EQ(w.list().size(), 1u);
  EXPECT_TRUE(rows(w)[0].contains("01/02/2026 (J-17) · prêt à 0 %"));
  EXPECT_TRUE(rows(w)[0].contains("'>Y</span>"));
  w.name->setText("Nouveau");
  item(w, "Cardio")->setCheckState(Qt::Checked);
  w.add();
  // The kept exam plus the new one: the two unlisted entries have left the stored array as well.
  EXPECT_EQ(st->config["exams"].size(), 2u);
  EXPECT_EQ(badges_ui::_fr("2025-06-12"), "12/06/2025");
}

}  // namespace
}  // namespace korvane::testing
