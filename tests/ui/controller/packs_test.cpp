/*
 * Writes signed packs to the data folder, starts the controller on them and checks what the
 * student then gets: modules, pictures, sidebar rows and card menus. The pack and the
 * configuration holding its public key must both be on disk before make(), because they are taken
 * in at start-up. The picture is drawn in memory, so no image file is needed. Renders are saved
 * only on request and decide no result.
 */
#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTreeWidgetItemIterator>
#include <fstream>

#include "../../core/packs/pack_fixture.h"
#include "../../support/page_seams.h"
#include "core/packs/library.h"
#include "core/review/images.h"
#include "fixture.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/module_tree.h"
#include "ui/kit/theme.h"
#include "ui/review/card_host.h"
#include "ui/review/cardview.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::pack_card;
using testing::PackRecipe;
using testing::TestKey;

using PackController = ControllerTest;

// Returns the bytes of a PNG drawn in memory, ready to be put in a pack.
std::string png_of_an_ecg() {
  QImage img(480, 240, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setPen(QPen(QColor("#DC2626"), 4));
  QPolygon trace;
  // One point every 8 pixels, with a peak every tenth point: x = 40 gives step 5 and y = 40, while
  // x = 0, 8 and 16 give 150, 156 and 162.
  for (int x = 0; x < 480; x += 8) trace << QPoint(x, (x / 8) % 10 == 5 ? 40 : 150 + ((x / 8) % 3) * 6);
  p.drawPolyline(trace);
  // The painter lets go of the image before it is saved.
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return bytes.toStdString();
}

// Does nothing unless SOLLVANTA_RENDER_DIR is set; the folder is created when needed.
void save_render(QWidget& w, const char* name) {
  const QString dir = qEnvironmentVariable("SOLLVANTA_RENDER_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  w.grab().toImage().save(QStringLiteral("%1/%2.png").arg(dir, name));
}

// An installed pack reaches the state at start-up, its pictures the card view, its module and
// folder the sidebar; after the controller is gone, no picture source is left behind.
TEST_F(PackController, InstalledPackIsStudiedFromTheStart) {
  install_font_fallbacks();
  TestKey key;
  PackRecipe recipe;
  recipe.modules = {
      {"Cardiologie ECG",
       Json::array({pack_card("Quel trouble du rythme montre ce tracé ?",
                              {{"reponse", "Une tachycardie ventriculaire"}, {"image_path", "ecg.png"}})})}};
  recipe.images = {{"ecg.png", png_of_an_ecg()}};
  recipe.dossiers = Json::array({{{"name", "Pack de cardiologie"}, {"modules", {"Cardiologie ECG"}}}});
  fs::create_directories(data_file("packs"));
  testing::write_pack(data_file("packs/cardio.korvane"), recipe, key);
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // controller reads it.
  std::ofstream(data_file("config_app.json"), std::ios::binary)
      << Json({{"cle_packs", key.public_b64()}}).dump();

  {
    // The inner block ends the life of the card, the view and this reference before app.reset()
    // destroys the controller.
    KorvaneApp& a = make();
    ASSERT_EQ(a.state->pack_modules.count("Cardiologie ECG"), 1u);
    EXPECT_EQ(a.state->pack_status()["cardio"]["etat"], "ok");
    FicheRef card = a.state->data.get("Cardiologie ECG")->at(0);
    // The recipe's bare "ecg.png" has become an address that names its pack, the form load_image()
    // is given below.
    EXPECT_EQ((*card)["image_path"], "pack://cardio/images/ecg.png");
    EXPECT_FALSE(load_image("pack://cardio/images/ecg.png").isNull());

    a.window->resize(1280, 860);
    a.window->show();
    a.show_dashboard();
    settle();
    ASSERT_TRUE(a.dashboard);
    // The button toggles, so it is clicked only when the sidebar is not pinned yet.
    if (!a.dashboard->side().pinned()) a.dashboard->side().pin_btn->click();
    settle();
    QStringList rows;
    // The iterator also visits rows inside folded folders, so the names are found before
    // expandAll(), which serves the picture.
    for (QTreeWidgetItemIterator it(a.dashboard->side().tree); *it; ++it) rows << (*it)->text(0);
    EXPECT_TRUE(rows.join('\n').contains(QStringLiteral("Cardiologie ECG"))) << rows.join('|').toStdString();
    EXPECT_TRUE(rows.join('\n').contains(QStringLiteral("Pack de cardiologie")))
        << rows.join('|').toStdString();
    a.dashboard->side().tree->expandAll();
    save_render(*a.window, "pack_sidebar");

    BasicCardHost host;
    CardView view(host, "#0EA5E9");
    view.resize(900, 640);
    view.set_card(card, true);
    view.show();
    settle();
    save_render(view, "pack_card");
  }
  app.reset();
  // With the controller gone, the same address that gave a picture above must give no bytes.
  EXPECT_TRUE(pack_image_bytes("pack://cardio/images/ecg.png").isEmpty());
}

// Lists the texts of a menu in order, with "---" for a separator, so that a whole menu compares in
// one go.
std::vector<QString> entries(QMenu* menu) {
  std::vector<QString> out;
  for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? QStringLiteral("---") : a->text());
  return out;
}

// A pack card's menus offer what a pack card allows: to see it, copy it among one's own, and put it
// in or out of review; nothing they would then refuse.
TEST_F(PackController, PackCardMenusOfferOnlyWhatCanBeDone) {
  TestKey key;
  PackRecipe recipe;
  recipe.modules = {{"Cardiologie ECG", Json::array({pack_card("Q1"), pack_card("Q2")})}};
  fs::create_directories(data_file("packs"));
  testing::write_pack(data_file("packs/cardio.korvane"), recipe, key);
  std::ofstream(data_file("config_app.json"), std::ios::binary)
      << Json({{"cle_packs", key.public_b64()}}).dump();

  KorvaneApp& a = make();
  add_module("Mes fiches", {Json{{"question", "à moi"}, {"reponse", "r"}}}, false);
  a.show_dashboard();
  settle();
  ASSERT_TRUE(a.dashboard);
  Dashboard& page = *a.dashboard;
  struct Case {
    std::string module;
    std::vector<QString> row_menu, send_menu;
  };
  // The student's own module is the counterpart: it shows that editing, moving and deleting are
  // missing because of the pack and not of the page.
  const std::vector<Case> cases = {
      {"Cardiologie ECG",
       {"👁  Voir", "---", "📋  Copier 1 fiche vers mes fiches…", "---",
        "⏸️  Retirer 1 fiche de la révision FSRS"},
       {"📋  Copier 1 fiche vers mes fiches…"}},
      {"Mes fiches",
       {"👁  Ouvrir", "✏  Modifier", "---", "📋  Copier 1 fiche vers…", "➡️  Déplacer 1 fiche vers…",
        "---", "⏸️  Retirer 1 fiche de la révision FSRS", "---", "🗑  Supprimer 1 fiche"},
       {"📋  Copier 1 fiche vers…", "➡️  Déplacer 1 fiche vers…"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    page.on_module_select(c.module);
    settle();
    QAbstractItemView* view = page.block().table->view;
    // The menu is built for a point, so the centre of a cell in the first row is used; the table
    // must be laid out by then, hence settle() above.
    const QPoint row = view->visualRect(view->model()->index(0, 2)).center();
    // The builder hands over a menu that the test deletes.
    std::unique_ptr<QMenu> menu(seam(page)._build_fiche_menu(row));
    ASSERT_TRUE(menu);
    EXPECT_EQ(entries(menu.get()), c.row_menu);
    std::unique_ptr<QMenu> send(seam(page)._build_send_menu(view));
    EXPECT_EQ(entries(send.get()), c.send_menu);
  }
}

}  // namespace
}  // namespace korvane
