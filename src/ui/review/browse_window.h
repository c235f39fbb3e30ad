#pragma once

#include <optional>
#include <string>

#include "core/review/browse_session.h"
#include "ui/review/review_window.h"

namespace korvane {

// Free browsing ("Mode Libre"): a fixed list of cards walked in order, forwards and backwards,
// wrapping at both ends, without grades. The list is the module's own list when nothing narrowed
// it (a card removed from the module is gone from the window at once), else the window's own.
class BrowseWindow : public ReviewWindow {
  Q_OBJECT
 public:
  BrowseWindow(ReviewHost& app, const std::string& module, FicheListRef fiches, int pos = 0,
               std::optional<QString> label_text = std::nullopt, bool keyword = false,
               std::optional<FicheIds> table_ids = std::nullopt,
               std::optional<QString> table_label = std::nullopt);

  FicheRef current_fiche() const override;
  void update_card(bool reset = true);
  void next_card();
  void prev_card();
  FicheList upcoming(int n) const override;
  void after_edit(const FicheRef& fiche) override;
  void clear_keyword();

  // The walk on screen.
  BrowseSession session;
  QPushButton* face_btn = nullptr;
};

}  // namespace korvane
