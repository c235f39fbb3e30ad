/*
 * Builds the theme tables, settles which theme a configured name opens, and mixes hex colours.
 * Compact rows of colours are turned into one JSON record per theme, then some of these receive
 * gradients, logos and special marks. Each table is a function-local static, built on first use
 * and handed out by const reference. Theme identifiers tie the tables together: labels, dark
 * themes and replacements repeat the palette keys by hand, and no code checks that they agree.
 */
#include "core/theme/palettes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace korvane {
namespace {

// One theme before it becomes JSON; a colour's role is given only by its position, matched with
// ROLE_NAMES.
struct Row {
  const char* id;
  std::array<const char*, 10> roles;
};

// Reordering these names without reordering every row would silently give colours to the wrong
// roles. A row with too few colours still compiles, its last entries being null pointers.
constexpr std::array<const char*, 10> ROLE_NAMES = {"bg_main",  "bg_panel", "bg_sidebar", "fg_text",
                                                    "fg_muted", "accent",   "success",    "warning",
                                                    "danger",   "border"};

constexpr std::array<Row, 10> ROWS = {{
    {"clair",
     {"#F8FAFC", "#FFFFFF", "#F1F5F9", "#0F172A", "#64748B", "#0EA5E9", "#10B981", "#F59E0B", "#EF4444",
      "#E2E8F0"}},
    {"sombre",
     {"#0F172A", "#1E293B", "#090D16", "#F8FAFC", "#94A3B8", "#38BDF8", "#34D399", "#FBBF24", "#F87171",
      "#334155"}},
    {"gradient_aurora",
     {"#F8FBFF", "#FFFFFF", "#F1F7FD", "#0F172A", "#475569", "#0369A1", "#10B981", "#F59E0B", "#EF4444",
      "#D3E2EF"}},
    {"gradient_ocean",
     {"#F8FBFF", "#FFFFFF", "#EEF5FD", "#0F172A", "#475569", "#1D4ED8", "#10B981", "#F59E0B", "#EF4444",
      "#CBD9EE"}},
    {"gradient_sunset",
     {"#FFFAF8", "#FFFFFF", "#FFF1EE", "#2A1232", "#6B5876", "#E11D48", "#10B981", "#F59E0B", "#DC2626",
      "#F5D0D0"}},
    {"gradient_emerald",
     {"#F7FDFB", "#FFFFFF", "#E6FAF3", "#052E2B", "#3F6B63", "#047857", "#10B981", "#D97706", "#DC2626",
      "#BFE8DA"}},
    {"gradient_midnight",
     {"#111B33", "#16213A", "#0D1526", "#E5EDFA", "#9FB0CC", "#3B82F6", "#34D399", "#FBBF24", "#F87171",
      "#27365A"}},
    {"prestige_blanc",
     {"#FCFAF5", "#FFFFFF", "#F5F0E4", "#1B1712", "#6F6450", "#B0852A", "#16A34A", "#C98A12", "#C1121F",
      "#E2D3A8"}},
    {"medina_clair",
     {"#F6FAFD", "#FFFFFF", "#EEF5FA", "#14212B", "#55687A", "#1F6F99", "#1F8A70", "#C2410C", "#B91C1C",
      "#D5E3EE"}},
    {"medina_nuit",
     {"#0B1A2B", "#122438", "#08131F", "#F4EBD8", "#B7A88A", "#D4A853", "#34D399", "#F2C46D", "#F87171",
      "#2A3F57"}},
}};

Json build_palettes() {
  Json all = Json::object();
  for (const Row& row : ROWS) {
    Json p = Json::object();
    for (size_t i = 0; i < ROLE_NAMES.size(); ++i) p[ROLE_NAMES[i]] = row.roles[i];
    all[row.id] = std::move(p);
  }
  // Indexing with `all[id]` creates a missing entry, so a mistyped id would add a theme holding
  // decorations but no colour roles, and checked_theme_name would accept it.
  auto decorate = [&](const char* id, Json gradient, Json logo) {
    all[id]["gradient"] = std::move(gradient);
    all[id]["logo"] = std::move(logo);
  };
  // A braced list of plain strings becomes a JSON array; only a list made wholly of pairs led by a
  // string, as in THEME_LABELS, becomes an object.
  decorate("gradient_aurora", {"#BAE6FD", "#93C5FD", "#C4B5FD"}, {"#0EA5E9", "#6366F1"});
  decorate("gradient_ocean", {"#38BDF8", "#2563EB", "#1E3A8A"}, {"#38BDF8", "#1D4ED8"});
  decorate("gradient_sunset", {"#FDBA74", "#FB7185", "#C084FC"}, {"#FB923C", "#E11D48"});
  decorate("gradient_emerald", {"#6EE7B7", "#10B981", "#065F46"}, {"#34D399", "#047857"});
  decorate("gradient_midnight", {"#0B1220", "#16296B", "#3B3FA8"}, {"#38BDF8", "#6366F1"});
  decorate("prestige_blanc", {"#FFFFFF", "#F2E8CF", "#D7BC7C"}, {"#F8DE8A", "#A9781C"});
  decorate("medina_clair", {"#EAF4FB", "#D6E9F5", "#BCD8EC"}, {"#4FA3D1", "#1F6F99"});
  decorate("medina_nuit", {"#06101C", "#0E2A3D", "#164E4A"}, {"#F2D48A", "#B7832F"});
  all["prestige_blanc"]["prestige"] = "blanc";
  all["prestige_blanc"]["on_accent"] = "#FFFFFF";
  all["medina_clair"]["medina"] = "clair";
  all["medina_nuit"]["medina"] = "nuit";
  all["medina_nuit"]["on_accent"] = "#1A1206";
  return all;
}

// Reads the two hex digits at `at` as 0 to 255, in either case: "1F" gives 1 * 16 + 15 = 31. A
// missing digit counts as -1, like a wrong character, so short texts throw too.
int hex_pair(std::string_view s, size_t at) {
  auto digit = [](char ch) -> int {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
  };
  int hi = at < s.size() ? digit(s[at]) : -1;
  int lo = at + 1 < s.size() ? digit(s[at + 1]) : -1;
  if (hi < 0 || lo < 0) {
    throw std::invalid_argument("couleur invalide : " + std::string(s));
  }
  return hi * 16 + lo;
}

// A text that is empty or only '#' leaves no digits, and the first hex_pair throws. The short form
// "#FFF" throws at the second pair, which lacks a digit.
std::array<int, 3> rgb(std::string_view hex_color) {
  size_t start = hex_color.find_first_not_of('#');
  std::string_view digits = start == std::string_view::npos ? std::string_view{} : hex_color.substr(start);
  return {hex_pair(digits, 0), hex_pair(digits, 2), hex_pair(digits, 4)};
}

}  // namespace

const Json& PALETTES() {
  static const Json palettes = build_palettes();
  return palettes;
}

const Json& THEME_LABELS() {
  static const Json labels = {
      {"clair", "\u2600\uFE0F Clinique (Clair)"},
      {"sombre", "\U0001F319 Garde de Nuit (Sombre)"},
      {"gradient_aurora", "\u2728 Aurore (d\u00E9grad\u00E9)"},
      {"gradient_ocean", "\U0001F30A Oc\u00E9an profond (d\u00E9grad\u00E9)"},
      {"gradient_sunset", "\U0001F305 Couchant (d\u00E9grad\u00E9)"},
      {"gradient_emerald", "\U0001F33F \u00C9meraude (d\u00E9grad\u00E9)"},
      {"gradient_midnight", "\U0001F30C Minuit bleu (d\u00E9grad\u00E9)"},
      {"prestige_blanc", "\U0001F451 Prestige \u2014 blanc & or"},
      {"medina_clair", "\U0001F54C M\u00E9dina \u2014 clair"},
      {"medina_nuit", "\U0001F319 M\u00E9dina \u2014 nuit"},
  };
  return labels;
}

// Listed by hand rather than worked out from the background colours, so a new dark palette must be
// added here too.
const std::set<std::string>& DARK_THEMES() {
  static const std::set<std::string> dark = {"sombre", "gradient_midnight", "medina_nuit"};
  return dark;
}

const std::map<std::string, std::string>& REMOVED_THEMES() {
  static const std::map<std::string, std::string> removed = {{"prestige_noir", "sombre"}};
  return removed;
}

// Existing palettes win over the replacement table. A replacement is returned without a second
// lookup, so it must itself be a palette key: "prestige_noir" gives "sombre".
std::string checked_theme_name(std::string_view configured) {
  std::string name(configured);
  if (PALETTES().contains(name)) return name;
  auto it = REMOVED_THEMES().find(name);
  if (it != REMOVED_THEMES().end()) return it->second;
  return DEFAULT_THEME;
}

std::string blend(std::string_view color_a, std::string_view color_b, double t) {
  std::array<int, 3> a = rgb(color_a);
  std::array<int, 3> b = rgb(color_b);
  // Exactly '#', six digits and the closing null; the clamp below keeps each channel to two
  // digits, so the text fits.
  char out[8];
  int ch[3];
  for (int i = 0; i < 3; ++i) {
    // Halfway from 00 to FF is 127.5, truncated to 127 and written 7F.
    double v = std::trunc(a[i] + (b[i] - a[i]) * t);
    // A share outside 0..1 extrapolates; the channel is held inside a valid colour.
    ch[i] = static_cast<int>(std::clamp(v, 0.0, 255.0));
  }
  std::snprintf(out, sizeof out, "#%02X%02X%02X", ch[0], ch[1], ch[2]);
  return out;
}

}  // namespace korvane
