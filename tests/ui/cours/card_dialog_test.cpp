/*
 * Makes cards from a passage selected in a course and checks three results together: the card in
 * its module, the link between card and page, and the mark left on the passage. make_card_dialog()
 * reads the editor's selection, runs its dialog through the modal runner and returns true once a
 * card is made. The fixture's runner hands that dialog to `drive`, so the selection and `drive`
 * must both be set before the call. The last test follows the same path from the course window,
 * then stores the page and shows it again.
 */
#include "ui/cours/card_dialog.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>

#include "core/cours/passage.h"
#include "cours_fixture.h"
#include "ui/kit/richedit.h"

namespace korvane::cours {
namespace {

struct CardDialogTest : CoursFixture {
  CoursEdit edit;
  Json page = course("c0ffee123456", "Coagulation", "", "2025-03-03 10:00");
  ModalRunner previous_runner;
  // Plays the user inside the dialog. Left empty, the dialog comes back untouched.
  std::function<void(QDialog&)> drive;
  // Tells a refusal made before the dialog, where it stays 0, from one made inside it.
  int opened = 0;

  void SetUp() override {
    CoursFixture::SetUp();
    // An empty module to receive the cards; without a module that can be written to, the dialog
    // would not open.
    st->data["Hémato > Coagulation"] = make_fiche_list();
    previous_runner = set_modal_runner([this](QDialog& d) {
      ++opened;
      if (drive) drive(d);
      // Pressing the dialog's own button sets this result. A dialog that refused to create the
      // card still holds 0, which counts as cancelled.
      return d.result();
    });
    edit.setPlainText("Le facteur IV est le calcium");
  }
  void TearDown() override {
    set_modal_runner(previous_runner);
    CoursFixture::TearDown();
  }
  // Selects the first occurrence. The text must be present: indexOf() would otherwise give -1,
  // which is no valid position.
  void select(const QString& what) {
    const int at = int(edit.toPlainText().indexOf(what));
    QTextCursor c(edit.document());
    c.setPosition(at);
    c.setPosition(at + int(what.size()), QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
  }
  static QPushButton* button(QDialog& d, const QString& text) {
    for (QPushButton* b : d.findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
  // The tests rely on the order of this list: the question's field is at 0 and the answer's at 1.
  static std::vector<RichEdit*> fields(QDialog& d) {
    auto all = d.findChildren<RichEdit*>();
    return {all.begin(), all.end()};
  }
};

TEST_F(CardDialogTest, ClozeCardLinkedToThePageAndThePassageMarked) {
  st->current_module = "Hémato > Coagulation";
  // Selected with its spaces on purpose: the hole must close around the word alone, giving
  // "{{IV}}" with the spaces left outside.
  select(" IV ");
  drive = [&](QDialog& d) {
    QPushButton* cloze = button(d, "[…]  Fiche à trous");
    ASSERT_TRUE(cloze);
    EXPECT_TRUE(cloze->isChecked());
    EXPECT_EQ(fields(d)[0]->toPlainText(), "Le facteur {{IV}} est le calcium");
    EXPECT_TRUE(button(d, "📂  Hémato  ›  Coagulation   ▾"));
    button(d, "💾  Créer la fiche")->click();
  };
  ASSERT_TRUE(make_card_dialog(*host, &edit, page, &main));
  const FicheListRef list = st->data["Hémato > Coagulation"];
  ASSERT_EQ(list->size(), 1u);
  const Json& card = *list->front();
  EXPECT_EQ(card["type"], "cloze");
  EXPECT_EQ(card["question"]["text"], "Le facteur {{IV}} est le calcium");
  EXPECT_EQ(card["cours"], "c0ffee123456");
  EXPECT_FALSE(card.contains("image_paths"));
  EXPECT_EQ(page["module"], "Hémato > Coagulation");  // a page without module takes the card's
  // Written at once.
  const std::string cards = testing::slurp(st->data_file());
  EXPECT_NE(cards.find("\"cours\":\"c0ffee123456\""), std::string::npos) << cards;
  // The passage carries the dotted green mark.
  QTextCursor at(edit.document());
  // charFormat() describes the character before the cursor. "IV" holds places 11 and 12, so
  // position 13 reads the V.
  at.setPosition(13);
  EXPECT_EQ(at.charFormat().underlineStyle(), QTextCharFormat::DotLine);
  EXPECT_EQ(at.charFormat().underlineColor().name(), "#16a34a");
  EXPECT_EQ(at.charFormat().toolTip(), "🎯 Fiche créée dans « Hémato > Coagulation »");
  ASSERT_TRUE(current_toast(&main));
  EXPECT_EQ(current_toast(&main)->text(), "🎯 Fiche ajoutée dans « Coagulation »");
}

TEST_F(CardDialogTest, ClassicCardNeedsAQuestionAndAModule) {
  page["module"] = "Hémato > Coagulation";
  QTextCursor c(edit.document());
  c.setPosition(0);
  c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  edit.setTextCursor(c);
  // A second paragraph makes the selection span two lines, which rules out the cloze card.
  edit.append("deuxième ligne");
  // The text has grown, so the selection is taken again to reach its new end.
  c.setPosition(0);
  c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  edit.setTextCursor(c);
  drive = [&](QDialog& d) {
    EXPECT_TRUE(button(d, "❓  Question → Réponse")->isChecked());
    QPushButton* cloze = button(d, "[…]  Fiche à trous");
    EXPECT_FALSE(cloze->isEnabled());
    EXPECT_EQ(cloze->toolTip(), "Pour une fiche à trous, sélectionnez quelques mots d'une seule ligne");
    auto f = fields(d);
    // Qt's selected text separates paragraphs with U+2029; the answer must show an ordinary line
    // break instead.
    EXPECT_EQ(f[1]->toPlainText(), "Le facteur IV est le calcium\ndeuxième ligne");
    button(d, "💾  Créer la fiche")->click();  // no question yet
    EXPECT_EQ(boxes.back().text, "Écrivez la question (ou faites au moins un trou).");
    EXPECT_TRUE(d.isVisible() || d.result() == 0);
    // The refusal left the dialog usable, so the same one is completed and accepted.
    f[0]->setPlainText("Quel est le facteur IV ?");
    button(d, "💾  Créer la fiche")->click();
  };
  ASSERT_TRUE(make_card_dialog(*host, &edit, page, &main));
  const Json& card = *st->data["Hémato > Coagulation"]->front();
  EXPECT_EQ(card["type"], "standard");
  EXPECT_EQ(card["reponse"]["text"], "Le facteur IV est le calcium\ndeuxième ligne");
  EXPECT_EQ(card["cours"], "c0ffee123456");
}

TEST_F(CardDialogTest, RefusalsBeforeAndInsideTheDialog) {
  // Nothing selected: no dialog.
  EXPECT_FALSE(make_card_dialog(*host, &edit, page, &main));
  EXPECT_EQ(boxes.back().text, "Sélectionnez d'abord un passage du cours.");
  EXPECT_EQ(opened, 0);
  // Only pack modules: no dialog.
  select("IV");
  // Marking the only module as a pack's leaves none that a card can be added to.
  st->pack_modules["Hémato > Coagulation"] = "pack";
  EXPECT_FALSE(make_card_dialog(*host, &edit, page, &main));
  EXPECT_EQ(boxes.back().text, "Créez d'abord un module (tableau de bord → ➕).");
  EXPECT_EQ(opened, 0);
  st->pack_modules.clear();
  // No module chosen: the dialog stays open, nothing is added.
  drive = [&](QDialog& d) {
    EXPECT_TRUE(button(d, "📂  Choisir un module   ▾"));
    button(d, "💾  Créer la fiche")->click();
    EXPECT_EQ(boxes.back().text, "Choisissez le module où ranger la fiche (📂 en haut).");
  };
  EXPECT_FALSE(make_card_dialog(*host, &edit, page, &main));
  EXPECT_TRUE(st->data["Hémato > Coagulation"]->empty());
  QTextCursor at(edit.document());
  // The same place as in the successful case: a card that wasn't made must leave no mark.
  at.setPosition(13);
  EXPECT_NE(at.charFormat().underlineStyle(), QTextCharFormat::DotLine);
}

TEST_F(CardDialogTest, WindowMakeCardWritesThePageWithItsMark) {
  put_courses(Json::array({course("a", "A", "", "2025-03-03 10:00", "<p>Le facteur IV est le calcium</p>")}));
  st->current_module = "Hémato > Coagulation";
  CoursWindow& win = open();
  win.make_card();
  EXPECT_EQ(boxes.back().text,
            "Sélectionnez d'abord un passage du cours (la réponse, ou les mots à cacher).");
  EXPECT_EQ(opened, 0);
  // Positions 11 to 13 cover "IV" in the page's text.
  QTextCursor c(win.edit->document());
  c.setPosition(11);
  c.setPosition(13, QTextCursor::KeepAnchor);
  win.edit->setTextCursor(c);
  drive = [&](QDialog& d) { button(d, "💾  Créer la fiche")->click(); };
  win.make_card();
  // Read from storage, not from the window: the page was saved with its new module and its marked
  // HTML.
  const Json saved = stored()["cours"][0];
  EXPECT_EQ(saved["module"], "Hémato > Coagulation");
  // The mark survives the page's HTML, as an underline of its colour, and is dotted again once the
  // page is shown again.
  QTextDocument back;
  back.setHtml(QString::fromStdString(saved["html"]));
  QTextCursor marked(&back);
  marked.setPosition(12);
  EXPECT_EQ(marked.charFormat().underlineColor().name(), "#16a34a");
  // Leaving the page first forces the editor to load it again from its HTML, instead of keeping
  // the text already marked.
  win.lst->clearSelection();
  win.show_course(nullptr);
  win.show_course(find_course(win.courses(), "a"));
  QTextCursor shown(win.edit->document());
  shown.setPosition(12);
  EXPECT_EQ(shown.charFormat().underlineStyle(), QTextCharFormat::DotLine);
  EXPECT_EQ(shown.charFormat().underlineColor().name(), "#16a34a");
  // Restoring the dots changes the document's formatting, yet it must not count as an edit to
  // save.
  EXPECT_FALSE(win.state.dirty);
  EXPECT_EQ(win.mod_btn->text(), "📂  Coagulation  ▾");
  EXPECT_EQ(win.flt->count(), 2);
}

}  // namespace
}  // namespace korvane::cours
