/*
 * Resolves a theme name to its palette, then fills one SkyColours from it. Border, text and
 * gradient come from palette roles, except that a Medina variant replaces the gradient's top; the
 * scenery takes fixed colours chosen by the Medina variant, one named theme and the dark flag.
 * Where several of those tests hold, the first in the chain wins, so their order matters.
 */
#include "art/sky/colours.h"

#include "core/theme/palettes.h"

namespace korvane::sky {

namespace {

QColor rgba(int r, int g, int b, int a) {
  return QColor(r, g, b, a);
}

QColor hex(const char* text) {
  return QColor(QString::fromLatin1(text));
}

std::vector<QColor> hexes(std::initializer_list<const char*> texts) {
  std::vector<QColor> out;
  for (const char* t : texts) out.push_back(hex(t));
  return out;
}

}  // namespace

SkyColours sky_colours(const std::string& theme) {
  const std::string name = checked_theme_name(theme);
  const Json& pal = PALETTES().at(name);
  // A role absent from the palette reads as black.
  const auto role = [&](const char* key) { return pal.value(key, std::string("#000000")); };

  SkyColours c;
  c.dark = DARK_THEMES().count(name) > 0;
  c.medina = pal.value("medina", std::string());
  const bool prestige_blanc = name == "prestige_blanc";
  // These two flags look at the palette's medina entry, not at the theme's name, which can itself
  // be "clair".
  const bool clair = c.medina == "clair";
  const bool nuit = c.medina == "nuit";

  c.top = QColor(QString::fromStdString(blend(role("bg_panel"), role("accent"), c.dark ? 0.3 : 0.2)));
  if (clair) c.top = hex("#BFDDF2");
  if (nuit) c.top = hex("#0E2A44");
  c.bottom = QColor(QString::fromStdString(role("bg_panel")));
  c.border = QColor(QString::fromStdString(role("border")));
  // Copied from bottom, so bottom must be set first; 190 of 255 leaves the pill about three
  // quarters opaque.
  c.pill = c.bottom;
  c.pill.setAlpha(190);
  c.text_col = QColor(QString::fromStdString(role("fg_muted")));

  // nuit is tested before dark so that its fainter clouds win when both hold. CloudSprites scales
  // the alpha it is given by size: 235 becomes about 129 at factor 0.6 and stays 235 at 1.25.
  c.cloud = nuit ? rgba(203, 213, 225, 45) : c.dark ? rgba(203, 213, 225, 70) : rgba(255, 255, 255, 235);

  if (clair) {
    c.hill_cols = {hex("#CFE3BC"), hex("#AACD92"), hex("#82B26F")};
  } else if (nuit) {
    c.hill_cols = {hex("#123044"), hex("#0E2536"), hex("#0A1A28")};
  } else if (prestige_blanc) {
    c.hill_cols = {hex("#EADDB4"), hex("#DCC68C"), hex("#C9AD66")};
  } else if (c.dark) {
    c.hill_cols = {hex("#22384A"), hex("#1B2F3F"), hex("#142433")};
  } else {
    c.hill_cols = {hex("#B9DFB0"), hex("#8FCB86"), hex("#5FAE5E")};
  }
  c.mountain_col = c.dark ? hex("#1D3245") : hex("#A9C2D6");
  c.snow_col = c.dark ? rgba(143, 163, 184, 150) : hex("#F5F8FB");

  if (prestige_blanc) {
    c.leaf_cols = hexes({"#C9A54E", "#E0B84F", "#B3121F", "#8BC34A"});
  } else if (clair) {
    c.leaf_cols = hexes({"#82B26F", "#AACD92", "#F5F0E1", "#E6A23C"});
  } else if (nuit) {
    c.leaf_cols = hexes({"#4E7D6A", "#B7832F", "#6E8B7A"});
  } else if (c.dark) {
    c.leaf_cols = hexes({"#5E8A68", "#7D9B6A", "#9C8452"});
  } else {
    c.leaf_cols = hexes({"#4CAF50", "#8BC34A", "#F2A93B", "#E07B39"});
  }

  c.bird_col = c.dark ? rgba(203, 213, 225, 170) : hex("#3F4C5C");
  if (c.dark) {
    c.cat_cols = {hex("#0B1621"), hex("#0B1621")};
  } else {
    c.cat_cols = {hex("#E8913A"), hex("#34343F")};
  }
  c.eye_col = c.dark ? hex("#FACC15") : hex("#2F7D32");

  // Outside the two Medina variants these four stay default-constructed, invalid colours, so only
  // Medina drawing can rely on them.
  if (clair) {
    c.city_col = hex("#FBF8F1");
    c.city_shade = hex("#E4E8EC");
    c.city_open = hex("#2F6E99");
    c.zellige = hex("#1F8A70");
  } else if (nuit) {
    c.city_col = hex("#16324A");
    c.city_shade = hex("#112A3F");
    c.city_open = hex("#F2C46D");
    c.zellige = hex("#2DD4BF");
  }
  c.caption_font.setPixelSize(12);
  return c;
}

}  // namespace korvane::sky
