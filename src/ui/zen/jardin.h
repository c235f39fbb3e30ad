#pragma once

// The "Jardin zen" window: a large modal window around the sand, its tools, the two buttons that
// smooth or clear the sand, the bamboo tune's box and the way back to the cards. However it
// closes, the chosen music comes back, the garden is written and the tune's choice is kept.

#include <QString>
#include <optional>
#include <string>

#include "core/storage/fiche.h"
#include "ui/zen/sand_view.h"

class QWidget;

namespace korvane {

class Theme;

inline constexpr const char* BAMBOU = "zen_bambou";

// What the garden window needs of the program around it.
class ZenHost {
 public:
  virtual ~ZenHost() = default;
  virtual const Theme& theme() const = 0;
  virtual Json& config() = 0;
  virtual void save_config(QWidget* parent) = 0;
  // The main window: parent of the window when none is given.
  virtual QWidget* main_window() const = 0;
  // The data folder the garden file lives in (empty: none).
  virtual std::string data_dir() const = 0;
  // Whether the bamboo tune is shipped.
  virtual bool tune_exists() const = 0;
  // Plays track in place of the chosen music; none gives the chosen music back.
  virtual void borrow(std::optional<std::string> track) = 0;
  // An entry in the error journal.
  virtual void journal(const std::string& entry) = 0;
  // The source of the laid items' seeds; empty: the system's.
  virtual SandView::Entropy entropy() const { return {}; }
};

// The style of the tool buttons, built from the palette.
QString tool_sheet(const Theme& theme);

// Opens the window modally (through the dialogs kit's runner) and returns once it has closed.
void jardin_dialog(ZenHost& host, QWidget* parent = nullptr);

}  // namespace korvane
