#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include "fixture.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/kit/theme.h"
#include "ui/kit/tools_menu.h"

namespace korvane {
namespace {

std::vector<QString> top_entries(QMenu* menu) {
  std::vector<QString> out;
  for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? QStringLiteral("---") : a->text());
  return out;
}

QAction* find_in(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions()) {
    if (a->text() == text) return a;
    if (a->menu())
      if (QAction* in = find_in(a->menu(), text)) return in;
  }
  return nullptr;
}

class ToolsPopup : public ControllerTest {
 protected:
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  ToolsMenuRunner previous;
  std::vector<std::vector<QString>> seen;
  std::function<void(QMenu*)> choose;
  void SetUp() override {
    ControllerTest::SetUp();
    services.clock = clock;
    previous = set_tools_menu_runner([this](QMenu* m, const QPoint&) {
      seen.push_back(top_entries(m));
      if (choose) choose(m);
    });
  }
  void TearDown() override {
    set_tools_menu_runner(previous);
    ControllerTest::TearDown();
  }
  void stand_on(const char* day) {
    clock->set_now(QDateTime(QDate::fromString(day, Qt::ISODate), QTime(10, 0)));
  }
};

TEST_F(ToolsPopup, SameEntriesFromBothPagesBeforeAndAfterTheOpeningDays) {
  make();
  app->show_dashboard();
  settle();
  ASSERT_TRUE(app->home && app->dashboard);
  struct Case {
    const char* day;
    int tokens;
    const char* cours;
    const char* pet;
  };
  const Case cases[] = {
      {"2026-11-30", 2, "📒  Mes cours — arrive le 1er décembre ✨", "🐱  Mon chat — arrive le 15 décembre ✨"},
      {"2026-12-01", 0, "📒  Mes cours (texte, images → fiches)", "🐱  Mon chat — arrive le 15 décembre ✨"},
      {"2026-12-15", 1, "📒  Mes cours (texte, images → fiches)", "🐱  Mon chat…"},
  };
  for (const Case& c : cases) {
    stand_on(c.day);
    app->state->config["minijeu"] = {{"tokens", c.tokens}};
    seen.clear();
    app->dashboard->tools_btn->click();
    app->home->tools_btn->click();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]) << c.day;
    EXPECT_EQ(seen[0][1], QString::fromUtf8(c.cours)) << c.day;
    EXPECT_NE(std::find(seen[0].begin(), seen[0].end(), QString::fromUtf8(c.pet)), seen[0].end()) << c.day;
  }
}

TEST_F(ToolsPopup, ThemeChosenOnTheDashboardRebuildsThePageSafely) {
  make();
  app->show_dashboard();
  settle();
  QPointer<Dashboard> old = app->dashboard;
  choose = [](QMenu* m) { find_in(m, QStringLiteral("🌙 Garde de Nuit (Sombre)"))->trigger(); };
  app->dashboard->tools_btn->click();
  EXPECT_EQ(app->theme->name(), "clair") << "nothing runs while the popup is open";
  for (int i = 0; i < 5; ++i) settle();
  EXPECT_EQ(app->theme->name(), "sombre");
  EXPECT_FALSE(old) << "the page that held the popup was replaced";
  ASSERT_TRUE(app->dashboard);
  EXPECT_EQ(app->state->config["theme"], "sombre");
}

TEST_F(ToolsPopup, PauseHintWrittenOnlyOnceThePopupClosed) {
  make();
  choose = [this](QMenu* m) {
    find_in(m, QStringLiteral("Me proposer une pause après 25 min de révision"))->trigger();
    EXPECT_FALSE(app->state->config.contains("pause_hint"));
  };
  app->home->tools_btn->click();
  EXPECT_FALSE(app->state->config.contains("pause_hint"));
  settle();
  EXPECT_EQ(app->state->config["pause_hint"], false);
}

TEST_F(ToolsPopup, KeywordWindowOpensThroughTheControllerAndCloses) {
  make();
  add_module("Anatomie", {Json{{"question", "eye"}, {"tags", {"x::Head_and_Neck"}}}});
  app->show_dashboard();
  settle();
  bool shown = false;
  QTimer::singleShot(0, app->window.get(), [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
        shown = d->windowTitle() == QStringLiteral("🔎 Réviser par mot-clé — Anatomie");
        d->reject();
      }
  });
  app->dashboard->open_keyword_review();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(browse);
  EXPECT_FALSE(srs);
}

}  // namespace
}  // namespace korvane
