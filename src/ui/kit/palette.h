#pragma once

// Choosing a colour: the twelve colours of the grid, their swatches, the grid menu (with the full
// colour chooser and the default entry) and the split colour button that remembers the last colour.
// A colour travels as "#RRGGBB" in upper case; none stands for the normal text colour.

#include <QIcon>
#include <QMenu>
#include <QString>
#include <QToolButton>
#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace korvane {

using OptColor = std::optional<QString>;

struct PaletteColor {
  const char* hex;
  const char* label;
};
inline constexpr int PALETTE_COLS = 6;
extern const std::array<PaletteColor, 12> COLORS;

QIcon swatch_icon(const QString& hexcol, int size = 16, bool bar = false);

// A new menu holding the grid; on_pick runs after the menu has closed, once per choice.
QMenu* palette_menu(QWidget* parent, std::function<void(const OptColor&)> on_pick, bool allow_default = true);

// The grid inside a palette menu.
class ColorGrid : public QWidget {
  Q_OBJECT
 public:
  explicit ColorGrid(bool allow_default, QWidget* parent = nullptr);
 signals:
  void picked(const OptColor& col);

 private:
  // The full colour chooser behind "Autre couleur…".
  void _custom();
};

class ColorButton : public QToolButton {
  Q_OBJECT
 public:
  explicit ColorButton(QWidget* parent = nullptr);
  // The last colour used, shared by every colour button of the run.
  static QString last;
 signals:
  void color_chosen(const OptColor& col);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // A choice from the menu: a colour becomes the last one.
  void _pick(const OptColor& col);
  // The swatch and tooltip of the last colour.
  void _refresh();
};

}  // namespace korvane
