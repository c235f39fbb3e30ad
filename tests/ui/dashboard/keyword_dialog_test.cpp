/*
 * Exercises the keyword dialog on cards placed in the dashboard's store. Each test adds cards,
 * opens a dialog on one module, then sets its field or clicks its buttons and reads back the
 * count, the selection, the result and the keyword saved for the module. The dialogs are not run
 * modally: go() and the clicks act at once, and the result is read straight from the object.
 * Message boxes go to a recording notifier, so a warning can be inspected without anyone answering
 * it.
 */
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dashboard_fixture.h"
#include "ui/dashboard/keyword_dialog.h"
#include "ui/kit/widgets.h"

namespace korvane::testing {
namespace {

class Keyword : public DashboardTest {
 protected:
  std::vector<BoxRequest> boxes;
  Notifier previous;
  void SetUp() override {
    // The lambda holds `this`, so TearDown has to put the previous notifier back before the
    // fixture is destroyed.
    previous = set_notifier([this](const BoxRequest& r) {
      boxes.push_back(r);
      return BoxAnswer{};
    });
  }
  void TearDown() override { set_notifier(previous); }

  FicheRef add_card(const std::string& module, Json card) {
    // The module is created with its first card; later cards join the same list in the order
    // added. The returned reference is the card in that list, which lets results be compared by
    // identity.
    FicheListRef list = host.st->data.get(module);
    if (!list) list = add_module(module);
    auto f = std::make_shared<Fiche>(std::move(card));
    list->push_back(f);
    return f;
  }
  std::vector<std::unique_ptr<QDialog>> windows;  // each owns its KeywordDialog
  KeywordDialog* open(const std::string& module) {
    auto* kd = new KeywordDialog(*host.st, host.th, nullptr, module);
    windows.emplace_back(kd->dialog);
    return kd;
  }
  std::string saved(const std::string& module) { return host.st->active_keyword(module); }
};

TEST_F(Keyword, CountsMatchesAndDueCardsLiveOverTheModuleTree) {
  // Dates far on either side of today keep the number of due cards independent of the day the test
  // runs.
  const std::string past = "2020-01-01", later = "2099-01-01";
  add_card("Anat", {{"question", "The eyeball"}, {"due_date", past}});
  add_card("Anat > Orbite", {{"question", "Orbit floor"}, {"due_date", later}});
  add_card("Anat", {{"question", "grey matter"}, {"reponse", "Artère de la cuisse"}, {"due_date", past}});
  add_card("Autre", {{"question", "eye again"}, {"due_date", past}});
  auto kd = open("Anat");
  EXPECT_EQ(kd->count->text(), QStringLiteral("3 fiches trouvées  ·  2 à réviser aujourd'hui"));
  // Commas separate alternatives, while words between commas must all be found, in the question or
  // the answer, whatever their case or accents. "eye, orbit" finds the eyeball and the orbit
  // floor, of which only the first is due; "artere eye" finds no card holding both. Commas without
  // words act as an empty query.
  const std::pair<const char*, const char*> cases[] = {
      {"eye", "1 fiche trouvée  ·  1 à réviser aujourd'hui"},
      {"eye, orbit", "2 fiches trouvées  ·  1 à réviser aujourd'hui"},
      {"ARTERE cuisse", "1 fiche trouvée  ·  1 à réviser aujourd'hui"},
      {"artere eye", "0 fiche trouvée  ·  0 à réviser aujourd'hui"},
      {" , ,", "3 fiches trouvées  ·  2 à réviser aujourd'hui"},
  };
  for (const auto& [query, text] : cases) {
    kd->field->setText(QString::fromUtf8(query));
    EXPECT_EQ(kd->count->text(), QString::fromUtf8(text)) << query;
  }
  kd->field->setText("eye");
  kd->everywhere->setChecked(true);
  EXPECT_EQ(kd->count->text(), QStringLiteral("2 fiches trouvées  ·  2 à réviser aujourd'hui"));
}

TEST_F(Keyword, TagSystemsGiveButtonsTwoByTwoThatFillTheField) {
  add_card("M", {{"question", "a"}, {"tags", {"x::Head_and_Neck", "y::Thorax"}}});
  add_card("M", {{"question", "b"}, {"tags", {"z::Head_and_Neck", "Os & muscles"}}});
  add_card("M", {{"question", "c"}, {"tags", {"Pelvis", "Membre", "Thorax"}}});
  auto kd = open("M");
  // The part after "::" names the system and underscores become spaces, so x::Head_and_Neck and
  // z::Head_and_Neck count together as 2. The doubled ampersand is Qt's way to show one on a
  // button.
  ASSERT_EQ(kd->system_buttons.size(), 5u);
  std::vector<QString> texts;
  for (QPushButton* b : kd->system_buttons) texts.push_back(b->text());
  EXPECT_EQ(texts, (std::vector<QString>{"Head and Neck  (2)", "Thorax  (2)", "Os && muscles  (1)",
                                         "Pelvis  (1)", "Membre  (1)"}));
  auto* grid = qobject_cast<QGridLayout*>(kd->system_buttons[0]->parentWidget()->layout());
  ASSERT_TRUE(grid);
  int row, col, rs, cs;
  grid->getItemPosition(grid->indexOf(kd->system_buttons[4]), &row, &col, &rs, &cs);
  // Two per row: button 4 lands at row 4 / 2 = 2, column 4 % 2 = 0.
  EXPECT_EQ(std::make_pair(row, col), std::make_pair(2, 0));
  grid->getItemPosition(grid->indexOf(kd->system_buttons[1]), &row, &col, &rs, &cs);
  EXPECT_EQ(std::make_pair(row, col), std::make_pair(0, 1));
  kd->system_buttons[0]->click();
  EXPECT_EQ(kd->field->text(), QStringLiteral("Head and Neck"));
  EXPECT_EQ(kd->selection.size(), 2u);

  add_module("Nu");
  add_card("Nu", {{"question", "sans tags"}});
  EXPECT_TRUE(open("Nu")->system_buttons.empty());
}

TEST_F(Keyword, BothModesSaveTheKeywordOnTheModuleAndReturnTheSelection) {
  const FicheRef a = add_card("M", {{"question", "eye"}});
  const FicheRef b = add_card("M", {{"question", "eye lid"}});
  const FicheRef elsewhere = add_card("N", {{"question", "eye"}});
  auto kd = open("M");
  kd->field->setText("  eye ");
  kd->everywhere->setChecked(true);
  kd->go("srs");
  ASSERT_TRUE(kd->result);
  EXPECT_EQ(kd->result->mode, "srs");
  EXPECT_EQ(kd->result->cards, (FicheList{a, b, elsewhere}));
  EXPECT_EQ(kd->result->label, "eye");
  EXPECT_EQ(saved("M"), "eye");
  EXPECT_EQ(saved("N"), "");

  auto again = open("M");
  EXPECT_EQ(again->field->text(), QStringLiteral("eye"));
  ASSERT_TRUE(again->clear_btn);
  EXPECT_EQ(again->clear_btn->text(), QStringLiteral("✕  Retirer le mot-clé « eye »"));
  again->field->setText("");
  QTest::keyClick(again->field, Qt::Key_Return);  // Enter is free browsing
  ASSERT_TRUE(again->result);
  EXPECT_EQ(again->result->mode, "libre");
  // The card of N is gone from the selection: searching everywhere was ticked in the first dialog
  // and is not carried over to this one.
  EXPECT_EQ(again->result->cards, (FicheList{a, b}));
  EXPECT_EQ(again->result->label, std::nullopt);
  EXPECT_EQ(saved("M"), "") << "an empty query removes the keyword";
}

TEST_F(Keyword, NoMatchWarnsAndStaysAndTheRemovalReturnsNothing) {
  add_card("M", {{"question", "eye"}});
  host.st->set_active_keyword("eye", "M");
  auto kd = open("M");
  kd->field->setText("zzz");
  kd->go("libre");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, QStringLiteral("Aucune fiche"));
  EXPECT_EQ(boxes[0].text, QStringLiteral("Aucune fiche ne correspond à ce mot-clé."));
  EXPECT_FALSE(kd->result);
  EXPECT_EQ(saved("M"), "eye");
  kd->clear_btn->click();
  EXPECT_FALSE(kd->result);
  EXPECT_EQ(saved("M"), "");
  // Removal closes the dialog as accepted with no result, so the caller must look at the result
  // and not at the dialog's code alone.
  EXPECT_EQ(kd->dialog->result(), QDialog::Accepted);
}

}  // namespace
}  // namespace korvane::testing
