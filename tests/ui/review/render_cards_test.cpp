/*
 * Paints six card faces through CardView, saves the pictures and fails if one cannot be written or
 * holds too few colours. One drawn plate serves the occlusion, atlas and standard cards. A card
 * goes through a fresh view in a fixed order: set, show, reveal where the answer is wanted,
 * settle, grab. The plate's folder is removed when the test ends, while the pictures stay in the
 * output folder under the case's name.
 */
#include <gtest/gtest.h>
#include <QDir>

#include "review_fixtures.h"
#include "ui/review/cardview.h"

namespace korvane {
namespace {

// Renders one card of each kind offscreen, as a student would see it, and keeps the pictures in
// the temporary folder for a look by eye.
TEST(RenderCards, EveryKindPaintsItsPage) {
  const QString out = QDir::temp().filePath("sollvanta_cardview");
  QDir().mkpath(out);
  QTemporaryDir dir;
  const QString plate =
      testing::write_plate(dir, "plate.png", {800, 600}, QColor(244, 235, 217), [](QPainter& p) {
        p.setPen(QPen(QColor(120, 60, 40), 6));
        p.drawEllipse(QRect(200, 120, 400, 360));
        p.setFont(QFont("DejaVu Sans", 22));
        p.drawText(QPoint(90, 110), "Aorte");
        p.drawText(QPoint(560, 110), "Veine cave");
        p.drawText(QPoint(90, 540), "Ventricule");
      });
  BasicCardHost host;
  // Rectangles are left, top, right, bottom in plate pixels: read as a width, the 720 of {550, 80,
  // 720, 120} would run past the 800-pixel plate. The text "Aorte", drawn from (90, 110), starts
  // inside {80, 80, 190, 120}.
  auto occ = make_fiche(Json{{"type", "image_occlusion"},
                             {"image_path", plate.toStdString()},
                             {"question", "Quelle structure ?"},
                             {"answer", "Aorte\n\nCœur, vue antérieure (Atlas)"},
                             {"extra", "Naît du ventricule gauche"},
                             {"all_rects", {{80, 80, 190, 120}, {550, 80, 720, 120}, {80, 510, 240, 550}}},
                             {"target_rects", {{80, 80, 190, 120}}}});
  auto occ2 = make_fiche(*occ);
  (*occ2)["target_rects"] = {{550, 80, 720, 120}};
  host.cards["Cardio"]->assign({occ, occ2});
  auto atlas = make_fiche(Json{{"question", "Cœur, vue antérieure\nQue désigne le n° 2 ?"},
                               {"reponse", "Veine cave supérieure\n\nSource : atlas libre"},
                               {"image_path", plate.toStdString()},
                               {"tags", {"Anatomie_Sollvanta"}}});
  auto standard = make_fiche(Json{{"question", "Quel nerf innerve le thénar ?"},
                                  {"reponse", "Le nerf médian <b>(C8-T1)</b>"},
                                  {"image_paths", {plate.toStdString()}}});
  auto cloze =
      make_fiche(Json{{"type", "cloze"}, {"question", "Le {{c1::nerf médian}} passe dans le canal carpien"}});
  // Two choices are correct and one button gets ticked below, so the picture shows an incomplete
  // reply.
  auto multiple = make_fiche(Json{{"type", "qcm"},
                                  {"question", "Quels muscles sont thénariens ?"},
                                  {"reponse", "Le court abducteur et l'opposant."},
                                  {"choices",
                                   {{{"text", "Court abducteur"}, {"correct", true}},
                                    {{"text", "Opposant"}, {"correct", true}},
                                    {{"text", "Adducteur du V"}, {"correct", false}}}}});
  const std::tuple<const char*, FicheRef, bool> cards[] = {
      {"occlusion_question", occ, false},  {"occlusion_answer", occ, true},  {"atlas_answer", atlas, true},
      {"standard_answer", standard, true}, {"cloze_question", cloze, false}, {"qcm_answer", multiple, true},
  };
  for (const auto& [name, card, answer] : cards) {
    CardView view(host, "#0EA5E9");
    view.setStyleSheet(
        "QFrame#Card { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 16px; }");
    view.set_card(card);
    testing::show_view(view, {1000, 640});
    if (answer) view.reveal();
    auto* choices = view.findChild<QcmView*>();
    // findChild gives null for a card without choices. The tick has to precede set_answer for the
    // picture to show a chosen reply.
    if (choices && answer) {
      choices->buttons[0]->setChecked(true);
      choices->set_answer(true);
    }
    testing::settle_windows();
    const QImage shot = view.grab().toImage();
    EXPECT_TRUE(shot.save(out + "/" + name + ".png")) << name;
    // Something was painted besides the background.
    QSet<QRgb> colors;
    // A step of 7 reads 143 by 92 points of a 1000 by 640 image, enough to meet text and drawings
    // without visiting 640,000 pixels.
    for (int y = 0; y < shot.height(); y += 7)
      for (int x = 0; x < shot.width(); x += 7) colors.insert(shot.pixel(x, y));
    // The window background, the white card and its border can give three flat colours, so the
    // bound asks for a fourth.
    EXPECT_GT(colors.size(), 3) << name;
  }
}

}  // namespace
}  // namespace korvane
