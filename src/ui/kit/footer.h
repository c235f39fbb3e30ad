#pragma once

// The row that ends the home page and the dashboard alike: the "Menu & outils" button blended into
// the backdrop at the lower left, and the legal mention in a small pill centred in the row.

#include <QString>
#include <functional>
#include <utility>

class QHBoxLayout;
class QPushButton;

namespace korvane {

class Theme;

struct LegalMention {
  QString short_text;  // on the pill, one line
  QString long_text;   // its tooltip
};

// A new row without a parent (the caller's layout takes it) and its menu button, which runs
// on_menu on every click. Colours are the theme's at the call; nothing is kept.
std::pair<QHBoxLayout*, QPushButton*> bottom_bar(const Theme& theme, std::function<void()> on_menu,
                                                 const LegalMention& legal);

}  // namespace korvane
