/*
 * Checks the pixels that the delegate and the table really draw. Most tests paint one cell with
 * paint_cell and compare single pixels with colours worked out from the theme through role and
 * blend, while the ink helpers measure whatever differs from the background. Between two paints a
 * test edits the shared record or the table's star_scale, and the next paint must show it. The
 * last test grabs a whole styled table in two palettes.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "fiche_table_fixture.h"
#include "ui/dashboard/fiche_delegate.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// Size of the painted cell in pixels; the height is that of a table row, so vertical positions
// match the real table.
constexpr int W = 200;
constexpr int H = 50;

// Paints one cell of `row` into a fresh image through the table's own delegate.
QImage paint_cell(FicheTable& t, int col, QStyle::State state, int width = W) {
  // Filled with magenta so that a spot the delegate leaves unpainted stands out and fails the
  // background checks.
  QImage img(width, H, QImage::Format_ARGB32);
  img.fill(Qt::magenta);
  // Filled by hand: hover and selection come from `state` alone, whatever the view's own selection
  // is. The cell painted is in row 0, so the table needs at least one record.
  QStyleOptionViewItem opt;
  opt.rect = QRect(0, 0, width, H);
  opt.state = QStyle::State_Enabled | state;
  QPainter p(&img);
  t.view->itemDelegate()->paint(&p, opt, t.model->index(0, col));
  // The painter must be finished before the image it draws on is returned.
  p.end();
  return img;
}

QColor px(const QImage& img, int x, int y) {
  return img.pixelColor(x, y);
}
QColor role(const Theme& th, const char* r) {
  return QColor(th.role(r));
}

// The extent of the pixels of a row or column that differ from `bg`.
QPair<int, int> ink_span_x(const QImage& img, int y, QColor bg) {
  // Both ends are included and {-1, -1} means no ink, so a width is hi - lo + 1: ink from 4 to 99
  // gives {4, 99}, 96 px wide.
  int lo = -1, hi = -1;
  for (int x = 0; x < img.width(); ++x)
    if (img.pixelColor(x, y) != bg) {
      if (lo < 0) lo = x;
      hi = x;
    }
  return {lo, hi};
}
int ink_height(const QImage& img, QColor bg) {
  int lo = -1, hi = -1;
  for (int y = 0; y < img.height() - 1; ++y)  // the last row holds the rule
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y) != bg) {
        if (lo < 0) lo = y;
        hi = y;
        break;
      }
  return lo < 0 ? 0 : hi - lo + 1;
}

// Samples x = 198, past the content of these cells, on three lines: 2 for the background, 49 for
// the rule and 48 just above it, which must still be background.
TEST(FichePaint, BackgroundsRulesAndTickBox) {
  TableFixture f(1, 1);
  FicheTable& t = *f.table;
  const Theme& th = f.theme;
  const QColor panel = role(th, "bg_panel");
  struct Case {
    QStyle::State state;
    QColor bg;
    bool rule;
  };
  // Selection wins over hover: the last two cases expect the same 16 % accent blend, and ticked
  // rows lose their rule.
  const std::vector<Case> cases = {
      {QStyle::State_None, panel, true},
      {QStyle::State_MouseOver, QColor(blend(th.role("bg_panel"), th.role("accent"), 0.06)), true},
      {QStyle::State_Selected, QColor(blend(th.role("bg_panel"), th.role("accent"), 0.16)), false},
      {QStyle::State_Selected | QStyle::State_MouseOver,
       QColor(blend(th.role("bg_panel"), th.role("accent"), 0.16)), false},
  };
  for (const Case& c : cases)
    for (int col : {C_CHECK, C_NUM, C_TEXT, C_DUE}) {
      const QImage img = paint_cell(t, col, c.state);
      EXPECT_EQ(px(img, W - 2, 2), c.bg) << col;
      EXPECT_EQ(px(img, W - 2, H - 1), c.rule ? role(th, "border") : c.bg) << col;
      EXPECT_EQ(px(img, W - 2, H - 2), c.bg) << col;  // the rule is one crisp pixel row
    }

  // The centre of a 200 by 50 rectangle is (99, 24) in whole pixels, so the left border of the box
  // is looked for at x = 90.
  const QPoint centre = QRect(0, 0, W, H).center();
  const QImage plain = paint_cell(t, C_CHECK, QStyle::State_None);
  EXPECT_EQ(px(plain, centre.x(), centre.y()), panel);  // an empty box
  EXPECT_EQ(px(plain, centre.x() - 9, centre.y()), role(th, "fg_muted"));
  // Ticked, the border at (90, 24) and the fill at (104, 29) are both accent. The tick is tested
  // by lightness at (98, 27), as smoothed edges need not be pure white.
  const QImage ticked = paint_cell(t, C_CHECK, QStyle::State_Selected);
  EXPECT_EQ(px(ticked, centre.x() - 9, centre.y()), role(th, "accent"));
  EXPECT_EQ(px(ticked, centre.x() + 5, centre.y() + 5), role(th, "accent"));  // filled, no tick there
  EXPECT_GT(px(ticked, centre.x() - 1, centre.y() + 3).lightness(), 200);     // the white tick
}

TEST(FichePaint, StarColoursAndPopScale) {
  TableFixture f(1, 1);
  FicheTable& t = *f.table;
  const Theme& th = f.theme;
  const QColor panel = role(th, "bg_panel");
  // The same record the model holds, so writes to it reach the next paint without a refill.
  const FicheRowRef row = t.model->rows()[0];
  // Collects the colours other than the plain and the hovered background; dropping both lets one
  // helper serve both states. Smoothing adds in-between shades, so the tests below ask whether a
  // colour is contained and not whether the set is equal.
  auto star_colours = [&](QStyle::State state) {
    const QImage img = paint_cell(t, C_STAR, state);
    std::set<QRgb> out;
    for (int y = 0; y < H - 1; ++y)
      for (int x = 0; x < W; ++x)
        if (px(img, x, y) != panel &&
            px(img, x, y) != QColor(blend(th.role("bg_panel"), th.role("accent"), 0.06)))
          out.insert(img.pixel(x, y));
    return out;
  };
  t.star_scale[row.get()] = 3.0;  // strokes thick enough to hold pixels of the pure colour
  row->fav = false;
  // Images are opaque, so the faint star is expected as its colour already mixed into the panel:
  // 45 % of fg_muted at rest, the full fg_muted under the pointer, amber once it is a favourite.
  const QRgb faint = QColor(blend(th.role("bg_panel"), th.role("fg_muted"), 0.45)).rgb();
  EXPECT_TRUE(star_colours(QStyle::State_None).contains(faint));
  EXPECT_TRUE(star_colours(QStyle::State_MouseOver).contains(role(th, "fg_muted").rgb()));
  row->fav = true;
  EXPECT_TRUE(star_colours(QStyle::State_MouseOver).contains(QColor("#F59E0B").rgb()));
  // Without an entry the star is painted at its resting size, which is the reference for the ratio
  // below.
  t.star_scale.clear();

  const int rest = ink_height(paint_cell(t, C_STAR, QStyle::State_None), panel);
  t.star_scale[row.get()] = 1.6;
  const int peak = ink_height(paint_cell(t, C_STAR, QStyle::State_None), panel);
  t.star_scale.clear();
  ASSERT_GT(rest, 0);
  // 27 / 17 is about 1.59, close to the 1.6 asked for. Heights are whole pixels of a small glyph,
  // hence the wide margin: 12 growing to 19 gives 1.58.
  EXPECT_NEAR(static_cast<double>(peak) / rest, 27.0 / 17.0, 0.2);
}

TEST(FichePaint, PillsAreAsWideAsTheirTextAndTakeTheDueColour) {
  TableFixture f(1, 1);
  FicheTable& t = *f.table;
  const Theme& th = f.theme;
  const QColor panel = role(th, "bg_panel");
  const FicheRowRef row = t.model->rows()[0];
  row->kind = QStringLiteral("Cas clinique");
  row->kind_color = QStringLiteral("#F59E0B");
  // Measured with the font the pill is expected to use, so the check holds whichever font family
  // is installed.
  const int advance = QFontMetrics(font(11, "bold")).horizontalAdvance(row->kind);
  for (int width : {60, 200}) {  // the pill is not cut to a narrow column
    QImage img = paint_cell(t, C_KIND, QStyle::State_None, width);
    const auto [lo, hi] = ink_span_x(img, H / 2, panel);
    EXPECT_NEAR(lo, 4, 1) << width;
    if (width == 200) {
      EXPECT_NEAR(hi - lo + 1, advance + 22, 1);
    }
    // The point (15, 15) is inside the pill but clear of its letters, so it shows the pure fill.
    EXPECT_EQ(px(img, 4 + 11, H / 2 - 10), QColor(blend(th.role("bg_panel"), "#F59E0B", 0.16)));
  }
  struct Due {
    const char* state;
    const char* role;
  };
  // Late and today share the danger colour. The role is looked up in the theme, so the pill
  // follows the palette.
  for (const Due& d : std::vector<Due>{
           {"late", "danger"}, {"today", "danger"}, {"future", "success"}, {"none", "fg_muted"}}) {
    row->due_state = d.state;
    const QImage img = paint_cell(t, C_DUE, QStyle::State_None);
    EXPECT_EQ(px(img, 4 + 11, H / 2 - 10), QColor(blend(th.role("bg_panel"), th.role(d.role), 0.16)))
        << d.state;
  }
}

TEST(FichePaint, LongQuestionsAreCutBeforeTheCellEnd) {
  TableFixture f(1, 1);
  FicheTable& t = *f.table;
  const QColor panel = role(f.theme, "bg_panel");
  const FicheRowRef row = t.model->rows()[0];
  row->text = QString(QStringLiteral("Anatomie du cœur ")).repeated(20);
  QImage img = paint_cell(t, C_TEXT, QStyle::State_None);
  int right = -1;
  // Takes the rightmost ink over all lines but the last, which holds the rule; lines without ink
  // give -1 and do not count. The result must lie between 101 and 192: the text uses the room it
  // has, yet stops 8 px before the cell's end.
  for (int y = 0; y < H - 1; ++y) right = std::max(right, ink_span_x(img, y, panel).second);
  EXPECT_GT(right, W / 2);
  EXPECT_LE(right, W - 8);
  row->text = QStringLiteral("Court");
  img = paint_cell(t, C_TEXT, QStyle::State_None);
  right = -1;
  for (int y = 0; y < H - 1; ++y) right = std::max(right, ink_span_x(img, y, panel).second);
  // A text that fits stays within its own advance from an inset of 4 px, with 2 px of slack, so
  // nothing is added after it.
  EXPECT_LT(right, 4 + QFontMetrics(font(13)).horizontalAdvance("Court") + 2);
}

// The filled table in a light and a dark palette, kept as PNG when SOLLVANTA_RENDER_DIR is set.
TEST(FichePaint, RenderedTableRowsAreFiftyPixels) {
  install_font_fallbacks();
  for (const char* name : {"clair", "sombre"}) {
    Theme th(name);
    // Set on the whole application, so it is taken off again at the end, or later tests would run
    // styled.
    qApp->setStyleSheet(stylesheet(th));
    FicheTable t(
        th, {{"✏️ Modifier", {}, th.role("accent"), true}, {"🗑 Supprimer", {}, "#EF4444", false}});
    t.resize(900, 36 + 6 * 50 + 50);
    t.show();
    t.set_rows(fiche_rows(12));
    tick_rows(*t.view, 1, 2);
    // Lets pending layout and paint events run before the grab.
    QApplication::processEvents();
    const QImage img = t.grab().toImage();
    const QString dir = qEnvironmentVariable("SOLLVANTA_RENDER_DIR");
    if (!dir.isEmpty()) {
      QDir().mkpath(dir);
      img.save(dir + "/fiche_table_" + name + ".png");
    }
    const QColor border(th.role("border"));
    // The grab covers the whole table, so row positions have to be shifted by the viewport's place
    // in it. Image pixels match widget positions at a device pixel ratio of 1.
    const QPoint origin = t.view->viewport()->mapTo(&t, QPoint(0, 0));
    const int x = origin.x() + t.view->viewport()->width() - 20;
    // The rule is the last pixel line of a row: row 0 has it at 49 and row 3 at 199, counted from
    // the viewport's top. Rows 1 and 2 are ticked.
    for (int r : {0, 3, 4})
      EXPECT_EQ(img.pixelColor(x, origin.y() + (r + 1) * 50 - 1), border) << name << " row " << r;
    EXPECT_NE(img.pixelColor(x, origin.y() + 2 * 50 - 1), border) << name;  // ticked: no rule
  }
  qApp->setStyleSheet({});
}

}  // namespace
}  // namespace korvane
