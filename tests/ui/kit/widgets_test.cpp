/*
 * The kit's labels, buttons, cards, chips, toasts and message boxes are checked by their
 * properties, and some by the pixels they paint. Cards and kept buttons are drawn beside a plain
 * Qt twin, with a counter telling when their look was made again. Boxes are tested in two ways: a
 * notifier answers in their place, or a real modal box opens and on_next_modal, armed beforehand,
 * acts on it from inside its event loop. Replaced notifiers and screen areas are put back, because
 * they outlive a single call.
 */
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "../../support/drawn_by_qt.h"
#include "../../support/event_loop.h"
#include "fake_app.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"

namespace korvane {
namespace {

// Markup stays visible as typed unless rich text is asked for, and a label without a colour gets
// no style sheet at all. Size, weight and italics go through the font.
TEST(Widgets, LabelIsPlainTextWithOnlyTheStyleAsked) {
  QLabel* l = label("<b>pas du gras</b>");
  EXPECT_EQ(l->textFormat(), Qt::PlainText);
  EXPECT_EQ(l->font().pixelSize(), 13);
  EXPECT_EQ(l->font().weight(), QFont::Normal);
  EXPECT_FALSE(l->font().italic());
  EXPECT_FALSE(l->wordWrap());
  EXPECT_TRUE(l->styleSheet().isEmpty());
  delete l;
  l = label("x", {.size = 15, .weight = "bold", .color = "#0F172A", .wrap = true, .italic = true});
  EXPECT_EQ(l->styleSheet(), "color: #0F172A; background: transparent;");
  EXPECT_EQ(l->font().weight(), QFont::Bold);
  EXPECT_TRUE(l->wordWrap());
  EXPECT_TRUE(l->font().italic());
  delete l;
  l = label("<b>gras</b>", {.format = Qt::RichText});
  EXPECT_EQ(l->textFormat(), Qt::RichText);
  delete l;
}

TEST(Widgets, Buttons) {
  QPushButton* g = ghost_button("\u2715  D\u00E9s\u00E9lectionner");
  EXPECT_EQ(g->objectName(), "Ghost");
  EXPECT_EQ(g->minimumHeight(), 34);
  EXPECT_EQ(g->font().pixelSize(), 13);
  EXPECT_EQ(g->font().weight(), QFont::Normal);
  EXPECT_EQ(g->cursor().shape(), Qt::PointingHandCursor);
  g->click();  // no callback: nothing happens
  delete g;
  int clicks = 0;
  // Both options are set together: the callback must run once per click, and bold must replace the
  // normal weight seen above.
  g = ghost_button("x", {.on_click = [&] { ++clicks; }, .bold = true});
  g->click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(g->font().weight(), QFont::Bold);
  delete g;

  Theme plain("clair");
  QPushButton* c = color_button("OK", "#0EA5E9");
  EXPECT_EQ(c->minimumHeight(), 40);
  EXPECT_TRUE(c->objectName().isEmpty());
  // With no options, the sheet is the one button_style gives for white text, 13-pixel type and a
  // height of 40, the same 40 as the minimum height.
  EXPECT_EQ(c->styleSheet(), button_style("#0EA5E9", "#FFFFFF", 12, {}, "8px 16px", 13, 40));
  delete c;
  // A given height replaces the default 40. The counter carries on from the ghost button's click,
  // so it ends at 2.
  c = color_button("OK", "#0EA5E9", {.on_click = [&] { ++clicks; }, .height = 30});
  EXPECT_EQ(c->minimumHeight(), 30);
  c->click();
  EXPECT_EQ(clicks, 2);
  delete c;
}

// The main buttons are filled with the palette's accent; their text takes the palette's on_accent
// (dark on the gold of "medina_nuit", white elsewhere), in the style sheet and on screen. The
// Prestige palettes dress them as satin buttons of their own family instead.
TEST(Widgets, MainButtonTextIsThePalettesOnAccent) {
  // Captures the text colour of the normal state: [^}]* stays inside the first block, away from
  // the hover and pressed rules, and the "; " before "color" keeps "background-color" from
  // matching.
  static const QRegularExpression text_rule("^QPushButton \\{[^}]*; color: ([^;]+);");
  for (const auto& [name, palette] : PALETTES().items()) {
    Theme th(name);
    const QString accent = th.role("accent");
    std::unique_ptr<QPushButton> b(color_button("Réviser", accent, {.size = 30}));
    const QString sheet = b->styleSheet();
    // A Prestige palette does not use the flat accent fill, so there is no accent in the sheet to
    // compare with and the pixel check is skipped.
    if (th.prestige() && !th.prestige()->empty()) {
      EXPECT_FALSE(sheet.contains(accent)) << name;
      continue;
    }
    const auto rule = text_rule.match(sheet);
    ASSERT_TRUE(rule.hasMatch()) << name << ": " << sheet.toStdString();
    EXPECT_EQ(rule.captured(1), th.on_accent()) << name;

    // A large button with 30-pixel text gives strokes thick enough to hold pixels of pure ink, not
    // just edges blended with the fill.
    b->resize(280, 70);
    QImage image(b->size(), QImage::Format_ARGB32);
    // Pixels the button leaves uncovered, such as those outside its rounded corners, stay
    // transparent and are skipped by the alpha test below.
    image.fill(Qt::transparent);
    b->render(&image);
    // The pixel farthest from the fill lies in the heart of a glyph.
    const QColor fill(accent), ink(th.on_accent());
    // Sum of the three channel differences, from 0 to 765. Between #0EA5E9 and white it is 241 +
    // 90 + 22 = 353.
    auto distance = [](QColor a, QColor b) {
      return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    QColor farthest = fill;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor px = image.pixelColor(x, y);
        if (px.alpha() == 255 && distance(px, fill) > distance(farthest, fill)) farthest = px;
      }
    // A small tolerance for rendering: 24 out of a possible 765 still tells the dark ink from the
    // white one.
    EXPECT_LE(distance(farthest, ink), 24) << name << ": " << farthest.name().toStdString();
  }
}

// A card laid over a background that is repainted under it lays its kept look, the same pixels
// as the style sheet's frame drawn anew, and makes it again only when its style changes.
TEST(Widgets, CardKeepsItsLookUntilItsStyleChanges) {
  QWidget page;
  page.resize(420, 200);
  // The card's fill is translucent, so the colour below shows through and a wrong blend would be
  // visible in the pixels.
  page.setStyleSheet(
      QStringLiteral("QFrame#Card { background: rgba(255, 255, 255, 200); border: 1px solid #B0C4D8; "
                     "border-radius: 16px; } QFrame#Card[sky=\"true\"] { border: 1px solid #E11D48; }"));
  auto* under = new QWidget(&page);
  under->setGeometry(page.rect());
  under->setStyleSheet(QStringLiteral("background: #3366AA;"));
  // The twin on the left is drawn by Qt alone. It starts at 10 and the card at 220, so each sits
  // 10 pixels into its own 210-pixel half and the halves can be compared.
  auto* plain = new QFrame(&page);
  plain->setObjectName(QStringLiteral("Card"));
  plain->setGeometry(10, 20, 190, 150);
  auto* card = new Card(&page);
  card->setGeometry(220, 20, 190, 150);
  const int made = testing::expect_look_kept(page, *under, *card);
  // Switches both frames to the sky rule of the sheet above, whose border is red. Only the style
  // changes, not the size.
  soften_cards({plain, card}, true);
  EXPECT_LE(testing::halves_gap(page), 2) << "the new border on both";
  EXPECT_GT(card->looks_made, made);
  const QImage shot = page.grab().toImage();
  // Row 20 is the top border of both frames, and both columns are on its straight part, clear of
  // the rounded corners.
  EXPECT_EQ(QColor(shot.pixel(300, 20)).red(), QColor(shot.pixel(100, 20)).red());
}

// A frame's shape and width change without an event: the card's kept look follows them still.
TEST(Widgets, CardMakesItsLookAgainWhenItsFrameChanges) {
  QWidget page;
  page.resize(420, 200);
  auto* under = new QWidget(&page);
  under->setGeometry(page.rect());
  under->setStyleSheet(QStringLiteral("background: #3366AA;"));
  auto* plain = new QFrame(&page);
  plain->setGeometry(10, 20, 190, 150);
  auto* card = new Card(&page);
  card->setGeometry(220, 20, 190, 150);
  // No style rule applies here, so the frame comes from the frame style and line width. The cast
  // gives both list elements the same type, which the loop needs.
  for (QFrame* f : {plain, static_cast<QFrame*>(card)}) f->setFrameStyle(QFrame::Box | QFrame::Plain);
  const int made = testing::expect_look_kept(page, *under, *card);
  for (QFrame* f : {plain, static_cast<QFrame*>(card)}) f->setLineWidth(6);
  EXPECT_LE(testing::halves_gap(page), 2) << "the wider frame on both";
  EXPECT_GT(card->looks_made, made);
}

// A button laid over a background repainted under it lays its kept look, the same pixels as the
// style sheet's button drawn anew, and makes it again when a press, a check, a new text or its
// state changes what it shows.
TEST(Widgets, KeptButtonKeepsItsLookUntilItsStateChanges) {
  QWidget page;
  page.resize(420, 200);
  // Pressed, checked and normal states have different rules, so a look kept by mistake from one
  // state to the next would show in the pixels.
  page.setStyleSheet(QStringLiteral(
      "QPushButton { background: rgba(255, 255, 255, 200); border: 1px solid #B0C4D8; border-radius: 10px; "
      "color: #0F172A; } QPushButton:hover { background: #E0F2FE; } QPushButton:pressed { background: "
      "#0EA5E9; } QPushButton:checked { border: 2px solid #E11D48; }"));
  auto* under = new QWidget(&page);
  under->setGeometry(page.rect());
  under->setStyleSheet(QStringLiteral("background: #3366AA;"));
  auto* plain = new QPushButton(QStringLiteral("＋  Nouvelle fiche"), &page);
  plain->setGeometry(10, 20, 190, 42);
  auto* kept = new KeptButton(QStringLiteral("＋  Nouvelle fiche"), &page);
  kept->setGeometry(220, 20, 190, 42);
  int made = testing::expect_look_kept(page, *under, *kept);
  // Applies the same change to the twin and the kept button, then runs the event loop so that
  // pending style and paint work is done before the halves are compared.
  const auto both = [&](const std::function<void(QPushButton*)>& change) {
    for (QPushButton* b : {plain, static_cast<QPushButton*>(kept)}) change(b);
    testing::process_events(2);
  };
  struct Case {
    const char* what;
    std::function<void(QPushButton*)> change;
  };
  // The steps build on each other: the button stays checked while its text changes and when it is
  // disabled, so their order matters.
  const Case cases[] = {
      {"pressed", [](QPushButton* b) { b->setDown(true); }},
      {"let go", [](QPushButton* b) { b->setDown(false); }},
      {"checked",
       [](QPushButton* b) {
         b->setCheckable(true);
         b->setChecked(true);
       }},
      {"a new text", [](QPushButton* b) { b->setText(QStringLiteral("🤖  Assistant IA")); }},
      {"disabled", [](QPushButton* b) { b->setEnabled(false); }},
  };
  for (const Case& c : cases) {
    both(c.change);
    EXPECT_LE(testing::halves_gap(page), 2) << c.what;
    EXPECT_GT(kept->looks_made, made) << c.what;
    // The count is taken again after each step, so that the next one has to raise it by itself.
    made = kept->looks_made;
    // repaint() paints at once, without waiting for the event loop, so the counter can be read on
    // the next line.
    under->repaint();
    EXPECT_EQ(kept->looks_made, made) << c.what << ": repaints under it lay the kept look";
  }
}

TEST(Widgets, ChipShowsItsNumber) {
  Chip chip("fiches", "#0F172A", "#E0F2FE");
  // An en dash stands in until a number is set; set() then takes either an integer or ready-made
  // text.
  EXPECT_EQ(chip.number->text(), "\u2013");
  EXPECT_EQ(chip.number->font().pixelSize(), 15);
  EXPECT_EQ(chip.number->font().weight(), QFont::Bold);
  chip.set(7);
  EXPECT_EQ(chip.number->text(), "7");
  chip.set("12 / 30");
  EXPECT_EQ(chip.number->text(), "12 / 30");
  EXPECT_EQ(chip.layout()->contentsMargins(), QMargins(12, 4, 12, 4));
  EXPECT_EQ(chip.layout()->spacing(), 5);
  EXPECT_TRUE(chip.styleSheet().contains("border-radius: 14px"));
}

TEST(Toast, OnePerWindowAtTheBottomCentre) {
  QWidget win;
  win.resize(600, 400);
  auto* child = new QWidget(&win);
  child->setGeometry(10, 10, 50, 50);
  win.show();
  // The toast is asked for on a child but must belong to the window. A minute is long enough for
  // it not to expire during the test.
  toast(child, "Fiche ajout\u00E9e", 60000);
  // QPointer turns null when the label is deleted, which lets the test tell a hidden toast from a
  // deleted one.
  QPointer<QLabel> first = current_toast(&win);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->parentWidget(), &win);
  EXPECT_EQ(first->textFormat(), Qt::PlainText);
  EXPECT_TRUE(first->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(first->x(), (600 - first->width()) / 2);
  // The bottom edge sits 28 pixels above the window's, here at 372. The two-line toast below is
  // measured the same way, so a taller one must grow upwards.
  EXPECT_EQ(first->y() + first->height(), 400 - 28);

  toast(&win, "deux\nlignes", 50);
  QPointer<QLabel> second = current_toast(&win);
  EXPECT_NE(first, second);
  // The old toast is hidden straight away but deleted later, from the event loop: the pointer is
  // still usable here and null after process_events().
  EXPECT_FALSE(first->isVisible());  // replaced at once
  EXPECT_EQ(second->y() + second->height(), 400 - 28);
  korvane::testing::process_events();
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(second);
  korvane::testing::fire_timers(*second, 50);  // its time runs out
  korvane::testing::process_events();
  EXPECT_TRUE(second.isNull());
  // Without a parent there is no window to show it in; the call just has to return.
  toast(nullptr, "rien");
}

TEST(Boxes, NotifierReceivesEveryBox) {
  std::vector<BoxRequest> seen;
  // While a notifier is set, it answers for the boxes and none opens on screen. Here it says yes
  // to all and adds "!" to the initial text, so "Coeur" comes back as "Coeur!".
  Notifier previous = set_notifier([&](const BoxRequest& r) {
    seen.push_back(r);
    BoxAnswer a;
    a.yes = true;
    if (r.kind == BoxKind::Text) a.text = r.initial + "!";
    return a;
  });
  EXPECT_TRUE(confirm(nullptr, "Supprimer ?", "Supprimer 3 fiches\u00a0?"));
  warn(nullptr, "Erreur", "x");
  info(nullptr, "Info", "y");
  EXPECT_EQ(ask_text(nullptr, "Nom", "Nouveau nom :", "Coeur"), std::optional<QString>("Coeur!"));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].kind, BoxKind::Question);
  EXPECT_EQ(seen[1].kind, BoxKind::Warning);
  EXPECT_EQ(seen[3].text, "Nouveau nom :");
  // The lambda refers to `seen`, which dies with this test, so it must not stay installed.
  set_notifier(previous);
}

// Closes the next modal dialog that opens, after letting the test act on it.
void on_next_modal(std::function<void(QWidget*)> act) {
  // Must be called before the box is opened, since opening blocks. The timer then fires inside the
  // box's own event loop, and `act` has to close the box for the blocked call to return.
  QTimer::singleShot(0, [act] {
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != nullptr, 3000);
    act(QApplication::activeModalWidget());
  });
}

TEST(Boxes, RealBoxesAreModalAndPlainText) {
  on_next_modal([](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // Escape counts as a refusal, so confirm() gives false.
    QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_FALSE(confirm(nullptr, "Titre", "<b>texte</b>"));
  on_next_modal([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click(); });
  EXPECT_TRUE(confirm(nullptr, "Titre", "Oui\u00a0?"));
}

TEST(Boxes, ChoiceShowsItsOwnCaptionsAndEscapeIsTheSecond) {
  auto click = [](const QString& caption) {
    // The caption is copied because the lambda runs later, once click() has returned.
    on_next_modal([caption](QWidget* w) {
      for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == caption) {
          b->click();
          return;
        }
      // Closes the box when no caption matches, so that the test fails with a message and does not
      // hang in the open dialog.
      QTest::keyClick(w, Qt::Key_Escape);
      ADD_FAILURE() << "no button " << caption.toStdString();
    });
  };
  click("Réessayer");
  EXPECT_TRUE(choose(nullptr, "Titre", "Texte", "Réessayer", "Quitter sans enregistrer"));
  click("Quitter sans enregistrer");
  EXPECT_FALSE(choose(nullptr, "Titre", "Texte", "Réessayer", "Quitter sans enregistrer"));
  on_next_modal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_FALSE(choose(nullptr, "Titre", "Texte", "Réessayer", "Quitter sans enregistrer"));
}

// Every box of the kit wears the kit's look (not the style's bare box with its pictures), and
// Enter still answers with the box's default button.
TEST(Boxes, KitBoxesWearTheKitAndEnterPicksTheDefault) {
  struct Case {
    const char* name;
    std::function<bool()> open;
    bool enter_answer;
  };
  // info, warn and critical return nothing; the comma expression turns them into true so that they
  // fit the same table. For choose, true means that Enter picked the first caption.
  const std::vector<Case> cases = {
      {"info", [] { return info(nullptr, "Succès", "Enregistré."), true; }, true},
      {"warn", [] { return warn(nullptr, "Erreur", "Fichier illisible."), true; }, true},
      {"critical", [] { return critical(nullptr, "Erreur", "Disque plein."), true; }, true},
      {"choose", [] { return choose(nullptr, "Titre", "Texte", "Réessayer", "Quitter"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool looked = false;
    on_next_modal([&looked](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_TRUE(box);
      EXPECT_EQ(box->objectName(), "KitBox");
      EXPECT_TRUE(box->styleSheet().contains("QPushButton:default"));
      // The kit draws its own mark, so the pixmap must be set, while the buttons below must carry
      // no icon from the style.
      EXPECT_FALSE(box->iconPixmap().isNull()) << "the kind is shown by the kit's mark";
      int defaults = 0;
      for (QPushButton* b : box->findChildren<QPushButton*>()) {
        EXPECT_TRUE(b->icon().isNull()) << b->text().toStdString();
        // Adds 1 for each default button; the total must be exactly one, or Enter would have no
        // clear target.
        defaults += b->isDefault();
      }
      EXPECT_EQ(defaults, 1);
      QTest::keyClick(box, Qt::Key_Return);
      looked = true;
    });
    EXPECT_EQ(c.open(), c.enter_answer);
    // Proves that the checks inside the callback ran to their end, since a failed ASSERT there
    // merely leaves the lambda.
    EXPECT_TRUE(looked);
  }
}

// A box keeps within the screen whatever its text: a long list scrolls in a pane and the OK button
// stays in view; a short text is shown as it always was.
TEST(Boxes, ALongListScrollsAndTheOkButtonStaysOnScreen) {
  // 150 lines are more than either screen height below can show at once.
  QStringList list;
  for (int i = 1; i <= 150; ++i) list << QString("⚠️ planche_%1.png introuvable").arg(i);
  struct Case {
    QRect area;
    QString text;
    bool scrolls;
  };
  const std::vector<Case> cases = {
      {QRect(0, 0, 1366, 768), list.join('\n'), true},
      {QRect(0, 0, 1200, 800), list.join('\n'), true},
      {QRect(0, 0, 1200, 800), QString(20000, 'x'), true},  // one word that wraps anywhere
      {QRect(0, 0, 1366, 768), "Enregistré.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.left(20).toStdString() + " on " + std::to_string(c.area.height()));
    // Replaces the real screen with the case's area, so the result does not depend on the machine
    // running the test.
    ScreenArea previous = set_screen_area([area = c.area](const QWidget*) { return area; });
    bool looked = false;
    on_next_modal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_TRUE(box);
      looked = true;
      // The full text stays readable from the box even when the pane is what displays it.
      EXPECT_EQ(box->text(), c.text);
      EXPECT_TRUE(c.area.contains(box->geometry())) << box->geometry().y() << " " << box->height();
      QAbstractButton* ok = box->button(QMessageBox::Ok);
      ASSERT_TRUE(ok);
      EXPECT_TRUE(ok->isVisible());
      // The button's position is relative to its parent, so it is mapped to screen coordinates
      // before being compared with the area.
      EXPECT_TRUE(c.area.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
      auto* pane = box->findChild<QPlainTextEdit*>();
      EXPECT_EQ(pane != nullptr, c.scrolls);
      if (pane) {
        EXPECT_EQ(pane->toPlainText(), c.text);
        EXPECT_TRUE(pane->isVisible());
        // A maximum above 0 means that part of the text lies outside the pane and can be scrolled
        // to.
        EXPECT_GT(pane->verticalScrollBar()->maximum(), 0);
        EXPECT_TRUE(box->rect().contains(pane->geometry()));
      }
      ok->click();
    });
    info(nullptr, "Import", c.text);
    EXPECT_TRUE(looked);
    set_screen_area(std::move(previous));
  }
}

TEST(Boxes, AskTextReturnsTheTextOrNone) {
  on_next_modal([](QWidget* w) {
    auto* edit = w->findChild<QLineEdit*>();
    // The initial text comes selected, so typing replaces it whole and gives "Coeur", not
    // "AnatomieCoeur".
    EXPECT_EQ(edit->selectedText(), "Anatomie");
    QTest::keyClicks(edit, "Coeur");  // replaces the selection
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(ask_text(nullptr, "Renommer", "Nom :", "Anatomie"), std::optional<QString>("Coeur"));

  on_next_modal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  // Cancelling gives no value at all, which differs from the empty string returned below when an
  // emptied field is accepted.
  EXPECT_EQ(ask_text(nullptr, "Renommer", "Nom :", "x"), std::nullopt);

  on_next_modal([](QWidget* w) {
    w->findChild<QLineEdit*>()->clear();
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->text() == "OK") b->click();
  });
  EXPECT_EQ(ask_text(nullptr, "Renommer", "Nom :", "x"), std::optional<QString>(""));

  // The OK button takes the controller's accent when the parent carries one.
  FakeApp app;
  app.th = std::make_unique<Theme>("gradient_emerald");
  QWidget parent;
  // Links the parent to an app whose theme is gradient_emerald; the box finds its accent through
  // that link.
  set_app_of(&parent, &app);
  on_next_modal([](QWidget* w) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->text() == "OK") {
        EXPECT_TRUE(b->styleSheet().contains("#047857"));
      }
    QTest::keyClick(w, Qt::Key_Escape);
  });
  // The answer does not matter here: the check on the button's style is made while the box is
  // open.
  ask_text(&parent, "t", "p");
}

TEST(Boxes, FitBoxButtonsNeverNarrows) {
  QMessageBox box;
  QPushButton* small = box.addButton("\U0001F4BE  Enregistrer et fermer", QMessageBox::AcceptRole);
  QPushButton* wide = box.addButton("Non", QMessageBox::RejectRole);
  // Already wider than its short caption needs, so fitting must leave it at 900.
  wide->setMinimumWidth(900);
  fit_box_buttons(&box);
  QFont bold = small->font();
  // Measured in bold, which usually takes more room than the normal weight. With an advance of
  // 200, for example, the minimum width must be at least 248.
  bold.setBold(true);
  EXPECT_GE(small->minimumWidth(), QFontMetrics(bold).horizontalAdvance(small->text()) + 48);
  EXPECT_EQ(wide->minimumWidth(), 900);
}

}  // namespace
}  // namespace korvane
