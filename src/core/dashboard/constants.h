#pragma once

// The dashboard page's layout sizes and limits, and the rules of its frame that need no widget:
// the arithmetic of the two drag bars and of the form drawer. All sizes are logical pixels. The
// stored row count and panel height are read through core/config/settings.

#include <array>
#include <string_view>

namespace korvane {

inline constexpr int SIDEBAR_W = 300;  // the sidebar, pinned or floating, and its slot while pinned
inline constexpr int HANDLE_W = 16;    // the sidebar's slot while not pinned
inline constexpr int TABLE_ROWS = 6;   // rows shown when "table_rows" is missing or unreadable
inline constexpr int TABLE_ROWS_MIN = 3;
inline constexpr int FORM_WIDTH = 380;        // the "Nouvelle fiche" panel
inline constexpr int FORM_H_MIN = 260;        // lowest chosen panel height, when the drawer clamps
inline constexpr int PANEL_MIN_WIDTH = 1530;  // below it the page is narrow
inline constexpr int HEADER_ONE_ROW = 1450;   // from it the header may take a single row

// Content packs whose modules bring the anatomy notice when chosen.
inline constexpr std::array<std::string_view, 2> ANATOMY_PACKS = {"anatomie", "dope"};
// The card-type labels in the order a click on the TYPE header cycles through them.
inline constexpr std::array<std::string_view, 5> KIND_ORDER = {"Q/R", "Cloze", "Cas clinique", "QCM",
                                                               "Occlusion"};

namespace dashboard {

bool is_narrow(int page_width);
// Title and buttons share one row only on a wide page where the whole title fits beside them.
bool header_one_row(int page_width, int room, int title_width, int spacing, int actions_width);
int sidebar_slot_width(bool pinned);

// The rows a drag of the table grip asks for: the movement in rows rounded half to even, added to
// the rows at the press, capped at the rows that fit and then raised to TABLE_ROWS_MIN.
int dragged_rows(double dy, int row_h, int rows_at_press, int max_rows);
// The rows whose frame height is nearest to a wished height (exact halves to the even count),
// within the same limits. `extra` is the frame's height not used by rows.
int rows_for_height(int h, int extra, int row_h, int max_rows);
// The panel height a drag of the form grip computes: the movement added, cut toward zero.
int dragged_height(double dy, int height_at_press);

// The panel height the drawer keeps when asked for h: 0 (and below) is the full height; others
// are capped at the drawer's height and, when clamping, raised to FORM_H_MIN.
int asked_panel_height(int h, int drawer_h, bool clamp);
// The height the panel is given: the kept height within the drawer, never below 120 px (or the
// whole drawer when it is lower); the whole drawer for 0.
int fitted_panel_height(int panel_h, int drawer_h);

}  // namespace dashboard
}  // namespace korvane
