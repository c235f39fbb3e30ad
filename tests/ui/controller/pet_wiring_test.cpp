#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "core/play/pet.h"
#include "core/server/server_link.h"
#include "fixture.h"
#include "ui/kit/dialogs.h"
#include "ui/pet/pet_view.h"

namespace korvane {
namespace {

using PetWiring = ControllerTest;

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
    if (auto* name = d.findChild<QLineEdit*>()) {
      name->setText("Moka");
      QTest::keyClick(name, Qt::Key_Return);
    } else {
      d.accept();
    }
    return d.result();
  });
  a.state->config["pet_release"] = "2999-01-01";
  a.open_pet(nullptr);
  EXPECT_FALSE(pet::adopted(*a.state));
  a.state->config["pet_release"] = "2000-01-01";
  a.open_pet(nullptr);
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
      if (b->text() == QStringLiteral("👥 Mes amis : leurs chats passent vous voir")) b->click();
    d.accept();
    return d.result();
  });
  a.open_pet(nullptr);
  set_modal_runner(previous);
  set_server_url(previous_url);
  settle();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(friends_over, std::vector<QString>{"Mon chat"});
  EXPECT_FALSE(view);
  EXPECT_FALSE(window);
  EXPECT_TRUE(a.window->findChildren<PetView*>().isEmpty());
}

}  // namespace
}  // namespace korvane
