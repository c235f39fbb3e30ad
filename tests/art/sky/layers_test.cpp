/*
 * Checks how a theme name becomes a colour set and how that set is painted into two cached layers:
 * a background with sun or moon, stars and mountains, and a foreground strip with hills, town and
 * caption pill. The tests request a pair for a width, height and pixel ratio, then read single
 * pixels back and compare them with the colours. The foreground begins fg_top pixels down the sky,
 * so a sky height must lose that offset before it is looked up there. Build counters and cache
 * keys show whether a pair was reused.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "art/sky/colours.h"
#include "art/sky/layers.h"
#include "art/sky/paint_hills.h"
#include "art/sky/paint_medina.h"
#include "core/theme/palettes.h"
#include "sky_probe.h"

namespace korvane::sky {
namespace {

using korvane::testing::at;
using korvane::testing::near_colour;

TEST(SkyColoursTest, ThemesPickTheirScenery) {
  struct Case {
    const char* theme;
    bool dark;
    const char* medina;
    int cloud_alpha;
    const char* back_hill;
    const char* top;
  };
  const Case cases[] = {
      {"clair", false, "", 235, "#b9dfb0", nullptr},
      {"sombre", true, "", 70, "#22384a", nullptr},
      {"prestige_blanc", false, "", 235, "#eaddb4", nullptr},
      {"medina_clair", false, "clair", 235, "#cfe3bc", "#bfddf2"},
      {"medina_nuit", true, "nuit", 45, "#123044", "#0e2a44"},
  };
  for (const Case& c : cases) {
    const SkyColours s = sky_colours(c.theme);
    EXPECT_EQ(s.dark, c.dark) << c.theme;
    EXPECT_EQ(s.medina, c.medina) << c.theme;
    EXPECT_EQ(s.cloud.alpha(), c.cloud_alpha) << c.theme;
    // QColor::name() gives #rrggbb in lower case and drops the alpha, so the table's hill colours
    // have to be lower case as well.
    EXPECT_EQ(s.hill_cols[0].name().toStdString(), c.back_hill) << c.theme;
    // A null top marks a theme whose top colour is not listed in the table; the one for sombre is
    // worked out after the loop.
    if (c.top) {
      EXPECT_EQ(s.top.name().toStdString(), c.top) << c.theme;
    }
    EXPECT_EQ(s.pill.alpha(), 190) << c.theme;
  }
  // Outside the Medina themes the top of the sky is the panel colour moved towards the accent.
  const Json& pal = PALETTES().at("sombre");
  EXPECT_EQ(sky_colours("sombre").top.name().toUpper().toStdString(),
            blend(pal["bg_panel"].get<std::string>(), pal["accent"].get<std::string>(), 0.3));
}

TEST(SkyLayersTest, ForegroundTopForSmallAndLargeHeights) {
  struct Case {
    int h, other, medina;
  };
  // The first column fits 0.66 * h - 22 cut to a whole number: 66 - 22 = 44 at 100, and 23.1 - 22
  // gives 1 at 35. The medina column is never larger, because a layer holding the town may have to
  // start higher up.
  for (const Case c : {Case{34, 0, 0}, Case{35, 1, 0}, Case{100, 44, 10}, Case{400, 242, 233},
                       Case{700, 440, 414}, Case{1000, 638, 594}, Case{1600, 1034, 1034}}) {
    EXPECT_EQ(fg_top(c.h, false), c.other) << c.h;
    EXPECT_EQ(fg_top(c.h, true), c.medina) << c.h;
  }
}

TEST(SkyLayersTest, BuiltOncePerSizeAndRatio) {
  const SkyColours c = sky_colours("clair");
  SkyLayers layers(c, false);
  const auto& first = layers.layers(800, 500, 1.0);
  // The keys are copied before the next request, so the comparison does not depend on what the
  // returned reference shows afterwards. An equal key means the same pixmap contents.
  const qint64 bg = first.bg.cacheKey(), fg = first.fg.cacheKey();
  const auto& again = layers.layers(800, 500, 1.0);
  EXPECT_EQ(again.bg.cacheKey(), bg);
  EXPECT_EQ(again.fg.cacheKey(), fg);
  EXPECT_EQ(layers.builds(), 1);
  EXPECT_EQ(layers.hills().builds(), 1);

  // The ratio alone rebuilds both layers at the new resolution; the hill outlines are reused.
  const auto& hi = layers.layers(801, 500, 1.25);
  EXPECT_EQ(layers.builds(), 2);
  EXPECT_EQ(hi.bg.width(), 1001);
  EXPECT_EQ(hi.bg.height(), 625);
  EXPECT_DOUBLE_EQ(hi.bg.devicePixelRatio(), 1.25);
  EXPECT_EQ(hi.fg.height(), static_cast<int>((500 - fg_top(500, false)) * 1.25));
  layers.layers(801, 500, 1.5);
  EXPECT_EQ(layers.builds(), 3);
  EXPECT_EQ(layers.hills().builds(), 2);  // 800 and 801 wide
  const auto& r15 = layers.layers(801, 500, 1.5);
  EXPECT_EQ(r15.bg.width(), 1201);
  EXPECT_EQ(layers.builds(), 3);
}

// What one theme's background must show. The flags are compared both ways, so false means the
// feature has to be absent, not that it goes unchecked.
struct ThemeCase {
  const char* theme;
  QColor disc;  // at the lit part of the disc
  bool crescent;
  bool stars;
  bool mountains;
};

class SkyLayersThemeTest : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(SkyLayersThemeTest, SunStarsMountainsAndHills) {
  const ThemeCase tc = GetParam();
  const SkyColours c = sky_colours(tc.theme);
  SkyLayers layers(c, false);
  const int w = 800, h = 500;
  const auto& pair = layers.layers(w, h, 1.0);
  const QImage bg = pair.bg.toImage();
  const QPointF sun = sun_point(w, h, false);
  EXPECT_EQ(sun, QPointF(704, 85));

  if (tc.crescent) {
    // The bite leaves the centre dark and the lower-left rim lit.
    EXPECT_TRUE(near_colour(at(bg, sun.x() - 15, sun.y() + 8), tc.disc));
    EXPECT_FALSE(near_colour(at(bg, sun.x(), sun.y()), tc.disc, 40));
  } else {
    EXPECT_TRUE(near_colour(at(bg, sun.x(), sun.y()), tc.disc));
  }

  // The stars depend on the size alone, so the test can work out their places itself and look
  // there, in day themes too.
  const std::vector<Star> stars = night_stars(w, h);
  ASSERT_EQ(stars.size(), 46u);
  int lit = 0;
  for (const Star& st : stars) {
    EXPECT_LE(st.centre.y(), 0.5 * h);
    EXPECT_GE(st.alpha, 70);
    EXPECT_LE(st.alpha, 200);
    const QColor px = at(bg, st.centre.x(), st.centre.y());
    // The reference pixel lies 30 pixels towards the middle at the same height, which keeps it
    // inside the image and at the same level of the sky.
    const QColor sky = at(bg, st.centre.x() < 400 ? st.centre.x() + 30 : st.centre.x() - 30, st.centre.y());
    if (st.radius >= 1.3 && px.red() > sky.red() + 20) ++lit;
  }
  const int big = static_cast<int>(
      std::count_if(stars.begin(), stars.end(), [](const Star& s) { return s.radius >= 1.3; }));
  // A majority of the larger stars decides, so a single disturbed sample does not fail a night
  // theme, and a few bright pixels do not fail a day theme.
  EXPECT_EQ(lit > big / 2, tc.stars) << lit << " of " << big;

  // Inside the first mountain's body, away from its snow and its edges.
  const QColor mountain = at(bg, 200, 300);
  EXPECT_EQ(near_colour(mountain, c.mountain_col), tc.mountains) << mountain.name().toStdString();

  // The front hill's body at the bottom of the foreground layer; nothing above the hill crests.
  const int y0 = layers.fg_top(h);
  EXPECT_TRUE(near_colour(at(pair.fg, 400, h - 5 - y0), c.hill_cols[2]));
  EXPECT_EQ(at(pair.fg, 400, 1).alpha(), 0);
}

// The size in between replaces the stored pair, which the count of 3 proves, so the last image is
// really painted anew. Equal images then show that no random state carries over from one build to
// the next.
TEST_P(SkyLayersThemeTest, StarsStayInPlaceAfterARebuild) {
  const SkyColours c = sky_colours(GetParam().theme);
  SkyLayers layers(c, false);
  const QImage first = layers.layers(640, 400, 1.0).bg.toImage();
  layers.layers(900, 400, 1.0);
  const QImage again = layers.layers(640, 400, 1.0).bg.toImage();
  EXPECT_EQ(layers.builds(), 3);
  EXPECT_EQ(first, again);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique;
// a new theme name has to fit that.
INSTANTIATE_TEST_SUITE_P(Themes, SkyLayersThemeTest,
                         ::testing::Values(ThemeCase{"clair", QColor("#FDE68A"), false, false, true},
                                           ThemeCase{"sombre", QColor("#E2E8F0"), false, false, true},
                                           ThemeCase{"medina_clair", QColor("#FDE68A"), false, false, false},
                                           ThemeCase{"medina_nuit", QColor("#F8E7B5"), true, true, false}),
                         [](const auto& info) { return std::string(info.param.theme); });

TEST(SkyLayersTest, MedinaTownStandsBetweenTheBackAndTheMiddleHill) {
  const SkyColours c = sky_colours("medina_clair");
  SkyLayers layers(c, false);
  const int w = 1000, h = 700;
  const auto& pair = layers.layers(w, h, 1.0);
  const int y0 = layers.fg_top(h);
  const double s = medina_scale(h), base = medina_base(h);
  // The minaret's shaft, near wall colour, well above the hills; its mirror on the right.
  const double tx = 34 * s;
  // The mirror of tx - 10 * s is w - (tx - 10 * s), which is the x used on the next line.
  EXPECT_TRUE(near_colour(at(pair.fg, tx - 10 * s, base - 120 * s - y0), c.city_col));
  EXPECT_TRUE(near_colour(at(pair.fg, w - tx + 10 * s, base - 120 * s - y0), c.city_col));
  // The finial's rod, above the top storey.
  EXPECT_GT(at(pair.fg, tx, base - 190 * s - y0).alpha(), 100);
  // The middle of the sky has no building.
  EXPECT_EQ(at(pair.fg, w / 2.0, base - 150 * s - y0).alpha(), 0);
}

TEST(SkyLayersTest, FramedSkyHasRoundedCornersAndItsCaptionPill) {
  const SkyColours c = sky_colours("clair");
  SkyLayers layers(c, true);
  const auto& pair = layers.layers(800, 500, 1.0);
  EXPECT_EQ(sun_point(800, 500, true), QPointF(730, 52));
  EXPECT_TRUE(near_colour(at(pair.bg, 730, 52), QColor("#FDE68A")));
  EXPECT_EQ(at(pair.bg, 1, 1).alpha(), 0);
  EXPECT_EQ(at(pair.bg, 400, 250).alpha(), 255);
  // Inside the pill, left of the caption's first glyph: the pill blended over the front hill.
  const int y0 = layers.fg_top(500);
  const QColor pill = at(pair.fg, 16, 500 - 24 - y0);
  EXPECT_FALSE(near_colour(pill, c.hill_cols[2], 4));
  EXPECT_TRUE(near_colour(at(pair.fg, 400, 500 - 45 - y0), c.hill_cols[2]));
  // A narrow sky's pill stops 12 pixels from the right edge.
  SkyLayers narrow(c, true);
  // At 120 pixels wide the pill ends at 108, so x = 114 falls in the margin and must show bare
  // hill.
  const auto& np = narrow.layers(120, 300, 1.0);
  const int ny0 = narrow.fg_top(300);
  EXPECT_TRUE(near_colour(at(np.fg, 114, 300 - 24 - ny0), c.hill_cols[2], 4));
}

}  // namespace
}  // namespace korvane::sky
