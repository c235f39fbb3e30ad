#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QStackedWidget>

#include "fixture.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/drawer.h"
#include "ui/dashboard/edge_handle.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/sidebar.h"
#include "ui/kit/modal.h"
#include "ui/kit/theme.h"

namespace korvane {
namespace {

using DashboardLook = ControllerTest;

// The page through the controller, pinned and not, at two widths with the drawer open: every
// piece lies inside the window, and the pictures are kept as PNG when SOLLVANTA_RENDER_DIR is set.
TEST_F(DashboardLook, PinnedAndUnpinnedWithTheDrawerOpen) {
  install_font_fallbacks();
  KorvaneApp& a = make();
  settle();
  std::vector<Json> cards;
  for (int i = 0; i < 14; ++i)
    cards.push_back({{"question", "Quel nerf innerve le muscle n° " + std::to_string(i) + " ?"},
                     {"reponse", "Le nerf " + std::to_string(i)}});
  add_module("Anatomie", {});
  add_module("Anatomie > Membre supérieur", cards);
  add_module("Physiologie & biochimie", {{{"question", "ATP ?"}}}, false);
  for (bool pinned : {true, false}) {
    for (int width : {1280, 1600}) {
      a.window->resize(width, 860);
      a.window->show();
      a.show_dashboard();
      settle();
      Dashboard* d = a.dashboard;
      ASSERT_TRUE(d);
      if (d->side().pinned() != pinned) d->side().pin_btn->click();
      d->open_form_panel();
      settle();
      const QRect page = d->rect();
      SCOPED_TRACE(std::to_string(width) + (pinned ? " pinned" : " unpinned"));
      EXPECT_EQ(a.state->config["sidebar_pinned"], pinned);
      EXPECT_TRUE(page.contains(QRect(d->form().drawer->mapTo(d, QPoint()), d->form().drawer->size())));
      EXPECT_TRUE(page.contains(QRect(d->tools_btn->mapTo(d, QPoint()), d->tools_btn->size())));
      EXPECT_EQ(d->side().sidebar->x() >= 0, pinned);
      const QString dir = qEnvironmentVariable("SOLLVANTA_RENDER_DIR");
      if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        a.window->grab().toImage().save(
            QStringLiteral("%1/dashboard_%2_%3.png").arg(dir).arg(width).arg(pinned ? "epingle" : "libre"));
      }
    }
  }
}

// The entries of a menu and its sub-menus, each written "sub-menu › entry" from the top.
void list_entries(QMenu* menu, const QString& path, std::vector<QString>& out) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    const QString here = path.isEmpty() ? a->text() : path + QStringLiteral(" › ") + a->text();
    if (a->menu())
      list_entries(a->menu(), here, out);
    else
      out.push_back(here);
  }
}

// "Déplacer 1 fiche vers…" from a row's menu opens the module picker where the row's menu was
// opened, and offers every module but the one the card is in (its sub-modules stay offered).
TEST_F(DashboardLook, MovingFromARowsMenuPicksAtTheClickAmongTheOtherModules) {
  KorvaneApp& a = make();
  settle();
  a.window->resize(1200, 800);
  a.window->show();
  add_module("Cardio", {}, false);
  add_module("Anatomie > Cœur", {}, false);
  add_module("Anatomie", {{{"question", "Quel nerf innerve le deltoïde ?"}}});
  a.show_dashboard();
  settle();
  Dashboard* d = a.dashboard;
  ASSERT_TRUE(d);
  FicheView* view = d->block().table->view;
  const QPoint click = view->visualRect(view->model()->index(0, 1)).center();
  ASSERT_TRUE(view->viewport()->rect().contains(click));

  QPoint row_menu_at;
  d->exec_menu = [&](QMenu* menu, const QPoint& at) {
    row_menu_at = at;
    if (QAction* move = find_in(menu, QStringLiteral("➡️  Déplacer 1 fiche vers…"))) move->trigger();
  };
  std::optional<QPoint> picker_at;
  std::vector<QString> offered;
  const MenuRunner previous = set_menu_runner([&](QMenu& menu, const QPoint& at) -> QAction* {
    picker_at = at;
    list_entries(&menu, {}, offered);
    return nullptr;
  });
  emit view->customContextMenuRequested(click);
  set_menu_runner(previous);
  settle();

  EXPECT_EQ(row_menu_at, view->viewport()->mapToGlobal(click));
  ASSERT_TRUE(picker_at);
  EXPECT_EQ(*picker_at, row_menu_at);
  auto has = [&](const QString& entry) {
    return std::find(offered.begin(), offered.end(), entry) != offered.end();
  };
  EXPECT_TRUE(has(QStringLiteral("Cardio › 📥  Ranger ici  (0)")));
  EXPECT_TRUE(has(QStringLiteral("Anatomie › Cœur › 📥  Ranger ici  (0)")));
  for (const QString& e : offered)
    EXPECT_FALSE(e.startsWith(QStringLiteral("Anatomie › 📥"))) << e.toStdString();
}

// Unpinned, the sidebar slides over the page with a shade along its right edge, so that the page
// looks covered rather than cut; pinned, or out of the page, it casts none.
TEST_F(DashboardLook, TheFloatingSidebarCastsAShadeOnThePage) {
  KorvaneApp& a = make();
  settle();
  a.window->resize(1200, 800);
  a.window->show();
  add_module("Anatomie", {{{"question", "q"}}});
  a.show_dashboard();
  settle();
  Dashboard* d = a.dashboard;
  ASSERT_TRUE(d);
  DashboardSidebar& side = d->side();
  if (side.pinned()) side.pin_btn->click();
  settle();
  QWidget* shade = side.shadow;
  ASSERT_TRUE(shade);
  EXPECT_FALSE(shade->isVisible()) << "the sidebar is out of the page";

  side.reveal_sidebar();
  ASSERT_TRUE(korvane::testing::run_until(*d, [&] { return side.sidebar->x() >= 0; }));
  settle();
  ASSERT_TRUE(shade->isVisible());
  EXPECT_EQ(shade->x(), side.sidebar->geometry().right() + 1);
  EXPECT_EQ(shade->y(), side.sidebar->y());
  EXPECT_EQ(shade->height(), side.sidebar->height());
  EXPECT_TRUE(shade->testAttribute(Qt::WA_TransparentForMouseEvents));
  // What the page shows beside the sidebar is darker at its edge than a shade's width away.
  const QImage page = d->grab().toImage();
  const int y = shade->y() + shade->height() / 2;
  const QColor near = page.pixelColor(shade->x() + 1, y),
               far = page.pixelColor(shade->x() + shade->width() + 2, y);
  EXPECT_LT(near.lightness(), far.lightness())
      << near.name().toStdString() << " " << far.name().toStdString();

  side.pin_btn->click();
  settle();
  EXPECT_FALSE(shade->isVisible()) << "a pinned sidebar lies on its own slot";
}

}  // namespace
}  // namespace korvane
