/*
 * Builds a strip of buttons and a clock that floats over its page and computes its own position. A
 * timer calls refresh every second, but the strip is placed again only when the displayed minute
 * changes. An event filter on the parent and the anchor asks for a new placement when either is
 * moved, resized, shown or laid out again. Clicks are passed to the host, which the strip shares
 * ownership of.
 */
#include "ui/tools/corner_bar.h"

#include <QColor>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "core/state/state.h"
#include "ui/kit/theme.h"
#include "ui/tools/clock_font.h"
#include "ui/tools/tools_host.h"

namespace korvane {

namespace {

// The text colour, faint, under the pointer.
QString hover_color(const Theme& theme) {
  QColor c(theme.role("fg_text"));
  // Alpha runs to 255 here, so 30 gives about 12 percent of the text colour.
  return QStringLiteral("rgba(%1, %2, %3, 30)").arg(c.red()).arg(c.green()).arg(c.blue());
}

}  // namespace

// The button is returned without a parent, so the caller must put it in a layout or give it one.
// Its colours are read from the theme at this moment and written into the style sheet as fixed
// values.
QPushButton* corner_button(const ToolWindowsHost& host, const QString& text, const QString& tip,
                           std::function<void()> fn, bool icon) {
  const Theme& t = host.theme();
  auto* b = new QPushButton(text);
  b->setFixedHeight(30);
  if (icon) b->setFixedWidth(34);
  b->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 8px; background: transparent; "
                                  "color: %1; font-size: %2px; padding: 0px %3px; }"
                                  "QPushButton:hover { background: %4; color: %5; }")
                       .arg(icon ? t.role("fg_text") : t.role("fg_muted"))
                       .arg(icon ? 22 : 12)
                       .arg(icon ? 0 : 8)
                       .arg(hover_color(t), t.role("fg_text")));
  b->setCursor(Qt::PointingHandCursor);
  b->setFocusPolicy(Qt::NoFocus);
  b->setToolTip(tip);
  // With the button itself as context, the connection and the callback it holds go when the button
  // does.
  QObject::connect(b, &QPushButton::clicked, b, [fn = std::move(fn)] { fn(); });
  return b;
}

CornerTime::CornerTime(ToolWindowsHost& host, int px) : host_(host) {
  setFont(clock_font(px));
  setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(host.theme().role("fg_text")));
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Chrono · Pomodoro"));
}

void CornerTime::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // raise() brings forward a stopwatch that was already open behind other widgets; a null result
  // is ignored.
  if (QWidget* w = host_.open_chrono()) w->raise();
}

CornerBar::CornerBar(std::shared_ptr<ToolWindowsHost> host_ptr, QWidget* parent, QWidget* anchor, bool home,
                     int px, std::array<int, 3> margin)
    : QWidget(parent),
      host_(std::move(host_ptr)),
      anchor_(anchor),
      gap_(margin[0]),
      top_(margin[1]),
      right_(margin[2]) {
  ToolWindowsHost& host = *host_;
  setAttribute(Qt::WA_TranslucentBackground);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(10);
  if (home) {
    home_btn = new QPushButton(QStringLiteral("🏠"));
    home_btn->setFixedSize(34, 34);
    home_btn->setCursor(Qt::PointingHandCursor);
    home_btn->setToolTip(QStringLiteral("Accueil"));
    home_btn->setFocusPolicy(Qt::NoFocus);
    home_btn->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 17px; background: "
                                           "transparent; font-size: 17px; }"
                                           "QPushButton:hover { background: %1; }")
                                .arg(hover_color(host.theme())));
    connect(home_btn, &QPushButton::clicked, this, [this] { host_->show_home(); });
    row_->addWidget(home_btn);
  }
  row_->addWidget(
      corner_button(host, QStringLiteral("🧭  Guide"),
                    QStringLiteral("Guide\u00a0: la visite guidée de toutes les fonctions et options"),
                    [this] { host_->open_tour(); }));
  fs_btn = corner_button(
      host, QStringLiteral("⛶"), QStringLiteral("Plein écran (F11)"), [this] { host_->toggle_fullscreen(); },
      true);
  // The host needs the button to keep its text and tooltip in step with the window's mode, which
  // can also change without this button.
  host.register_fullscreen_button(fs_btn);
  row_->addWidget(fs_btn);
  time = new CornerTime(host, px);
  row_->addWidget(time);
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &CornerBar::refresh);
  timer_->start(1000);
  // The parent is required here, unlike the anchor, which may be null.
  parent->installEventFilter(this);
  if (anchor) anchor->installEventFilter(this);
  // The time label is still empty, so this first call finds a different text and also does the
  // first placement.
  refresh();
  show();
}

void CornerBar::add_before_time(QWidget* widget) {
  // Inserting at the clock's own index pushes it right, so the time stays last however many
  // widgets are added.
  row_->insertWidget(row_->indexOf(time), widget);
}

void CornerBar::refresh() {
  QString t = host_->state().clock().now().toString(QStringLiteral("HH:mm"));
  if (t == time->text()) return;
  time->setText(t);
  place();
}

void CornerBar::place() {
  QWidget* parent = parentWidget();
  if (!parent) return;
  // Both placements below count back from the strip's width, so it must first take the size of its
  // contents.
  adjustSize();
  if (anchor_ && anchor_->isVisible() && anchor_->parentWidget()) {
    QRect g = anchor_->geometry();
    // Going through the window allows an anchor that is not a child of the strip's parent,
    // provided both are in the same window. For an anchor at 900, 20 and 40 high, a gap of 14 and
    // a strip of 200 by 34, the strip goes to 686, 23.
    QPoint p = anchor_->parentWidget()->mapTo(parent->window(), g.topLeft());
    p = parent->mapFrom(parent->window(), p);
    move(p.x() - gap_ - width(), p.y() + (g.height() - height()) / 2);
  } else {
    move(parent->width() - width() - right_, top_);
  }
  raise();
}

bool CornerBar::eventFilter(QObject* obj, QEvent* ev) {
  switch (ev->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::LayoutRequest:
      // The filter sees the event before its target has handled it; the zero delay lets the new
      // geometry settle before place reads it.
      QTimer::singleShot(0, this, &CornerBar::place);
      break;
    default:
      break;
  }
  return QWidget::eventFilter(obj, ev);
}

}  // namespace korvane
