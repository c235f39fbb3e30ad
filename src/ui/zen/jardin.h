#pragma once

// The "Jardin zen" window: a large modal window around the sand, its tools, the two buttons that
// smooth or clear the sand, the bamboo tune's box and the way back to the cards. However it
// closes, the chosen music comes back, the garden is written and the tune's choice is kept.

#include <QString>
#include <optional>
#include <string>

#include "core/storage/fiche.h"
#include "ui/kit/app_host.h"
#include "ui/zen/sand_view.h"

class QWidget;

namespace korvane {

inline constexpr const char* BAMBOU = "zen_bambou";

// What the garden window needs of the program around it; the main window is the parent of the
// window when none is given.
class ZenHost : public AppHost {
 public:
  // The configuration that keeps the tune's choice, and its saving; by default the state's.
  virtual Json& config();
  virtual void save_config(QWidget* parent);
  // The data folder the garden file lives in (empty: none); by default the state's.
  virtual std::string data_dir() const;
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
