/*
 * Turns a named palette into what Qt draws with: colours by role, fonts, a widget palette and
 * style sheet text. Setting a Theme makes it the active one, which text_on, button_style and
 * prestige_button_style read, while the sheet and palette builders take their theme as an
 * argument. The stylesheet function joins the parts in an order that matters, since a later rule
 * of equal weight wins. In the noir variant, button rules refer to images that bijou_png draws to
 * disk when they are not there yet. The properties compact and sky, set here on single widgets,
 * switch some of the rules on.
 */
#include "ui/kit/theme.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/storage/constants.h"

// The resource lives in a static library: nothing would keep its registration in the link.
static void register_kit_images() {
  // Qt's macro declares a function of the global namespace, so it cannot be used inside korvane:
  // this wrapper has to stay above the namespace.
  Q_INIT_RESOURCE(kit_images);
}

namespace korvane {
namespace {

// The theme last set, not owned. It is null before a first theme is set and again once that theme
// is destroyed, so readers must test it.
const Theme* g_active = nullptr;

QString str(const Json& v) {
  return QString::fromStdString(v.get<std::string>());
}

// Marks a small widget with the property compact, which the noir sheet matches to give it a flat
// fill instead of a stretched jewel image. Both limits must hold: 69 by 27 is compact, 70 by 27 is
// not.
class CompactWatcher : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* obj, QEvent* ev) override {
    if (ev->type() == QEvent::Resize) {
      if (auto* w = qobject_cast<QWidget*>(obj)) {
        bool small = w->width() < 70 && w->height() < 28;
        // A sheet's property selectors are not evaluated again when a property changes, hence the
        // unpolish and polish. They run only when the flag flips, and a widget that never had the
        // property counts as not compact.
        if (w->property("compact").toBool() != small) {
          w->setProperty("compact", small);
          w->style()->unpolish(w);
          w->style()->polish(w);
        }
      }
    }
    // The event is only observed: returning true would keep the resize from reaching the widget.
    return false;
  }
};

// The watcher is a child of the application and dies with it; the QPointer then turns null, so
// that watch_compact makes a new one instead of using a dangling pointer.
QPointer<CompactWatcher>& watcher() {
  static QPointer<CompactWatcher> w;
  return w;
}

// The contrast of two colours as readability guidelines measure it, from 1 (the same) to 21.
double contrast(const QColor& a, const QColor& b) {
  // The channels are made linear before they are weighted, and green counts most: the eye finds it
  // far brighter than blue of the same strength.
  auto luminance = [](const QColor& c) {
    auto channel = [](double s) { return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // The 0.05 on both sides avoids a division by zero for black and sets the top of the scale:
  // white on black gives 1.05 / 0.05 = 21. Taking the larger on top makes the order of the
  // arguments irrelevant.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `colour`, moved toward `toward` a tenth at a time until it stands at `ratio` at least against
// each of `surfaces` (`toward` itself when no step reaches it).
QString standing_out(const QString& colour, const QString& toward, const QStringList& surfaces,
                     double ratio) {
  // Step 0 tries the colour untouched and steps 1 to 9 mix in 10 % to 90 % of the target. The
  // first that passes on all surfaces is returned, so the colour keeps as much of its own hue as
  // the ratio allows.
  for (int step = 0; step < 10; ++step) {
    const QString c = step == 0 ? colour : blend(colour, toward, step / 10.0);
    if (std::all_of(surfaces.begin(), surfaces.end(),
                    [&](const QString& s) { return contrast(QColor(c), QColor(s)) >= ratio; }))
      return c;
  }
  return toward;
}

}  // namespace

// These names serve twice: as the fallback list of each font built here, and as keys that
// install_font_fallbacks maps to installed faces. A name added here needs a substitution there too
// where no such family is installed.
QStringList FALLBACK_FAMILIES() {
  return {"Segoe UI Emoji", "Segoe UI Symbol"};
}

// --- Theme

Theme::Theme(const std::string& name) {
  set(name);
}

Theme::~Theme() {
  // Another theme may have been set since; its pointer must survive the end of this one.
  if (g_active == this) g_active = nullptr;
}

// An unknown name falls back to the default theme, so name_ may differ from what was asked. The
// call changes this object and the active pointer only: widgets keep their look until a sheet or
// palette built from it is applied to them.
void Theme::set(const std::string& name) {
  name_ = PALETTES().contains(name) ? name : std::string(DEFAULT_THEME);
  // Points into the palette table and copies nothing, so the entry must stay in place for as long
  // as this theme is read.
  c_ = &PALETTES()[name_];
  dark_ = DARK_THEMES().count(name_) > 0;
  // Both optional parts are cleared before they are read, or a theme without a gradient or
  // prestige entry would keep those of the theme set before it.
  gradient_.reset();
  if (c_->contains("gradient")) {
    QStringList stops;
    for (const Json& s : c_->at("gradient")) stops << str(s);
    gradient_ = stops;
  }
  prestige_.reset();
  if (c_->contains("prestige")) prestige_ = c_->at("prestige").get<std::string>();
  g_active = this;
}

QString Theme::role(const char* name) const {
  // A role the palette lacks gives an empty text, not an error; a QColor made from it is invalid.
  return c_->contains(name) ? str(c_->at(name)) : QString();
}

QString Theme::on_accent() const {
  return c_->contains("on_accent") ? str(c_->at("on_accent")) : QString(WHITE);
}

QStringList Theme::logo_stops() const {
  QStringList stops;
  // Anything but an array gives an empty list, and entries that are not text are skipped, so the
  // result can be shorter than the array.
  if (auto it = c_->find("logo"); it != c_->end() && it->is_array())
    for (const Json& s : *it)
      if (s.is_string()) stops << str(s);
  return stops;
}

QString Theme::tint(const QString& color, double t) const {
  return blend(role("bg_panel"), color, t);
}
QString Theme::hover() const {
  return blend(role("bg_panel"), role("accent"), 0.18);
}
QString Theme::sidebar_hover() const {
  return blend(role("bg_sidebar"), role("accent"), 0.18);
}
int Theme::panel_gap() const {
  // The panels stand apart only over a gradient that has stops. The sheet reads this value as
  // well, to decide whether their corners are rounded.
  return gradient_ && !gradient_->isEmpty() ? 12 : 0;
}

const Theme* ACTIVE() {
  return g_active;
}

QString blend(const QString& color_a, const QString& color_b, double t) {
  // The temporary strings live until the whole expression ends, so the view into the first stays
  // valid during the call.
  return QString::fromStdString(blend(std::string_view(color_a.toStdString()), color_b.toStdString(), t));
}

// --- fonts

QFont font(double size, std::string_view weight, bool italic) {
  QFont f;
  f.setFamilies(QStringList{FONT_FAMILY} + FALLBACK_FAMILIES());
  // The size is cut to whole pixels, 13.9 to 13, and held at 1 or more because Qt refuses a pixel
  // size of zero or less.
  f.setPixelSize(std::max(1, static_cast<int>(size)));
  // Any other word, a misspelt one included, leaves the normal weight.
  if (weight == "bold")
    f.setWeight(QFont::Bold);
  else if (weight == "semibold")
    f.setWeight(QFont::DemiBold);
  f.setItalic(italic);
  return f;
}

void install_font_fallbacks() {
  QFont::insertSubstitutions(FONT_FAMILY, FALLBACK_FAMILIES());
  // The program names the Windows families; here they stand for the Debian fonts installed with
  // it, so that text, emoji and symbols all find a face.
  QFont::insertSubstitutions(FONT_FAMILY, {"DejaVu Sans"});
  QFont::insertSubstitutions("Segoe UI Emoji", {"Noto Color Emoji"});
  QFont::insertSubstitutions("Segoe UI Symbol", {"DejaVu Sans", "Symbola"});
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  for (const QString& family : FALLBACK_FAMILIES()) {
    // Script_Common holds the characters that belong to no single script, such as punctuation,
    // symbols and emoji. This also serves fonts that were not built by font() and so do not list
    // the fallbacks themselves.
    QFontDatabase::addApplicationFallbackFontFamily(QChar::Script_Common, family);
  }
#endif
}

// --- style sheet

QString _base_sheet(const Theme& th) {
  // The check marks and arrows below are named by resource path, so the images must be registered
  // before a widget draws with this sheet.
  register_kit_images();
  const QString bg_main = th.role("bg_main"), bg_panel = th.role("bg_panel"),
                bg_sidebar = th.role("bg_sidebar");
  const QString fg_text = th.role("fg_text"), fg_muted = th.role("fg_muted"), accent = th.role("accent");
  const QString border = th.role("border"), sel = th.on_accent(), hover = th.hover();
  const QString header = blend(bg_panel, bg_main, 0.6);
  // Corners follow the gap: panels 12 pixels apart get a radius of 16, panels that touch get 0,
  // since rounding there would show notches between them.
  const QString R = QString::number(th.panel_gap() ? 16 : 0);
  QString s;
  // Rules are appended as written, and for selectors of equal weight the later one wins: moving a
  // call can change the look even when its text stays the same.
  auto rule = [&s](const QString& selector, const QString& decl) {
    s += "    " + selector + " { " + decl + " }\n";
  };
  auto section = [&s](const char* name) {
    s += QStringLiteral("\n    /* --- %1 --- */\n").arg(QString::fromUtf8(name));
  };

  rule("QWidget", "color: " + fg_text + ";");
  rule("QMainWindow, QDialog", "background: " + bg_main + ";");
  rule("QToolTip", "background: " + bg_panel + "; color: " + fg_text + "; border: 1px solid " + border +
                       "; padding: 4px 8px; border-radius: 6px;");
  section("cartes / panneaux");
  rule("QFrame#Card", "background: " + bg_panel + "; border: 1px solid " + border + "; border-radius: 16px;");
  rule("QFrame#Sidebar", "background: " + bg_sidebar + "; border-radius: " + R + "px;");
  rule("QFrame#MainPanel", "background: " + bg_main + "; border-radius: " + R + "px;");
  rule("QFrame#Home", "background: " + bg_main + ";");
  rule("QLabel", "background: transparent;");
  rule("QLabel#Muted", "color: " + fg_muted + ";");
  section("champs de saisie");
  rule("QLineEdit", "background: " + bg_main + "; border: 1px solid " + border +
                        "; border-radius: 10px; padding: 7px 10px; color: " + fg_text +
                        "; selection-background-color: " + accent + "; selection-color: " + sel + ";");
  rule("QLineEdit:focus", "border: 1px solid " + accent + ";");
  rule("QComboBox", "background: " + bg_main + "; border: 1px solid " + border +
                        "; border-radius: 8px; padding: 4px 10px; color: " + fg_text + ";");
  rule("QComboBox::drop-down", "border: none; width: 26px;");
  rule("QSpinBox, QDoubleSpinBox",
       "background: " + bg_main + "; color: " + fg_text + "; border: 1px solid " + border +
           "; border-radius: 8px; padding: 4px 8px; selection-background-color: " + accent +
           "; selection-color: " + sel + ";");
  rule("QSpinBox:focus, QDoubleSpinBox:focus", "border: 1px solid " + accent + ";");
  // Framed by the sheet, the boxes would lose the arrows the style draws: each button gets a
  // column at the right edge and an arrow of its own, grey enough for light and dark themes.
  rule("QSpinBox::up-button, QDoubleSpinBox::up-button",
       "subcontrol-origin: border; subcontrol-position: top right; width: 18px; border: none; "
       "background: transparent; border-top-right-radius: 8px;");
  rule("QSpinBox::down-button, QDoubleSpinBox::down-button",
       "subcontrol-origin: border; subcontrol-position: bottom right; width: 18px; border: none; "
       "background: transparent; border-bottom-right-radius: 8px;");
  rule(
      "QSpinBox::up-button:hover, QDoubleSpinBox::up-button:hover, QSpinBox::down-button:hover, "
      "QDoubleSpinBox::down-button:hover",
      "background: " + hover + ";");
  rule("QSpinBox::up-arrow, QDoubleSpinBox::up-arrow",
       "image: url(:/kit/images/fleche_haut.png); width: 9px; height: 5px;");
  rule("QSpinBox::down-arrow, QDoubleSpinBox::down-arrow",
       "image: url(:/kit/images/fleche_bas.png); width: 9px; height: 5px;");
  rule("QComboBox QAbstractItemView",
       "background: " + bg_panel + "; color: " + fg_text + "; border: 1px solid " + border +
           "; selection-background-color: " + accent + "; selection-color: " + sel + "; outline: 0;");
  section("boutons");
  // Selected by type alone, so this yields to the rules by object name that follow.
  rule("QPushButton", "border: none;");
  rule("QPushButton#Ghost", "background: " + bg_panel + "; color: " + fg_text + "; border: 1px solid " +
                                border + "; border-radius: 8px; padding: 6px 12px;");
  rule("QPushButton#Ghost:hover", "background: " + hover + ";");
  // Hover, checked and disabled weigh the same, so order settles them. A checked button under the
  // pointer takes the hover background along with this accent frame, and a disabled one loses the
  // accent because its rule comes last.
  rule("QPushButton#Ghost:checked", "border: 1px solid " + accent + "; color: " + accent + ";");
  // A button that cannot be used reads as such: greyed by the frame's colour, its text faded.
  rule("QPushButton#Ghost:disabled",
       "background: " + border + "; color: " + fg_muted + "; border: 1px solid " + border + ";");
  rule("QPushButton#Filter",
       "background: " + bg_panel + "; color: " + fg_text + "; border: 1px solid " + border +
           "; border-radius: 15px; padding: 5px 14px; font-weight: bold; font-size: 12px;");
  rule("QPushButton#Filter:hover", "background: " + hover + ";");
  // Placed after the hover rule so that a checked filter keeps its inverted colours under the
  // pointer.
  rule("QPushButton#Filter:checked",
       "background: " + fg_text + "; color: " + bg_panel + "; border: 1px solid " + fg_text + ";");
  rule("QDialogButtonBox QPushButton, QMessageBox QPushButton",
       "background: " + bg_panel + "; color: " + fg_text + "; border: 1px solid " + border +
           "; border-radius: 8px; padding: 6px 16px; min-width: 70px; font-weight: bold;");
  rule("QDialogButtonBox QPushButton:hover, QMessageBox QPushButton:hover", "background: " + hover + ";");
  section("listes, arbres, tableaux");
  rule("QTreeWidget, QListWidget", "background: transparent; border: none; outline: 0;");
  rule("QTableView",
       "background: " + bg_panel +
           "; border: none; outline: 0; gridline-color: transparent; selection-background-color: "
           "transparent;");
  rule("QHeaderView::section", "background: " + header + "; color: " + fg_muted +
                                   "; border: none; padding: 8px 6px; font-weight: bold; font-size: 11px;");
  section("barres de d\u00E9filement fines");
  rule("QScrollBar:vertical", "background: transparent; width: 10px; margin: 4px 2px;");
  rule("QScrollBar::handle:vertical", "background: " + border + "; border-radius: 3px; min-height: 30px;");
  rule("QScrollBar::handle:vertical:hover", "background: " + fg_muted + ";");
  rule("QScrollBar:horizontal", "background: transparent; height: 10px; margin: 2px 4px;");
  rule("QScrollBar::handle:horizontal", "background: " + border + "; border-radius: 3px; min-width: 30px;");
  // Removes the arrow buttons at both ends of the bar, leaving the handle alone.
  rule("QScrollBar::add-line, QScrollBar::sub-line", "width: 0; height: 0;");
  rule("QScrollBar::add-page, QScrollBar::sub-page", "background: transparent;");
  rule("QScrollArea", "background: transparent; border: none;");
  // The first QWidget is the area's viewport and the second its content: both must be see-through
  // for the background behind the area to show.
  rule("QScrollArea > QWidget > QWidget", "background: transparent;");
  section("menus");
  rule("QMenu", "background: " + bg_panel + "; color: " + fg_text + "; border: 1px solid " + border +
                    "; border-radius: 10px; padding: 6px;");
  rule("QMenu::item", "padding: 7px 26px 7px 14px; border-radius: 6px;");
  rule("QMenu::item:selected", "background: " + accent + "; color: " + sel + ";");
  rule("QMenu::item:disabled", "color: " + fg_muted + "; font-weight: bold; font-size: 11px;");
  rule("QMenu::separator", "height: 1px; background: " + border + "; margin: 5px 8px;");
  rule("QMessageBox QLabel", "color: " + fg_text + ";");
  rule("QCheckBox", "color: " + fg_text + ";");
  section("cases \u00E0 cocher et boutons radio");
  // The style's own marks are edged a shade darker than the window, which vanishes on a dark
  // surface: the sheet draws them, edged and filled to stand out on every surface of the theme.
  const QStringList surfaces = {bg_main, bg_panel, bg_sidebar};
  // The edge starts from the muted colour and needs a contrast of 3, the filled mark starts from
  // the accent and needs 4.5. Both drift toward the text colour, which is returned as it is when
  // no mix passes.
  const QString edge = standing_out(fg_muted, fg_text, surfaces, 3.0);
  const QString mark = standing_out(accent, fg_text, surfaces, 4.5);
  // The tick lies on the mark, not on the panel: white or near-black is chosen by which contrasts
  // more with the mark's final colour, and a tie goes to the light image.
  const QString tick = contrast(QColor(mark), QColor(WHITE)) >= contrast(QColor(mark), QColor("#0F172A"))
                           ? QStringLiteral("claire")
                           : QStringLiteral("foncee");
  rule("QCheckBox::indicator, QRadioButton::indicator",
       "width: 14px; height: 14px; border: 2px solid " + edge + "; background: " + bg_panel + ";");
  rule("QCheckBox::indicator", "border-radius: 4px;");
  // Half the outer size makes a circle: 14 pixels inside plus 2 of border on each side are 18,
  // hence 9. Change these numbers together.
  rule("QRadioButton::indicator", "border-radius: 9px;");
  rule("QCheckBox::indicator:hover, QRadioButton::indicator:hover", "border-color: " + mark + ";");
  rule("QCheckBox::indicator:checked", "background: " + mark + "; border-color: " + mark +
                                           "; image: url(:/kit/images/coche_" + tick + ".svg);");
  // The dot is a gradient and not an image: the mark's colour up to 0.55 of the radius, a short
  // blend to 0.65 that smooths the rim, then the panel's colour out to the border.
  rule("QRadioButton::indicator:checked",
       "border-color: " + mark +
           "; background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 " + mark +
           ", stop: 0.55 " + mark + ", stop: 0.65 " + bg_panel + ", stop: 1 " + bg_panel + ");");
  rule("QCheckBox::indicator:disabled, QRadioButton::indicator:disabled", "border-color: " + border + ";");
  rule("QCheckBox::indicator:checked:disabled", "background: " + border + ";");
  return s;
}

QPalette widget_palette(const Theme& th) {
  const QColor bg_main(th.role("bg_main")), bg_panel(th.role("bg_panel")), bg_sidebar(th.role("bg_sidebar"));
  const QColor fg_text(th.role("fg_text")), fg_muted(th.role("fg_muted")), accent(th.role("accent"));
  const QColor border(th.role("border")), on_accent(th.on_accent());
  // A quarter of the way from the border colour to the text colour, used for the darker bevels
  // below.
  const QColor toward_text(blend(th.role("border"), th.role("fg_text"), 0.25));
  QPalette pal;
  // Each group gets its own full set, since a colour left out would keep the default palette's
  // value and clash with the theme.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool off = group == QPalette::Disabled;
    const QColor text = off ? fg_muted : fg_text;
    pal.setColor(group, QPalette::Window, bg_main);
    pal.setColor(group, QPalette::WindowText, text);
    // Lists and text boxes are the panels' surface, as the cards are.
    pal.setColor(group, QPalette::Base, bg_panel);
    pal.setColor(group, QPalette::AlternateBase, bg_sidebar);
    pal.setColor(group, QPalette::Text, text);
    pal.setColor(group, QPalette::PlaceholderText, fg_muted);
    pal.setColor(group, QPalette::Button, bg_panel);
    pal.setColor(group, QPalette::ButtonText, text);
    pal.setColor(group, QPalette::BrightText, on_accent);
    pal.setColor(group, QPalette::ToolTipBase, bg_panel);
    pal.setColor(group, QPalette::ToolTipText, fg_text);
    // A selection in a disabled widget stays visible but loses the accent: border colour behind,
    // muted text on top.
    pal.setColor(group, QPalette::Highlight, off ? border : accent);
    pal.setColor(group, QPalette::HighlightedText, off ? fg_muted : on_accent);
    pal.setColor(group, QPalette::Link, accent);
    pal.setColor(group, QPalette::LinkVisited, accent);
    // The frames and bevels the style draws: the theme's border, one step toward the text for the
    // darker edges so that they show on both light and dark surfaces.
    pal.setColor(group, QPalette::Light, bg_panel.lighter(110));
    pal.setColor(group, QPalette::Midlight, border);
    pal.setColor(group, QPalette::Mid, border);
    pal.setColor(group, QPalette::Dark, toward_text);
    pal.setColor(group, QPalette::Shadow, toward_text);
  }
  return pal;
}

QString stylesheet(const Theme& th) {
  QString s = _base_sheet(th);
  // The prestige part must follow the base sheet: it reuses many of the same selectors and
  // replaces only some of their properties.
  if (th.prestige() && !th.prestige()->empty()) s += _prestige_sheet(th);
  const QString edge = th.dark() ? "rgba(255, 255, 255, 20)" : "rgba(255, 255, 255, 150)";
  // The property makes these selectors heavier than the plain names, so the translucent white edge
  // replaces both the base border and the prestige one. The edge is faint on dark themes, 20 of
  // 255, and stronger on light ones, 150.
  s += "\n    QFrame#Card[sky=\"true\"] { border: 1px solid " + edge + "; }\n";
  s += "    QFrame#Sidebar[sky=\"true\"] { border: 1px solid " + edge + "; }\n";
  return s;
}

void soften_cards(const std::vector<QWidget*>& widgets, bool on) {
  for (QWidget* w : widgets) {
    // Null entries are skipped, and so are widgets already in the wanted state, which spares them
    // a costly repolish. A widget never marked reads as off.
    if (!w || w->property("sky").toBool() == on) continue;
    w->setProperty("sky", on);
    w->style()->unpolish(w);
    w->style()->polish(w);
  }
}

QString text_on(const QString& bg) {
  const Theme* active = ACTIVE();
  const QColor fill(bg);
  // Colours are compared, not their spelling, so #0ea5e9 and #0EA5E9 match. Any fill other than
  // the accent gets white text, as does an invalid colour or a call made before a theme is active.
  if (active && fill.isValid() && fill == QColor(active->role("accent"))) return active->on_accent();
  return WHITE;
}

QString button_style(const QString& bg, const QString& fg, int radius, const QString& hover,
                     const QString& padding, int size, std::optional<int> height) {
  // The active theme is read once and its colours are written into the returned text: after a
  // change of theme the caller must ask for the style again. Under a prestige theme fg and hover
  // are ignored, for the button family decides both.
  const Theme* active = ACTIVE();
  if (active && active->prestige() && !active->prestige()->empty()) {
    return prestige_button_style(bg, radius, padding, size, height);
  }
  const QString hv = hover.isEmpty() ? blend(bg, "#000000", 0.12) : hover;
  const QString disabled = blend(bg, "#888888", 0.5);
  const QString color = fg.isEmpty() ? text_on(bg) : fg;
  return "QPushButton { background: " + bg + "; color: " + color +
         "; border: none; border-radius: " + QString::number(radius) + "px; padding: " + padding +
         "; font-weight: bold; font-size: " + QString::number(size) +
         "px; }QPushButton:hover { background: " + hv + "; }QPushButton:disabled { background: " + disabled +
         "; }";
}

// --- Prestige

ButtonFamily FAMILY(std::string_view family) {
  if (family == "ruby") return {RUBY, "#FFFFFF"};
  if (family == "gold") return {GOLD, "#2A1C05"};
  if (family == "lacquer") return {LACQUER, GOLD_TEXT};
  // The names that _family returns are all handled above, so this is reached only with a name
  // written by a caller.
  throw std::invalid_argument("famille de bouton inconnue : " + std::string(family));
}

QString _shade(const QString& base, double lift) {
  // The sign picks the direction: 0.12 mixes in 12 % white, -0.18 mixes in 18 % black, and 0
  // leaves the colour as it is.
  return lift > 0 ? blend(base, "#FFFFFF", lift) : blend(base, "#000000", -lift);
}

QString gold_gradient(bool horizontal, bool soft) {
  static const char* bright[] = {"#FFF3C4", "#E9C766", "#B8862B", "#F4D47C", "#9C6F1E"};
  static const char* muted[] = {"#8A6A28", "#D9B860", "#8A6A28", "#C9A54E", "#7A5C20"};
  static const char* pos[] = {"0", "0.3", "0.55", "0.8", "1"};
  // The colour lists and the positions are read with one index, so all three arrays must keep the
  // same five entries.
  const char** colours = soft ? muted : bright;
  QString s =
      QString("qlineargradient(x1:0, y1:0, x2:%1, y2:%2, ").arg(horizontal ? 1 : 0).arg(horizontal ? 0 : 1);
  for (int i = 0; i < 5; ++i) s += QString(i ? ", " : "") + "stop:" + pos[i] + " " + colours[i];
  return s + ")";
}

QString satin(const QString& base, double lift) {
  const QString b = _shade(base, lift);
  return "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 " + blend(b, "#FFFFFF", 0.22) + ", stop:1 " +
         blend(b, "#000000", 0.12) + ")";
}

std::string _family(const std::optional<QString>& bg) {
  // Sorts a plain button colour into a family. The named constants come first, then a colour whose
  // red leads both others by more than 50 is ruby: (200, 50, 50) passes, (200, 150, 50) does not,
  // as 200 is not above 200. The rest is lacquer, including no colour at all and a text that is
  // not one.
  const QString b = bg.value_or(QString()).toUpper();
  if (b == QString(RED).toUpper() || b == QString(VIOLET).toUpper()) return "ruby";
  if (b == QString(GREEN).toUpper()) return "gold";
  QColor c(b);
  if (!c.isValid()) return "lacquer";
  if (c.red() > c.green() + 50 && c.red() > c.blue() + 50) return "ruby";
  return "lacquer";
}

QString satin_style(std::string_view fam, int radius, const QString& padding, std::optional<int> size,
                    const QString& selector) {
  const ButtonFamily f = FAMILY(fam);
  // A size of zero counts as none: the rule then says nothing about the font size and leaves it to
  // the widget or to other rules.
  const QString font_part = size && *size ? " font-size: " + QString::number(*size) + "px;" : QString();
  // Clearing border-image matters when a jewel rule also matches the button, since its image would
  // cover this fill. The radius is raised to 12 at least, so a request for 10 gives 12.
  return selector + " { border-image: none; background: " + satin(f.fill) + "; color: " + f.text + "; " +
         SATIN_BORDER + " border-radius: " + QString::number(std::max(radius, 12)) +
         "px; padding: " + padding + "; font-weight: bold;" + font_part + " }" + selector +
         ":hover { background: " + satin(f.fill, 0.12) + "; }" + selector +
         ":pressed { background: " + satin(f.fill, -0.12) + "; }" + selector +
         ":disabled { background: " + satin(blend(f.fill, "#888888", 0.5)) + "; }";
}

QString prestige_button_style(const QString& bg, int radius, const QString& padding, std::optional<int> size,
                              std::optional<int> height) {
  const std::string fam = _family(bg);
  const Theme* active = ACTIVE();
  // Jewel images need room: in the noir variant they go to buttons at least 30 high, or of
  // unstated height. A 28 pixel button gets the satin fill. The jewel style sets its own borders
  // and padding, so radius and padding serve only the satin case.
  if (active && active->prestige() == std::optional<std::string>("noir") && (!height || *height >= 30)) {
    return bijou_style(fam, size);
  }
  return satin_style(fam, radius, padding, size);
}

void watch_compact(QPushButton* btn) {
  if (!btn) return;
  // Created at first use with the application as parent, so the application object must exist by
  // then.
  if (!watcher()) watcher() = new CompactWatcher(QApplication::instance());
  // Installing twice moves the filter to the front; it still runs once per event.
  btn->installEventFilter(watcher());
}

QString _prestige_sheet(const Theme& th) {
  const bool noir = th.prestige() == std::optional<std::string>("noir");
  const char* plain = "lacquer";
  const QString gold = gold_gradient(), soft = gold_gradient(false, true), soft_h = gold_gradient(true, true);
  QString s;
  if (noir) {
    s += bijou_style(plain, std::nullopt, "QPushButton#Ghost");
    // The selector is a prefix for each state rule: this call also writes Ghost:checked:hover and
    // its like, which outweigh the plain button's hover and pressed rules.
    s += bijou_style("gold", std::nullopt, "QPushButton#Ghost:checked");
    s += bijou_style(plain, 12, "QPushButton#Filter");
    s += bijou_style("gold", 12, "QPushButton#Filter:checked");
    // The property that CompactWatcher sets makes this rule heavier than the plain jewel one, and
    // being later it also beats the jewel hover image. Zero padding leaves a tiny button all its
    // room for the text.
    s += satin_style(plain, 12, "0px", std::nullopt, "QPushButton#Ghost[compact=\"true\"]");
    s += satin_style("gold", 12, "0px", std::nullopt, "QPushButton#Ghost[compact=\"true\"]:checked");
  } else {
    s += satin_style(plain, 14, "6px 14px", std::nullopt, "QPushButton#Ghost");
    s += satin_style("gold", 14, "6px 14px", std::nullopt, "QPushButton#Ghost:checked");
    s += satin_style(plain, 15, "5px 14px", 12, "QPushButton#Filter");
    s += satin_style("gold", 15, "5px 14px", 12, "QPushButton#Filter:checked");
  }
  s += satin_style(plain, 10, "6px 16px", std::nullopt, "QDialogButtonBox QPushButton");
  s += satin_style(plain, 10, "6px 16px", std::nullopt, "QMessageBox QPushButton");
  const QString hv = th.hover();
  // A button with the property plain leaves the prestige look: image, bold text and fill are each
  // undone by name, because the rules above still match it. It stands after the compact rules and
  // so wins over them when a button has both properties.
  s += "QPushButton#Ghost[plain=\"true\"] { border-image: none; background: " + th.role("bg_panel") +
       "; color: " + th.role("fg_text") + "; border: 1px solid " + th.role("border") +
       "; border-radius: 8px; padding: 6px 12px; font-weight: normal; "
       "}QPushButton#Ghost[plain=\"true\"]:hover { "
       "background: " +
       hv + "; }QPushButton#Ghost[plain=\"true\"]:pressed { background: " + hv +
       "; }QPushButton#Ghost[plain=\"true\"]:checked { border: 1px solid " + th.role("accent") +
       "; color: " + th.role("accent") +
       "; }QPushButton#Ghost[plain=\"true\"]:disabled { background: " + th.role("border") +
       "; color: " + th.role("fg_muted") + "; border: 1px solid " + th.role("border") + "; }";
  // These repeat selectors of the base sheet with the few properties that change. Whatever is not
  // named here, such as radius and padding, stays as the base sheet set it.
  const std::pair<QString, QString> frames[] = {
      {"QFrame#Card { border: 1px solid ", soft + "; }"},
      {"QFrame#Sidebar { border: 1px solid ", soft + "; }"},
      {"QFrame#MainPanel { border: 1px solid ", soft + "; }"},
      {"QToolTip { border: 1px solid ", th.role("accent") + "; }"},
      {"QLineEdit:focus { border: 1px solid ", th.role("accent") + "; }"},
      {"QHeaderView::section { color: ", th.role("accent") + "; }"},
      {"QScrollBar::handle:vertical { background: ", soft_h + "; }"},
      {"QScrollBar::handle:horizontal { background: ", soft + "; }"},
      {"QMenu { border: 1px solid ", gold + "; }"},
      {"QMenu::item:selected { background: ", satin(GOLD) + "; color: #2A1C05; }"},
      {"QMenu::separator { background: ", soft_h + "; }"},
  };
  s += "\n";
  for (const auto& [head, tail] : frames) s += "    " + head + tail + "\n";
  s += "    ";
  return s;
}

// --- jewel buttons

QString bijou_dir() {
  // The system's temporary folder is shared by every user here; the images go to ours instead.
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
         "/sollvanta/korvane_prestige";
}

QString bijou_png(std::string_view fam, std::string_view state) {
  // Gives the path of one button image and draws the file if it is missing. A folder that cannot
  // be made throws, and the exception passes through the style functions to whoever asked for the
  // sheet.
  const QString dir = bijou_dir();
  if (!QDir().mkpath(dir))
    throw std::runtime_error("dossier des images de boutons impossible \u00E0 cr\u00E9er");
  const QString path = dir + "/bijou_v2_" + QString::fromUtf8(fam.data(), qsizetype(fam.size())) + "_" +
                       QString::fromUtf8(state.data(), qsizetype(state.size())) + ".png";
  // The path ends up inside url('...') in a style sheet, where a backslash would be read as an
  // escape.
  const QString out = QDir::fromNativeSeparators(path);
  // An existing file is used unseen. After a change to the drawing below, the file name must
  // change too, or users who have the old image will keep it.
  if (QFileInfo::exists(path)) return out;

  const double w = BIJOU_W, h = BIJOU_H, s = BIJOU_SCALE;
  QPixmap pm(int(w * s), int(h * s));
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // From here on the drawing is in button units, and the scale turns them into the image's finer
  // pixels.
  p.scale(s, s);
  // The half unit of margin keeps the outline whole: its pen is 0.8 wide and reaches 0.4 outside
  // the path.
  const QRectF r(0.5, 0.5, w - 1, h - 1);
  QPainterPath ring;
  ring.addRoundedRect(r, h / 2, h / 2);
  QLinearGradient rg(0, 0, 0, h);
  rg.setColorAt(0, QColor("#FFF4C8"));
  rg.setColorAt(0.25, QColor("#EBCB6E"));
  rg.setColorAt(0.5, QColor("#B8862B"));
  rg.setColorAt(0.75, QColor("#E3BE5C"));
  rg.setColorAt(1, QColor("#7E5A18"));
  p.fillPath(ring, rg);
  p.strokePath(ring, QPen(QColor(90, 62, 14, 200), 0.8));

  // The coloured dome lies 2.6 units inside the ring, and what remains uncovered is the gold rim.
  const QRectF ir = r.adjusted(2.6, 2.6, -2.6, -2.6);
  QPainterPath dome;
  dome.addRoundedRect(ir, ir.height() / 2, ir.height() / 2);
  const QString base = FAMILY(fam).fill;
  QString colour = base;
  // Any state not named here, normal among them, keeps the family's own fill.
  if (state == "hover")
    colour = _shade(base, 0.12);
  else if (state == "pressed")
    colour = _shade(base, -0.18);
  else if (state == "disabled")
    colour = blend(base, "#777777", 0.55);
  QLinearGradient dg(0, ir.top(), 0, ir.bottom());
  dg.setColorAt(0, QColor(blend(colour, "#FFFFFF", 0.18)));
  dg.setColorAt(0.55, QColor(colour));
  dg.setColorAt(1, QColor(blend(colour, "#000000", 0.3)));
  p.fillPath(dome, dg);
  p.strokePath(dome, QPen(QColor(60, 40, 8, 160), 0.7));

  const double ih = ir.height();
  // The gloss covers roughly the upper half of the dome. With a dome 30 high it is inset by 10.5
  // at each side and runs from 1.2 to 14.4 below the dome's top.
  const QRectF gl = ir.adjusted(0.35 * ih, 1.2, -0.35 * ih, -0.52 * ih);
  QPainterPath glow;
  glow.addRoundedRect(gl, gl.height() / 2, gl.height() / 2);
  QLinearGradient gg(0, gl.top(), 0, gl.bottom());
  gg.setColorAt(0, QColor(255, 255, 255, state == "pressed" ? 60 : 120));
  gg.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillPath(glow, gg);
  // The painter has to let go of the pixmap before it is saved.
  p.end();
  pm.save(path, "PNG");
  return out;
}

QString bijou_style(std::string_view fam, std::optional<int> size, const QString& selector) {
  // The slices of a border image are counted in pixels of the image, hence the scale, while the
  // border widths below are in widget pixels. The ends thus keep their shape and only the middle
  // stretches with the button.
  const int v = BIJOU_V * BIJOU_SCALE, cap = BIJOU_CAP * BIJOU_SCALE;
  auto image = [&](std::string_view state) -> QString {
    return "border-image: url('" + bijou_png(fam, state) + "') " + QString::number(v) + " " +
           QString::number(cap) + " " + QString::number(v) + " " + QString::number(cap) + " stretch stretch;";
  };
  const QString font_part = size && *size ? " font-size: " + QString::number(*size) + "px;" : QString();
  // Writing the rule asks for four images, so the first call for a family may draw and save all of
  // them.
  return selector + " { " + image("normal") + " border-width: " + QString::number(BIJOU_V) + "px " +
         QString::number(BIJOU_SIDE) + "px; border-radius: 0px; padding: 0 3px; color: " + FAMILY(fam).text +
         "; font-weight: bold;" + font_part + " background: transparent; }" + selector + ":hover { " +
         image("hover") + " background: transparent; border-color: transparent; }" + selector +
         ":pressed { " + image("pressed") + " background: transparent; }" + selector + ":disabled { " +
         image("disabled") + " background: transparent; }";
}

}  // namespace korvane
