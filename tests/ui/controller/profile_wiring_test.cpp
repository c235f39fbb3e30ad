#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../../support/drawn_by_qt.h"
#include "core/play/pet.h"
#include "fixture.h"
#include "ui/home/home.h"
#include "ui/kit/dialogs.h"
#include "ui/play/avatar_view.h"

namespace korvane {
namespace {

using ProfileWiring = ControllerTest;

QPushButton* button_named(QDialog& d, const QString& text) {
  for (QPushButton* b : d.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Both doors open the real window: the launcher saves and the home page is refreshed; the
// portrait's click is cancelled and nothing is stored.
TEST_F(ProfileWiring, TheLauncherAndThePortraitOpenTheRealWindow) {
  services.profile_dialog = default_services().profile_dialog;
  KorvaneApp& a = make();
  std::vector<QString> titles;
  bool save = true;
  const auto previous = set_modal_runner([&](QDialog& d) {
    d.show();
    titles.push_back(d.windowTitle());
    EXPECT_TRUE(d.findChild<AvatarView*>()) << "the live preview is the whole character";
    if (save) {
      d.findChild<QLineEdit*>()->setText(QStringLiteral("Dr Zoé"));
      button_named(d, QStringLiteral("Homme"))->click();
      button_named(d, QStringLiteral("💾  Enregistrer"))->click();
    } else {
      button_named(d, QStringLiteral("Annuler"))->click();
    }
    return d.result();
  });
  const int before = a.home->refreshes;
  a.open("profile");
  EXPECT_EQ(a.home->refreshes, before + 1);
  EXPECT_EQ(a.state->config["avatar"]["nom"], "Dr Zoé");
  EXPECT_EQ(a.state->config["avatar"]["sexe"], "h");
  // "long" has no man's picture: the older flat keys of the record give the short cut.
  EXPECT_EQ(a.state->config["avatar"]["style"], "court");

  save = false;
  a.state->config.erase("avatar");
  QTest::mouseClick(a.home->portrait, Qt::LeftButton);
  set_modal_runner(previous);
  settle();
  EXPECT_EQ(titles, (std::vector<QString>{"Mon profil", "Mon profil"}));
  EXPECT_FALSE(a.state->config.contains("avatar"));
  EXPECT_EQ(a.home->refreshes, before + 1);
  EXPECT_TRUE(a.window->findChildren<QDialog*>().isEmpty()) << "each window is gone once closed";
}

// The adopted cat sits in the preview's corner, drawn as Qt's painter alone would draw it.
TEST_F(ProfileWiring, ThePreviewShowsTheCatInItsCorner) {
  services.profile_dialog = default_services().profile_dialog;
  KorvaneApp& a = make();
  a.state->config["pet_release"] = "2000-01-01";
  ASSERT_TRUE(pet::adopt(*a.state, "Moka", "gris"));
  bool checked = false;
  const auto previous = set_modal_runner([&](QDialog& d) {
    d.show();
    auto* view = d.findChild<AvatarView*>();
    EXPECT_TRUE(view);
    if (view) {
      testing::expect_drawn_as_qt(*view, "profile preview");
      checked = true;
    }
    button_named(d, QStringLiteral("Annuler"))->click();
    return d.result();
  });
  a.open("profile");
  set_modal_runner(previous);
  settle();
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace korvane
