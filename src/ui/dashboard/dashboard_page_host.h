#pragma once

// What the small widgets of the dashboard's frame (the two drag bars, the sidebar's edge handle
// and the form drawer) need of the page that holds them. The page implements it; tests give a
// recording double. Everything runs on the GUI thread.

#include <optional>

#include "core/storage/fiche.h"

namespace korvane {

class Theme;

class DashboardPageHost {
 public:
  virtual ~DashboardPageHost() = default;

  // The run's configuration map; the grips write their key into it, then call save_config().
  virtual Json& config() = 0;
  // Writes the whole configuration at once; a failure is shown over the page, never raised.
  virtual void save_config() = 0;
  // The active theme, read afresh at every paint.
  virtual const Theme& theme() const = 0;

  // ---- the card table's rows
  // The remembered number of visible rows ("table_rows", at least TABLE_ROWS_MIN).
  virtual int table_rows() const = 0;
  // The height in px of one row of the card table.
  virtual int row_h() const = 0;
  // The number of whole rows that fit below the table's top, at least 1.
  virtual int max_table_rows() const = 0;
  // Gives the table's frame the height of that many rows (none: table_rows()); ignored while the
  // table is not shown as rows.
  virtual void apply_table_rows(std::optional<int> rows) = 0;

  // ---- the "Nouvelle fiche" panel linked to the table's bottom
  virtual bool panel_synced() const = 0;
  // The linked drag: the table takes the rows whose frame height is nearest to h.
  virtual void drag_table_to(int h) = 0;
  // End of a linked drag: stores its row count, when there is one, and saves the configuration.
  virtual void save_table_rows() = 0;

  // ---- the sidebar
  virtual bool pinned() const = 0;
  // Slides the sidebar in over the page (nothing while pinned or already out).
  virtual void reveal_sidebar() = 0;
};

}  // namespace korvane
