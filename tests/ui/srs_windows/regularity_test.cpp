/*
 * Checks the review calendar and the dialog around it by what they paint and show. The heatmap is
 * drawn into a transparent image, and cell_rect turns a week and a weekday into the pixel to read.
 * Mouse events are sent straight to the widget to test its tooltips. The dialog takes its figures,
 * captions and note from the fixture's history, which must be filled before it is built. Its
 * heatmap refers to that same history instead of a copy, so the data has to outlive it.
 */
#include "ui/srs_windows/regularity.h"

#include <QApplication>
#include <QMouseEvent>
#include <QToolTip>

#include "core/storage/constants.h"
#include "host_fixture.h"

namespace korvane::testing {
namespace {

using Regularity = SrsWindowsTest;

QImage render(QWidget& w) {
  QImage img(w.size(), QImage::Format_ARGB32);
  // A new QImage holds uninitialised pixels; clearing it lets an alpha of 0 mean that nothing was
  // painted there.
  img.fill(Qt::transparent);
  // Only what the widget paints itself, not the window background.
  w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  return img;
}

// week counts columns from the left and wd counts rows from Monday at 0, so (51, 4) is Friday 28
// February when column 52 starts on 3 March.
QColor at_cell(const QImage& img, const Heatmap& h, int week, int wd) {
  return img.pixelColor(h.cell_rect(week, wd).center().toPoint());
}

// Today is Tuesday 4 March 2025: the last column (52) holds Monday 3 and Tuesday 4.
TEST_F(Regularity, HeatMapSizeAndLevelsByRenderedPixel) {
  // The counts sit on both sides of each limit: 1 and 10 give the first level, 11 and 30 the
  // second, 31 and 60 the third, 61 and 500 the last. Zero, null and a missing day look the same,
  // and a key that is no date must not upset the drawing.
  const Json history = {{"2025-03-04", 1},  {"2025-03-03", 10},      {"2025-02-28", 11},  {"2025-02-27", 30},
                        {"2025-02-26", 31}, {"2025-02-25", 60},      {"2025-02-24", 61},  {"2025-02-23", 500},
                        {"2025-02-22", 0},  {"2025-02-21", nullptr}, {"pas une date", 40}};
  Heatmap h(*th, history, QDate(2025, 3, 4));
  EXPECT_EQ(h.size(), QSize(882, 136));
  // The height does not depend on the number of weeks; 52 more columns add 882 - 50 = 832 pixels,
  // or 16 each.
  EXPECT_EQ(Heatmap(*th, history, QDate(2025, 3, 4), 1).size(), QSize(50, 136));
  EXPECT_EQ(h.start, QDate(2024, 3, 4));
  EXPECT_EQ(h.levels[3], QColor(th->role("accent")));
  const QImage img = render(h);
  struct Case {
    int week, wd;
    QColor colour;
  } cases[] = {{52, 1, h.levels[0]}, {52, 0, h.levels[0]}, {51, 4, h.levels[1]}, {51, 3, h.levels[1]},
               {51, 2, h.levels[2]}, {51, 1, h.levels[2]}, {51, 0, h.levels[3]}, {50, 6, h.levels[3]},
               {50, 5, h.empty},     {50, 4, h.empty},     {10, 3, h.empty}};
  for (const auto& c : cases) EXPECT_EQ(at_cell(img, h, c.week, c.wd), c.colour) << c.week << "," << c.wd;
  // Days after today are not drawn at all.
  EXPECT_EQ(at_cell(img, h, 52, 2).alpha(), 0);
  EXPECT_EQ(at_cell(img, h, 52, 6).alpha(), 0);
}

TEST_F(Regularity, MonthLabelsSitOverTheFirstMonday) {
  // Built on Sunday 5 January 2025 with 6 weeks: the columns start on Mondays 25 Nov, 2 Dec,
  // 9 Dec, 16 Dec, 23 Dec and 30 Dec; "déc." goes over 2 December, January has no Monday 1-7 yet.
  const Json none = Json::object();
  Heatmap h(*th, none, QDate(2025, 1, 5), 6);
  ASSERT_EQ(h.start, QDate(2024, 11, 25));
  const QImage img = render(h);
  // Counts the painted pixels above one column, stopping 4 pixels short of the grid so that
  // squares do not pass for text.
  auto ink_in = [&](int week) {
    const QRectF cell = h.cell_rect(week, 0);
    int ink = 0;
    for (int x = int(cell.left()); x < int(cell.left()) + Heatmap::STEP; ++x)
      for (int y = 0; y < Heatmap::TOP - 4; ++y) ink += img.pixelColor(x, y).alpha() > 0;
    return ink;
  };
  EXPECT_EQ(ink_in(0), 0);  // 25 November is not a first Monday
  EXPECT_GT(ink_in(1), 0);
  // Column 2 is left out because a label that starts over column 1 can run on past its width.
  for (int week = 3; week < 6; ++week) EXPECT_EQ(ink_in(week), 0) << week;
}

TEST_F(Regularity, TooltipsFromMouseEvents) {
  const Json history = {{"2025-03-03", 2}, {"2025-03-02", 1}};
  main_win->show();
  auto* h = new Heatmap(*th, history, QDate(2025, 3, 4), 53, main_win.get());
  h->show();
  auto move_to = [&](QPointF pos) {
    QMouseEvent e(QEvent::MouseMove, pos, h->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(h, &e);
    // QToolTip hides its window after a short delay, so its text is compared only when a tip is
    // expected.
    if (!h->tip.isEmpty()) {
      EXPECT_EQ(QToolTip::text(), h->tip);
    }
    return h->tip;
  };
  const QRectF monday = h->cell_rect(52, 0);
  EXPECT_EQ(move_to(monday.center()), "Lundi 3 mars 2025\n2 fiches révisées");
  // The gap right of and below a square belongs to it.
  EXPECT_EQ(move_to(monday.topLeft() + QPointF(Heatmap::STEP - 0.5, Heatmap::STEP - 0.5)),
            "Lundi 3 mars 2025\n2 fiches révisées");
  EXPECT_EQ(move_to(monday.topLeft() + QPointF(0.5, Heatmap::STEP + 0.5)),
            "Mardi 4 mars 2025\n0 fiche révisée");
  EXPECT_EQ(move_to(h->cell_rect(51, 6).center()), "Dimanche 2 mars 2025\n1 fiche révisée");
  const QPointF hidden[] = {h->cell_rect(52, 2).center(), QPointF(10, 50), QPointF(100, 5),
                            QPointF(100, Heatmap::TOP + 7 * Heatmap::STEP + 2)};
  for (const QPointF& p : hidden) {
    // Starting from a square with a tip shows that the next move clears it, rather than that it
    // was empty already.
    move_to(monday.center());
    EXPECT_EQ(move_to(p), QString()) << p.x() << "," << p.y();
  }
}

TEST_F(Regularity, TilesLegendAndNote) {
  // The key that is no date has no place in a streak but still counts in the totals: with 1, 2 and
  // 4 March it makes 4 days, and 5 + 3 + 1 + 7 makes 16 cards. The best streak is 1 and 2 March.
  st->history().days() = {
      {"2025-03-01", 5}, {"2025-03-02", 3}, {"2025-03-04", 1}, {"2025-03-03", 0}, {"bogus", 7}};
  RegularityDialog d(host);
  // Today (4 March) has reviews; 3 March has none: the current streak is 1.
  EXPECT_EQ(texts(d.values), (std::vector<QString>{"1", "2", "4", "16"}));
  // Each caption agrees with its figure.
  EXPECT_EQ(texts(d.captions), (std::vector<QString>{"jour d'affilée", "meilleure série", "jours de révision",
                                                     "fiches révisées"}));
  EXPECT_FALSE(d.note);
  ASSERT_EQ(d.swatches.size(), 5u);
  EXPECT_EQ(d.swatches[0]->styleSheet(), "background: " + d.heatmap->empty.name() + "; border-radius: 3px;");
  EXPECT_EQ(d.swatches[4]->styleSheet(),
            "background: " + QColor(th->role("accent")).name() + "; border-radius: 3px;");
  EXPECT_EQ(&d.heatmap->history, &st->history().days());
  EXPECT_EQ(d.heatmap->today, QDate(2025, 3, 4));
  EXPECT_EQ(d.windowTitle(), "Régularité");
  EXPECT_EQ(d.size(), QSize(1000, 430));

  // Days at 0 or null are entries without reviews, so this history counts as empty and brings up
  // the note checked at the end.
  st->history().days() = {{"2025-03-01", 0}, {"2025-03-02", nullptr}};
  RegularityDialog empty(host);
  EXPECT_EQ(texts(empty.values), (std::vector<QString>{"0", "0", "0", "0"}));
  EXPECT_EQ(texts(empty.captions),
            (std::vector<QString>{"jour d'affilée", "meilleure série", "jour de révision", "fiche révisée"}));
  st->history().days() = {{"2025-03-04", 1}};
  RegularityDialog one(host);
  EXPECT_EQ(texts(one.values), (std::vector<QString>{"1", "1", "1", "1"}));
  EXPECT_EQ(texts(one.captions),
            (std::vector<QString>{"jour d'affilée", "meilleure série", "jour de révision", "fiche révisée"}));
  st->history().days() = {{"2025-03-04", 12345}};
  RegularityDialog many(host);
  EXPECT_EQ(many.values[3]->text(), QStringLiteral("12\u202F345"));
  ASSERT_TRUE(empty.note);
  EXPECT_TRUE(empty.note->text().startsWith("Les jours se colorent au fur et à mesure de vos sessions SRS"));
}

}  // namespace
}  // namespace korvane::testing
