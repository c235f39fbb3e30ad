#pragma once

#include <QAbstractSpinBox>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class QAbstractButton;
class QLayout;
class QMessageBox;

namespace korvane {

// --- panels, labels, buttons and chips. Their look comes from the application style sheet
// (object names "Card" and "Ghost") or from the colours the caller gives.

// A rounded panel, drawn by the style sheet's rules for QFrame#Card. Its look is kept as a
// picture while its size, style and window stay the same: a panel over an animated background is
// repainted under each of its frames, and each repaint of a small area walks the style sheet.
class Card : public QFrame {
  Q_OBJECT
 public:
  explicit Card(QWidget* parent = nullptr);
  // Pictures of its look made, for the tests.
  int looks_made = 0;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  QPixmap look_;
  bool look_active_ = false;
  std::pair<int, int> look_frame_{-1, -1};  // frameStyle() and lineWidth() it was made with
};

// A push button that keeps its style sheet's look as a picture while its state, text, size and
// style stay the same: a button over an animated background is repainted at each frame whose
// region crosses it, and each repaint walks the style sheet for its rounded border.
class KeptButton : public QPushButton {
  Q_OBJECT
 public:
  using QPushButton::QPushButton;
  // Pictures of its look made, for the tests.
  int looks_made = 0;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  // What the look was made from, besides the style sheet and the font, whose changes send events.
  struct LookKey {
    int state = 0;
    int features = 0;
    QString text;
    qint64 icon = 0;
    QSize icon_size;
    QSize size;
    double dpr = 0;
    bool operator==(const LookKey&) const = default;
  };
  QPixmap look_;
  LookKey look_key_;
};

struct LabelOptions {
  int size = 13;
  std::string_view weight = "normal";
  QString color;  // empty: the style sheet's colour
  QWidget* parent = nullptr;
  bool wrap = false;
  bool italic = false;
  // Texts from outside (card content, server messages, file names) must never be read as markup;
  // a caller that builds rich text on purpose asks for Qt::RichText.
  Qt::TextFormat format = Qt::PlainText;
  // A label of a subclass to set up instead of a new QLabel.
  QLabel* into = nullptr;
};
QLabel* label(const QString& text, const LabelOptions& opt = {});

struct GhostOptions {
  std::function<void()> on_click;
  int height = 34;
  int size = 13;
  bool bold = false;
  QWidget* parent = nullptr;
  // A KeptButton, for a button laid over an animated background.
  bool keep_look = false;
};
QPushButton* ghost_button(const QString& text, const GhostOptions& opt = {});
// The style sheet of a ghost button whose text is an icon: no padding around it.
inline constexpr const char* GHOST_UNPADDED = "QPushButton#Ghost { padding: 0px; }";

struct ColorOptions {
  std::function<void()> on_click;
  int height = 40;
  QString fg;  // empty: the text colour for bg (text_on)
  int radius = 12;
  int size = 13;
  QWidget* parent = nullptr;
  QString padding = "8px 16px";
};
QPushButton* color_button(const QString& text, const QString& bg, const ColorOptions& opt = {});

// A pill showing a number beside a caption.
class Chip : public QFrame {
  Q_OBJECT
 public:
  Chip(const QString& caption, const QString& text_color, const QString& bg_color, QWidget* parent = nullptr);
  void set(const QString& value);
  void set(long long value);
  QLabel* number = nullptr;
};

// A spin box's digits grouped as French writes them ("36 500 jours"), read back with or without
// their groups; the program's locale stays the C one.
void french_digits(QAbstractSpinBox* spin);

// Takes a widget out of its window at once and deletes it once the event being handled is over.
// Hidden on purpose first: a widget put into a shown layout has its showing queued by Qt, which
// would otherwise put the detached widget up as a window of its own.
void discard_widget(QWidget* widget);
// Takes every item out of a layout: each widget leaves its window at once and is deleted once the
// event being handled is over (the click that asked for the redraw may come from one of them).
void clear_layout(QLayout* layout);

// --- message boxes, text prompt, toast

// Every modal box of the program goes through one notifier: by default the real Qt boxes; tests
// install their own so that nothing blocks.
enum class BoxKind { Question, Information, Warning, Critical, Text };
struct BoxRequest {
  BoxKind kind;
  QWidget* parent;
  QString title;
  QString text;
  QString initial;  // Text only
  // Question only: the captions of the two answers, when not "Oui" and "Non".
  QString yes_caption = {};
  QString no_caption = {};
};
struct BoxAnswer {
  bool yes = false;             // Question
  std::optional<QString> text;  // Text: none when cancelled
};
using Notifier = std::function<BoxAnswer(const BoxRequest&)>;
// Installs a notifier (empty: the real boxes) and returns the previous one.
Notifier set_notifier(Notifier notifier);

bool confirm(QWidget* parent, const QString& title, const QString& text);
// A question whose two answers carry their own captions; true for `yes`.
bool choose(QWidget* parent, const QString& title, const QString& text, const QString& yes,
            const QString& no);
void info(QWidget* parent, const QString& title, const QString& text);
void warn(QWidget* parent, const QString& title, const QString& text);
void critical(QWidget* parent, const QString& title, const QString& text);
std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& prompt,
                                const QString& initial = {});

// Widens the buttons of a hand-built box so that their bold captions fit.
void fit_box_buttons(QMessageBox* box);
// Gives a box the look of the kit's dialogs: the object name "KitBox", the active theme's panel
// colour inside a thin border, an emoji for its kind in place of the style's picture, and the kit's
// buttons (the default one in the accent colour, none with the style's icon), widened to fit.
// Every box of the kit wears it; a hand-built box calls it once its buttons are in.
void dress_box(QMessageBox* box);
// Buttons with the given captions in a row of their own above the box's buttons, for a box whose
// buttons would not all fit in one row at the width the box may take (at most the screen's width
// less 480). Each closes the box as the box's own buttons do; `clicked_box_button` tells which was
// clicked. Called once the box is dressed, since setting its texts and icon lays it out afresh.
std::vector<QPushButton*> add_box_row(QMessageBox* box, const std::vector<QString>& captions);
// The button that closed the box: one of its own or one of a row added by add_box_row.
QAbstractButton* clicked_box_button(const QMessageBox& box);

// A short notice at the bottom centre of parent's window; one per window, the newest replacing.
void toast(QWidget* parent, const QString& text, int ms = 1800);
// The window's current toast, if any (for tests and for windows that want to move it).
QLabel* current_toast(QWidget* window);

}  // namespace korvane
