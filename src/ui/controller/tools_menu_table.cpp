/*
 * Holds the layout of the tools popup as a fixed tree of lines and turns it into what the menu
 * shows. The table names windows only by key; resolve looks each key up in the app's registered
 * windows to get its current text, while collect walks the same tree for the keys alone. A new
 * window therefore needs both a registration with a menu text and a line here.
 */
#include "ui/controller/tools_menu_table.h"

#include "ui/controller/korvane_app.h"

namespace korvane {

namespace {

using Kind = ToolsMenuItem::Kind;

ToolsMenuItem head(const char* text) {
  // The labels are UTF-8 literals with accents and emoji, hence the explicit decoding.
  return {Kind::head, QString::fromUtf8(text), {}, {}};
}
ToolsMenuItem window(const char* key) {
  return {Kind::entry, {}, key, {}};
}
ToolsMenuItem own(Kind kind) {
  return {kind, {}, {}, {}};
}
ToolsMenuItem submenu(const char* text, std::vector<ToolsMenuItem> items) {
  return {Kind::submenu, QString::fromUtf8(text), {}, std::move(items)};
}

const std::vector<ToolsMenuItem>& table() {
  // Built on the first call and then shared, so callers get a reference that stays valid.
  static const std::vector<ToolsMenuItem> t = {
      head("PRODUCTIVITÉ"),
      window("cours"),
      window("chrono"),
      window("todo"),
      window("calendar"),
      window("ai"),
      window("regularity"),
      own(Kind::separator),
      head("RÉVISION"),
      window("srs_settings"),
      window("srs_stats"),
      own(Kind::separator),
      head("CARTES"),
      window("import"),
      window("export"),
      window("backup"),
      window("auto_backup"),
      window("restore"),
      own(Kind::separator),
      head("APPLICATION"),
      own(Kind::display),
      window("pet"),
      window("profile"),
      window("connexion"),
      own(Kind::companion),
      submenu("☕  Pause", {window("jardin"), window("minijeu"), own(Kind::separator), own(Kind::pause_hint)}),
      own(Kind::music),
      submenu("❓  Aide et à propos", {window("help"), window("shortcuts"), window("tour"), window("about")}),
  };
  return t;
}

std::vector<ToolsMenuItem> resolve(KorvaneApp& app, const std::vector<ToolsMenuItem>& lines) {
  std::vector<ToolsMenuItem> out;
  for (const ToolsMenuItem& line : lines) {
    if (line.kind == Kind::submenu) {
      // A submenu is resolved by the same rules and kept even if all its entries drop out.
      out.push_back({Kind::submenu, line.text, {}, resolve(app, line.items)});
      continue;
    }
    if (line.kind != Kind::entry) {
      out.push_back(line);
      continue;
    }
    auto it = app.services.windows.find(line.key);
    // Only the entry itself is dropped; the headings and separators around it stay.
    if (it == app.services.windows.end() || !it->second.menu_text) continue;
    out.push_back({Kind::entry, it->second.menu_text(app), line.key, {}});
  }
  return out;
}

void collect(const std::vector<ToolsMenuItem>& lines, std::vector<std::string>& out) {
  for (const ToolsMenuItem& line : lines) {
    if (line.kind == Kind::entry) out.push_back(line.key);
    // Other lines have no items, so this descends only into submenus and keeps the display order:
    // "jardin" and "minijeu" come right after "connexion".
    collect(line.items, out);
  }
}

}  // namespace

std::vector<ToolsMenuItem> tools_menu_items(KorvaneApp& app) {
  return resolve(app, table());
}

std::vector<std::string> tools_menu_keys() {
  std::vector<std::string> out;
  collect(table(), out);
  return out;
}

}  // namespace korvane
