/*
 * Checks the adoption window in two ways. Some cases build an AdoptionForm directly and press its
 * buttons; the others call adoption_dialog, where `runner` plays the user while the dialog is up.
 * The outcome is then read from the state `st`, the recorded `boxes` and the `refreshed` counter.
 */
#include <QPointer>
#include <QTest>

#include "core/play/pet.h"
#include "pet_windows_fixture.h"
#include "ui/pet/adoption.h"

namespace korvane::testing {
namespace {

using AdoptionTest = PetWindowsTest;

TEST_F(AdoptionTest, RouxIsPickedAndPickingPressesOneButton) {
  AdoptionForm f(host());
  EXPECT_EQ(f.coat(), "roux");
  EXPECT_TRUE(f.buttons.at("roux")->isChecked());
  EXPECT_EQ(f.view->look()->coat, "roux");
  f.buttons.at("blanc")->click();
  EXPECT_EQ(f.coat(), "blanc");
  EXPECT_EQ(f.view->look()->coat, "blanc");
  // Walks the whole map, so roux, checked at the start, must have been released when blanc was
  // pressed.
  for (auto& [key, b] : f.buttons) EXPECT_EQ(b->isChecked(), key == "blanc") << key;
  // Clicking the pressed coat leaves it pressed.
  f.buttons.at("blanc")->click();
  EXPECT_TRUE(f.buttons.at("blanc")->isChecked());
  EXPECT_EQ(f.name->placeholderText(), "Moka");
  EXPECT_EQ(f.name->maxLength(), 20);
}

TEST_F(AdoptionTest, CoatButtonStyle) {
  // The two colours passed in become the normal border and the checked one. The text colour
  // depends on the coat: #111 on the light #F2EDE4, white on the first coat.
  EXPECT_EQ(coat_button_css(pet::COATS[3], "#ccc", "#f00"),
            "QPushButton { background: #F2EDE4; color: #111; border: 2px solid #ccc; border-radius: 10px; "
            "font-weight: bold; }QPushButton:checked { border: 3px solid #f00; }");
  EXPECT_TRUE(coat_button_css(pet::COATS[0], "#ccc", "#f00").contains("color: white;"));
}

TEST_F(AdoptionTest, BlankNamesWarnAndSaveNothing) {
  // Three spaces must count as blank, just like an empty field.
  for (const char* typed : {"", "   "}) {
    AdoptionForm f(host());
    f.name->setText(typed);
    f.adopt();
    ASSERT_EQ(boxes.size(), 1u) << typed;
    EXPECT_EQ(boxes[0].kind, BoxKind::Warning);
    EXPECT_EQ(boxes[0].title, "Mon chat");
    EXPECT_EQ(boxes[0].text, QStringLiteral("Donnez-lui un prénom."));
    EXPECT_FALSE(f.adopted());
    EXPECT_FALSE(pet::adopted(*st));
    // Emptied so that the next name is again checked against exactly one box.
    boxes.clear();
  }
}

TEST_F(AdoptionTest, EnterAdoptsTheTrimmedNameWithTheDefaultCoat) {
  bool ok = false;
  runner = [&](QDialog& d) {
    auto* name = d.findChild<QLineEdit*>();
    name->setText("  Moustache  ");
    QTest::keyClick(name, Qt::Key_Return);
    ok = d.result() == QDialog::Accepted;
  };
  EXPECT_TRUE(adoption_dialog(host()));
  EXPECT_TRUE(ok);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(refreshed, 1);
  const auto lk = pet::look(*st);
  ASSERT_TRUE(lk);
  EXPECT_EQ(lk->name, "Moustache");
  EXPECT_EQ(lk->coat, "roux");
}

TEST_F(AdoptionTest, EnterOnABlankNameWarnsLikeTheButton) {
  runner = [&](QDialog& d) { QTest::keyClick(d.findChild<QLineEdit*>(), Qt::Key_Return); };
  EXPECT_FALSE(adoption_dialog(host()));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("Donnez-lui un prénom."));
}

TEST_F(AdoptionTest, ClosingWithoutAdoptingTouchesNothingAndStopsTheKitten) {
  // A QPointer turns null when its object is destroyed, so it can show after the call that the
  // timer is gone, not merely stopped.
  QPointer<QTimer> tick;
  bool ticking_after_close = true;
  runner = [&](QDialog& d) {
    tick = d.findChild<PetView*>()->timer();
    d.findChild<QLineEdit*>()->setText("Moka");
    d.reject();
    ticking_after_close = tick->isActive();
  };
  EXPECT_FALSE(adoption_dialog(host()));
  EXPECT_FALSE(pet::adopted(*st));
  EXPECT_EQ(refreshed, 0);
  EXPECT_FALSE(ticking_after_close);
  EXPECT_FALSE(tick);
  EXPECT_TRUE(main_win->findChildren<QTimer*>().isEmpty());
}

}  // namespace
}  // namespace korvane::testing
