/*
 * Drives the card entry form in the drawer and in the large window, the edit dialog and the image
 * buttons, with the real widgets of an application built by ControllerTest. A test loads text into
 * the fields, saves, then reads the result from the cards file as well as from the widgets. Modal
 * windows go through a replaceable runner: a lambda plays the user inside the window and returns
 * its result, and the earlier runner is put back afterwards. The image manager is replaced too, by
 * one that adds a single path to the list it is given.
 */
#include "ui/cards/form_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>
#include <fstream>
#include <sstream>

#include "../controller/fixture.h"
#include "core/storage/json_format.h"
#include "core/storage/style_list.h"
#include "core/text/styled_doc.h"
#include "ui/cards/card_windows.h"
#include "ui/cards/image_row.h"
#include "ui/kit/drop_target.h"
#include "ui/kit/modal.h"
#include "ui/kit/richedit.h"
#include "ui/kit/theme.h"

namespace korvane {
namespace {

using namespace cards;

// The stored shape of a text without formatting, for comparing with a saved field.
Json st(const std::string& text) {
  return Json{{"text", text}, {"styles", Json::array()}};
}

class CardForm : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    // Set before make(), so the application starts with it; a test that needs another one later
    // changes app->services.
    services.image_manager = [this](KorvaneApp&, const QString& title, const QStringList& paths, QWidget*) {
      calls.push_back("images:" + title.toStdString());
      QStringList out = paths;
      out << "/img/nouvelle.png";
      return out;
    };
    make();
    app->build_pages({}, 0);
    settle();
  }
  // Looked up at each call because rebuilding the pages can replace the panel; take it again after
  // a rebuild instead of keeping the old pointer. Null when the drawer's widget is not a
  // FormPanel.
  FormPanel* drawer() { return qobject_cast<FormPanel*>(app->ensure_dashboard()->form_panel()->widget()); }
  // Reads the file and not the state in memory, so it shows what a save has really written.
  Json cards_file() {
    std::ifstream in(app->state->data_file(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return Json::parse(ss.str());
  }
  static void type(RichEdit* e, const std::string& text) { e->load(text); }
  // The multiple-choice tab's answer row i (the widget holding its box), and the row's ✕.
  static QWidget* answer_row(FormPanel* p, size_t i) { return p->qcm_rows.at(i).first->parentWidget(); }
  // Relies on the ✕ being the first push button found in the row. An index past the last row
  // throws.
  static QPushButton* remove_button(FormPanel* p, size_t i) {
    return answer_row(p, i)->findChild<QPushButton*>();
  }
  // The tab's button that adds an answer row.
  static QPushButton* add_button(FormPanel* p) {
    for (QPushButton* b : p->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("＋  Ajouter une proposition")) return b;
    return nullptr;
  }
  // Pictures dropped on an image button (as the image folder has stored them).
  static void drop_on(QPushButton* button, const QStringList& paths) {
    // Calls the drop handler directly, without drag events, so the tests start at the point where
    // the paths are known.
    button->findChild<DropTarget*>()->on_images(paths);
  }
};

TEST_F(CardForm, TabsRowsAndCarriedText) {
  FormPanel* p = drawer();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->current_tab(), TAB_QR);
  ASSERT_EQ(p->qcm_rows.size(), 5u);
  EXPECT_EQ(p->qcm_rows[4].first->text(), "E.");
  // Takes out the second of five rows; the letters are then given again, so the former "C." reads
  // "B.".
  p->remove_row(answer_row(p, 1));
  EXPECT_EQ(p->qcm_rows.size(), 4u);
  EXPECT_EQ(p->qcm_rows[1].first->text(), "B.");
  // Four rows plus six requests stop at eight, the last lettered H: the two extra calls do nothing
  // and the add button hides.
  for (int i = 0; i < 6; ++i) p->add_row();
  EXPECT_EQ(p->qcm_rows.size(), 8u);
  EXPECT_EQ(p->qcm_rows[7].first->text(), "H.");
  ASSERT_TRUE(add_button(p));
  // isVisibleTo asks whether the button would show if the panel did, which works even when the
  // window is not on screen.
  EXPECT_FALSE(add_button(p)->isVisibleTo(p));
  while (p->qcm_rows.size() > 2) p->remove_row(answer_row(p, p->qcm_rows.size() - 1));
  // Two rows are the minimum, so this removal is ignored and the ✕ is hidden.
  p->remove_row(answer_row(p, p->qcm_rows.size() - 1));
  EXPECT_EQ(p->qcm_rows.size(), 2u);
  EXPECT_FALSE(remove_button(p, 0)->isVisibleTo(p));

  // Positions are written line.column and count characters: 1.0 to 1.4 covers the four letters of
  // "Cœur", although "œ" takes two bytes in UTF-8.
  p->q_text->load(Json{{"text", "Cœur"}, {"styles", {{{"tag", "bold"}, {"start", "1.0"}, {"end", "1.4"}}}}});
  p->r_text->load("Pompe");
  p->select_tab(TAB_IO);
  EXPECT_EQ(p->q_text->toPlainText(), "Cœur");  // nothing to carry into the occlusion tab
  p->select_tab(TAB_QCM);                       // from the last text tab
  EXPECT_EQ(p->q_text->toPlainText(), "");
  EXPECT_EQ(dump_json(p->qcm_q->extract()["styles"]), R"([{"tag":"bold","start":"1.0","end":"1.4"}])");
  p->dx_r->load("déjà");
  p->select_tab(TAB_DX);  // the destination is not empty: nothing moves
  EXPECT_EQ(p->qcm_q->toPlainText(), "Cœur");
  EXPECT_EQ(p->dx_r->toPlainText(), "déjà");
  // Formatting goes to a field of the tab in view, here the clinical case's question.
  EXPECT_EQ(p->format_target(), p->dx_q);
  // A name that is no tab falls back to the question / answer tab.
  p->select_tab("nimporte", false);
  EXPECT_EQ(p->current_tab(), TAB_QR);
}

// What is typed survives a rebuild of the pages and the round trip through the large window.
TEST_F(CardForm, DraftsSurviveRebuildsAndTheLargeWindow) {
  FormPanel* p = drawer();
  p->q_text->load("Question du tiroir");
  // With false the text stays where it was typed; the question is still found in its own tab after
  // the rebuild.
  p->select_tab(TAB_QCM, false);
  p->qcm_q->load("Énoncé");
  p->qcm_rows[0].second->setText("Option A");
  p->qcm_rows[0].first->setChecked(true);
  p->qcm_r->load("Parce que");
  // Images live in the draft and not in a field; the "(1)" on the rebuilt button shows that the
  // list came through as well.
  p->draft.q_imgs << "/img/a.png";
  app->rebuild_keep_view();
  settle();
  FormPanel* again = drawer();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->current_tab(), TAB_QCM);
  EXPECT_EQ(again->q_text->toPlainText(), "Question du tiroir");
  EXPECT_EQ(again->qcm_q->toPlainText(), "Énoncé");
  EXPECT_EQ(again->qcm_rows[0].second->text(), "Option A");
  EXPECT_TRUE(again->qcm_rows[0].first->isChecked());
  EXPECT_EQ(again->qcm_r->toPlainText(), "Parce que");
  EXPECT_EQ(again->qr_images->q_btn->text(), "🖼️ Question (1)");

  // Opened without a panel (as from the home page): the drawer still shows what was typed there.
  ModalRunner previous = set_modal_runner([&](QDialog& d) {
    auto* big = d.findChild<FormPanel*>();
    EXPECT_TRUE(big->big);
    EXPECT_EQ(big->q_text->toPlainText(), "Question du tiroir");
    EXPECT_EQ(big->qcm_rows[0].second->text(), "Option A");
    big->qcm_rows[1].second->setText("Option B");
    big->select_tab(TAB_QR, false);
    big->r_text->load("Réponse du grand");
    // The window is closed without saving, and yet what was typed in it, and its tab, must be
    // found in the drawer.
    return int(QDialog::Rejected);
  });
  big_form_dialog(app->page_host());
  set_modal_runner(std::move(previous));
  FormPanel* d = drawer();
  EXPECT_EQ(d->r_text->toPlainText(), "Réponse du grand");
  EXPECT_EQ(d->qcm_rows[1].second->text(), "Option B");
  EXPECT_EQ(d->current_tab(), TAB_QR);
}

TEST_F(CardForm, SaversWriteTheCardsFileAndEmptyTheirTab) {
  add_module("Cardio", {});
  FormPanel* p = drawer();
  // Of the five attempts before the count is checked, two are refused, so the signal is expected
  // three times.
  int saved = 0;
  QObject::connect(p, &FormPanel::saved, p, [&] { ++saved; });
  p->save_qr();
  EXPECT_EQ(last_box_text(),
            "Veuillez remplir la question et la réponse (ou faire au moins un trou dans la question "
            "avec [… ] Trou).");
  // A {{…}} hole in the question makes the answer optional: the card is stored as "cloze" with an
  // empty answer.
  p->q_text->load("Le {{cœur}} bat");
  // Only the answer gets an image, so the saved card has answer_image_paths and no image_paths key
  // at all.
  p->draft.r_imgs << "/img/r.png";
  p->save_qr();
  p->select_tab(TAB_DX);
  p->dx_q->load("Cas");
  p->dx_r->load("Dx");
  p->save_current();
  EXPECT_EQ(last_box_text(), "Ajoutez au moins une image au cas clinique.");
  p->draft.dx_imgs << "/img/q.png";
  p->save_current();
  p->select_tab(TAB_QCM);
  p->qcm_q->load("Énoncé");
  // The spaces around the text are dropped on saving, which gives "Vrai" in the file.
  p->qcm_rows[0].second->setText(" Vrai ");
  p->qcm_rows[0].first->setChecked(true);
  p->qcm_rows[1].second->setText("Faux");
  p->save_current();
  EXPECT_EQ(saved, 3);
  const Json list = cards_file()["Cardio"];
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["type"], "cloze");
  EXPECT_EQ(list[0]["reponse"], st(""));
  EXPECT_EQ(list[0]["answer_image_paths"], Json::array({"/img/r.png"}));
  EXPECT_FALSE(list[0].contains("image_paths"));
  EXPECT_EQ(list[1]["type"], "diagnostic");
  EXPECT_EQ(list[1]["image_paths"], Json::array({"/img/q.png"}));
  // Two of the five rows were filled; the three blank ones are left out of the choices.
  EXPECT_EQ(dump_json(list[2]["choices"]),
            R"([{"text":"Vrai","correct":true},{"text":"Faux","correct":false}])");
  EXPECT_TRUE(list[2].contains("uid"));
  EXPECT_TRUE(p->draft.r_imgs.isEmpty());
  EXPECT_EQ(p->qcm_rows[0].second->text(), "");
  EXPECT_EQ(p->qcm_rows.size(), 5u);
  EXPECT_EQ(current_toast(p->window())->text(), "📝 QCM ajouté");
  p->select_tab(TAB_IO);
  // Earlier refusals are already in `boxes`, so the size is compared before and after: saving from
  // the occlusion tab shows nothing.
  const size_t boxes_before = boxes.size();
  p->save_current();
  EXPECT_EQ(boxes.size(), boxes_before);

  // Makes the module part of a pack. The card that follows is complete, so the refusal can come
  // only from the module.
  app->state->pack_modules["Cardio"] = "p1";
  p->select_tab(TAB_QR);
  p->q_text->load("Q");
  p->r_text->load("R");
  p->save_qr();
  EXPECT_EQ(last_box_text(),
            "Ce module fait partie d'un pack Sollvanta (lecture seule). Créez vos fiches dans un de "
            "vos propres modules.");
}

// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(const QColor& a, const QColor& b) {
  // Each channel is made linear before the weighted sum, since the stored values don't grow in
  // proportion to light.
  auto lum = [](const QColor& c) {
    auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
  };
  const double x = lum(a), y = lum(b);
  // The lighter colour goes on top, so the order of the arguments doesn't matter. White on black
  // gives 1.05 / 0.05 = 21, two equal colours give 1.
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The clinical case's picture is asked for before the save, in the window "+ Nouvelle fiche" opens:
// a mark on the question's button and a hint under the row, readable in the light and the dark
// theme and costing the page no scrolling, both gone once a picture is there and back when it is
// taken away. The question / answer tab asks for none.
TEST_F(CardForm, TheClinicalCaseMarksItsPictureAsNeeded) {
  // Climbs the parents to the nearest scroll area; without one the loop ends on null, and so does
  // the cast.
  const auto area_of = [](QWidget* w) {
    while (w && !qobject_cast<QScrollArea*>(w)) w = w->parentWidget();
    return qobject_cast<QScrollArea*>(w);
  };
  for (const char* theme : {"clair", "sombre"}) {
    SCOPED_TRACE(theme);
    app->change_theme(theme);
    settle();
    // The checks sit in the runner, so without this flag a window that never opened would let the
    // test pass.
    bool ran = false;
    ModalRunner previous = set_modal_runner([&](QDialog& d) {
      ran = true;
      d.resize(big_form_size(QSize(1366, 768)));  // as on a 1366 × 768 screen
      // The runner replaces the usual execution, so the dialog must be shown here; isVisible and
      // the sizes below depend on it.
      d.show();
      settle();
      auto* p = d.findChild<FormPanel*>();
      p->select_tab(TAB_DX);
      settle();
      QLabel* hint = p->dx_images->need_hint;
      EXPECT_TRUE(hint && hint->isVisible());
      // An ASSERT can't be used in a lambda that returns int, because it returns nothing; hence
      // this explicit exit before the pointer is used.
      if (!hint) return int(QDialog::Rejected);
      EXPECT_EQ(hint->text(), "* Image requise pour un cas clinique");
      EXPECT_EQ(p->dx_images->q_btn->text(), "🖼️ Question (0)\u00a0*");
      EXPECT_FALSE(p->qr_images->need_hint) << "a question / answer card needs no picture";
      // Takes the label's own text colour from its palette, to be measured against the theme's
      // panel colour.
      const QColor fg = hint->palette().color(hint->foregroundRole());
      const QColor bg(app->theme->role("bg_panel"));
      EXPECT_GE(contrast(fg, bg), 4.5) << fg.name().toStdString() << " on " << bg.name().toStdString();
      // The label is at least as wide as its text asks, so the hint is not cut.
      EXPECT_LE(hint->sizeHint().width(), hint->width());
      // The page takes the view's height, its save button in view, as the other pages do.
      QScrollArea* area = area_of(p->dx_images);
      EXPECT_FALSE(area->verticalScrollBar()->isVisible());
      EXPECT_EQ(area->widget()->height(), area->viewport()->height());

      drop_on(p->dx_images->q_btn, {"/img/q.png"});
      EXPECT_FALSE(hint->isVisible());
      EXPECT_EQ(p->dx_images->q_btn->text(), "🖼️ Question (1)");
      // Takes the place of the fixture's manager, which would add a picture. Emptying the list
      // also leaves the count at zero for the next theme's round.
      app->services.image_manager = [](KorvaneApp&, const QString&, const QStringList&, QWidget*) {
        return QStringList();  // every picture taken away
      };
      p->dx_images->q_btn->click();
      EXPECT_TRUE(hint->isVisible());
      EXPECT_EQ(p->dx_images->q_btn->text(), "🖼️ Question (0)\u00a0*");
      return int(QDialog::Rejected);
    });
    big_form_dialog(app->page_host());
    set_modal_runner(std::move(previous));
    EXPECT_TRUE(ran);
  }
}

// A failed write shows the state's error and no success.
TEST_F(CardForm, AFailedSaveShowsNoSuccess) {
  add_module("Cardio", {});
  namespace fs = std::filesystem;
  fs::remove(app->state->data_file());
  // A folder that is not empty now stands at the file's path, so it can neither be opened for
  // writing nor be replaced by a file.
  fs::create_directories(app->state->data_file() + "/occupé");
  FormPanel* p = drawer();
  p->q_text->load("Q");
  p->r_text->load("R");
  p->save_qr();
  EXPECT_EQ(last_box_title(), "Erreur");
  // The card stays in memory although the write failed, and the save is kept as pending, so the
  // user's text is not lost.
  EXPECT_EQ(app->state->data.get("Cardio")->size(), 1u);
  QLabel* t = current_toast(p->window());
  // No toast at all is accepted, or another one, as long as it doesn't announce success.
  EXPECT_TRUE(!t || !t->text().startsWith("✅"));
  EXPECT_TRUE(app->state->save_pending());
  // Takes the obstacle away while a save is still pending, so that a later write finds the path
  // free.
  fs::remove_all(app->state->data_file());
}

// One unbroken line pasted into a card's text goes in whole, breaking across the field's lines
// (it cannot break between words); a paste past what a card holds leaves the text as it was.
TEST_F(CardForm, APastedUnbrokenLineGoesInWholeAndATooLongOneIsRefused) {
  FormPanel* p = drawer();
  // Shown so that the field is laid out at a real width, which the comparison with its viewport
  // needs.
  p->window()->show();
  RichEdit* field = p->q_text;
  field->load("Début ");
  // The cursor is moved to the end so that the paste follows "Début " and replaces nothing.
  QTextCursor end = field->textCursor();
  end.movePosition(QTextCursor::End);
  field->setTextCursor(end);
  const QString line(300 * 1024, QChar(u'x'));
  QApplication::clipboard()->setText(line);
  field->paste();
  EXPECT_EQ(field->toPlainText(), "Début " + line);
  EXPECT_EQ(field->wordWrapMode(), QTextOption::WrapAnywhere);
  // One pixel is allowed for rounding between the document's fractional width and the viewport's
  // whole one.
  EXPECT_LE(field->document()->size().width(), field->viewport()->width() + 1) << "the line breaks";
  EXPECT_TRUE(boxes.empty());

  // Past a card's bound, by one character, selection taken into account: refused whole.
  field->selectAll();
  // The whole text is selected, so nothing of it would remain: the result would have
  // MAX_TEXT_CHARS + 1 characters, one too many. The refusal keeps the selection, which the next
  // paste then replaces.
  QApplication::clipboard()->setText(QString(int(MAX_TEXT_CHARS) + 1, QChar(u'y')));
  field->paste();
  EXPECT_EQ(field->toPlainText(), "Début " + line);
  EXPECT_EQ(last_box_title(), TEXT_TOO_LONG_TITLE);
  EXPECT_EQ(last_box_text(), TEXT_TOO_LONG);
  QApplication::clipboard()->setText(QString(int(MAX_TEXT_CHARS), QChar(u'y')));
  field->paste();
  EXPECT_EQ(field->toPlainText().size(), MAX_TEXT_CHARS) << "exactly the bound replaces the selection";
  // Still the box of the refused paste: the one that just fits raises none.
  EXPECT_EQ(boxes.size(), 1u);

  // Once the long run is gone, lines break between words again.
  field->load("Un texte court");
  EXPECT_EQ(field->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

TEST_F(CardForm, ImageRowCountsAndToasts) {
  FormPanel* p = drawer();
  EXPECT_EQ(p->qr_images->q_btn->text(), "🖼️ Question (0)");
  drop_on(p->qr_images->a_btn, {"/x.png"});
  EXPECT_EQ(current_toast(p->window())->text(), "🖼️ 1 image ajoutée à la réponse (1)");
  p->draft.q_imgs << "/a.png";
  // One image was already in the draft and two are dropped, hence (3). The same path given twice
  // counts twice.
  drop_on(p->qr_images->q_btn, {"/b.png", "/b.png"});
  EXPECT_EQ(current_toast(p->window())->text(), "🖼️ 2 images ajoutées à la question (3)");
  // The fixture's manager gives back the three paths plus one, so the button shows four.
  p->qr_images->q_btn->click();
  EXPECT_TRUE(called("images:Images de la question"));
  EXPECT_EQ(p->draft.q_imgs.size(), 4);
  EXPECT_EQ(p->qr_images->q_btn->text(), "🖼️ Question (4)");
}

TEST_F(CardForm, EditDialogChangesOnlyItsKeys) {
  // The first card has a line break inside a choice, the single image_path key, and keys the
  // dialog doesn't edit; the second becomes a cloze card.
  FicheListRef list = add_module(
      "Cardio",
      {Json{{"type", "qcm"},
            {"question", "Q"},
            {"reponse", ""},
            {"choices", {{{"text", "un\ndeux"}, {"correct", true}}, {{"text", "trois"}, {"correct", false}}}},
            {"image_path", "/old.png"},
            {"uid", "u1"},
            {"favori", true},
            {"interval", 7}},
       Json{{"type", "standard"}, {"question", "a"}, {"reponse", "b"}}});
  int runs = 0;
  ModalRunner previous = set_modal_runner([&](QDialog& d) {
    // Numbers the three openings: the multiple-choice card saved as shown, the same one with a bad
    // line, then the standard card.
    ++runs;
    auto* box = d.findChild<QPlainTextEdit*>("choices_box");
    if (runs == 1) {
      EXPECT_EQ(d.windowTitle(), "Modifier la fiche");
      // The box holds one choice per line, with [x] for a correct one. The break in "un\ndeux"
      // must therefore become a space, or "deux" would be a line of its own.
      EXPECT_EQ(box->toPlainText(), "[x] un deux\n[ ] trois");
      d.findChild<QPushButton*>("save")->click();
      return d.result();
    }
    if (runs == 2) {
      // The middle line has no mark, so the save is refused and the box quotes it. The runner then
      // returns Rejected and edit_fiche gives false.
      box->setPlainText("[x] A\nperdu\n[ ] B");
      d.findChild<QPushButton*>("save")->click();
      EXPECT_TRUE(last_box_text().contains("« perdu »"));
      return int(QDialog::Rejected);
    }
    d.findChild<RichEdit*>("q_box")->load("un {{trou}}");
    // An empty answer is accepted because the question now has a hole, and the type goes from
    // "standard" to "cloze".
    d.findChild<RichEdit*>("r_box")->load("");
    d.findChild<QPushButton*>("save")->click();
    return d.result();
  });
  EXPECT_TRUE(app->edit_fiche((*list)[0]));
  const Json saved = cards_file()["Cardio"][0];
  EXPECT_EQ(dump_json(saved["choices"]),
            R"([{"text":"un deux","correct":true},{"text":"trois","correct":false}])");
  // Saving turns the single path into a list and drops the old key, even though the images were
  // not touched.
  EXPECT_EQ(saved["image_paths"], Json::array({"/old.png"}));
  EXPECT_FALSE(saved.contains("image_path"));
  EXPECT_EQ(saved["uid"], "u1");
  EXPECT_EQ(saved["favori"], true);
  EXPECT_EQ(saved["interval"], 7);
  EXPECT_EQ(saved["type"], "qcm");
  EXPECT_FALSE(app->edit_fiche((*list)[0]));
  EXPECT_TRUE(app->edit_fiche((*list)[1]));
  EXPECT_EQ(cards_file()["Cardio"][1]["type"], "cloze");
  set_modal_runner(std::move(previous));
}

// A styled question read from the cards file is kept compact: the edit dialog shows it with the
// formats the same text shows written plain, and saving it unchanged writes the same bytes.
using StyledCardEdit = ControllerTest;

TEST_F(StyledCardEdit, ShowsSpansReadFromTheFileAndWritesThemBackAsTheyWere) {
  // Columns count whole characters, the emoji included: it is 1.5 to 1.6 although it takes two
  // units in a QString, and "valves" runs from 1.10 to 1.16. Counting units instead would shift
  // the highlight by one.
  const std::string q =
      R"({"text":"Cœur 🫀 et valves","styles":[{"tag":"bold","start":"1.0","end":"1.4"},)"
      R"({"tag":"highlight","start":"1.10","end":"1.16"},{"tag":"color:#EA580C","start":"1.5","end":"1.6"}]})";
  // Both texts as the editor writes them, so that an edit that changes nothing changes no byte.
  const std::string file =
      R"({"Cardio":[{"type":"standard","question":)" + q +
      R"(,"reponse":{"text":"Pompe","styles":[]},"uid":"u1","interval":0,"repetition":0,)"
      R"("ease":2.5,"due_date":"2026-01-10"}]})";
  // Written before make(), so that the card comes from the file, as the compact form under test
  // requires.
  std::ofstream(DATA_FILE(), std::ios::binary) << file;
  KorvaneApp& a = make();
  const FicheRef card = a.state->data["Cardio"]->front();
  // Stops here if the styles are not compact, since the comparison below would then prove nothing
  // about them.
  ASSERT_TRUE(is_compact_styles((*card)["question"]["styles"]));

  // A reference editor, loaded from the same question parsed as ordinary JSON; its HTML is what
  // the dialog's field must match.
  RichEdit plain(*a.theme);
  plain.load(parse_json(q));
  int runs = 0;
  ModalRunner previous = set_modal_runner([&](QDialog& d) {
    ++runs;
    auto* box = d.findChild<RichEdit*>("q_box");
    EXPECT_EQ(box->toPlainText(), plain.toPlainText());
    EXPECT_EQ(box->document()->toHtml(), plain.document()->toHtml());
    QTextCursor at(box->document());
    // charFormat describes the character before the cursor, here the "œ" inside the bold span.
    at.setPosition(2);
    EXPECT_EQ(at.charFormat().fontWeight(), richtext::BOLD_W);
    d.findChild<QPushButton*>("save")->click();
    return d.result();
  });
  EXPECT_TRUE(a.edit_fiche(card));
  EXPECT_EQ(runs, 1);
  // The bytes are expected to be the same as before, so the write has to be done before reading;
  // otherwise the old file would pass for the saved one.
  a.state->finish_writes();
  std::ifstream in(DATA_FILE(), std::ios::binary);
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_EQ(saved.str(), file);
  // The lambda refers to this test's local variables, so it must not stay installed once the test
  // returns.
  set_modal_runner(std::move(previous));
}

}  // namespace
}  // namespace korvane
