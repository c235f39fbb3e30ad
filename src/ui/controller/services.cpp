/*
 * Registers windows in the services table, turning a fixed menu text into a function so that both
 * forms end in one place.
 */
#include "ui/controller/services.h"

namespace korvane {

void add_window(ControllerServices& s, const std::string& key,
                std::function<void(KorvaneApp&, QWidget* parent)> open, QString menu_text) {
  std::function<QString(KorvaneApp&)> text;
  // An empty text leaves the function empty: the window has no menu line.
  if (!menu_text.isEmpty()) text = [menu_text](KorvaneApp&) { return menu_text; };
  add_window(s, key, std::move(open), std::move(text));
}

void add_window(ControllerServices& s, const std::string& key,
                std::function<void(KorvaneApp&, QWidget* parent)> open,
                std::function<QString(KorvaneApp&)> menu_text) {
  // Registering a key again replaces its entry.
  s.windows[key] = WindowEntry{std::move(open), std::move(menu_text)};
}

}  // namespace korvane
