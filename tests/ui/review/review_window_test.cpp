/*
 * Drives BrowseWindow and SrsWindow through key events, button clicks and direct calls, then
 * checks their widgets, the settings and what they asked of the host. A window test first places
 * its cards in the host's module, then opens a window on them. The window is a local of the test
 * body, so it is gone before the fixture's host and state. Settings changed on the host matter by
 * their order: the windows opened afterwards are the ones expected to follow them.
 */
#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include "review_window_host.h"
#include "ui/play/study_cat.h"
#include "ui/review/browse_window.h"
#include "ui/review/cardview.h"
#include "ui/review/draft_edit.h"
#include "ui/review/review_keys.h"
#include "ui/review/srs_window.h"

namespace korvane::testing {
namespace {

// Members are destroyed in reverse order, so the message box double stays installed until the host
// is gone, and a box raised during its teardown is still answered without being shown.
struct Frame : ::testing::Test {
  Boxes boxes;
  TestHost host;
};

// Leaving scan and sym at 0 describes a key event without native codes, which is how the text
// fallback is tested.
QKeyEvent key(int qt_key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier, quint32 scan = 0,
              quint32 sym = 0) {
  return QKeyEvent(QEvent::KeyPress, qt_key, mods, scan, sym, 0, text);
}

// The grade keys answer to the physical digit keys, whatever the layout types on them.
TEST(DigitKeys, PhysicalKeysOfTheDigitRowAndTheKeypad) {
  struct Case {
    const char* what;
    int qt_key;
    QString text;
    Qt::KeyboardModifiers mods;
    quint32 scan, sym;
    int digit;
    bool match;
  };
  // The rows set the key's position against what it types: scan code 10 stands for digit 1 whether
  // the text is "1", "&" or "!", and the same event must fail when asked for 2. The keypad 7 row
  // has no text and no symbol, which leaves the scan code to identify it. The last row has no
  // codes, which leaves the Qt key and the text.
  const std::vector<Case> cases = {
      {"QWERTY 1", Qt::Key_1, "1", Qt::NoModifier, 10, 0x31, 1, true},
      {"AZERTY 1 unshifted types &", Qt::Key_Ampersand, "&", Qt::NoModifier, 10, 0x26, 1, true},
      {"AZERTY 2 unshifted types é", Qt::Key_Eacute, "é", Qt::NoModifier, 11, 0xe9, 2, true},
      {"QWERTY Shift+1 types !", Qt::Key_Exclam, "!", Qt::ShiftModifier, 10, 0x21, 1, true},
      {"AZERTY 0 types à", Qt::Key_Agrave, "à", Qt::NoModifier, 19, 0xe0, 0, true},
      {"keypad 3, Num Lock on", Qt::Key_3, "3", Qt::KeypadModifier, 89, 0xffb3, 3, true},
      {"keypad 7 by its code alone", Qt::Key_Home, "", Qt::KeypadModifier, 79, 0, 7, true},
      {"digit row 1 is not 2", Qt::Key_Ampersand, "&", Qt::NoModifier, 10, 0x26, 2, false},
      {"a letter", Qt::Key_A, "a", Qt::NoModifier, 38, 0x61, 1, false},
      {"text only, no native codes", Qt::Key_4, "4", Qt::NoModifier, 0, 0, 4, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_digit_key(key(c.qt_key, c.text, c.mods, c.scan, c.sym), c.digit), c.match) << c.what;
}

TEST_F(Frame, DigitBindingsGoThroughTheKeyHandler) {
  FicheRef a = card("a");
  module_of_cards(host, "Anatomie", {a});
  BrowseWindow win(host, "Anatomie", host.st->data.get("Anatomie"));
  // Counted before binding, because the window may own shortcuts already and the checks below are
  // about the difference.
  const int shortcuts_before = int(win.findChildren<QShortcut*>().size());
  std::vector<std::string> ran;
  win.shortcut("1", [&] { ran.push_back("first"); });
  win.shortcut("3", [&] { ran.push_back("three"); });
  // Binding a digit again replaces its action: "first" must not run, and two digits remain in the
  // list after three digit bindings.
  win.shortcut("1", [&] { ran.push_back("one"); });
  win.shortcut("", [&] { ran.push_back("never"); });
  win.shortcut(Json(), [&] { ran.push_back("never"); });
  ASSERT_EQ(win.digit_keys().size(), 2);
  EXPECT_EQ(win.digit_keys()[0], "1");
  EXPECT_EQ(int(win.findChildren<QShortcut*>().size()), shortcuts_before);
  // A binding that is not a digit becomes a real QShortcut, its angle-bracket notation turned into
  // Qt's "Ctrl+K".
  win.shortcut("<Control-k>", [] {});
  EXPECT_EQ(int(win.findChildren<QShortcut*>().size()), shortcuts_before + 1);
  EXPECT_EQ(win.findChildren<QShortcut*>().back()->key(), QKeySequence("Ctrl+K"));

  auto press = [&](QKeyEvent ev) { QApplication::sendEvent(&win, &ev); };
  // The first press types "&" but sits on the 1 key, so it adds "one"; the keypad press adds
  // "three" despite its modifier. Ctrl+1 and Alt+1 add nothing, which leaves those combinations
  // free for other uses.
  press(key(Qt::Key_Ampersand, "&", Qt::NoModifier, 10, 0x26));
  press(key(Qt::Key_3, "3", Qt::KeypadModifier, 89, 0xffb3));
  press(key(Qt::Key_1, "1", Qt::ControlModifier, 10, 0x31));
  press(key(Qt::Key_1, "1", Qt::AltModifier, 10, 0x31));
  EXPECT_EQ(ran, (std::vector<std::string>{"one", "three"}));
}

TEST_F(Frame, EscapeLeavesFullScreenAndNeverCloses) {
  FicheRef a = card("a");
  module_of_cards(host, "Anatomie", {a});
  BrowseWindow win(host, "Anatomie", host.st->data.get("Anatomie"));
  win.show();
  QKeyEvent esc = key(Qt::Key_Escape, "");
  QApplication::sendEvent(&win, &esc);
  EXPECT_TRUE(win.isVisible());
  win.toggle_fullscreen();
  EXPECT_TRUE(win.isFullScreen());
  EXPECT_EQ(win.fs_btn->text(), "🗗  Quitter le plein écran (Échap)");
  // A fresh event, since the first one has been delivered and carries its accepted state.
  QKeyEvent esc2 = key(Qt::Key_Escape, "");
  QApplication::sendEvent(&win, &esc2);
  EXPECT_FALSE(win.isFullScreen());
  EXPECT_TRUE(win.isVisible());
  EXPECT_EQ(win.fs_btn->text(), "⛶  Plein écran (F11)");
  // Leaving full screen changes the width, so the corner buttons must be placed again. In a
  // 960-pixel window a 200-pixel button would stand at 960 - 200 - 18 = 742, with the home button
  // ending 8 pixels to its left.
  EXPECT_EQ(win.fs_btn->x(), win.width() - win.fs_btn->width() - 18);
  EXPECT_EQ(win.fs_btn->y(), 10);
  EXPECT_EQ(win.home_btn->x(), win.fs_btn->x() - win.home_btn->width() - 8);
}

TEST_F(Frame, MaximisedOverAFullScreenMainWindowGoesFullScreen) {
  FicheRef a = card("a");
  module_of_cards(host, "Anatomie", {a});
  host.main_win->show();
  BrowseWindow win(host, "Anatomie", host.st->data.get("Anatomie"));
  win.show();
  win.showMaximized();
  handle_posted();
  EXPECT_TRUE(win.isMaximized());
  EXPECT_FALSE(win.isFullScreen());
  // Back to normal first, so that the second showMaximized is a real change of state and the
  // window reacts to it.
  win.showNormal();
  host.main_win->showFullScreen();
  handle_posted();
  win.showMaximized();
  handle_posted();
  EXPECT_TRUE(win.isFullScreen());
  EXPECT_EQ(win.fs_btn->text(), "🗗  Quitter le plein écran (Échap)");
}

TEST_F(Frame, OpensSizedToTheScreenOverTheMainWindow) {
  FicheRef a = card("a");
  module_of_cards(host, "Anatomie", {a});
  BrowseWindow win(host, "Anatomie", host.st->data.get("Anatomie"));
  const QRect area = host.main_win->screen()->availableGeometry();
  // The size is capped, then cut to leave a margin: an available area of 900 by 700 gives 860 by
  // 640, while 1920 by 1080 gives the full 960 by 860.
  EXPECT_EQ(win.width(), std::min(960, area.width() - 40));
  EXPECT_EQ(win.height(), std::min(860, area.height() - 60));
  EXPECT_GE(win.x(), area.left());
  EXPECT_GE(win.y(), area.top());
  EXPECT_EQ(win.parentWidget(), host.main_win.get());
  EXPECT_TRUE(win.isModal());
  EXPECT_FALSE(win.trad_btn->isVisible());
  EXPECT_TRUE(win.extra_btn->isHidden());
}

TEST_F(Frame, HomeButtonClosesAndAsksForHome) {
  FicheRef a = card("a");
  module_of_cards(host, "Anatomie", {a});
  BrowseWindow win(host, "Anatomie", host.st->data.get("Anatomie"));
  win.show();
  win.home_btn->click();
  EXPECT_FALSE(win.isVisible());
  // Asked at once, while the host still lives; the host itself defers the page switch.
  EXPECT_EQ(host.homes, 1);
  // Running the posted work must not produce a second request.
  handle_posted();
  EXPECT_EQ(host.homes, 1);
}

TEST_F(Frame, DraftBoxFollowsItsSettingAndTheCards) {
  FicheRef a = card("a"), q = card("q", {{"type", "qcm"}, {"choices", Json::array()}}), b = card("b");
  module_of_cards(host, "Anatomie", {a, q, b});
  BrowseWindow win(host, "Anatomie", host.st->data.get("Anatomie"));
  win.show();
  // Stops here if the window cannot become active, as the focus check below would then prove
  // nothing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
  // Opening leaves the keyboard on the window for the answer and grade keys.
  EXPECT_FALSE(win.draft->hasFocus());
  EXPECT_TRUE(win.draft_btn->isChecked());
  EXPECT_FALSE(win.draft->isHidden());
  win.draft->setPlainText("ma réponse");
  win.next_card();
  // A multiple-choice card holds the box back; the next plain card shows it again, empty.
  EXPECT_TRUE(win.draft->isHidden());
  win.next_card();
  EXPECT_FALSE(win.draft->isHidden());
  EXPECT_TRUE(win.draft->toPlainText().isEmpty());

  win.draft->setPlainText("encore");
  // Switching the box off also drops its text, so an old draft cannot come back with it.
  win.draft_btn->click();
  EXPECT_TRUE(win.draft->isHidden());
  EXPECT_TRUE(win.draft->toPlainText().isEmpty());
  EXPECT_EQ(host.st->config["review_draft"], false);
  // read_json waits for the background writer before opening the file, so this sees the saved
  // value and not an earlier one.
  EXPECT_EQ((*host.read_json("config_app.json"))["review_draft"], false);
  BrowseWindow next(host, "Anatomie", host.st->data.get("Anatomie"));
  EXPECT_FALSE(next.draft_btn->isChecked());
  // isHidden reads the widget's own flag, so it can be checked although this window has not been
  // shown.
  EXPECT_TRUE(next.draft->isHidden());
}

TEST_F(Frame, DraftRevealShowsTheAnswerOnce) {
  FicheRef a = card("a");
  module_of_cards(host, "Anatomie", {a});
  SrsWindow win(host, "Anatomie", {a});
  win.show();
  emit win.draft->reveal_requested();
  EXPECT_TRUE(win.session.answered());
  EXPECT_TRUE(win.card->show_answer);
  // A second request must not turn the card back to its question, as a plain toggle would.
  emit win.draft->reveal_requested();
  EXPECT_TRUE(win.card->show_answer);
}

// The compact form of image plates trims the frame and restores it exactly on a plain card.
TEST_F(Frame, CompactFormForPlatesAndBack) {
  FicheRef plain = card("a"), occ = card("masque", {{"type", "image_occlusion"}}),
           occ2 = card("m2", {{"type", "image_occlusion"}});
  module_of_cards(host, "Anatomie", {plain, occ, occ2});
  BrowseWindow win(host, "Anatomie", host.st->data.get("Anatomie"));
  win.show();
  // Picks out the buttons by the "_h0" property. None has it before the first plate, and the five
  // that gain it keep it after the return to a plain card, so the list also tells whether the
  // compact form was ever applied.
  auto heights = [&] {
    std::vector<int> out;
    for (QPushButton* b : win.findChildren<QPushButton*>())
      if (b->property("_h0").isValid()) out.push_back(b->minimumHeight());
    return out;
  };
  EXPECT_FALSE(win.compact());
  EXPECT_TRUE(win.counter->toolTip().isEmpty());
  EXPECT_TRUE(heights().empty());

  win.next_card();
  EXPECT_TRUE(win.compact());
  EXPECT_TRUE(win.hint->isHidden());
  // The top bar keeps its labels on a plate.
  EXPECT_EQ(win.counter->text(), "📊 Progression de la session\u00a0: Carte 2 / 3");
  // The hint line gives up its space on a plate, and its text stays within reach as the counter's
  // tooltip.
  EXPECT_EQ(win.counter->toolTip(), win.hint->text());
  EXPECT_EQ(win.progress->height(), 4);
  EXPECT_EQ(win.draft_btn->text(), "✏️  Brouillon");
  EXPECT_EQ(win.fav_btn->text(), "☆  Favori");
  EXPECT_EQ(win.fs_btn->text(), "⛶  Plein écran (F11)");
  EXPECT_EQ(heights(), std::vector<int>(5, 35));

  // A second plate in a row must neither shrink the buttons again nor take 35 as their original
  // height; the 46 checked at the end would expose that.
  win.next_card();
  EXPECT_EQ(heights(), std::vector<int>(5, 35));
  // From the third of three cards this wraps round to the first, the plain one.
  win.next_card();
  EXPECT_FALSE(win.compact());
  EXPECT_FALSE(win.hint->isHidden());
  EXPECT_EQ(win.progress->height(), 8);
  EXPECT_EQ(win.fav_btn->text(), "☆  Favori");
  EXPECT_TRUE(win.counter->toolTip().isEmpty());
  EXPECT_EQ(heights(), std::vector<int>(5, 46));
}

TEST_F(Frame, StudyCatOnlyWithAnAdoptedCat) {
  FicheRef a = card("a"), occ = card("m", {{"type", "image_occlusion"}});
  module_of_cards(host, "Anatomie", {a, occ});
  host.st->config["chibi_review"] = false;  // the companion makes room of her own: the cat alone here
  {
    // The block closes this window before the pet is set, so the next one starts with the cat
    // available.
    SrsWindow win(host, "Anatomie", {a});
    EXPECT_EQ(win.study_cat, nullptr);
    EXPECT_EQ(win.card->bottom_pad, 0);
    EXPECT_TRUE(win.card->keep_still.isEmpty());
  }
  host.st->config["pet"] = {{"name", "Mimi"}, {"coat", "roux"}};
  SrsWindow win(host, "Anatomie", {a, occ});
  win.show();
  ASSERT_NE(win.study_cat, nullptr);
  auto* cat = qobject_cast<StudyCat*>(win.study_cat->widget());
  ASSERT_NE(cat, nullptr);
  EXPECT_EQ(win.card->keep_still.size(), 1);
  win.show_answer();
  EXPECT_DOUBLE_EQ(cat->motion.look_up, 1.2);
  // Turning the card over by hand leaves purr and tilt at zero.
  win.card->toggle();
  EXPECT_EQ(cat->motion.purr, 0.0);
  EXPECT_EQ(cat->motion.tilt, 0.0);
  win.rate(srs::Grade::easy);
  // The occlusion card hides the cat; switched off, it stays hidden from the next card on.
  EXPECT_TRUE(cat->isHidden());
  // A name without a coat does not count as an adopted cat.
  host.st->config["pet"].erase("coat");
  SrsWindow none(host, "Anatomie", {a});
  EXPECT_EQ(none.study_cat, nullptr);
}

TEST_F(Frame, DeleteConfirmationCutsLongTitles) {
  // The limit is 120 characters: a title of exactly 120 is shown whole, one of 121 is cut to its
  // first 120 and gains an ellipsis.
  const std::string t120(120, 'x');
  FicheRef exact = card(t120), longer = card(t120 + "y");
  module_of_cards(host, "Anatomie", {exact, longer});
  BrowseWindow win(host, "Anatomie", host.st->data.get("Anatomie"));
  // Answering no keeps the first card in the module, so next_card then reaches the longer one.
  boxes.answer = false;
  win.delete_current();
  win.next_card();
  win.delete_current();
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text,
            QString("Supprimer définitivement cette fiche\u00a0?\n\n« %1 »").arg(QString(120, 'x')));
  EXPECT_EQ(boxes.shown[1].text,
            QString("Supprimer définitivement cette fiche\u00a0?\n\n« %1… »").arg(QString(120, 'x')));
}

}  // namespace
}  // namespace korvane::testing
