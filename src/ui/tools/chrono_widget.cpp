/*
 * Runs the floating stopwatch and Pomodoro window and the dialog that edits the Pomodoro
 * durations. A repeating timer calls tick(), which moves a finished Pomodoro phase on, then copies
 * a computed view of the timers into the labels if the window is visible. Button handlers change
 * the timers and call tick() themselves, so the result shows at once. Tab, mini mode, size and
 * position live in the configuration record returned by cfg(), and save() writes it out. One
 * instance is kept in the_widget, and open_chrono() replaces it when the theme has changed.
 */
#include "ui/tools/chrono_widget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/state/state.h"
#include "core/storage/values.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/tools/clock_font.h"
#include "ui/tools/tools_host.h"

namespace korvane {

namespace {

// The key is both the value stored in the configuration and the index into tab_btns, so renaming
// one makes stored choices fall back to the stopwatch in set_tab().
struct TabDef {
  const char* key;
  const char* icon;
  const char* name;
};
constexpr TabDef TABS[] = {{"watch", "⏱️", "Chrono"}, {"pomo", "🍅", "Pomodoro"}};

// For the second tab this gives "🍅 Pomodoro", or just "🍅" when narrow.
QString tab_text(const TabDef& t, bool narrow) {
  QString icon = QString::fromUtf8(t.icon);
  return narrow ? icon : icon + QLatin1Char(' ') + QString::fromUtf8(t.name);
}

// Keeps a small button whole whatever width a theme gives buttons.
QPushButton* small(QPushButton* b) {
  // A hint of 32 pixels gives 40, a hint of 52 stays 52.
  b->setMinimumWidth(std::max(40, b->minimumSizeHint().width()));
  return b;
}

// tick() runs four times a second, so labels whose text has not changed are left alone.
void set_if_changed(QLabel* lb, const QString& text) {
  if (lb->text() != text) lb->setText(text);
}

// A QPointer turns null by itself when the widget is destroyed, for instance along with its
// parent, the main window. open_chrono() then builds a new one instead of using a dangling
// pointer.
QPointer<ChronoWidget> the_widget;

}  // namespace

// The timers member is declared before host_, so the clock and the configuration are read through
// the parameter before it is moved from. The body, which runs after the move, has to go through
// host_.
ChronoWidget::ChronoWidget(std::shared_ptr<ToolWindowsHost> host)
    : QWidget(host->main_window(), Qt::Tool | Qt::FramelessWindowHint),
      timers(host->state().clock(), chrono::durations(chrono::cfg(host->state().config))),
      host_(std::move(host)) {
  theme_name = host_->theme().name();
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowTitle(QStringLiteral("Chrono — Sollvanta"));
  Json& r = cfg();
  // build() must come before set_tab() and set_mini(), which use the buttons, pages and layout it
  // creates.
  build();
  // A missing or non-text value opens the stopwatch; an unknown text is caught inside set_tab().
  set_tab(r.contains("tab") && r["tab"].is_string() ? r["tab"].get<std::string>() : "watch");
  set_mini(text::switch_by_truth(r, "mini"));
  timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &ChronoWidget::tick);
  timer->start(250);
  connect(qApp, &QGuiApplication::applicationStateChanged, this, &ChronoWidget::app_state);
  tick();
}

// Returns a reference into the live configuration: assigning through it changes the record in
// memory, and save() is still needed to write it out.
Json& ChronoWidget::cfg() {
  return chrono::cfg(host_->state().config);
}

void ChronoWidget::save() {
  try {
    host_->state().save_config(host_->main_window());
  } catch (...) {
    // The record stays in memory; the next save of the configuration takes it.
  }
}

// Reads palette_, so build() has to fill that first. The 26-pixel square with a 13-pixel radius
// makes the hover background a full circle.
QPushButton* ChronoWidget::icon_button(const QString& text, const QString& tip, std::function<void()> fn) {
  auto* b = new QPushButton(text);
  b->setFixedSize(26, 26);
  b->setToolTip(tip);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 13px; background: transparent; "
                                  "color: %1; font-size: 13px; } QPushButton:hover { background: %2; }")
                       .arg(QString::fromStdString(palette_.value("fg_muted", "")),
                            QString::fromStdString(palette_.value("border", ""))));
  connect(b, &QPushButton::clicked, this, [fn = std::move(fn)] { fn(); });
  return b;
}

void ChronoWidget::build() {
  // The colours are a snapshot taken at build time and go into the style sheets below. A theme
  // change is therefore handled by building a new widget in open_chrono(), not by restyling this
  // one.
  palette_ = host_->theme().c();
  auto role = [this](const char* name) { return QString::fromStdString(palette_.value(name, "")); };
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(12, 10, 12, 20);
  outer_->setSpacing(8);

  auto* bar = new QHBoxLayout;
  bar->setSpacing(4);
  tabs_ = new QButtonGroup(this);
  for (const TabDef& t : TABS) {
    auto* b = new QPushButton(tab_text(t, false));
    b->setToolTip(QString::fromUtf8(t.name));
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(korvane::font(11, "bold"));
    b->setFixedHeight(26);
    // A copy for the lambda to capture, so each button keeps its own key after the loop has moved
    // on.
    std::string key = t.key;
    connect(b, &QPushButton::clicked, this, [this, key] { set_tab(key); });
    tabs_->addButton(b);
    tab_btns[key] = b;
    bar->addWidget(b);
  }
  bar->addStretch(1);
  mini_btn = icon_button(QStringLiteral("▁"), QStringLiteral("Mode mini (double-clic pour revenir)"),
                         [this] { set_mini(true); });
  bar->addWidget(mini_btn);
  bar->addWidget(icon_button(QStringLiteral("✕"),
                             QStringLiteral("Fermer (le chrono et le Pomodoro continuent)"),
                             [this] { close_(); }));
  // The bar is wrapped in a widget so that set_hover() can show or hide it as a whole.
  top = new QWidget;
  top->setLayout(bar);
  bar->setContentsMargins(0, 0, 0, 0);
  outer_->addWidget(top);

  // Page order matters: set_tab() selects index 0 for the stopwatch and 1 for the Pomodoro.
  pages = new QStackedWidget;
  auto* watch = new QWidget;
  auto* wl = new QVBoxLayout(watch);
  wl->setContentsMargins(0, 6, 0, 0);
  wl->setSpacing(6);
  sw_label = label(QStringLiteral("00:00"), {.size = 40, .weight = "bold", .color = role("accent")});
  laps_label = label({}, {.size = 11, .color = role("fg_muted")});
  sw_row = new QWidget;
  auto* swl = new QHBoxLayout(sw_row);
  swl->setContentsMargins(0, 0, 0, 0);
  sw_go = color_button(QStringLiteral("▶  Démarrer"), role("accent"),
                       {.on_click = [this] { sw_toggle(); },
                        .height = 34,
                        .radius = 10,
                        .size = 12,
                        .padding = QStringLiteral("4px 12px")});
  swl->addWidget(sw_go, 1);
  swl->addWidget(
      ghost_button(QStringLiteral("🏁 Tour"), {.on_click = [this] { sw_lap(); }, .height = 34, .size = 12}));
  swl->addWidget(
      small(ghost_button(QStringLiteral("↺"), {.on_click = [this] { sw_reset(); }, .height = 34})));
  wl->addWidget(sw_label, 1);
  wl->addWidget(laps_label);
  wl->addWidget(sw_row);
  pages->addWidget(watch);

  auto* pomo = new QWidget;
  auto* pl = new QVBoxLayout(pomo);
  pl->setContentsMargins(0, 2, 0, 0);
  pl->setSpacing(6);
  pm_title = label({}, {.size = 12, .weight = "bold", .color = role("fg_muted")});
  // Placeholder text; the first tick() with the window visible replaces it with the real remaining
  // time.
  pm_label = label(QStringLiteral("25:00"),
                   {.size = 40, .weight = "bold", .color = QString::fromLatin1(chrono::WORK_COLOR)});
  pm_bar = new QProgressBar;
  // The bar counts in thousandths, so a view value of 250 fills a quarter of it.
  pm_bar->setRange(0, 1000);
  pm_bar->setTextVisible(false);
  pm_bar->setFixedHeight(6);
  pm_dots = label({}, {.size = 13, .color = QString::fromLatin1(chrono::WORK_COLOR)});
  pm_row = new QWidget;
  auto* pml = new QHBoxLayout(pm_row);
  pml->setContentsMargins(0, 0, 0, 0);
  pm_go = color_button(QStringLiteral("▶  Démarrer"), QString::fromLatin1(chrono::WORK_COLOR),
                       {.on_click = [this] { pm_toggle(); },
                        .height = 34,
                        .radius = 10,
                        .size = 12,
                        .padding = QStringLiteral("4px 12px")});
  pml->addWidget(pm_go, 1);
  pml->addWidget(small(ghost_button(QStringLiteral("⏭"), {.on_click = [this] { pm_skip(); }, .height = 34})));
  pml->addWidget(
      small(ghost_button(QStringLiteral("⚙"), {.on_click = [this] { pm_settings(); }, .height = 34})));
  for (QWidget* w : {static_cast<QWidget*>(pm_title), static_cast<QWidget*>(pm_label)}) pl->addWidget(w);
  pl->setStretchFactor(pm_label, 1);
  pl->addWidget(pm_bar);
  pl->addWidget(pm_dots);
  pl->addWidget(pm_row);
  pages->addWidget(pomo);
  outer_->addWidget(pages, 1);

  mini_label = label({}, {.size = 22, .weight = "bold", .color = role("fg_text")});
  mini_label->setFont(clock_font(26));
  mini_label->setToolTip(QStringLiteral("Double-clic\u00a0: agrandir"));
  outer_->addWidget(mini_label, 1);
  for (QLabel* lb : {sw_label, laps_label, pm_title, pm_label, pm_dots, mini_label})
    lb->setAlignment(Qt::AlignCenter);

  grip = new QSizeGrip(this);
  grip->setFixedSize(16, 16);
  grip->setToolTip(QStringLiteral("Tirer pour changer la taille"));
  // Single shot and restarted by each resize, so a drag of the grip leads to one save after it
  // settles rather than one per step.
  save_size_ = new QTimer(this);
  save_size_->setSingleShot(true);
  connect(save_size_, &QTimer::timeout, this, &ChronoWidget::remember_size);
  restyle_tabs();
  // Hidden controls keep their place in the layout, so the digits do not jump or change size as
  // the pointer comes and goes.
  for (QWidget* w : {top, sw_row, pm_row}) {
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
  }
  for (QLabel* lb : {sw_label, pm_label, mini_label}) {
    // With an ignored size hint the layout alone decides the box, and the font is then fitted to
    // it. Otherwise a larger font would ask for a larger box, which would in turn ask for a larger
    // font.
    lb->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    lb->setMinimumSize(1, 22);
    lb->installEventFilter(this);
  }
  unhover_ = new QTimer(this);
  unhover_->setSingleShot(true);
  connect(unhover_, &QTimer::timeout, this, [this] { set_hover(false); });
  set_hover(false);
}

// ---- timers

void ChronoWidget::sw_toggle() {
  timers.sw_toggle();
  tick();
}
// When the timers report that no lap was taken there is nothing new to show, so the refresh is
// skipped.
void ChronoWidget::sw_lap() {
  if (timers.sw_lap()) tick();
}
void ChronoWidget::sw_reset() {
  timers.sw_reset();
  tick();
}
void ChronoWidget::pm_toggle() {
  timers.pm_toggle();
  tick();
}
void ChronoWidget::pm_skip() {
  timers.pm_next(durations());
  tick();
}

// The dialog starts from the configured durations; cancelling returns nothing and leaves both
// configuration and timers as they were.
void ChronoWidget::pm_settings() {
  if (auto d = pomodoro_dialog(host_->main_window(), durations())) apply_durations(*d);
}

// The record is written before the timers and the display are updated, because tick() reads the
// durations back from it. A failed save does not stop the change, since save() swallows the
// exception.
void ChronoWidget::apply_durations(const chrono::Durations& d) {
  chrono::write_durations(cfg(), d);
  save();
  timers.apply_durations(d);
  tick();
}

// Called after pm_next(), so pm_phase is already the phase that begins, not the one that ended.
void ChronoWidget::announce() {
  try {
    host_->sfx("succes");
  } catch (...) {
    // A sound that cannot play does not stop the announcement.
  }
  // With a modal dialog open, the message goes over that dialog instead of the main window behind
  // it.
  QWidget* on = QApplication::activeModalWidget();
  toast(on ? on : host_->main_window(), chrono::announcement(timers.pm_phase, durations()), 6000);
}

// The phase check comes before the visibility check on purpose: a hidden window still moves the
// Pomodoro on and announces it. What follows only touches the display, and each part is compared
// first so that an unchanged value costs no restyling.
void ChronoWidget::tick() {
  const chrono::Durations d = durations();
  if (timers.pm_due()) {
    timers.pm_next(d);
    announce();
  }
  if (!isVisible()) return;
  const chrono::View v = chrono::view(timers, d, host_->state().clock().now());
  set_if_changed(sw_label, v.sw);
  if (sw_go->text() != v.sw_go) sw_go->setText(v.sw_go);
  set_if_changed(laps_label, v.laps);
  set_if_changed(pm_label, v.pm);
  set_if_changed(pm_title, v.pm_title);
  if (pm_bar->value() != v.pm_bar) pm_bar->setValue(v.pm_bar);
  // Style sheets are rebuilt only when the colour differs from the last one applied, and the
  // digits, dots and bar change together.
  if (v.pm_color != pm_col_) {
    pm_col_ = v.pm_color;
    const QString sheet = QStringLiteral("QLabel { color: %1; }").arg(pm_col_);
    pm_label->setStyleSheet(sheet);
    pm_dots->setStyleSheet(sheet);
    pm_bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; } "
                                         "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                              .arg(QString::fromStdString(palette_.value("border", "")), pm_col_));
  }
  set_if_changed(pm_dots, v.pm_dots);
  if (pm_go->text() != v.pm_go) pm_go->setText(v.pm_go);
  set_if_changed(mini_label, v.mini);
  // The samples stand for the outline of each text rather than its exact digits. The fonts are
  // refitted only when an outline changes, not at each new second. An empty shape_, as at the
  // start or after entering mini mode, forces a refit.
  std::array<QString, 3> shape = {chrono::sample(sw_label->text()), chrono::sample(pm_label->text()),
                                  chrono::sample(mini_label->text())};
  if (shape_ != shape) {
    shape_ = shape;
    fit_clock();
  }
}

// Brings the window back when the application becomes active and it is hidden although still
// wanted. close_() clears wanted, so a window the user closed stays closed.
void ChronoWidget::app_state(Qt::ApplicationState st) {
  if (!wanted || isVisible()) return;
  if (st == Qt::ApplicationActive) show();
}

// ---- look and size

void ChronoWidget::set_hover(bool on) {
  hover = on;
  top->setVisible(on && !mini);
  grip->setVisible(on && !mini);
  sw_row->setVisible(on);
  pm_row->setVisible(on);
  update();
}

void ChronoWidget::enterEvent(QEnterEvent* e) {
  unhover_->stop();
  set_hover(true);
  QWidget::enterEvent(e);
}

// Hiding waits 700 ms, and enterEvent() cancels it, so a pointer that slips out and straight back
// causes no flicker.
void ChronoWidget::leaveEvent(QEvent* e) {
  unhover_->start(700);
  QWidget::leaveEvent(e);
}

void ChronoWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The grip is null until build() has created it.
  if (!grip) return;
  // Keeps the 16-pixel grip 3 pixels from the bottom right corner: in a window 300 wide its x is
  // 300 - 16 - 3 = 281.
  grip->move(width() - grip->width() - 3, height() - grip->height() - 3);
  grip->raise();
  // The fixed mini size must neither rescale the full layout nor be stored as the user's chosen
  // size.
  if (mini) return;
  apply_scale();
  save_size_->start(600);
}

void ChronoWidget::apply_scale() {
  double k = chrono::scale_factor(size());
  fit_clock();
  // Digits are refitted at any size, but the title font and tabs wait for a real change of scale:
  // from 1.00, a factor of 1.01 is ignored and 1.03 goes through.
  if (std::abs(k - k_) < 0.02) return;
  k_ = k;
  pm_title->setFont(korvane::font(chrono::title_px(k), "bold"));
  bool narrow = chrono::narrow_tabs(width());
  for (const TabDef& t : TABS) tab_btns[t.key]->setText(tab_text(t, narrow));
  // Deferred to the next turn of the event loop, because apply_min_size() may resize the window
  // and this can be running inside a resize event.
  QTimer::singleShot(0, this, &ChronoWidget::apply_min_size);
}

void ChronoWidget::fit_clock() {
  ++refits;
  for (QLabel* lb : {sw_label, pm_label, mini_label}) fit_label(lb);
}

// Fits a sample of the text instead of the text itself, so the size does not waver as digits of
// different widths go by. A 200 by 60 box leaves 0.94 * 200 - 4 = 184 by 0.86 * 60 = 51.6 for the
// digits. Boxes under 4 pixels, as before the first layout, are skipped.
void ChronoWidget::fit_label(QLabel* lb) {
  if (lb->width() < 4 || lb->height() < 4) return;
  QString s =
      chrono::sample(lb->text(), lb == mini_label ? QStringLiteral("🕒 88:88") : QStringLiteral("88:88"));
  double w = lb->width() * 0.94 - 4, h = lb->height() * 0.86;
  if (w <= 0 || h <= 0) return;
  QFont f = clock_font(fit_clock_px(s, w, h));
  if (lb->font().pixelSize() != f.pixelSize() || lb->font().family() != f.family()) lb->setFont(f);
}

// Catches size changes the layout makes to a digit label without the window being resized.
// Returning false lets the label handle the event as well.
bool ChronoWidget::eventFilter(QObject* obj, QEvent* ev) {
  if (ev->type() == QEvent::Resize && (obj == sw_label || obj == pm_label || obj == mini_label))
    fit_label(static_cast<QLabel*>(obj));
  return false;
}

QSize ChronoWidget::min_size() {
  // Brings pending layout changes up to date first, so the minimum reflects the current tab texts
  // and title font.
  outer_->activate();
  QSize ms = outer_->minimumSize();
  return {std::max(chrono::MIN_SIZE.width(), ms.width()),
          std::max(chrono::MIN_SIZE.height(), ms.height() + 24)};
}

void ChronoWidget::apply_min_size() {
  if (mini) return;
  QSize m = min_size();
  setMinimumSize(m);
  if (width() < m.width() || height() < m.height())
    resize(std::max(width(), m.width()), std::max(height(), m.height()));
}

void ChronoWidget::remember_size() {
  // The delayed save may have been started in full mode and fire after the switch to mini; without
  // this check the mini size would replace the full one.
  if (mini) return;
  cfg()["size"] = Json::array({width(), height()});
  save();
}

// The mode is set first because set_hover() and resizeEvent() read it during the switch. The
// configuration is changed in memory only; writing it out is left to a later save().
void ChronoWidget::set_mini(bool on) {
  mini = on;
  if (on)
    outer_->setContentsMargins(10, 6, 10, 6);
  else
    outer_->setContentsMargins(12, 10, 12, 20);
  QSizePolicy p = top->sizePolicy();
  // In mini mode the hidden bar must give up its space, which it otherwise keeps.
  p.setRetainSizeWhenHidden(!on);
  top->setSizePolicy(p);
  pages->setVisible(!on);
  mini_label->setVisible(on);
  cfg()["mini"] = on;
  set_hover(hover);
  if (on) {
    setFixedSize(chrono::MINI_SIZE);
    shape_.reset();
  } else {
    // The fixed mini size pinned both minimum and maximum, so both are reopened before resize(),
    // which would otherwise be held to the mini size.
    setMinimumSize(chrono::MIN_SIZE);
    setMaximumSize(chrono::MAX_SIZE);
    resize(chrono::full_size(cfg()));
    // Forgetting the last scale makes apply_scale() redo the title and tabs even if the factor is
    // the same as before.
    k_ = 0;
    apply_scale();
    apply_min_size();
  }
  tick();
}

// An unknown key falls back to the stopwatch, and the key actually used is the one stored.
// Checking one button unchecks the other through the exclusive group, so the restyle has to come
// after it.
void ChronoWidget::set_tab(const std::string& key) {
  std::string k = tab_btns.count(key) ? key : "watch";
  tab_btns[k]->setChecked(true);
  pages->setCurrentIndex(k == "watch" ? 0 : 1);
  tab = k;
  cfg()["tab"] = k;
  restyle_tabs();
  tick();
}

void ChronoWidget::restyle_tabs() {
  auto role = [this](const char* name) { return QString::fromStdString(palette_.value(name, "")); };
  QString on_accent = palette_.contains("on_accent") ? role("on_accent") : QStringLiteral("#FFFFFF");
  for (auto& [key, b] : tab_btns) {
    QString base = QStringLiteral(
        "QPushButton { border-radius: 13px; padding: 0px 9px; border: 1px solid %1; "
        "background: %2; color: %3; }");
    b->setStyleSheet(b->isChecked()
                         ? base.arg(role("accent"), role("accent"), on_accent)
                         : base.arg(role("border"), QStringLiteral("transparent"), role("fg_muted")));
  }
}

// The translucent window has no background of its own; this rounded rectangle is all that lies
// behind the controls.
void ChronoWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  QColor veil(QString::fromStdString(palette_.value("bg_panel", "#FFFFFF")));
  veil.setAlpha(150);
  // Alpha 1 rather than 0 off hover: a fully clear pixel would let the clicks through.
  p.setBrush(hover ? veil : QColor(0, 0, 0, 1));
  p.drawRoundedRect(QRectF(rect()), 18, 18);
  p.end();
}

// ---- mouse and place

void ChronoWidget::mousePressEvent(QMouseEvent* e) {
  // Stores the pointer's offset within the window. Pressed at (500, 400) with the window at (450,
  // 380), it is (50, 20); a pointer at (600, 450) then puts the window at (550, 430).
  if (e->button() == Qt::LeftButton) drag_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
}

void ChronoWidget::mouseMoveEvent(QMouseEvent* e) {
  if (drag_) move(e->globalPosition().toPoint() - *drag_);
}

void ChronoWidget::mouseReleaseEvent(QMouseEvent*) {
  // Without a drag begun by the left button there is no position to store.
  if (!drag_) return;
  drag_.reset();
  cfg()["pos"] = Json::array({x(), y()});
  save();
}

void ChronoWidget::mouseDoubleClickEvent(QMouseEvent*) {
  if (!mini) return;
  set_mini(false);
  save();
}

void ChronoWidget::place() {
  QWidget* main = host_->main_window();
  move(chrono::place(cfg(), available_area(main), main ? main->geometry() : QRect(), width()));
}

void ChronoWidget::close_() {
  // Cleared before hiding, so that app_state() does not show the window again. The refresh timer
  // keeps running, which lets a Pomodoro phase still end and be announced.
  wanted = false;
  cfg()["pos"] = Json::array({x(), y()});
  save();
  hide();
}

// ---- the durations dialog

std::optional<chrono::Durations> pomodoro_dialog(QWidget* parent, const chrono::Durations& current) {
  QDialog dlg(parent);
  dlg.setWindowTitle(QStringLiteral("Pomodoro — durées"));
  auto* lay = new QVBoxLayout(&dlg);
  lay->setContentsMargins(20, 16, 20, 14);
  lay->addWidget(label(QStringLiteral("🍅 Durées du Pomodoro"), {.size = 15, .weight = "bold"}));
  auto* form = new QFormLayout;
  const chrono::Durations shown = chrono::dialog_values(current);
  // The order must match DURATION_ROWS, since the row index picks the value here and the spin box
  // below, and the presets and the result use the same positions.
  const int values[] = {shown.work, shown.short_break, shown.long_break, shown.cycles};
  std::array<QSpinBox*, 4> spins{};
  for (size_t i = 0; i < chrono::DURATION_ROWS.size(); ++i) {
    const auto& row = chrono::DURATION_ROWS[i];
    spins[i] = new QSpinBox;
    spins[i]->setObjectName(QString::fromLatin1(row.key));
    // The range goes first because a spin box clamps each value to the range in force, which by
    // default ends at 99.
    spins[i]->setRange(row.min, row.max);
    spins[i]->setValue(values[i]);
    spins[i]->setMinimumHeight(30);
    form->addRow(QString::fromUtf8(row.label), spins[i]);
  }
  lay->addLayout(form);
  auto* presets = new QHBoxLayout;
  for (const chrono::Preset& p : chrono::PRESETS) {
    const chrono::Durations v = p.values;
    // A preset only fills the four fields; nothing is returned until the dialog is accepted. The
    // array of pointers is copied into the lambda, and the dialog owns the boxes.
    presets->addWidget(ghost_button(QString::fromUtf8(p.text), {.on_click =
                                                                    [spins, v] {
                                                                      spins[0]->setValue(v.work);
                                                                      spins[1]->setValue(v.short_break);
                                                                      spins[2]->setValue(v.long_break);
                                                                      spins[3]->setValue(v.cycles);
                                                                    },
                                                                .height = 30,
                                                                .size = 11}));
  }
  lay->addLayout(presets);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(
      ghost_button(QStringLiteral("Annuler"), {.on_click = [&dlg] { dlg.reject(); }, .height = 34}));
  bottom->addWidget(color_button(QStringLiteral("Enregistrer"), QString::fromLatin1(chrono::WORK_COLOR),
                                 {.on_click = [&dlg] { dlg.accept(); }, .height = 34}));
  lay->addLayout(bottom);
  // Any other way of closing gives no value, which the caller takes as no change.
  if (run_modal(dlg) != QDialog::Accepted) return std::nullopt;
  return chrono::Durations{spins[0]->value(), spins[1]->value(), spins[2]->value(), spins[3]->value()};
}

// ---- the one window

ChronoWidget* open_chrono(std::shared_ptr<ToolWindowsHost> host) {
  // The replacement is built in full before the old window is retired, so the timers can be handed
  // over directly.
  if (the_widget && the_widget->theme_name != host->theme().name()) {
    ChronoWidget* old = the_widget;
    auto* fresh = new ChronoWidget(host);
    // The seven running fields, as they are: the timers go on without a break.
    fresh->timers = old->timers;
    // Deletion is deferred, so until then the old window must not come back through app_state(),
    // nor tick and announce the same phase end a second time.
    old->wanted = false;
    old->timer->stop();
    old->hide();
    old->deleteLater();
    the_widget = fresh;
  }
  if (!the_widget) the_widget = new ChronoWidget(host);
  ChronoWidget* w = the_widget;
  w->wanted = true;
  w->place();
  // Shown before tick(), which leaves the labels alone while the window is hidden.
  w->show();
  w->raise();
  w->tick();
  return w;
}

ChronoWidget* chrono_window() {
  return the_widget;
}

}  // namespace korvane
