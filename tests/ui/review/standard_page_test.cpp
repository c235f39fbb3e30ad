/*
 * Checks the page CardView draws for a card, and the labels its texts are put in. A card goes in
 * through set_card and is turned with toggle or reveal; the tests then read the live widgets from
 * parts() and the texts from shown(). Where pixels, widths or laid-out sizes matter, the view is
 * put on screen first and settle_windows runs after a change, so that pending layouts and paints
 * are done before anything is compared. The host supplies the config, colours and translations the
 * view reads, and is declared before the view so as to outlive it. The label tests compare
 * RichLabel, which keeps its measurements, with an ordinary QLabel.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <functional>

#include "core/review/content.h"
#include "review_fixtures.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/review/cardview.h"
#include "ui/review/labels.h"

namespace korvane {
namespace {

using testing::label_with;
using testing::settle_windows;
using testing::show_view;

TEST(StandardPage, QuestionFaceMasksTheAnswer) {
  BasicCardHost host;
  // The key named in the masked text comes from shortcut_name. Without it the text says "Espace";
  // a part in brackets is dropped, so "Touche Entrée (Return)" becomes "Touche Entrée", while
  // quotes are kept.
  struct Case {
    Json cfg;
    const char* masked;
  } cases[] = {
      {Json::object(), "[Réponse masquée — Appuyez sur Espace]"},
      {{{"shortcut_name", "Touche Entrée (Return)"}}, "[Réponse masquée — Appuyez sur Touche Entrée]"},
      {{{"shortcut_name", "Touche 'r'"}}, "[Réponse masquée — Appuyez sur Touche 'r']"},
  };
  for (const Case& c : cases) {
    host.cfg = c.cfg;
    CardView view(host, "#0EA5E9");
    view.set_card(make_fiche(Json{{"question", "Q"}, {"reponse", "R"}}));
    EXPECT_TRUE(label_with(view.parts().answer_panel, QString::fromUtf8(c.masked))) << c.masked;
    // While the question is up, no label of the panel may hold the answer, not even a hidden one.
    EXPECT_FALSE(label_with(view.parts().answer_panel, "R"));
    EXPECT_TRUE(
        view.parts().answer_panel->styleSheet().contains("border: 2px solid " + host.color("border")));
    EXPECT_TRUE(view.parts().answer_panel->styleSheet().contains("border-radius: 16px"));
  }
}

TEST(StandardPage, AnswerFaceFillsInPlace) {
  QTemporaryDir dir;
  const QString q = testing::write_plate(dir, "q.png", {300, 200}, Qt::gray);
  const QString a = testing::write_plate(dir, "a.png", {300, 200}, Qt::darkGray);
  BasicCardHost host;
  CardView view(host, "#0EA5E9");
  view.set_card(make_fiche(Json{{"question", "Q"},
                                {"reponse", "La réponse"},
                                {"image_paths", {q.toStdString()}},
                                {"answer_image_paths", {a.toStdString(), a.toStdString()}}}));
  show_view(view);
  const QWidget* page = view.parts().page;
  ASSERT_EQ(view.parts().images.size(), 1u);
  // A QPointer becomes null when its widget is destroyed. A plain address could match by chance if
  // a rebuilt picture were placed at the same spot in memory.
  QPointer<const ScaledImage> question_image = view.parts().images[0];
  // Three turns before the event loop runs: the view ends on the answer after passing through it
  // once already. Pictures must not pile up, so there is one for the question and two for the
  // answer. The same file given twice counts as two pictures.
  view.toggle();
  view.toggle();
  view.toggle();
  settle_windows();
  EXPECT_EQ(view.parts().page, page);
  ASSERT_EQ(view.parts().images.size(), 3u);
  EXPECT_EQ(view.parts().images[0], question_image.data());
  EXPECT_EQ(view.parts().answer_panel->findChildren<ScaledImage*>().size(), 2);
  EXPECT_TRUE(label_with(view.parts().answer_panel, "La réponse"));
  EXPECT_TRUE(view.parts().answer_panel->styleSheet().contains("border: 2px solid " + host.color("success")));
  EXPECT_TRUE(label_with(page, "🖼️ Imagerie clinique"));
  EXPECT_FALSE(view.parts().legend);  // no legend in the answer: the pictures take the whole width
}

TEST(StandardPage, TurningChangesTheSameLabelsOfTheAnswerPanel) {
  BasicCardHost host;
  CardView view(host, "#0EA5E9");
  view.set_card(make_fiche(Json{{"question", "Q"}, {"reponse", "La réponse"}}));
  show_view(view);
  // Both labels exist from the start and are only shown, hidden and refilled. The QPointers would
  // become null if a turn rebuilt them.
  const QPointer<const QLabel> masked = view.parts().masked, answer = view.parts().answer;
  const QString masked_text = "[Réponse masquée — Appuyez sur Espace]";
  struct Step {
    int toggles;  // turns in one go, before the event loop runs
    // An odd number of turns changes the face and an even one leaves it. From the question, the
    // steps 1, 1, 2, 3, 2 end on answer, question, question, answer, answer.
    bool answer;
  } steps[] = {{1, true}, {1, false}, {2, false}, {3, true}, {2, true}};
  for (const Step& step : steps) {
    for (int i = 0; i < step.toggles; ++i) view.toggle();
    settle_windows();
    ASSERT_TRUE(masked && answer);
    EXPECT_EQ(view.parts().masked, masked.data());
    EXPECT_EQ(view.parts().answer, answer.data());
    EXPECT_EQ(answer->isVisible(), step.answer);
    EXPECT_EQ(masked->isVisible(), !step.answer);
    // The label out of sight is emptied as well as hidden, so its text cannot be found in the
    // panel while the other face is up.
    EXPECT_EQ(answer->text().isEmpty(), !step.answer);
    EXPECT_EQ(masked->text(), step.answer ? QString() : masked_text);
    EXPECT_EQ(label_with(view.parts().answer_panel, "La réponse") != nullptr, step.answer);
  }
}

// What the window shows after the card turns while the space under it changes (the grade row taking
// the place of the answer button), and after the window is resized, is what painting it afresh gives.
TEST(StandardPage, ScreenMatchesAFreshPaintAfterTurningAndResizing) {
  BasicCardHost host;
  QWidget window;
  auto* lay = new QVBoxLayout(&window);
  auto* view = new CardView(host, "#0EA5E9");
  view->setStyleSheet("QFrame#Card { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 16px; }");
  lay->addWidget(view, 1);
  // Stands in for the row under the card. It is filled with a strong colour so that stale pixels
  // left behind by a change of height would differ from a fresh paint.
  auto* row = new QWidget();
  row->setAutoFillBackground(true);
  row->setPalette(QPalette(QColor("#F59E0B")));
  row->setFixedHeight(48);
  lay->addWidget(row);
  view->set_card(make_fiche(Json{{"question", "Quel nerf innerve le deltoïde ?"},
                                 {"reponse", "Le nerf axillaire (C5-C6), branche du faisceau postérieur."}}));
  show_view(window, {700, 520});
  // Takes the pixels the screen really holds, the result of the partial repaints so far. fresh
  // below has the whole window painted again instead. Both are brought to the same format, without
  // transparency, so that the images compare pixel by pixel.
  const auto on_screen = [&] {
    return QGuiApplication::primaryScreen()
        ->grabWindow(window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  const auto fresh = [&] { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); };
  // The changes add up, each starting from what the one before left. Where the height and the face
  // change together, both happen before the event loop runs and so reach the screen in one update.
  const std::function<void()> changes[] = {
      [&] { row->setFixedHeight(104), view->toggle(); },
      [&] { row->setFixedHeight(48), view->toggle(); },
      [&] { view->toggle(); },
      [&] { window.resize(820, 640); },
      [&] { window.resize(640, 480); },
      [&] { row->setFixedHeight(20), view->toggle(); },
  };
  int step = 0;
  for (const auto& change : changes) {
    change();
    settle_windows();
    EXPECT_EQ(on_screen(), fresh()) << "après l'étape " << step;
    ++step;
  }
}

// The answer panel's border is drawn in the colour of the face shown, turn after turn.
TEST(StandardPage, TheAnswerPanelsBorderFollowsTheFace) {
  BasicCardHost host;
  CardView view(host, "#0EA5E9");
  view.set_card(make_fiche(Json{{"question", "Q"}, {"reponse", "La réponse"}}));
  show_view(view);
  for (const bool answer : {false, true, false, true}) {
    // The first pass asks for the question, which is already up, so the panel is checked before
    // any turn. After that each pass turns the card once.
    if (answer != view.show_answer) view.toggle();
    settle_windows();
    auto* shown_panel = view.findChild<QFrame*>(QStringLiteral("Answer"));
    ASSERT_TRUE(shown_panel);
    ASSERT_EQ(shown_panel, view.parts().answer_panel);
    const QImage panel = shown_panel->grab().toImage();
    // The border is 2 pixels wide, so column 1 is its inner one. Half the height keeps clear of
    // the rounded corners, where the colour is blended.
    EXPECT_EQ(panel.pixelColor(1, panel.height() / 2), QColor(host.color(answer ? "success" : "border")))
        << (answer ? "réponse" : "question");
  }
}

// Turning the card paints its answer's text once, with the rest of the window: showing the label and
// laying its text out at its width no longer bring a second paint of the same pixels. (The first
// turn also lays the panel out for the first time, and is left out.)
TEST(StandardPage, TurningPaintsTheAnswerOnce) {
  // Counts the paint events sent to one label. Returning false lets the event go on to its
  // receiver, so counting does not change what is drawn.
  struct PaintCount : QObject {
    const QObject* label = nullptr;
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (watched == label && event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } count;
  BasicCardHost host;
  CardView view(host, "#0EA5E9");
  view.set_card(
      make_fiche(Json{{"question", "Q"}, {"reponse", "Le nerf axillaire, branche du faisceau postérieur."}}));
  show_view(view);
  // Two turns, to the answer and back, so that the first layout is done and the counting starts
  // from the question.
  for (int warm = 0; warm < 2; ++warm) {
    view.toggle();
    settle_windows();
  }
  // Counted at the application, which sees every event before the label does.
  count.label = view.parts().answer;
  ASSERT_TRUE(count.label);
  QApplication::instance()->installEventFilter(&count);
  for (int turn = 0; turn < 4; ++turn) {
    view.toggle();
    settle_windows();
    // Even turns reveal the answer and must paint it once. Odd ones hide it, and a hidden label
    // receives no paint. The count is reset after each turn, so an extra paint is charged to the
    // turn that caused it.
    EXPECT_EQ(count.paints, turn % 2 == 0 ? 1 : 0) << "tour " << turn;
    count.paints = 0;
  }
  QApplication::instance()->removeEventFilter(&count);
}

TEST(StandardPage, LegendSitsBesideThePictures) {
  QTemporaryDir dir;
  // Far wider than the window, so the width of the picture is set by the room left for it and not
  // by its own size.
  const QString wide = testing::write_plate(dir, "wide.png", {4000, 200}, Qt::gray);
  BasicCardHost host;
  CardView view(host, "#0EA5E9");
  view.set_card(make_fiche(Json{{"question", "Q"},
                                {"reponse", "Le cœur.\n\nLégende :\n1. Aorte\n2. Veine cave"},
                                {"image_paths", {wide.toStdString()}},
                                {"answer_image_paths", {wide.toStdString()}}}));
  show_view(view, {1200, 800});
  ASSERT_TRUE(view.parts().legend);
  EXPECT_TRUE(label_with(view.parts().legend, "Masquée — affichez la réponse"));
  const auto* scroll = qobject_cast<const QScrollArea*>(view.parts().page);
  ASSERT_TRUE(scroll);
  // The room is the viewport less 70, never under 300. The question's picture gives up another 354
  // to the legend beside it, but keeps at least 200. A viewport of 1170, for example, gives a base
  // of 1100 and a picture of 746.
  const int base = std::max(300, scroll->viewport()->width() - 70);
  EXPECT_EQ(view.parts().images[0]->width(), std::max(200, base - 354));
  view.reveal();
  settle_windows();
  EXPECT_FALSE(label_with(view.parts().legend, "Masquée — affichez la réponse"));
  bool legend_shown = false;
  // The legend may be spread over several labels, so it is enough that one of them names the item.
  for (const QString& t : testing::label_texts(view.parts().legend)) legend_shown |= t.contains("Aorte");
  EXPECT_TRUE(legend_shown);
  ASSERT_EQ(view.parts().images.size(), 2u);
  EXPECT_EQ(view.parts().images[1]->width(), base);    // answer pictures take the whole width
  EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);  // the legend is at the top: no scrolling
}

TEST(StandardPage, CardWithoutPicturesOrTexts) {
  BasicCardHost host;
  CardView view(host, "#0EA5E9");
  // The card has neither texts nor pictures. Both headings must still be there and the answer
  // panel must stay, unlike that of a cloze card with an empty answer.
  view.set_card(make_fiche(Json{{"type", "diagnostic"}}));
  const QWidget* page = view.parts().page;
  EXPECT_FALSE(label_with(page, "🖼️ Imagerie clinique"));
  EXPECT_TRUE(page->findChildren<QPushButton*>().isEmpty());  // no zoom buttons
  EXPECT_TRUE(label_with(page, "📌 Question / Cas Clinique"));
  EXPECT_TRUE(label_with(page, "💡 Réponse / Diagnostic"));
  EXPECT_FALSE(view.parts().answer_panel->isHidden());
}

TEST(StandardPage, CardTextIsEscaped) {
  BasicCardHost host;
  CardView view(host, "#0EA5E9");
  view.set_card(make_fiche(Json{{"question", "<img src='x'>a < b"}, {"reponse", "<script>x</script>"}}),
                true);
  // The label reads its text as HTML, which is why the card's own characters must be escaped.
  // Finding "&lt;img" shows that the text was kept and not merely dropped.
  EXPECT_EQ(view.shown().question_format, Qt::RichText);
  EXPECT_FALSE(view.shown().question.contains("<img"));
  EXPECT_TRUE(view.shown().question.contains("&lt;img"));
  for (const QLabel* l : view.parts().answer_panel->findChildren<QLabel*>())
    EXPECT_FALSE(l->text().contains("<script>"));
}

TEST(StandardPage, ClozeCardsShowTheirHoles) {
  BasicCardHost host;
  CardView view(host, "#0EA5E9");
  // The answer of a cloze card is in the question itself. With nothing in "reponse" the panel
  // stays hidden on both faces, and revealing changes the question's text instead.
  view.set_card(make_fiche(Json{{"type", "cloze"}, {"question", "Le {{c1::cœur}} bat"}, {"reponse", ""}}));
  EXPECT_TRUE(label_with(view.parts().page, "📌 Question"));
  EXPECT_FALSE(view.shown().question.contains("cœur"));
  EXPECT_TRUE(view.parts().answer_panel->isHidden());  // nothing more to show
  view.reveal();
  EXPECT_TRUE(view.shown().question.contains("cœur"));
  EXPECT_TRUE(view.parts().answer_panel->isHidden());

  // The same view takes a new card. Here "reponse" has something to add, so the panel is back
  // under a heading of its own.
  view.set_card(make_fiche(Json{{"type", "cloze"}, {"question", "Le {{c1::cœur}}"}, {"reponse", "Pompe"}}));
  EXPECT_TRUE(label_with(view.parts().page, "💡 Infos en plus"));
  EXPECT_FALSE(view.parts().answer_panel->isHidden());

  // Without braces there is no hole to show: the card gets the headings of a standard one, and the
  // marker in front of the text is removed.
  view.set_card(make_fiche(Json{{"type", "cloze"}, {"question", "[Texte à trous] ancien format"}}));
  EXPECT_TRUE(label_with(view.parts().page, "📌 Question / Cas Clinique"));
  EXPECT_FALSE(view.shown().question.contains("Texte à trous"));

  // Braces have a meaning for cloze cards alone; in a standard card they are ordinary text.
  view.set_card(make_fiche(Json{{"type", "standard"}, {"question", "Le {{c1::cœur}}"}}));
  EXPECT_TRUE(view.shown().question.contains("{{c1::cœur}}"));
}

TEST(StandardPage, TranslationUnderOrInsteadOfTheText) {
  BasicCardHost host;
  // The translation is given by field: "q" for the question and "r" for the answer. Either may be
  // absent, as the last part of the test checks.
  host.translations = [](const Fiche&) -> std::optional<Json> {
    return Json{{"q", "Question FR"}, {"r", "Réponse FR"}};
  };
  host.cfg = {{"traduire", true}, {"trad_mode", "both"}};
  CardView view(host, "#0EA5E9");
  view.set_card(make_fiche(Json{{"question", "Question EN"}, {"reponse", "Answer EN"}}), true);
  const std::optional<QString> question_fr = view.shown().question_fr;
  ASSERT_TRUE(question_fr);
  EXPECT_TRUE(question_fr->startsWith("🇫🇷 "));
  EXPECT_TRUE(question_fr->contains("Question FR"));
  EXPECT_TRUE(view.shown().question.contains("Question EN"));
  EXPECT_TRUE(view.shown().answer_fr);
  // The view does not follow the config by itself, so refresh is needed for the new mode. The
  // French text now takes the place of the original, and the separate translation is gone.
  host.cfg["trad_mode"] = "fr";
  view.refresh();
  EXPECT_FALSE(view.shown().question_fr);
  EXPECT_TRUE(view.shown().question.contains("Question FR"));
  EXPECT_FALSE(view.shown().answer_fr);
  host.translations = [](const Fiche&) -> std::optional<Json> { return Json{{"r", "Réponse FR"}}; };
  view.refresh();
  EXPECT_TRUE(view.shown().question.contains("Question EN"));  // no French question: the card's own
}

TEST(Labels, RichAndTranslationLabels) {
  // The labels of this test have no parent to delete them, so the test does it.
  QLabel* rich = rich_label(Json(""), 15, "");
  EXPECT_TRUE(rich->text().isEmpty());
  EXPECT_EQ(rich->font().pixelSize(), 15);
  EXPECT_TRUE(rich->styleSheet().isEmpty());
  EXPECT_TRUE(rich->wordWrap());
  EXPECT_EQ(rich->textInteractionFlags(), Qt::TextSelectableByMouse);
  delete rich;
  BasicCardHost host;
  // Without a reveal value the text is left as written, braces included. With false the hole hides
  // the word, and with true the word appears without its braces.
  const struct {
    std::optional<bool> reveal;
    bool braces, word;
  } cases[] = {{std::nullopt, true, true}, {false, false, false}, {true, false, true}};
  for (const auto& c : cases) {
    QLabel* l = trad_label(host, "Le {{c1::cœur}}", c.reveal);
    EXPECT_TRUE(l->text().startsWith("🇫🇷 "));
    EXPECT_EQ(l->text().contains("{{"), c.braces);
    EXPECT_EQ(l->text().contains("cœur"), c.word);
    EXPECT_TRUE(l->styleSheet().contains("border-left: 3px solid #0EA5E9"));
    delete l;
  }
  // The flag stays even when there is nothing to translate.
  QLabel* empty = trad_label(host, "");
  EXPECT_EQ(empty->text(), "🇫🇷 ");
  delete empty;
}

// The card labels keep the heights they measured; each is still what a plain label of the same text,
// font and margins gives, through changes of each of them.
TEST(Labels, RichLabelHeightsStayThoseOfAPlainLabel) {
  QLabel* rich = rich_label(Json("Le nerf axillaire"), 16);
  // Set up with the same size, wrapping, format, selection and size policy as the rich label, and
  // given its final text. A difference in size can then come only from what the rich label keeps.
  QLabel* plain = label(QString(), {.size = 16, .wrap = true, .format = Qt::RichText});
  plain->setTextInteractionFlags(Qt::TextSelectableByMouse);
  plain->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  plain->setText(rich->text());
  // Applied in turn to both labels and never taken back, so later steps run with the font, padding
  // and margin set before. The first changes nothing and checks the starting state.
  const std::function<void(QLabel*)> changes[] = {
      [](QLabel*) {},
      [](QLabel* l) {
        l->setText("Le nerf axillaire (C5-C6), branche terminale du <b>faisceau postérieur</b>.");
      },
      [](QLabel* l) {
        // Longer than the widest trial width, with emoji, styles and a bar table.
        l->setText(content::to_html(
            Json(QStringLiteral("Le cœur 🫀 bat, l'aorte 🩺 conduit, le <b>ventricule</b> éjecte. ")
                     .repeated(4)
                     .toStdString() +
                 "\n| Cavité | Paroi |\n|---|---|\n| 🫀 ventricule gauche | épaisse |")));
      },
      [](QLabel* l) { l->setFont(korvane::font(22)); },
      [](QLabel* l) { l->setStyleSheet("QLabel { padding: 6px 30px; }"); },
      [](QLabel* l) { l->setMargin(9); },
      [](QLabel* l) { l->setWordWrap(false); },
      [](QLabel* l) { l->setMinimumWidth(500); },
      [](QLabel* l) { l->setText(QString()); },
  };
  const auto same_sizes = [&](const std::string& step) {
    // The second round asks the same questions again, so the answers kept from the first must be
    // as right as those just worked out.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(rich->sizeHint(), plain->sizeHint()) << step;
      EXPECT_EQ(rich->minimumSizeHint(), plain->minimumSizeHint()) << step;
      for (const int width : {60, 171, 400, 878, 1400})
        EXPECT_EQ(rich->heightForWidth(width), plain->heightForWidth(width)) << step << ", largeur " << width;
    }
  };
  int step = 0;
  for (const auto& change : changes) {
    change(rich);
    change(plain);
    same_sizes("étape " + std::to_string(step++));
  }
  // A text measured ahead, at some of the widths, while the label shows another.
  auto* ahead = dynamic_cast<RichLabel*>(rich);
  ASSERT_TRUE(ahead);
  const QString next = "Une <i>autre</i> réponse, plus longue que la première, sur deux lignes au moins.";
  // Once with two of the widths asked later and once with none. The widths not announced must
  // still come out right when the text is shown.
  for (const std::vector<int>& widths : {std::vector<int>{171, 878}, std::vector<int>{}}) {
    const QString shown = rich->text();
    ahead->measure_ahead(next, widths);
    // Measuring ahead must touch neither the text on the label nor its sizes, which are compared
    // before the next text is set.
    EXPECT_EQ(rich->text(), shown);
    same_sizes("texte d'avant");
    rich->setText(next);
    plain->setText(next);
    same_sizes("texte mesuré d'avance");
    // Puts the earlier text back so that the second pass starts from the same state.
    rich->setText(shown);
    plain->setText(shown);
  }
  delete rich;
  delete plain;
}

// The sizes of a text come from one layout for each width asked, however often and in whatever
// order the hints and heights are asked, and a text measured ahead is not laid out again once shown.
TEST(Labels, EachWidthOfATextIsLaidOutOnce) {
  auto* rich = dynamic_cast<RichLabel*>(rich_label(
      Json(QStringLiteral(
               "Le nerf axillaire 💪 passe sous la tête humérale 🦴, avec l'artère circonflexe. ")
               .repeated(6)
               .toStdString()),
      16));
  ASSERT_TRUE(rich);
  // The hints are asked first, to count apart the layouts they need. Finding a good width takes
  // several tries, so that number is checked within a range.
  const QSize hint = rich->sizeHint(), minimum = rich->minimumSizeHint();
  const long for_hints = rich->layouts;
  EXPECT_GE(for_hints, 2);
  EXPECT_LE(for_hints, 6);
  const int widths[] = {171, 400, 878};
  for (int round = 0; round < 3; ++round) {
    for (const int w : widths) rich->heightForWidth(w);
    EXPECT_EQ(rich->sizeHint(), hint);
    EXPECT_EQ(rich->minimumSizeHint(), minimum);
    // The three widths add one layout each in the first round. Later rounds add none, whatever was
    // asked in between.
    EXPECT_EQ(rich->layouts, for_hints + 3) << round;
  }
  // The next text, measured ahead while the label is hidden, then shown.
  rich->hide();
  const QString next = content::to_html(Json("Une autre réponse 🧠, plus courte."));
  const long before_ahead = rich->layouts;
  rich->measure_ahead(next, {171, 878});
  const long ahead = rich->layouts - before_ahead;
  // Two for the widths given, and at least one more for the hints, which are prepared too.
  EXPECT_GE(ahead, 3);
  rich->setText(next);
  rich->sizeHint();
  rich->minimumSizeHint();
  rich->heightForWidth(171);
  rich->heightForWidth(878);
  // After the new text is set, the hints and both widths must come entirely from what was measured
  // ahead: the count may not move.
  EXPECT_EQ(rich->layouts, before_ahead + ahead);
  delete rich;
}

}  // namespace
}  // namespace korvane
