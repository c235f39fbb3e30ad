/*
 * Shows image occlusion and atlas cards in a CardView and checks the plate, its frame and the text
 * panel through grabbed pixels, geometry, signals and label texts. PlateFixture writes a grey
 * picture into a temporary directory and owns the card host; the tests build cards from them and
 * hand these to the view with set_card(). Where geometry or scroll positions are read after a
 * zoom, settle_windows() runs first so that pending layout work is done. Masks are in picture
 * pixels and are converted to widget coordinates through geom().
 */
#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <stdexcept>

#include "../../support/widget_seams.h"
#include "core/review/images.h"
#include "core/review/plates.h"
#include "core/storage/constants.h"
#include "review_fixtures.h"
#include "ui/review/cardview.h"
#include "ui/review/occlusion_canvas.h"

namespace korvane {
namespace {

using testing::settle_windows;
using testing::show_view;
using testing::write_plate;

// A neutral mid grey: tints painted over it move the channels enough to be told apart, as in the
// 111, 136, 128 and 148, 149, 150 expected below.
const QColor PAPER(128, 128, 128);

struct PlateFixture : ::testing::Test {
  QTemporaryDir dir;
  BasicCardHost host;
  // Members are built in declaration order, so dir has to stay above plate: the picture is saved
  // into it.
  QString plate = write_plate(dir, "plate.png", {400, 300}, PAPER);

  // Fields in `extra` replace whole values of the base card, so passing an empty all_rects removes
  // the list instead of merging with it. Two entries of all_rects are not usable rectangles, one
  // having three numbers and the other strings; the card must still paint the three valid ones.
  // The target is the first mask, repeated in target_rects.
  FicheRef occ(Json extra = Json::object()) {
    Fiche f{{"type", "image_occlusion"},
            {"image_path", plate.toStdString()},
            {"question", "Quelle structure ?"},
            {"answer", "Nerf médian\n\nMembre supérieur (Netter)"},
            {"extra", "Passe dans le canal carpien"},
            {"all_rects",
             {{40, 40, 120, 100}, {200, 40, 300, 100}, {1, 2, 3}, {"a", "b", "c", "d"}, {40, 180, 120, 240}}},
            {"target_rects", {{40, 40, 120, 100}}}};
    f.update(extra);
    return make_fiche(f);
  }

  // The plate on show and its frame, found as the student sees them, to look at them and drive them.
  static OcclusionCanvas& plate_of(CardView& view) {
    // Looked up again on each call, because set_card() can replace the canvas and leave an older
    // reference dangling. A missing plate throws, which ends the test with a message instead of
    // dereferencing null.
    auto* canvas = view.findChild<OcclusionCanvas*>();
    if (!canvas) throw std::runtime_error("aucune planche à l'écran");
    return *canvas;
  }
  static PlateBox* frame_of(CardView& view) {
    auto* frame = view.findChild<PlateBox*>();
    if (!frame) throw std::runtime_error("aucun cadre de planche à l'écran");
    return frame;
  }
  // Turns the wheel over the plate at `pt`, Ctrl held, as the student zooms on a point of it.
  static void ctrl_wheel(OcclusionCanvas& canvas, QPointF pt) {
    // An angle delta of 120 is one notch of an ordinary wheel, 15 degrees counted in Qt's eighths
    // of a degree.
    QWheelEvent ev(pt, pt, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                   false);
    QApplication::sendEvent(&canvas, &ev);
  }

  // The colour painted at the centre of mask `m` (or at a fraction of its width from the left).
  static QColor at_mask(OcclusionCanvas& canvas, const Mask& m, double fx = 0.5) {
    const QImage shot = canvas.grab().toImage();
    const auto g = canvas.geom();
    // Each axis is scaled by drawn size over picture size, then shifted by the plate's offset.
    // With the 400 x 300 plate drawn at 800 x 600, the centre of {40, 40, 120, 100} is 80, 70 in
    // the picture and lies 160, 140 from the plate's corner.
    const double sx = double(g.w) / canvas.img.width(), sy = double(g.h) / canvas.img.height();
    const QPointF p(g.x + (m[0] + (m[2] - m[0]) * fx) * sx, g.y + (m[1] + m[3]) / 2 * sy);
    // The grab is in device pixels while the point is in logical ones, hence the multiplication by
    // the ratio.
    return shot.pixelColor((p * shot.devicePixelRatio()).toPoint());
  }
};

// The three valid masks of occ(), which must be kept in step with the rectangles written there.
constexpr Mask TARGET{40, 40, 120, 100}, OTHER{200, 40, 300, 100}, OTHER2{40, 180, 120, 240};

TEST_F(PlateFixture, MasksArePaintedByFaceAndMode) {
  // In "one" the other masks are absent, in "all" they stay opaque on both faces, and in "voile"
  // their veil lifts with the answer; the last row has study_all lift everything. The values 111,
  // 136, 128 and 148, 149, 150 are tints over PAPER, so changing that colour means changing them
  // too.
  struct Case {
    const char* mode;
    bool answer;
    bool study_all;
    QColor target, other;
  } cases[] = {
      {"one", false, false, QColor("#F59E0B"), PAPER},
      {"one", true, false, QColor(111, 136, 128), PAPER},
      {"all", false, false, QColor("#F59E0B"), QColor("#475569")},
      {"all", true, false, QColor(111, 136, 128), QColor("#475569")},
      {"voile", false, false, QColor("#F59E0B"), QColor(148, 149, 150)},
      {"voile", true, false, QColor(111, 136, 128), PAPER},
      {"all", false, true, PAPER, PAPER},
  };
  for (const Case& c : cases) {
    CardView view(host, "#0EA5E9");
    view.set_card(occ({{"occ_mode", c.mode}}), c.answer);
    show_view(view);
    if (c.study_all) view.toggle_study_all();
    OcclusionCanvas& canvas = plate_of(view);
    // A gap of 3 per channel absorbs the rounding of blended colours.
    const auto near = [](QColor a, QColor b) {
      return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
             std::abs(a.blue() - b.blue()) <= 3;
    };
    // The target is read at a fifth of its width rather than at its centre: 40 + 80 * 0.2 gives x
    // = 56 in the picture.
    const QColor t = at_mask(canvas, TARGET, 0.2), o = at_mask(canvas, OTHER), o2 = at_mask(canvas, OTHER2);
    EXPECT_TRUE(near(t, c.target)) << c.mode << c.answer << " target " << t.name().toStdString();
    EXPECT_TRUE(near(o, c.other)) << c.mode << c.answer << " other " << o.name().toStdString();
    EXPECT_TRUE(near(o2, c.other)) << c.mode << c.answer << " last " << o2.name().toStdString();
  }
}

TEST_F(PlateFixture, MissingPictureShowsItsStoredPath) {
  CardView view(host, "#0EA5E9");
  view.set_card(occ({{"image_path", "/nowhere/plaque.png"}}));
  show_view(view);
  OcclusionCanvas& canvas = plate_of(view);
  // With no picture there is no paper colour to take and no size to scale, so the canvas paints
  // CANVAS_BG and asks for no minimum size.
  EXPECT_TRUE(canvas.img.isNull());
  EXPECT_EQ(canvas.bg, CANVAS_BG);
  EXPECT_TRUE(frame_of(view)->styleSheet().contains("#1E293B"));
  EXPECT_EQ(canvas.minimumSize(), QSize(0, 0));
  const QImage shot = canvas.grab().toImage();
  EXPECT_EQ(shot.pixelColor(shot.width() - 20, shot.height() - 20), QColor(CANVAS_BG));
  QSignalSpy zooms(&canvas, &OcclusionCanvas::wheel_zoom);
  QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&canvas, &wheel);
  EXPECT_EQ(zooms.count(), 0);
  EXPECT_FALSE(wheel.isAccepted());  // left to the frame, which scrolls
}

TEST_F(PlateFixture, FrameTakesThePaperColour) {
  CardView view(host, "#0EA5E9");
  view.set_card(occ());
  // 128 is 80 in hexadecimal, so this is PAPER, and the frame's style sheet repeats it as its
  // background.
  EXPECT_EQ(plate_of(view).bg, "#808080");
  EXPECT_TRUE(frame_of(view)->styleSheet().contains("background: #808080"));
  EXPECT_TRUE(frame_of(view)->styleSheet().contains(host.color("border")));
  EXPECT_TRUE(frame_of(view)->styleSheet().contains("border-radius: 15px"));
  // The view has to be shown before the overlay is measured, since its position depends on the
  // frame's final width.
  show_view(view);
  QWidget* buttons = frame_of(view)->overlay;
  ASSERT_TRUE(buttons);
  // QRect::right() is x + width - 1, so one is added to get the real edge, which stops 12 pixels
  // short of the frame.
  EXPECT_EQ(buttons->geometry().right() + 1, frame_of(view)->width() - 12);
  EXPECT_EQ(buttons->y(), 10);
  auto plus = buttons->findChildren<QPushButton*>();
  ASSERT_EQ(plus.size(), 2);
  plus[0]->click();
  EXPECT_EQ(view.zoom, 0.5);
  EXPECT_EQ(plate_of(view).zoom, 0.5);
  // From 0.5, two half steps down go through 0 to -0.5: the zoom is a signed level, and 0 stands
  // for the fitted plate.
  plus[1]->click();
  plus[1]->click();
  EXPECT_EQ(view.zoom, -0.5);
  // The label is the minus sign U+2212, not the ASCII hyphen, so a search for "-" would not find
  // this button.
  EXPECT_EQ(plus[1]->text(), "\u2212");
}

TEST_F(PlateFixture, WheelWithCtrlZoomsAndNeverScrolls) {
  CardView view(host, "#0EA5E9");
  view.set_card(occ());
  show_view(view);
  OcclusionCanvas& canvas = plate_of(view);
  QSignalSpy zooms(&canvas, &OcclusionCanvas::wheel_zoom);
  const auto wheel = [&](QPoint delta, Qt::KeyboardModifiers mods) {
    QWheelEvent ev(QPointF(60, 70), QPointF(60, 70), QPoint(), delta, Qt::NoButton, mods, Qt::NoScrollPhase,
                   false);
    QApplication::sendEvent(&canvas, &ev);
    return ev.isAccepted();
  };
  EXPECT_TRUE(wheel({0, 120}, Qt::ControlModifier));
  EXPECT_TRUE(wheel({0, -120}, Qt::ControlModifier | Qt::ShiftModifier));
  // A sideways turn with Ctrl is accepted but zooms nothing. Of the four events, the two with both
  // Ctrl and a vertical delta make up the count of 2 below.
  EXPECT_TRUE(wheel({120, 0}, Qt::ControlModifier));
  EXPECT_FALSE(wheel({0, 120}, Qt::NoModifier));
  ASSERT_EQ(zooms.count(), 2);
  // One notch is half a level, signed like the wheel; the second argument carries the cursor
  // position, which the view needs to keep that point in place.
  EXPECT_EQ(zooms[0][0].toDouble(), 0.5);
  EXPECT_EQ(zooms[1][0].toDouble(), -0.5);
  EXPECT_EQ(zooms[0][1].toPointF(), QPointF(60, 70));
}

TEST_F(PlateFixture, ZoomLevelsScaleAndCentreThePlate) {
  CardView view(host, "#0EA5E9");
  view.set_card(occ());
  show_view(view);
  OcclusionCanvas& canvas = plate_of(view);
  const QSize vp = frame_of(view)->viewport()->size();
  // The plate fits in the viewport less 8 pixels on each axis, and is never enlarged more than 3
  // times by the fit alone. A viewport of 808 x 608 gives candidates 2, 2 and 3, hence a fit of 2.
  double fit = std::min({(vp.width() - 8) / 400.0, (vp.height() - 8) / 300.0, 3.0});
  view.change_zoom(-1);
  view.change_zoom(-1);
  settle_windows();
  auto g = canvas.geom();
  // A level doubles or halves the scale, so two steps down give a quarter of the fit. The plate is
  // then narrower than the canvas and gets centred in it.
  EXPECT_NEAR(g.s, fit / 4, 1e-9);
  EXPECT_EQ(g.x, (canvas.width() - g.w) / 2);
  // Both fields are written directly, without change_zoom(), so relayout() has to be called for
  // the canvas to take its new size.
  view.zoom = 3;
  canvas.zoom = 3;
  canvas.relayout();
  settle_windows();
  g = canvas.geom();
  const QSize barred = frame_of(view)->viewport()->size();  // narrowed by the scroll bars
  fit = std::min({(barred.width() - 8) / 400.0, (barred.height() - 8) / 300.0, 3.0});
  // Level 3 is 2 * 2 * 2 = 8 times the fit. The canvas claims the full width of the plate, which
  // makes the frame scroll, and no margin is left to centre in, so the offset is 0.
  EXPECT_EQ(canvas.minimumWidth(), int(400 * fit * 8));
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
}

TEST_F(PlateFixture, ZoomKeepsThePointUnderTheCursor) {
  // The red square is 12 pixels wide from 440, 330, so its centre, 446, 336, is the picture point
  // placed under the cursor below.
  const QString detailed = write_plate(dir, "detail.png", {800, 600}, PAPER,
                                       [](QPainter& p) { p.fillRect(QRect(440, 330, 12, 12), Qt::red); });
  CardView view(host, "#0EA5E9");
  view.set_card(occ({{"image_path", detailed.toStdString()}, {"all_rects", Json::array()}}));
  show_view(view);
  OcclusionCanvas& canvas = plate_of(view);
  QWidget* viewport = frame_of(view)->viewport();
  auto g = canvas.geom();
  // The cursor is kept in viewport coordinates, because the canvas moves and grows beneath it at
  // each step.
  const QPoint under = canvas.mapTo(viewport, QPointF(g.x + 446 * g.s, g.y + 336 * g.s).toPoint());
  // At every step the picture point under the cursor stays there, to the pixel the scroll bars
  // allow; the detail itself stays under the cursor after all five.
  for (int i = 0; i < 5; ++i) {
    const QPointF pt(canvas.mapFrom(viewport, under));
    const auto g0 = canvas.geom();
    // Turns the cursor into picture coordinates with the geometry from before the zoom; the same
    // picture point is then placed with the new geometry and must land on the same viewport pixel.
    // Reading geom() only after the zoom would hide any drift.
    const double ix = (pt.x() - g0.x) / g0.s, iy = (pt.y() - g0.y) / g0.s;
    ctrl_wheel(canvas, pt);
    settle_windows();
    const auto g1 = canvas.geom();
    const QPointF now = canvas.mapTo(viewport, QPointF(g1.x + ix * g1.s, g1.y + iy * g1.s).toPoint());
    EXPECT_NEAR(now.x(), under.x(), 1.0) << i;
    EXPECT_NEAR(now.y(), under.y(), 1.0) << i;
  }
  EXPECT_EQ(view.zoom, 2.5);
  const QImage shot = viewport->grab().toImage();
  EXPECT_EQ(shot.pixelColor((QPointF(under) * shot.devicePixelRatio()).toPoint()), QColor(Qt::red));

  // A step past the top, larger than the wheel's own, through the signal the plate zooms by.
  emit canvas.wheel_zoom(1.0, QPointF(canvas.mapFrom(viewport, under)));  // 3.5 stops at 3
  settle_windows();
  EXPECT_EQ(view.zoom, 3.0);
  // The zoom is already at its limit of 3, so one more turn must not shift the scroll position
  // either.
  const int h = frame_of(view)->horizontalScrollBar()->value();
  ctrl_wheel(canvas, QPointF(canvas.mapFrom(viewport, under)));
  settle_windows();
  EXPECT_EQ(frame_of(view)->horizontalScrollBar()->value(), h);
  view.change_zoom(-0.5);
  EXPECT_EQ(view.zoom, 2.5);  // the buttons go on from the zoom reached
}

TEST_F(PlateFixture, ReCentringAfterThePlateIsGoneTouchesNothing) {
  CardView view(host, "#0EA5E9");
  view.set_card(occ());
  show_view(view);
  ctrl_wheel(plate_of(view), QPointF(50, 50));
  view.set_card(occ());  // replaced in the same turn of the event loop
  // Whatever the zoom left queued runs here, when its plate has already been replaced. Settling
  // between the two calls above would empty the queue too early and the test would no longer cover
  // this case. The new card starts again at zoom 0.
  settle_windows();
  EXPECT_EQ(view.zoom, 0);
}

TEST_F(PlateFixture, LargePlateAtTheHighestZoomScalesOnlyWhatIsVisible) {
  // The left half is red and the right half blue, so the boundary at x = 1500 shows whether a
  // partly scaled picture is drawn in the right place.
  const QString big = write_plate(dir, "big.png", {3000, 2000}, Qt::blue,
                                  [](QPainter& p) { p.fillRect(QRect(0, 0, 1500, 2000), Qt::red); });
  CardView view(host, "#0EA5E9");
  view.set_card(occ({{"image_path", big.toStdString()}, {"all_rects", Json::array()}}));
  show_view(view);
  OcclusionCanvas& canvas = plate_of(view);
  view.change_zoom(3);
  settle_windows();
  auto g = canvas.geom();
  const double dpr = canvas.devicePixelRatioF();
  // The whole plate at this zoom has to exceed the budget, otherwise the checks below would not
  // exercise partial scaling. The products are 64 bit because large plates could overflow an int.
  ASSERT_GT(qint64(g.w * dpr) * qint64(g.h * dpr), PLATE_PIXMAP_BUDGET);
  // Scroll so that the red/blue boundary sits in the middle of the view.
  QWidget* viewport = frame_of(view)->viewport();
  // Picture x 1500 of 3000 is half the drawn width, counted from the plate's left edge.
  const int boundary = g.x + int(1500 * double(g.w) / 3000);
  frame_of(view)->horizontalScrollBar()->setValue(boundary - viewport->width() / 2);
  frame_of(view)->verticalScrollBar()->setValue(g.h / 2);
  settle_windows();
  const QImage shot = viewport->grab().toImage();
  // Read after the grab, once the visible part has been painted. For a viewport of 800 x 600 at
  // ratio 1, the limit of five viewport areas is 2,400,000 pixels.
  const QSize cached = seam(canvas)._scaled.size();
  EXPECT_LE(qint64(cached.width()) * cached.height(),
            qint64(5 * viewport->width() * viewport->height() * dpr * dpr));
  const int mid = viewport->width() / 2, y = viewport->height() / 2;
  // Six logical pixels on either side keep clear of the boundary itself, where scaling mixes the
  // two colours.
  EXPECT_EQ(shot.pixelColor(int((mid - 6) * dpr), int(y * dpr)), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(int((mid + 6) * dpr), int(y * dpr)), QColor(Qt::blue));
  // Far away, the picture is scaled again for what is visible there.
  frame_of(view)->horizontalScrollBar()->setValue(frame_of(view)->horizontalScrollBar()->maximum());
  settle_windows();
  const QImage right = viewport->grab().toImage();
  EXPECT_EQ(right.pixelColor(right.width() / 2, right.height() / 2), QColor(Qt::blue));
}

TEST_F(PlateFixture, OcclusionPanelShowsTheFaceTexts) {
  auto card = occ();
  // Both cards share the plate and sit in the host's list, which is what the panel counts: 2
  // marks, this card being the first.
  host.cards["Anatomie"]->push_back(card);
  host.cards["Anatomie"]->push_back(occ({{"target_rects", {{200, 40, 300, 100}}}}));
  CardView view(host, "#0EA5E9");
  view.set_card(card);
  const QWidget* page = view.parts().page;
  ASSERT_TRUE(testing::label_with(page, "Repère 1 / 2 de cette planche"));
  auto* bar = page->findChild<QProgressBar*>();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->maximum(), 2);
  EXPECT_EQ(bar->value(), 1);
  // The ordinary space before the question mark comes out as a no-break space, U+00A0.
  EXPECT_EQ(view.parts().question->text(), "Quelle structure\u00A0?");
  EXPECT_EQ(view.parts().hint->text(), "Espace pour révéler");
  // The view is never shown in this test, so isVisible() would be false for every widget;
  // isVisibleTo() tells whether one would appear along with the given ancestor.
  EXPECT_FALSE(view.parts().answer_block->isVisibleTo(page));
  EXPECT_TRUE(view.parts().hint->isVisibleTo(page));
  EXPECT_TRUE(view.parts().crop->isVisibleTo(view.parts().answer_block));
  EXPECT_FALSE(view.parts().crop->pixmap().isNull());
  view.reveal();
  EXPECT_TRUE(view.parts().answer_block->isVisibleTo(page));
  EXPECT_FALSE(view.parts().hint->isVisibleTo(page));
  EXPECT_TRUE(plate_of(view).show_answer);
  // The answer field is cut in three: the first line is the name, the text after the blank line is
  // the plate title, and its closing parentheses hold the source.
  EXPECT_EQ(view.parts().name->text(), "Nerf médian");
  EXPECT_EQ(view.parts().plate_title->text(), "Membre supérieur");
  EXPECT_EQ(view.parts().source->text(), "Netter");
  EXPECT_EQ(view.parts().extra->text(), "Passe dans le canal carpien");
  EXPECT_TRUE(view.parts().extra->isVisibleTo(view.parts().answer_block));
  EXPECT_EQ(view.parts().page, page);  // turning the card rebuilt nothing
}

TEST_F(PlateFixture, OcclusionPanelDefaultsAndShortcuts) {
  // An empty configuration gives Espace and Ctrl+N. The reveal key loses its parentheses, so
  // "Touche 'a' (a) (b)" becomes "Touche 'a'", while the name of the next key is kept whole, as
  // "Ctrl + Flèche Droite (x)" shows.
  struct Case {
    Json cfg;
    const char* hint;
    const char* line_start;
  } cases[] = {
      {Json::object(), "Espace pour révéler", "Espace\u00a0: retourner · Ctrl+N\u00a0: suivante\n"},
      {{{"shortcut_name", "Barre Espace (space)"}, {"next_shortcut_name", "Ctrl + N"}},
       "Barre Espace pour révéler",
       "Barre Espace\u00a0: retourner · Ctrl + N\u00a0: suivante\n"},
      {{{"shortcut_name", "Touche 'a' (a) (b)"}, {"next_shortcut_name", "Ctrl + Flèche Droite (x)"}},
       "Touche 'a' pour révéler",
       "Touche 'a'\u00a0: retourner · Ctrl + Flèche Droite (x)\u00a0: suivante\n"},
  };
  for (const Case& c : cases) {
    host.cfg = c.cfg;
    CardView view(host, "#0EA5E9");
    view.set_card(occ({{"question", ""}, {"answer", ""}, {"extra", ""}}), true);
    EXPECT_EQ(view.parts().hint->text(), QString::fromUtf8(c.hint));
    bool found = false;
    // The line is matched by its beginning, line break included, which leaves the text after it
    // free to change.
    for (const QString& t : testing::label_texts(view.parts().page))
      found |= t.startsWith(QString::fromUtf8(c.line_start));
    EXPECT_TRUE(found) << c.line_start;
    // An empty question is replaced by a stock sentence, whereas an empty answer leaves the name
    // blank and hides the title, source and extra labels.
    EXPECT_EQ(view.parts().question->text(), "Quelle est la structure masquée\u00A0?");
    EXPECT_TRUE(view.parts().name->text().isEmpty());
    EXPECT_FALSE(view.parts().plate_title->isVisibleTo(view.parts().answer_block));
    EXPECT_FALSE(view.parts().source->isVisibleTo(view.parts().answer_block));
    EXPECT_FALSE(view.parts().extra->isVisibleTo(view.parts().answer_block));
    EXPECT_FALSE(testing::label_with(view.parts().page, "Repère 1 / 1 de cette planche"));
  }
}

TEST_F(PlateFixture, OcclusionPanelShowsTranslations) {
  host.translations = [](const Fiche&) -> std::optional<Json> {
    return Json{{"q", "Which nerve : here ?"}, {"a", "Median nerve\n\nUpper limb (Netter)"}, {"x", ""}};
  };
  host.cfg = {{"traduire", true}, {"trad_mode", "both"}};
  CardView view(host, "#0EA5E9");
  view.set_card(occ(), true);
  // In "both" mode the translation is appended to the question but the name stays in the original
  // language. The no-break spacing is applied to the translated part too, colon included.
  EXPECT_EQ(view.parts().question->text(), "Quelle structure\u00A0?  ·  🇫🇷 Which nerve\u00A0: here\u00A0?");
  EXPECT_EQ(view.parts().name->text(), "Nerf médian");
  EXPECT_EQ(view.parts().source->text(), "Netter");
  EXPECT_EQ(view.parts().extra->text(), "Passe dans le canal carpien");  // an empty translation is ignored
  // The host's configuration changes without the view being told, so refresh() is needed before
  // the panel reflects it.
  host.cfg["trad_mode"] = "fr";
  view.refresh();
  EXPECT_EQ(view.parts().question->text(), "Which nerve\u00A0: here\u00A0?");
  EXPECT_EQ(view.parts().name->text(), "Median nerve");
  EXPECT_EQ(view.parts().plate_title->text(), "Upper limb");
}

TEST_F(PlateFixture, PlatePictureIsFoundWhereverItWasStored) {
  const QString images = QString::fromStdString(IMAGES_DIR());
  QImage moved(40, 30, QImage::Format_RGB32);
  moved.fill(PAPER);
  ASSERT_TRUE(moved.save(QDir(images).filePath("deplacee.png")));
  ASSERT_TRUE(QDir().mkpath(QDir(images).filePath("dossier.png")));
  QStringList asked;
  // The source outlives this scope and the lambda refers to the local `asked`, so it has to be
  // cleared before the test returns. Each path it receives is recorded to check which cases reach
  // it.
  set_pack_image_source([&](const QString& path) {
    asked << path;
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    QImage packed(20, 10, QImage::Format_RGB32);
    packed.fill(PAPER);
    packed.save(&buf, "PNG");
    return png;
  });
  // The sizes tell which picture was loaded: 400 x 300 is the plate at its own path, 40 x 30 the
  // file found in the images folder by its name alone, and 20 x 10 the picture made by the pack
  // source.
  const struct {
    std::string stored;
    QSize size;  // 0 x 0: nothing to show
  } cases[] = {
      {plate.toStdString(), {400, 300}},
      {"C:\\Users\\Léa\\images_stockees\\deplacee.png", {40, 30}},  // written on Windows, folder moved
      {"/ancien/dossier/deplacee.png", {40, 30}},
      {"pack://anatomie/planche.png", {20, 10}},
      {"/ancien/dossier.png", {0, 0}},  // a folder of that name is no picture
      {"/nulle/part.png", {0, 0}},
  };
  for (const auto& c : cases) {
    OcclusionCanvas canvas(occ({{"image_path", c.stored}}), nullptr);
    EXPECT_EQ(canvas.img.size(), c.size) << c.stored;
  }
  // The source must see the pack path once and none of the ordinary paths, not even those that
  // lead to no file.
  EXPECT_EQ(asked, QStringList{"pack://anatomie/planche.png"});
  set_pack_image_source({});
}

TEST_F(PlateFixture, PanelTextsNeverBecomeMarkup) {
  CardView view(host, "#0EA5E9");
  view.set_card(occ({{"question", "<img src='x'><b>gras</b>"}, {"answer", "<a href='x'>lien</a>"}}), true);
  // A QLabel guesses the format by default and would render such tags, so the plain format has to
  // be set explicitly on labels that show card text.
  for (const QLabel* l : {view.parts().question, view.parts().name, view.parts().extra})
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
  EXPECT_EQ(view.parts().name->text(), "<a href='x'>lien</a>");
  Fiche atlas{{"question", "<b>n°1</b>"},
              {"reponse", "<i>x</i>"},
              {"image_path", plate.toStdString()},
              {"tags", {"Anatomie_Sollvanta"}}};
  view.set_card(make_fiche(atlas), true);
  for (const QLabel* l : view.parts().page->findChildren<QLabel*>()) {
    // Labels without a "<" are passed over, as the stored tags cannot appear in them.
    if (!l->text().contains('<')) continue;
    EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
  }
}

TEST_F(PlateFixture, StudyAllLiftsEveryMaskOnBothFaces) {
  CardView view(host, "#0EA5E9");
  CardView empty(host, "#0EA5E9");
  empty.toggle_study_all();  // no plate: nothing happens
  view.set_card(occ());
  show_view(view);
  view.toggle_study_all();
  EXPECT_TRUE(plate_of(view).study_all);
  EXPECT_TRUE(view.parts().study_all->isChecked());
  EXPECT_EQ(view.parts().study_all->text(), "🙈  Remettre les masques");
  view.reveal();
  EXPECT_TRUE(plate_of(view).study_all);
  // On the answer face the target would normally carry its tint, so bare paper here shows that the
  // reveal did not bring the masks back.
  EXPECT_EQ(at_mask(plate_of(view), TARGET, 0.2), PAPER);
  QPushButton* study_all = nullptr;
  // Finding the button among the view's children also shows that it belongs to this view's widget
  // tree.
  for (QPushButton* b : view.findChildren<QPushButton*>())
    if (b == view.parts().study_all) study_all = b;
  ASSERT_TRUE(study_all);
  study_all->click();
  EXPECT_FALSE(plate_of(view).study_all);
  EXPECT_FALSE(view.parts().study_all->isChecked());
  EXPECT_EQ(view.parts().study_all->text(), "👁  Voir la planche entière");
  EXPECT_EQ(view.parts().study_all->focusPolicy(), Qt::NoFocus);
}

TEST_F(PlateFixture, DoubleClickAsksForFullScreen) {
  CardView view(host, "#0EA5E9");
  view.set_card(occ());
  show_view(view);
  QSignalSpy full(&view, &CardView::toggle_fullscreen);
  QTest::mouseDClick(&plate_of(view), Qt::LeftButton);
  EXPECT_EQ(full.count(), 1);
}

// Unlike occ(), these cards have no type and no masks, and they keep their answer under "reponse".
FicheRef atlas_card_of(const QString& plate, const char* question, const char* reponse) {
  return make_fiche(Json{{"question", question},
                         {"reponse", reponse},
                         {"image_path", plate.toStdString()},
                         {"tags", {"Anatomie_Sollvanta"}}});
}

TEST_F(PlateFixture, AtlasPanelShowsPositionQuestionAndAnswer) {
  auto legend = atlas_card_of(plate, "Légendez la planche : Cœur", "1. Aorte\n2. Veine cave");
  auto n3 = atlas_card_of(plate, "Cœur\nvue antérieure\nQue désigne le n° 3 ?", "Aorte\n\nSource : atlas");
  // The list is out of order, but the position follows the plate: the legend card comes first,
  // then n° 1, 2, 3 and 4, which makes n° 3 the fourth of 5.
  host.cards["Atlas"]->assign({n3, atlas_card_of(plate, "n°1", "x"), legend, atlas_card_of(plate, "n°2", "y"),
                               atlas_card_of(plate, "n°4", "z")});
  host.cfg = {{"shortcut_name", "Barre Espace (space)"}};
  CardView view(host, "#0EA5E9");
  view.set_card(n3);
  const QWidget* page = view.parts().page;
  EXPECT_EQ(plate_of(view).fit_factor, ATLAS_FIT);
  EXPECT_TRUE(testing::label_with(page, "Fiche 4 / 5 de cette planche"));
  auto* bar = page->findChild<QProgressBar*>();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->maximum(), 5);
  EXPECT_TRUE(bar->styleSheet().contains("#0EA5E9"));
  // The last line of the question is the question proper; the lines before it are joined with a
  // space into a title.
  EXPECT_TRUE(testing::label_with(page, "Cœur vue antérieure"));
  EXPECT_TRUE(testing::label_with(page, "Que désigne le n° 3\u00A0?"));
  EXPECT_EQ(view.parts().hint->text(), "Barre Espace pour révéler");
  EXPECT_FALSE(view.parts().answer_block->isVisibleTo(page));
  // The answer label already exists before the reveal; its block is merely hidden, so turning the
  // card has nothing to build.
  const QLabel* answer = testing::label_with(page, "Aorte");
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->styleSheet().contains(host.color("success")));
  EXPECT_TRUE(testing::label_with(page, "Source : atlas"));
  // Set before the card is turned, this zoom must survive both reveal() and toggle(), which keep
  // the same page.
  view.change_zoom(1);
  view.reveal();
  EXPECT_TRUE(view.parts().answer_block->isVisibleTo(page));
  EXPECT_FALSE(view.parts().hint->isVisibleTo(page));
  view.toggle();
  EXPECT_EQ(plate_of(view).zoom, 1);
  EXPECT_EQ(view.parts().page, page);

  view.set_card(legend, true);
  EXPECT_TRUE(testing::label_with(view.parts().page, "Légendez la planche"));
  // The two-line answer is laid out in a scroll area as selectable text, without the success
  // colour that the short answer above carries.
  auto* scroll = view.parts().answer_block->findChild<QScrollArea*>();
  ASSERT_TRUE(scroll);
  auto* body = qobject_cast<QLabel*>(scroll->widget());
  ASSERT_TRUE(body);
  EXPECT_EQ(body->text(), "1. Aorte\n2. Veine cave");
  EXPECT_TRUE(body->textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_FALSE(body->styleSheet().contains(host.color("success")));
}

TEST_F(PlateFixture, AtlasPlateAloneHasNoPosition) {
  auto only = atlas_card_of(plate, "Que désigne le n°1 ?", "Aorte");
  host.cards["Atlas"]->push_back(only);
  CardView view(host, "#0EA5E9");
  view.set_card(only);
  // A single card would read 1 / 1, so neither the bar nor the position label is made.
  EXPECT_FALSE(view.parts().page->findChild<QProgressBar*>());
  for (const QString& t : testing::label_texts(view.parts().page)) EXPECT_FALSE(t.startsWith("Fiche "));
}

}  // namespace
}  // namespace korvane
