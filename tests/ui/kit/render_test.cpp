/*
 * Builds the kit's widgets, the splash and the brand artwork, draws them into images, and checks
 * sizes, rectangles and single pixels rather than whole pictures. The palette test loops over the
 * themes: it puts a theme's style sheet on the application, shows a sample window and grabs it.
 * That sheet is shared by the whole process, so the test clears it at the end. The splash test
 * moves one object's progress forward step by step, so its checks depend on their order.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QProgressBar>
#include <QStyleFactory>
#include <QVBoxLayout>

#include "../../support/event_loop.h"
#include "art/brand/artwork.h"
#include "core/storage/constants.h"
#include "ui/kit/splash.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

// Renders the kit's widgets under every palette's style sheet. With SOLLVANTA_RENDER_DIR set the
// pictures are kept there as PNG for a look; the test itself checks the colours that matter.
QString render_dir() {
  // An unset variable reads as an empty string, which callers take as "save nothing". The folder
  // is made here because saving an image does not create missing folders.
  QString dir = qEnvironmentVariable("SOLLVANTA_RENDER_DIR");
  if (!dir.isEmpty()) QDir().mkpath(dir);
  return dir;
}

// The caller owns the returned window. The card belongs to it through the parent chain, so
// card_out is valid only while the window lives.
QWidget* showcase(const Theme& th, QFrame** card_out) {
  auto* win = new QMainWindow;
  auto* central = new QWidget;
  auto* outer = new QVBoxLayout(central);
  auto* card = new Card;
  *card_out = card;
  auto* lay = new QVBoxLayout(card);
  lay->setContentsMargins(18, 16, 18, 16);
  lay->addWidget(label(QString::fromStdString(THEME_LABELS()[th.name()].get<std::string>()),
                       {.size = 18, .weight = "bold"}));
  QLabel* muted = label("Texte secondaire \u2014 <b>jamais du HTML</b>", {.size = 12});
  muted->setObjectName("Muted");
  lay->addWidget(muted);
  auto* row = new QHBoxLayout;
  row->addWidget(ghost_button("\u2715  D\u00E9s\u00E9lectionner"));
  QPushButton* checked = ghost_button("\u2B50 Favoris");
  checked->setCheckable(true);
  checked->setChecked(true);
  row->addWidget(checked);
  row->addWidget(color_button("\U0001F9E0  R\u00E9viser maintenant", th.role("accent")));
  row->addWidget(color_button("Supprimer", RED));
  lay->addLayout(row);
  auto* chips = new QHBoxLayout;
  auto* chip = new Chip("fiches dues", th.role("accent"), th.tint(th.role("accent")));
  chip->set(42);
  chips->addWidget(chip);
  chips->addWidget(new QLineEdit("Recherche"));
  chips->addWidget(new QCheckBox("Case"));
  lay->addLayout(chips);
  auto* bar = new QProgressBar;
  bar->setValue(60);
  lay->addWidget(bar);
  outer->addWidget(card);
  win->setCentralWidget(central);
  win->resize(640, 260);
  return win;
}

TEST(Render, EveryPaletteStylesTheKit) {
  // A fixed style keeps the colours independent of the desktop's native one.
  qApp->setStyle(QStyleFactory::create("Fusion"));
  install_font_fallbacks();
  const QString dir = render_dir();
  for (const auto& [name, palette] : PALETTES().items()) {
    Theme th(name);
    qApp->setStyleSheet(stylesheet(th));
    QFrame* card = nullptr;
    std::unique_ptr<QWidget> win(showcase(th, &card));
    win->show();
    // Lets the window be laid out and painted, so that the card has its final geometry when it is
    // mapped below.
    korvane::testing::process_events();
    QImage img = win->grab().toImage();
    if (!dir.isEmpty()) img.save(dir + "/kit_" + QString::fromStdString(name) + ".png");
    // The window background and a point inside the card carry the palette's colours.
    EXPECT_EQ(QColor(img.pixel(3, 3)).name().toUpper(), th.role("bg_main")) << name;
    // Six pixels from the right edge lies within the card's 18-pixel margin, where no child covers
    // the panel colour.
    QPoint inside = card->mapTo(win.get(), QPoint(card->width() - 6, card->height() / 2));
    EXPECT_EQ(QColor(img.pixel(inside * img.devicePixelRatio())).name().toUpper(), th.role("bg_panel"))
        << name;
  }
  qApp->setStyleSheet({});
}

TEST(Render, SplashGeometryAndBar) {
  struct Case {
    QSize logo;
    double dpr;
    QSize splash;
    QRectF track;
  };
  // The splash is 26 taller than the logo's logical height and at least 150 wide: 240 pixels at
  // ratio 2 count as 120, giving 150 by 146. The track keeps 15 free on both sides and starts 9
  // above the bottom, here at 137.
  const Case cases[] = {
      {{240, 240}, 2, {150, 146}, {15, 137, 120, 5}},
      {{100, 100}, 1, {150, 126}, {15, 117, 120, 5}},
      {{200, 80}, 1, {200, 106}, {15, 97, 170, 5}},
      {{0, 0}, 1, {150, 26}, {15, 17, 120, 5}},
  };
  for (const Case& c : cases) {
    QPixmap logo(c.logo);
    logo.setDevicePixelRatio(c.dpr);
    logo.fill(Qt::red);
    std::unique_ptr<Splash> s(make_splash(logo));
    EXPECT_EQ(s->logical_size(), c.splash);
    EXPECT_EQ(s->track_rect(), c.track);
  }
  std::unique_ptr<Splash> s(make_splash(logo_pixmap(BRAND_STOPS(), 120, 34)));
  // The 150 by 146 splash is stored at two device pixels per logical one.
  EXPECT_EQ(s->pixmap().size(), QSize(300, 292));
  s->set_progress(0.005);
  EXPECT_EQ(s->progress(), 0.0);
  s->set_progress(0.01);
  // One hundredth of 120 is 1.2, but the fill comes out 5 wide, as wide as the track is high.
  EXPECT_EQ(s->fill_rect().width(), 5.0);
  s->set_progress(0.5);
  EXPECT_EQ(s->fill_rect().width(), 60.0);
  // Progress does not run backwards: 0.3 after 0.5 is ignored.
  s->set_progress(0.3);
  EXPECT_EQ(s->progress(), 0.5);
  s->set_progress(15.0 / 16);
  s->setAttribute(Qt::WA_TranslucentBackground);
  s->show();
  korvane::testing::process_events();
  QImage img = s->grab().toImage();
  if (!render_dir().isEmpty()) img.save(render_dir() + "/splash.png");
  const double dpr = img.devicePixelRatio();
  // The bar's left end is the gradient's first colour, the track's far end stays grey.
  QColor left(img.pixel(QPoint(20, 139) * dpr));
  EXPECT_GT(left.blue(), 200);
  EXPECT_LT(left.red(), 80);
  s->set_progress(17.0 / 16);
  EXPECT_EQ(s->progress(), 1.0);
  EXPECT_EQ(s->fill_rect().width(), 120.0);
}

TEST(Artwork, LogoIconTileAndGradient) {
  QPixmap logo = logo_pixmap();
  EXPECT_EQ(logo.size(), QSize(76, 76));
  EXPECT_EQ(logo.devicePixelRatio(), 2.0);
  // 34 × 1.25 is 42.5, and the width comes out as 42.
  EXPECT_EQ(logo_pixmap({}, 34, 0, 1.25).width(), 42);
  QImage img = logo.toImage();
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);                  // outside the rounded corner
  EXPECT_EQ(QColor(img.pixel(24, 24)), QColor("white"));  // on the left ear tube (x 20, y 20 of 64)
  const QList<QSize> sizes = app_icon().availableSizes();
  EXPECT_EQ(sizes.size(), 7);
  EXPECT_TRUE(sizes.contains(QSize(256, 256)));

  // The reference is read again after another tile has been drawn, so the cache must not move its
  // entries.
  const QPixmap& a = zellige_tile("#1F6F99", 0.1);
  const int drawn = zellige_tiles_drawn();
  EXPECT_EQ(&zellige_tile("#1F6F99", 0.1), &a);
  EXPECT_EQ(zellige_tiles_drawn(), drawn);
  zellige_tile("#1F6F99", 0.09);
  EXPECT_EQ(zellige_tiles_drawn(), drawn + 1);
  EXPECT_EQ(a.size(), QSize(64, 64));

  QImage g(30, 10, QImage::Format_ARGB32);
  QPainter p(&g);
  paint_gradient(p, QRect(0, 0, 30, 10), {"#FF0000"});
  // Painting has to end before the image is read. The last pixel shows that a single colour fills
  // the whole rectangle.
  p.end();
  EXPECT_EQ(QColor(g.pixel(29, 9)), QColor("#FF0000"));
}

}  // namespace
}  // namespace korvane
