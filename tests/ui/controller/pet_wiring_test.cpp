#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "core/play/pet.h"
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
  EXPECT_EQ(titles, (std::vector<QString>{"Mon chat", "Mon chat"}));
  ASSERT_EQ(views.size(), 2u);
  for (const auto& v : views) EXPECT_FALSE(v);
  ASSERT_TRUE(pet::adopted(*a.state));
  EXPECT_EQ(pet::look(*a.state)->name, "Moka");
}

}  // namespace
}  // namespace korvane
