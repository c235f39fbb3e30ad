#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QStackedWidget>

#include "../../support/page_seams.h"
#include "fixture.h"
#include "ui/dashboard/drawer.h"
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
      if (seam(d->side())._pinned != pinned) d->side().pin_btn->click();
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

}  // namespace
}  // namespace korvane
