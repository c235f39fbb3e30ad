/*
 * Supplies the kit's message boxes, small widget builders, cached painting and toasts. Questions,
 * notices and text prompts go through ask(), which hands them to the installed notifier if there
 * is one and otherwise runs a modal box or dialog, so the caller waits for the answer. Message
 * boxes take the active theme's colours, and an event filter finishes their buttons and size as
 * they show. Cards and kept buttons paint from a stored picture, remade only when something it
 * depends on has changed. A toast belongs to the top-level window, which remembers the current one
 * in a property.
 */
#include "ui/kit/widgets.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/text/french.h"
#include "ui/kit/applink.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/layer_paint.h"
#include "ui/kit/theme.h"

namespace korvane {
namespace {

// The one notifier of the program, empty until set_notifier() fills it. While it is empty, ask()
// shows real boxes.
Notifier& notifier() {
  static Notifier n;
  return n;
}

// Window property holding a QPointer to the current toast, so it reads as null once the toast has
// deleted itself.
constexpr const char* TOAST_SLOT = "_toast";

// The emoji a box shows for its kind, drawn once at the size of the style's picture.
QPixmap box_mark(QMessageBox::Icon icon) {
  const char16_t* mark = nullptr;
  switch (icon) {
    case QMessageBox::Information:
      // The trailing U+FE0F asks for the coloured emoji form; this sign would otherwise default to
      // its plain text form.
      mark = u"\u2139\uFE0F";
      break;
    case QMessageBox::Warning:
      mark = u"\u26A0\uFE0F";
      break;
    case QMessageBox::Critical:
      mark = u"\u274C";
      break;
    case QMessageBox::Question:
      mark = u"\u2753";
      break;
    case QMessageBox::NoIcon:
      // A null picture tells dress_box() to leave the box without a mark.
      return {};
  }
  constexpr int SIDE = 40;
  QPixmap pix(SIDE, SIDE);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  QFont f = font(28);
  // The fallback families come first, so they are tried for the emoji before the text font's own
  // families.
  f.setFamilies(FALLBACK_FAMILIES() + f.families());
  p.setFont(f);
  p.drawText(pix.rect(), Qt::AlignCenter, QString::fromUtf16(mark));
  return pix;
}

// Buttons may be added after the box is dressed: they lose the style's icon and are widened when
// the box shows.
class BoxButtonsDresser : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        for (QPushButton* b : box->findChildren<QPushButton*>()) {
          b->setIcon(QIcon());
          b->setCursor(Qt::PointingHandCursor);
        }
        // Widths are set before the box handles its show event, so the size it then works out
        // already counts them.
        fit_box_buttons(box);
        // The box sizes itself to its text as it shows: only then is it known whether it fits
        // the screen. The event is handled here, and once.
        static_cast<QObject*>(box)->event(event);
        fit_box_to_screen(box);
        return true;
      }
    return false;
  }
};

// Runs a box with standard buttons and returns the one that closed it. With Yes and No, Escape or
// closing the window counts as No, so ask() reports a refusal.
QMessageBox::StandardButton show_box(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                     const QString& text, QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, title, text, buttons, parent);
  // The texts shown here often come from outside (file names, server replies): never markup.
  box.setTextFormat(Qt::PlainText);
  dress_box(&box);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool show_choice(const BoxRequest& req) {
  QMessageBox box(QMessageBox::Question, req.title, req.text, QMessageBox::NoButton, req.parent);
  box.setTextFormat(Qt::PlainText);
  // The roles matter: the only RejectRole button is also what Escape stands for, so dismissing the
  // box gives the same false as clicking it.
  QPushButton* yes = box.addButton(req.yes_caption, QMessageBox::AcceptRole);
  box.addButton(req.no_caption, QMessageBox::RejectRole);
  box.setDefaultButton(yes);
  // Dressed after the buttons are added, so that they lose their icons and get their widths here
  // already.
  dress_box(&box);
  box.exec();
  return box.clickedButton() == yes;
}

// Returns nullopt when the dialog is cancelled or closed, but an empty string when an empty field
// is accepted; callers can tell the two apart.
std::optional<QString> real_ask_text(QWidget* parent, const QString& title, const QString& prompt,
                                     const QString& initial) {
  QDialog dlg(parent);
  dlg.setWindowTitle(title);
  dlg.setMinimumWidth(460);
  auto* lay = new QVBoxLayout(&dlg);
  lay->setContentsMargins(20, 18, 20, 16);
  lay->setSpacing(10);
  lay->addWidget(label(prompt, {.size = 13, .weight = "bold", .wrap = true}));
  auto* edit = new QLineEdit(initial, &dlg);
  edit->selectAll();
  lay->addWidget(edit);
  auto* row = new QHBoxLayout;
  row->addWidget(ghost_button("Annuler", {.on_click = [&dlg] { dlg.reject(); }, .height = 36}));
  // Used when the parent leads to no application link or the link has no theme yet.
  QString accent = "#0EA5E9";
  if (AppLink* app = app_of(parent); app && app->theme()) accent = app->theme()->role("accent");
  QPushButton* ok =
      color_button("OK", accent, {.on_click = [&dlg] { dlg.accept(); }, .height = 36, .radius = 8});
  ok->setDefault(true);
  row->addWidget(ok);
  // The two buttons were made without a parent. Joining this layout makes them children of the
  // dialog, so they go with it, and their lambdas' reference to dlg holds for as long as they
  // exist.
  lay->addLayout(row);
  QObject::connect(edit, &QLineEdit::returnPressed, &dlg, &QDialog::accept);
  if (dlg.exec() == QDialog::Accepted) return edit->text();
  return std::nullopt;
}

// The single way to a box for the public helpers below. An installed notifier answers every kind
// by itself and nothing is shown. Otherwise only the field that suits the kind is filled: yes for
// a question, text for a prompt.
BoxAnswer ask(const BoxRequest& req) {
  if (notifier()) return notifier()(req);
  BoxAnswer a;
  switch (req.kind) {
    case BoxKind::Question:
      // A caption for yes selects the box with custom buttons; without one, the standard Yes and
      // No are used and no_caption is ignored.
      if (!req.yes_caption.isEmpty()) {
        a.yes = show_choice(req);
        break;
      }
      a.yes = show_box(QMessageBox::Question, req.parent, req.title, req.text,
                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
      break;
    case BoxKind::Information:
      show_box(QMessageBox::Information, req.parent, req.title, req.text, QMessageBox::Ok);
      break;
    case BoxKind::Warning:
      show_box(QMessageBox::Warning, req.parent, req.title, req.text, QMessageBox::Ok);
      break;
    case BoxKind::Critical:
      show_box(QMessageBox::Critical, req.parent, req.title, req.text, QMessageBox::Ok);
      break;
    case BoxKind::Text:
      a.text = real_ask_text(req.parent, req.title, req.text, req.initial);
      break;
  }
  return a;
}

}  // namespace

Card::Card(QWidget* parent) : QFrame(parent) {
  setObjectName("Card");
  // Its style sheet's background is laid with its frame, from the kept picture.
  setAttribute(Qt::WA_NoSystemBackground);
}

namespace {

// A transparent picture of `w`'s device pixels, for `draw` to paint its look into.
QPixmap look_picture(const QWidget& w, const std::function<void(QPainter&)>& draw) {
  const double dpr = w.devicePixelRatioF();
  // Rounded up so that a fractional size loses no edge: 101 units at a ratio of 1.25 make 126.25,
  // hence 127 pixels.
  QPixmap pm(QSize(int(std::ceil(w.width() * dpr)), int(std::ceil(w.height() * dpr))));
  // Set before the painter opens, so that draw works in the widget's own units and not in device
  // pixels.
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter q(&pm);
  draw(q);
  return pm;
}

}  // namespace

bool Card::event(QEvent* e) {
  // Dropping the picture is enough: the next paint finds it null and makes a new one.
  if (changes_look(e->type())) look_ = QPixmap();
  return QFrame::event(e);
}

void Card::paintEvent(QPaintEvent* event) {
  const double dpr = devicePixelRatioF();
  // Must round exactly as look_picture() does; otherwise the size test below would fail and the
  // picture would be remade at each paint.
  const QSize device(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
  const bool active = isActiveWindow();
  // The frame's shape and width change without an event, and drawFrame reads them.
  const std::pair frame{frameStyle(), lineWidth()};
  if (look_.isNull() || look_.size() != device || look_.devicePixelRatio() != dpr || look_active_ != active ||
      look_frame_ != frame) {
    look_ = look_picture(*this, [this](QPainter& q) {
      // What Qt lays for a styled widget's background, then the frame's own paint.
      if (testAttribute(Qt::WA_StyledBackground)) {
        QStyleOption opt;
        opt.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &opt, &q, this);
      }
      drawFrame(&q);
    });
    look_active_ = active;
    look_frame_ = frame;
    // Counts pictures made, not paints: a repaint served from the kept picture leaves it
    // unchanged.
    ++looks_made;
  }
  QPainter p(this);
  draw_in_bands(p, event->region(), QPointF(0, 0), look_);
}

bool KeptButton::event(QEvent* e) {
  if (changes_look(e->type())) look_ = QPixmap();
  return QPushButton::event(e);
}

// Gathers all that the button's look is drawn from into a key and remakes the picture only when
// the key differs. Going from normal to hover changes the state and so redraws; a plain repaint
// reuses the picture.
void KeptButton::paintEvent(QPaintEvent* event) {
  QStyleOptionButton opt;
  initStyleOption(&opt);
  // The option holds all the sheet's pseudo-states read: hover, press, check, focus, active window.
  LookKey key{.state = int(opt.state),
              .features = int(opt.features),
              .text = opt.text,
              .icon = opt.icon.cacheKey(),
              .icon_size = opt.iconSize,
              .size = size(),
              .dpr = devicePixelRatioF()};
  if (look_.isNull() || key != look_key_) {
    look_ = look_picture(*this, [&](QPainter& q) {
      // As a painter opened on the button itself would start.
      q.setFont(font());
      q.setPen(palette().color(foregroundRole()));
      style()->drawControl(QStyle::CE_PushButton, &opt, &q, this);
    });
    // Stored only after the drawing; key is not read again, so it can be moved.
    look_key_ = std::move(key);
    ++looks_made;
  }
  QPainter p(this);
  draw_in_bands(p, event->region(), QPointF(0, 0), look_);
}

QLabel* label(const QString& text, const LabelOptions& opt) {
  // With into, an existing label is restyled in place and opt.parent is not used.
  QLabel* l = opt.into ? opt.into : new QLabel(opt.parent);
  l->setTextFormat(opt.format);
  l->setText(text);
  l->setFont(font(opt.size, opt.weight, opt.italic));
  // With no colour given the style sheet is left alone, so a label passed through into keeps the
  // one it had.
  if (!opt.color.isEmpty()) l->setStyleSheet("color: " + opt.color + "; background: transparent;");
  l->setWordWrap(opt.wrap);
  return l;
}

QPushButton* ghost_button(const QString& text, const GhostOptions& opt) {
  QPushButton* b = opt.keep_look ? new KeptButton(text, opt.parent) : new QPushButton(text, opt.parent);
  b->setObjectName("Ghost");
  watch_compact(b);
  b->setFont(font(opt.size, opt.bold ? "bold" : "normal"));
  b->setMinimumHeight(opt.height);
  b->setCursor(Qt::PointingHandCursor);
  // The button is the connection's context, and the lambda owns a copy of the callback and drops
  // the signal's checked flag.
  if (opt.on_click) QObject::connect(b, &QPushButton::clicked, b, [cb = opt.on_click] { cb(); });
  return b;
}

QPushButton* color_button(const QString& text, const QString& bg, const ColorOptions& opt) {
  auto* b = new QPushButton(text, opt.parent);
  b->setStyleSheet(button_style(bg, opt.fg, opt.radius, {}, opt.padding, opt.size, opt.height));
  b->setMinimumHeight(opt.height);
  b->setCursor(Qt::PointingHandCursor);
  if (opt.on_click) QObject::connect(b, &QPushButton::clicked, b, [cb = opt.on_click] { cb(); });
  return b;
}

Chip::Chip(const QString& caption, const QString& text_color, const QString& bg_color, QWidget* parent)
    : QFrame(parent) {
  // QLabel derives from QFrame, so this rule reaches the two labels as well; the transparent
  // background that label() sets along with a colour overrides it there.
  setStyleSheet("QFrame { background: " + bg_color + "; border-radius: 14px; }");
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(12, 4, 12, 4);
  lay->setSpacing(5);
  // A dash stands in until set() gives the first value.
  number = label("\u2013", {.size = 15, .weight = "bold", .color = text_color});
  lay->addWidget(number);
  lay->addWidget(label(caption, {.size = 12, .color = text_color}));
}

void Chip::set(const QString& value) {
  number->setText(value);
}
void Chip::set(long long value) {
  set(fr::number(value));
}

// Returns the notifier it replaces, so a caller can put it back afterwards. Passing an empty one
// brings the real boxes back.
Notifier set_notifier(Notifier n) {
  Notifier previous = std::move(notifier());
  notifier() = std::move(n);
  return previous;
}

bool confirm(QWidget* parent, const QString& title, const QString& text) {
  return ask({BoxKind::Question, parent, title, text, {}}).yes;
}
// An empty yes caption makes ask() fall back to the standard Yes and No buttons, and the no
// caption is then unused.
bool choose(QWidget* parent, const QString& title, const QString& text, const QString& yes,
            const QString& no) {
  return ask({BoxKind::Question, parent, title, text, {}, yes, no}).yes;
}
void info(QWidget* parent, const QString& title, const QString& text) {
  ask({BoxKind::Information, parent, title, text, {}});
}
// Takes the widget out of its parent at once but deletes it from the event loop, so a widget may
// be discarded from a handler of its own signal. The widget must not be null.
void discard_widget(QWidget* widget) {
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}
// Shows thousands apart with a space and decimals after a comma, in the French manner.
void french_digits(QAbstractSpinBox* spin) {
  spin->setLocale(QLocale(QLocale::French, QLocale::France));
  spin->setGroupSeparatorShown(true);
}

void clear_layout(QLayout* layout) {
  // takeAt() hands over the item, which must be deleted here. Deleting an item does not delete its
  // widget, hence the separate discard.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) discard_widget(w);
    delete item;
  }
}

void warn(QWidget* parent, const QString& title, const QString& text) {
  ask({BoxKind::Warning, parent, title, text, {}});
}
void critical(QWidget* parent, const QString& title, const QString& text) {
  ask({BoxKind::Critical, parent, title, text, {}});
}
std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& prompt,
                                const QString& initial) {
  // The prompt travels in the request's text field, the starting value in initial.
  return ask({BoxKind::Text, parent, title, prompt, initial}).text;
}

void fit_box_buttons(QMessageBox* box) {
  if (!box) return;
  // The box's own buttons and those of a row added above them.
  for (QPushButton* b : box->findChildren<QPushButton*>()) {
    QFont f = b->font();
    // Measured in bold because dress_box()'s style sheet draws the captions in bold; the normal
    // weight would come out too narrow.
    f.setBold(true);
    int need = QFontMetrics(f).horizontalAdvance(b->text()) + 48;
    // Only ever widens, so repeated calls do no harm: a caption 60 wide needs 108, and a button
    // already at 120 stays at 120.
    b->setMinimumWidth(std::max(b->minimumWidth(), need));
  }
}

void dress_box(QMessageBox* box) {
  if (!box) return;
  // May be null when no theme is active; the light colours below then serve.
  const Theme* th = ACTIVE();
  const auto role = [th](const char* name, const char* fallback) {
    return th ? th->role(name) : QString::fromLatin1(fallback);
  };
  const QString panel = role("bg_panel", "#FFFFFF"), text = role("fg_text", "#0F172A");
  const QString border = role("border", "#E2E8F0"), accent = role("accent", "#0EA5E9");
  const QString hover = th ? th->hover() : QStringLiteral("#E0F2FE");
  // The style sheet's selectors name this object, so they bind to this box and its children only.
  box->setObjectName(QStringLiteral("KitBox"));
  box->setStyleSheet(
      "QMessageBox#KitBox { background: " + panel + "; border: 1px solid " + border +
      "; }QMessageBox#KitBox QLabel { color: " + text +
      "; background: transparent; font-size: 13px; }QMessageBox#KitBox QPushButton { background: " + panel +
      "; color: " + text + "; border: 1px solid " + border +
      "; border-radius: 8px; padding: 7px 16px; min-width: 70px; min-height: 22px; "
      "font-weight: bold; }QMessageBox#KitBox QPushButton:hover { background: " +
      hover + "; }QMessageBox#KitBox QPushButton:default { background: " + accent +
      "; color: " + text_on(accent) + "; border: 1px solid " + accent + "; }");
  const QPixmap mark = box_mark(box->icon());
  if (!mark.isNull()) box->setIconPixmap(mark);
  // The flag lets a box be dressed again, for new colours say, without a second filter. The filter
  // is the box's child and goes with it.
  if (!box->property("_kit_dressed").toBool()) {
    box->setProperty("_kit_dressed", true);
    box->installEventFilter(new BoxButtonsDresser(box));
  }
  for (QAbstractButton* b : box->buttons()) b->setIcon(QIcon());
  fit_box_buttons(box);
}

namespace {
// The box's property naming the button of an added row that closed it.
constexpr const char* ROW_CLICKED = "_kit_row_clicked";
}  // namespace

// Adds a row of buttons above the box's own, by moving the box's button bar down one grid row and
// putting the new line in its place. Returns the buttons in the order of the captions, or nothing
// for a null box. clicked_box_button() tells afterwards which one closed the box.
std::vector<QPushButton*> add_box_row(QMessageBox* box, const std::vector<QString>& captions) {
  std::vector<QPushButton*> out;
  if (!box) return out;
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  auto* own = box->findChild<QDialogButtonBox*>(QStringLiteral("qt_msgbox_buttonbox"));
  const int at = grid && own ? grid->indexOf(own) : -1;
  if (at < 0) {
    // Another layout than the one known: the buttons join the box's own row.
    for (const QString& caption : captions) out.push_back(box->addButton(caption, QMessageBox::ActionRole));
    fit_box_buttons(box);
    return out;
  }
  int row = 0, column = 0, rows = 0, columns = 0;
  grid->getItemPosition(at, &row, &column, &rows, &columns);
  grid->removeWidget(own);
  auto* line = new QHBoxLayout();
  line->setSpacing(own->layout() ? own->layout()->spacing() : 6);
  line->addStretch(1);
  for (const QString& caption : captions) {
    auto* b = new QPushButton(caption, box);
    // Keeps Enter for the box's default button even when the focus is on a button of this row.
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QPushButton::clicked, box, [box, b] {
      // The box does not know these buttons, so clickedButton() cannot report them; the property
      // does, and is set before done() ends exec().
      box->setProperty(ROW_CLICKED, QVariant::fromValue<QObject*>(b));
      box->done(QDialog::Accepted);
    });
    line->addWidget(b);
    out.push_back(b);
  }
  grid->addLayout(line, row, column, 1, columns);
  // If the bar was at row 2, the line takes row 2 and the bar goes to row 3. A second call would
  // move it to row 4, with the newer line beneath the first.
  grid->addWidget(own, row + 1, column, rows, columns);
  fit_box_buttons(box);
  return out;
}

// Covers both sorts of button: the box's own come first, then one recorded by add_box_row(). Null
// if neither closed the box.
QAbstractButton* clicked_box_button(const QMessageBox& box) {
  if (QAbstractButton* b = box.clickedButton()) return b;
  return qobject_cast<QAbstractButton*>(box.property(ROW_CLICKED).value<QObject*>());
}

QLabel* current_toast(QWidget* window) {
  if (!window) return nullptr;
  return window->property(TOAST_SLOT).value<QPointer<QLabel>>().data();
}

void toast(QWidget* parent, const QString& text, int ms) {
  if (!parent) return;
  QWidget* win = parent->window();
  if (!win) return;
  if (QLabel* old = current_toast(win)) {
    // Hidden now, deleted later: the new toast replaces it at once.
    old->hide();
    old->deleteLater();
  }
  auto* t = new QLabel(win);
  t->setTextFormat(Qt::PlainText);
  t->setText(text);
  t->setFont(font(13, "bold"));
  t->setStyleSheet(
      "background: rgba(15, 23, 42, 225); color: white; border-radius: 12px; padding: 9px 20px;");
  // Clicks pass through to whatever the toast covers.
  t->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The label must have its final size before the centring below reads it.
  t->adjustSize();
  int x = (win->width() - t->width()) / 2;
  // Example: a window 300 wide and a toast 401 wide differ by -101; division gives -50, and this
  // step makes it -51.
  if ((win->width() - t->width()) < 0 && (win->width() - t->width()) % 2) --x;  // floor, not toward zero
  t->move(x, win->height() - t->height() - 28);
  t->show();
  t->raise();
  win->setProperty(TOAST_SLOT, QVariant::fromValue(QPointer<QLabel>(t)));
  // The toast's own timer: it goes with the toast when a newer one replaces it.
  auto* timer = new QTimer(t);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, t, &QObject::deleteLater);
  timer->start(ms);
}

}  // namespace korvane
