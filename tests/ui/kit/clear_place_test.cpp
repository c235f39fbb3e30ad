#include "ui/kit/clear_place.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace korvane {
namespace {

// A 40 x 30 figure over a 200 x 100 window: home when clear, else the nearest clear corner of
// the grid, the span's far edges included; none when the work leaves no room.
TEST(FreePlace, HomeWhenClearElseTheNearestClearPlaceElseNone) {
  const QRegion figure(0, 0, 40, 30);
  const QRect span(0, 0, 161, 71);  // corners from (0, 0) to (160, 70)
  const QPoint home(160, 70);
  struct Case {
    const char* what;
    QRegion work;
    std::optional<QPoint> place;
  };
  const Case cases[] = {
      {"nothing in the way", QRegion(), home},
      {"work beside home only", QRegion(0, 0, 150, 100), home},
      // The only room is the top right corner, reached though the grid steps from the bottom.
      {"room at the far top edge", QRegion(0, 30, 200, 70) + QRegion(0, 0, 160, 30), QPoint(160, 0)},
      {"room at the left", QRegion(40, 0, 160, 100), QPoint(0, 70)},
      {"no room", QRegion(0, 0, 200, 100), std::nullopt},
      {"a gap narrower than the figure", QRegion(0, 0, 100, 100) + QRegion(130, 0, 70, 100), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(free_place(c.work, figure, home, span), c.place) << c.what;
}

// Work is what the student reads and uses, clipped by its parents; bare frames, empty labels,
// hidden and skipped widgets are none of it; a widget marked as work counts.
TEST(WorkRegion, HoldsTheVisibleControlsTextsAndMarkedWidgets) {
  QWidget root;
  root.resize(300, 200);
  auto* frame = new QWidget(&root);
  frame->setGeometry(0, 0, 100, 100);
  auto* button = new QPushButton(QStringLiteral("Supprimer"), frame);
  button->setGeometry(80, 10, 60, 20);  // half of it outside its frame
  auto* empty = new QLabel(&root);
  empty->setGeometry(100, 100, 50, 50);
  auto* hidden = new QPushButton(QStringLiteral("Caché"), &root);
  hidden->setGeometry(200, 0, 50, 50);
  hidden->hide();
  auto* plate = new QWidget(&root);
  plate->setGeometry(200, 150, 40, 40);
  mark_work(plate);
  auto* skipped = new QPushButton(QStringLiteral("Moi"), &root);
  skipped->setGeometry(150, 0, 40, 40);
  EXPECT_EQ(work_region(&root, {skipped}), QRegion(80, 10, 20, 20) + QRegion(200, 150, 40, 40));
}

}  // namespace
}  // namespace korvane
