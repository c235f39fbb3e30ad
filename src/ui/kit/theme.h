#pragma once

#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art/brand/artwork.h"
#include "core/storage/fiche.h"
#include "core/theme/palettes.h"

class QWidget;
class QPushButton;

namespace korvane {

inline constexpr const char* FONT_FAMILY = "Segoe UI";
QStringList FALLBACK_FAMILIES();  // "Segoe UI Emoji", "Segoe UI Symbol"

// The active palette and what is derived from it. One lives for the whole run (the controller's);
// set() switches it in place. GUI thread only.
class Theme {
 public:
  explicit Theme(const std::string& name = DEFAULT_THEME);
  ~Theme();
  Theme(const Theme&) = delete;
  Theme& operator=(const Theme&) = delete;

  // Switches to the named palette ("clair" for an unknown name) and makes this theme ACTIVE.
  void set(const std::string& name);

  const std::string& name() const { return name_; }
  const Json& c() const { return *c_; }  // the palette record itself
  bool dark() const { return dark_; }
  const std::optional<QStringList>& gradient() const { return gradient_; }
  const std::optional<std::string>& prestige() const { return prestige_; }

  // A palette role as a colour text, e.g. role("accent").
  QString role(const char* name) const;
  // Text colour on accent surfaces: the palette's "on_accent", else WHITE.
  QString on_accent() const;
  // The logo's gradient stops from the palette's "logo" entry; none (the brand's own colours)
  // when the palette has no such entry.
  QStringList logo_stops() const;
  // color laid over the panel background at strength t.
  QString tint(const QString& color, double t = 0.14) const;
  QString hover() const;          // accent mixed into the panel colour by 0.18
  QString sidebar_hover() const;  // accent mixed into the sidebar colour by 0.18
  int panel_gap() const;          // 12 on gradient themes, else 0

 private:
  std::string name_;
  const Json* c_ = nullptr;
  bool dark_ = false;
  std::optional<QStringList> gradient_;
  std::optional<std::string> prestige_;
};

// The theme whose set() ran last; null before any.
const Theme* ACTIVE();

// Colour mixing for interface code (QString colours).
QString blend(const QString& color_a, const QString& color_b, double t);
inline QString blend(const char* color_a, const char* color_b, double t) {
  return blend(QString(color_a), QString(color_b), t);
}

// A font of the program's families at a pixel size ("bold", "semibold", else normal weight).
QFont font(double size, std::string_view weight = "normal", bool italic = false);
// Makes the emoji and symbol families the fallbacks of the interface family, and maps the three
// names to fonts installed here. Once, after the application object exists.
void install_font_fallbacks();

// --- style sheet
// The widget palette of the theme: what the style sheet does not reach (the file dialogs' lists and
// side panel, text boxes, radio and check marks, the standard dialogs) is painted from it, so it
// carries the same surfaces and text colours. Set on the application before the sheet.
QPalette widget_palette(const Theme& theme);
QString stylesheet(const Theme& theme);
QString _base_sheet(const Theme& theme);
void soften_cards(const std::vector<QWidget*>& widgets, bool on = true);
// The text colour for a surface filled with bg: on the active palette's accent, its on_accent;
// elsewhere WHITE.
QString text_on(const QString& bg);
// fg empty: text_on(bg).
QString button_style(const QString& bg, const QString& fg = {}, int radius = 12, const QString& hover = {},
                     const QString& padding = "8px 16px", int size = 13,
                     std::optional<int> height = std::nullopt);

// --- Prestige looks
inline constexpr const char* RUBY = "#B3121F";
inline constexpr const char* GOLD = "#D4AF37";
inline constexpr const char* LACQUER = "#1D1B21";
inline constexpr const char* GOLD_TEXT = "#F3E2B0";
inline constexpr const char* SATIN_BORDER =
    "border: 1px solid #B8923A; border-top-color: #F5DE9A; border-bottom-color: #8A6A28;";

struct ButtonFamily {
  const char* fill;
  const char* text;
};
// "ruby", "gold" or "lacquer"; throws std::invalid_argument for any other name.
ButtonFamily FAMILY(std::string_view family);

QString _shade(const QString& base, double lift);
QString gold_gradient(bool horizontal = false, bool soft = false);
QString satin(const QString& base, double lift = 0.0);
std::string _family(const std::optional<QString>& bg);
QString satin_style(std::string_view fam, int radius = 12, const QString& padding = "8px 16px",
                    std::optional<int> size = 13, const QString& selector = "QPushButton");
QString prestige_button_style(const QString& bg, int radius = 12, const QString& padding = "8px 16px",
                              std::optional<int> size = 13, std::optional<int> height = std::nullopt);
// Marks a flat button "compact" while it is smaller than 70 x 28, re-polishing it on a change.
void watch_compact(QPushButton* btn);
QString _prestige_sheet(const Theme& th);

// --- jewel buttons (Prestige kind "noir")
inline constexpr int BIJOU_W = 150;
inline constexpr int BIJOU_H = 34;
inline constexpr int BIJOU_SCALE = 3;
inline constexpr int BIJOU_V = 8;
inline constexpr int BIJOU_CAP = 17;
inline constexpr int BIJOU_SIDE = 13;
// The per-user folder of the jewel images (under the user's cache folder).
QString bijou_dir();
QString bijou_png(std::string_view fam, std::string_view state = "normal");
QString bijou_style(std::string_view fam, std::optional<int> size = 13,
                    const QString& selector = "QPushButton");

}  // namespace korvane
