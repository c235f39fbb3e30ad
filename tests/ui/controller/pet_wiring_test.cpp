#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "../../support/drawn_by_qt.h"
#include "core/play/pet.h"
#include "core/server/server_link.h"
#include "fixture.h"
#include "ui/kit/dialogs.h"
#include "ui/pet/pet_view.h"

namespace korvane {
namespace {

using PetWiring = ControllerTest;

// Names the cat "Moka" on the adoption form; any other window is closed as accepted.
int adopt_moka(QDialog& d) {
  if (auto* name = d.findChild<QLineEdit*>()) {
    name->setText("Moka");
    QTest::keyClick(name, Qt::Key_Return);
  } else {
    d.accept();
  }
  return d.result();
}

TEST_F(PetWiring, TeaserBeforeTheReleaseAndAdoptionAfterIt) {
  services.pet_teaser_dialog = default_services().pet_teaser_dialog;
  services.pet_dialog = default_services().pet_dialog;
  KorvaneApp& a = make();
  std::vector<QString> titles;
  std::vector<QPointer<PetView>> views;
  const auto previous = set_modal_runner([&](QDialog& d) {
    d.show();
    titles.push_back(d.windowTitle());
    views.emplace_back(d.findChild<PetView*>());
    return adopt_moka(d);
  });
  a.state->config["pet_release"] = "2999-01-01";
  a.open("pet");
  EXPECT_FALSE(pet::adopted(*a.state));
  a.state->config["pet_release"] = "2000-01-01";
  a.open("pet");
  set_modal_runner(previous);
  settle();
  // The teaser, then the form, whose adoption leads straight to the care view.
  EXPECT_EQ(titles, (std::vector<QString>{"Mon chat", "Mon chat", "Mon chat"}));
  ASSERT_EQ(views.size(), 3u);
  for (const auto& v : views) EXPECT_FALSE(v);
  ASSERT_TRUE(pet::adopted(*a.state));
  EXPECT_EQ(pet::look(*a.state)->name, "Moka");
}

TEST_F(PetWiring, AnAdoptedCatOpensItsCareViewAndItsFriends) {
  services.pet_dialog = default_services().pet_dialog;
  std::vector<QString> friends_over;
  services.friends_dialog = [&](KorvaneApp&, QWidget* parent) {
    friends_over.push_back(parent->windowTitle());
  };
  KorvaneApp& a = make();
  a.state->config["pet_release"] = "2000-01-01";
  ASSERT_TRUE(pet::adopt(*a.state, "Moka", "gris"));
  // Friends can be offered once a server is known; the student has not agreed yet.
  const std::string previous_url = server_url();
  set_server_url("http://127.0.0.1:9");
  int opened = 0;
  QPointer<PetView> view;
  QPointer<QDialog> window;
  const auto previous = set_modal_runner([&](QDialog& d) {
    ++opened;
    d.show();
    window = &d;
    view = d.findChild<PetView*>();
    EXPECT_FALSE(d.findChild<QLineEdit*>());
    for (QPushButton* b : d.findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("👥 Mes amis\u00a0: leurs chats passent vous voir")) b->click();
    d.accept();
    return d.result();
  });
  a.open("pet");
  set_modal_runner(previous);
  set_server_url(previous_url);
  settle();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(friends_over, std::vector<QString>{"Mon chat"});
  EXPECT_FALSE(view);
  EXPECT_FALSE(window);
  EXPECT_TRUE(a.window->findChildren<PetView*>().isEmpty());
}

// The cat of the adoption form and of the care view sits well inside its window: there it is drawn
// whole, as Qt's painter alone would draw it.
TEST_F(PetWiring, TheCatIsDrawnWholeInsideItsWindows) {
  services.pet_dialog = default_services().pet_dialog;
  KorvaneApp& a = make();
  a.state->config["pet_release"] = "2000-01-01";
  std::vector<std::string> seen;
  const auto previous = set_modal_runner([&](QDialog& d) {
    d.show();
    auto* view = d.findChild<PetView*>();
    EXPECT_TRUE(view);
    if (view) {
      seen.push_back(d.findChild<QLineEdit*>() ? "adoption" : "care");
      testing::expect_drawn_as_qt(*view, seen.back());
    }
    return adopt_moka(d);
  });
  a.open("pet");
  set_modal_runner(previous);
  settle();
  EXPECT_EQ(seen, (std::vector<std::string>{"adoption", "care"}));
}

}  // namespace
}  // namespace korvane
