/*
 * Works out the page's frame from plain numbers: header, sidebar slot, table rows and form drawer.
 * Both row functions end in within_rows, so a drag and a wished height obey the same limits.
 */
#include "core/dashboard/constants.h"

#include <algorithm>
#include <cmath>

namespace korvane::dashboard {

namespace {

int within_rows(long long rows, int max_rows) {
  // The minimum is applied last and wins: with max_rows 2 the result is still 3.
  return static_cast<int>(std::max<long long>(TABLE_ROWS_MIN, std::min<long long>(rows, max_rows)));
}

}  // namespace

bool is_narrow(int page_width) {
  return page_width < PANEL_MIN_WIDTH;
}

bool header_one_row(int page_width, int room, int title_width, int spacing, int actions_width) {
  return page_width >= HEADER_ONE_ROW && room >= title_width + spacing + actions_width;
}

int sidebar_slot_width(bool pinned) {
  return pinned ? SIDEBAR_W : HANDLE_W;
}

// With 20 px rows, 6 rows at the press and dy 50, 2.5 steps round to 2, giving 8 rows if max_rows
// allows.
int dragged_rows(double dy, int row_h, int rows_at_press, int max_rows) {
  // Half a row either way goes to the even count, so the bar does not jump on the boundary.
  const double steps = std::nearbyint(dy / std::max(1, row_h));
  return within_rows(rows_at_press + static_cast<long long>(steps), max_rows);
}

int rows_for_height(int h, int extra, int row_h, int max_rows) {
  const double rows = std::nearbyint(static_cast<double>(h - extra - 2) / std::max(1, row_h));
  return within_rows(static_cast<long long>(rows), max_rows);
}

int dragged_height(double dy, int height_at_press) {
  return static_cast<int>(std::trunc(height_at_press + dy));
}

int asked_panel_height(int h, int drawer_h, bool clamp) {
  if (h <= 0) return 0;
  h = std::min(h, drawer_h);
  // The raise comes after the cap, so a 200 px drawer asked for 500 keeps 260; fitted_panel_height
  // then brings that back to 200.
  return clamp ? std::max(FORM_H_MIN, h) : h;
}

int fitted_panel_height(int panel_h, int drawer_h) {
  if (panel_h <= 0) return drawer_h;
  return std::max(std::min(120, drawer_h), std::min(panel_h, drawer_h));
}

}  // namespace korvane::dashboard
