// A new student's first steps, through the controller: her first module opens on the page with
// nothing left over it, the empty module's hint names the button that makes a card, and the
// companion welcomes a student who has no card yet.

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <QDir>
#include <fstream>

#include "../../core/packs/pack_fixture.h"
#include "../home/welcome_tile.h"
#include "core/clock/clock.h"
#include "fixture.h"
#include "ui/companion/companion.h"
#include "ui/companion/life.h"
#include "ui/dashboard/edge_handle.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/form_drawer.h"
#include "ui/dashboard/sidebar.h"
#include "ui/home/home.h"
#include "ui/home/pieces.h"
#include "ui/home/streak_card.h"
#include "ui/kit/theme.h"

namespace korvane {
namespace {

class FirstSteps : public ControllerTest {
 protected:
  KorvaneApp& open_main(QSize size = {1200, 800}) {
    KorvaneApp& a = make();
    settle();
    a.window->resize(size);
    a.window->show();
    settle();
    return a;
  }

  // The home page's welcome tile whose title reads `title`.
  static HoverFrame* tile(KorvaneApp& a, const QString& title) {
    return testing::welcome_tile(*a.home, title);
  }

  static QString plain(QString s) { return s.simplified(); }
};

TEST_F(FirstSteps, TheFirstModuleOpensOnAClearPageAndItsHintNamesTheCardButton) {
  KorvaneApp& a = open_main();
  a.state->config["sidebar_pinned"] = false;
  set_notifier([this](const BoxRequest& r) {
    boxes.push_back(r);
    BoxAnswer answer;
    if (r.kind == BoxKind::Text) answer.text = QStringLiteral("Anatomie");
    return answer;
  });
  a.show_home();
  settle();
  HoverFrame* first = tile(a, QStringLiteral("Créer mon premier module"));
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->isVisible());
  QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
  ASSERT_TRUE(korvane::testing::run_until(*a.home, [&] { return a.state->data.contains("Anatomie"); }));
  settle();

  Dashboard* d = a.dashboard;
  ASSERT_TRUE(d && d->isVisible());
  EXPECT_EQ(a.state->current_module, std::optional<std::string>("Anatomie"));
  // The unpinned sidebar waits off the page: the title, the filter box and the table show at once.
  const QRect bar(d->side().sidebar->pos(), d->side().sidebar->size());
  EXPECT_LT(bar.right(), 0) << "the sidebar lies over the page at x = " << bar.x();
  EXPECT_FALSE(d->side().shadow->isVisible());

  // The empty table's text names the very button of the page that makes a card.
  QLabel* empty = d->block().table->empty;
  ASSERT_TRUE(empty && empty->isVisible());
  QPushButton* make_card = d->form().panel_toggle;
  ASSERT_TRUE(make_card && make_card->isVisible());
  EXPECT_TRUE(plain(empty->text()).contains(plain(make_card->text()))) << empty->text().toStdString();
  EXPECT_FALSE(empty->text().contains(QStringLiteral("panneau de droite")));
}

TEST_F(FirstSteps, TheCompanionWelcomesAStudentWithNoCardAndCheersOnceThereAreSome) {
  struct Case {
    bool with_card;
    const char* says;
    const char* never;
  } cases[] = {{false, "Bienvenue", "Tout est révisé"}, {true, "Tout est révisé", "Bienvenue"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    services.clock = std::make_shared<ManualClock>();  // 10:00, a morning
    KorvaneApp& a = open_main();
    if (c.with_card)
      add_module("Anatomie", {{{"question", "q"}, {"reponse", "r"}, {"due_date", "2999-01-01"}}});
    a.show_home();
    settle();
    std::vector<std::function<void()>> queued;
    chibi::Home home{
        a.state.get(),
        a.window.get(),
        &a.chibi,
        &a.chibi_last,
        [] { return 0.9; },
        [&queued](int, QObject*, std::function<void()> call) { queued.push_back(std::move(call)); }};
    if (a.chibi) {
      delete a.chibi.data();
      settle();
    }
    chibi::tick(home);
    auto* her = qobject_cast<chibi::Companion*>(a.chibi.data());
    ASSERT_TRUE(her);
    // The first queued call is the tick's next round, the second her greeting.
    ASSERT_GE(queued.size(), 2u);
    queued[1]();
    settle();
    const QString said = her->shown().line;
    EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
    EXPECT_FALSE(said.contains(QString::fromUtf8(c.never))) << said.toStdString();
    app.reset();
    settle();
  }
}

// With a pack installed and no card of her own yet, at 1200 x 800: the welcome card's tiles show
// their whole texts, and the streak card and the badges stand clear of the portrait.
TEST_F(FirstSteps, WithAPackTheWelcomeTilesAndTheHeadFitTheWindow) {
  install_font_fallbacks();
  testing::TestKey key;
  testing::PackRecipe recipe;
  Json cards = Json::array();
  for (int i = 0; i < 6; ++i)
    cards.push_back(testing::pack_card("Quel nerf innerve le muscle n° " + std::to_string(i) + " ?",
                                       {{"reponse", "Le nerf " + std::to_string(i)}}));
  recipe.modules = {{"Anatomie du membre supérieur", cards}};
  std::filesystem::create_directories(data_file("packs"));
  testing::write_pack(data_file("packs/anatomie.korvane"), recipe, key);
  std::ofstream(data_file("config_app.json"), std::ios::binary)
      << Json({{"cle_packs", key.public_b64()}}).dump();
  for (const QSize size : {QSize(1200, 800), QSize(1366, 768), QSize(1920, 1080)}) {
    SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
    KorvaneApp& a = open_main(size);
    ASSERT_EQ(a.state->pack_modules.count("Anatomie du membre supérieur"), 1u);
    a.show_home();
    settle();
    HomePage* home = a.home;
    ASSERT_TRUE(home && home->welcome && home->welcome->isVisible());
    const QString dir = qEnvironmentVariable("SOLLVANTA_RENDER_DIR");
    if (!dir.isEmpty()) {
      QDir().mkpath(dir);
      a.window->grab().toImage().save(
          QStringLiteral("%1/accueil_pack_%2x%3.png").arg(dir).arg(size.width()).arg(size.height()));
    }
    for (const char* title : {"Créer mon premier module", "Essayer l'assistant IA"}) {
      HoverFrame* t = tile(a, QString::fromUtf8(title));
      ASSERT_TRUE(t) << title;
      for (QLabel* l : t->findChildren<QLabel*>()) {
        ASSERT_TRUE(l->isVisible()) << title;
        EXPECT_GE(l->height(), l->heightForWidth(l->width())) << l->text().toStdString();
        EXPECT_TRUE(QRect(QPoint(), t->size()).contains(QRect(l->mapTo(t, QPoint()), l->size())))
            << l->text().toStdString();
      }
    }
    auto rect_of = [home](const QWidget* w) { return QRect(w->mapTo(home, QPoint()), w->size()); };
    const QRect portrait = rect_of(home->portrait);
    EXPECT_FALSE(portrait.intersects(rect_of(home->streak().card())));
    if (home->badge_strip && home->badge_strip->isVisible())
      EXPECT_FALSE(portrait.intersects(rect_of(home->badge_strip)));
    app.reset();
    settle();
  }
}

}  // namespace
}  // namespace korvane
