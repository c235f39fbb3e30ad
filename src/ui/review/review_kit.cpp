/*
 * Dresses plain Qt widgets with the theme's fonts and colours to make the labels, frames and
 * buttons of the card view. The button makers connect the click handler themselves, and
 * text_label() builds on label(). A widget made without a parent belongs to the caller until
 * something adopts it.
 */
#include "ui/review/review_kit.h"

#include <QColor>
#include <QMessageBox>

#include "ui/kit/theme.h"

namespace korvane::review_kit {

QFont font(int size, const QString& weight, bool italic) { return korvane::font(size, weight.toStdString(), italic); }

QLabel* label(const QString& text, int size, const QString& weight, const QString& color, QWidget* parent, bool wrap) {
  auto* l = new QLabel(text, parent);
  l->setFont(font(size, weight));
  if (!color.isEmpty()) l->setStyleSheet("color: " + color + "; background: transparent;");
  l->setWordWrap(wrap);
  return l;
}

// The label is made empty and switched to plain text before it gets its text, because a QLabel
// left on its automatic format renders whatever looks like HTML.
QLabel* text_label(const QString& text, int size, const QString& weight, const QString& color, bool wrap) {
  QLabel* l = label(QString(), size, weight, color, nullptr, wrap);
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  return l;
}

QFrame* card(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setObjectName(QStringLiteral("Card"));
  return f;
}

QPushButton* color_button(const QString& text, const QString& bg, std::function<void()> on_click, int height,
                          const QString& fg, int radius, int size, QWidget* parent, const QString& padding) {
  auto* b = new QPushButton(text, parent);
  // The numbers become strings first so that one arg() call can fill all six places.
  b->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: %3px; padding: %4; "
                           "font-weight: bold; font-size: %5px; } QPushButton:hover { background: %6; } "
                           "QPushButton:disabled { background: #888888; }")
                       .arg(bg, fg, QString::number(radius), padding, QString::number(size), blend(bg, "#000000", 0.12)));
  b->setMinimumHeight(height);
  b->setCursor(Qt::PointingHandCursor);
  // Calling an empty std::function throws, so a button without a handler stays unconnected.
  if (on_click) QObject::connect(b, &QPushButton::clicked, b, [f = std::move(on_click)] { f(); });
  return b;
}

QPushButton* ghost_button(const QString& text, std::function<void()> on_click, int height, int size, bool bold,
                          QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QStringLiteral("Ghost"));
  b->setFont(font(size, bold ? "bold" : "normal"));
  b->setMinimumHeight(height);
  b->setCursor(Qt::PointingHandCursor);
  if (on_click) QObject::connect(b, &QPushButton::clicked, b, [f = std::move(on_click)] { f(); });
  return b;
}

void info(QWidget* parent, const QString& title, const QString& text) { QMessageBox::information(parent, title, text); }

// The korvane:: prefix is needed: a bare blend() would find this wrapper first and recurse without
// end.
QString blend(const QString& a, const QString& b, double t) { return korvane::blend(a, b, t); }

}  // namespace korvane::review_kit
