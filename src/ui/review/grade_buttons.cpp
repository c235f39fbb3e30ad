/*
 * Builds tinted push buttons from a palette and one accent colour. Both kinds take their rest,
 * hover and pressed looks from the same style sheet builder: RateButton lays its own labels over a
 * button without text, while soft_button uses the button's own text. Colours are read once, at
 * construction, so a palette change does not reach existing buttons.
 */
#include "ui/review/grade_buttons.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/storage/values.h"
#include "ui/kit/theme.h"

namespace korvane {
namespace {

struct Tints {
  QString rest, border, hover, pressed;
};

// The tints of a grade colour laid on the panel colour.
Tints tints(const QString& bg, const QString& color) {
  return {blend(bg, color, 0.12), blend(bg, color, 0.35), blend(bg, color, 0.22), blend(bg, color, 0.32)};
}

// `rest_extra` is spliced in right after the background value, so it must start with "; " and end
// without a semicolon. A non-empty one also turns on the padding; RateButton passes none, as its
// layout's margins do that work.
QString states_sheet(const Tints& t, const QString& color, const QString& rest_extra) {
  return "QPushButton { background: " + t.rest + rest_extra + "; border: 1px solid " + t.border +
         "; border-radius: 10px;" +
         (rest_extra.isEmpty() ? QString() : QStringLiteral(" padding: 4px 12px;")) +
         " }QPushButton:hover { background: " + t.hover + "; border-color: " + color +
         "; }QPushButton:pressed { background: " + t.pressed + "; }";
}

}  // namespace

RateButton::RateButton(const QString& grade_name, const QString& color, const Json& c,
                       std::function<void()> on_click, int height) {
  const QString bg = text::text_or(c, "bg_panel", "#FFFFFF");
  const QString fg = text::text_or(c, "fg_text", "#0F172A");
  const QString muted = text::text_or(c, "fg_muted", "#64748B");
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(height);
  // Calling an empty std::function throws, so without a callback nothing is connected.
  if (on_click) connect(this, &QPushButton::clicked, this, [fn = std::move(on_click)] { fn(); });

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(14, 8, 12, 8);
  lay->setSpacing(2);
  auto* top = new QHBoxLayout();
  top->setSpacing(8);
  auto* dot = new QLabel();
  dot->setFixedSize(10, 10);
  dot->setStyleSheet("background: " + color + "; border-radius: 5px;");
  top->addWidget(dot, 0, Qt::AlignVCenter);
  name = new QLabel(grade_name);
  name->setFont(korvane::font(14, "bold"));
  name->setStyleSheet("background: transparent; color: " + fg + ";");
  top->addWidget(name);
  top->addStretch(1);
  key = new QLabel();
  key->setFont(korvane::font(11));
  key->setStyleSheet("background: transparent; color: " + blend(color, fg, 0.35) + "; border: 1px solid " +
                     blend(bg, color, 0.45) + "; border-radius: 4px; padding: 0px 6px;");
  top->addWidget(key);
  lay->addLayout(top);
  ivl = new QLabel();
  ivl->setFont(korvane::font(12));
  // The indent is the dot and the row's spacing, so the interval starts under the name.
  ivl->setStyleSheet("background: transparent; color: " + muted + "; padding-left: 18px;");
  lay->addWidget(ivl);
  // The mouse goes through the labels to the button, which then handles hover and clicks over its
  // whole surface.
  for (QWidget* w : {static_cast<QWidget*>(dot), static_cast<QWidget*>(name), static_cast<QWidget*>(key),
                     static_cast<QWidget*>(ivl)})
    w->setAttribute(Qt::WA_TransparentForMouseEvents);

  // Of the 90 pixels, 26 are side margins, 10 the dot and 8 the gap after it, which leaves 46 for
  // the key badge and its spacing: a name 60 wide gives a minimum of 150.
  setMinimumWidth(QFontMetrics(name->font()).horizontalAdvance(grade_name) + 90);
  setStyleSheet(states_sheet(tints(bg, color), color, QString()));
}

// An empty key hides the badge, whose border and padding would otherwise still show as an empty
// box.
void RateButton::set_info(const QString& key_text, const QString& interval) {
  key->setText(key_text);
  key->setVisible(!key_text.isEmpty());
  ivl->setText(interval);
}

QSize RateButton::sizeHint() const {
  return QPushButton::sizeHint().expandedTo(layout()->sizeHint());
}

QSize RateButton::minimumSizeHint() const {
  return QPushButton::minimumSizeHint().expandedTo(layout()->minimumSize());
}

// The button is returned without a parent, so the caller must give it one or delete it. `fn` may
// be empty, and lives as long as the button's connection.
QPushButton* soft_button(const QString& text, const QString& color, const Json& c, std::function<void()> fn,
                         int height) {
  const QString bg = text::text_or(c, "bg_panel", "#FFFFFF");
  const QString fg = text::text_or(c, "fg_text", "#0F172A");
  auto* b = new QPushButton(text);
  b->setFocusPolicy(Qt::NoFocus);
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumHeight(height);
  b->setFont(korvane::font(13, "bold"));
  b->setStyleSheet(states_sheet(tints(bg, color), color, "; color: " + fg));
  if (fn) QObject::connect(b, &QPushButton::clicked, b, [fn = std::move(fn)] { fn(); });
  return b;
}

}  // namespace korvane
