#pragma once

// The shared widgets the card view is made of, gathered in one place so that its pages meet the
// widget kit through a single door.

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <functional>

namespace korvane::review_kit {

QFont font(int size, const QString& weight = "normal", bool italic = false);
QLabel* label(const QString& text, int size = 13, const QString& weight = "normal", const QString& color = {},
              QWidget* parent = nullptr, bool wrap = false);
// Card text shown as it is written: never read as markup.
QLabel* text_label(const QString& text, int size = 13, const QString& weight = "normal", const QString& color = {},
                   bool wrap = false);
QFrame* card(QWidget* parent = nullptr);
QPushButton* color_button(const QString& text, const QString& bg, std::function<void()> on_click = {}, int height = 40,
                          const QString& fg = "#FFFFFF", int radius = 12, int size = 13, QWidget* parent = nullptr,
                          const QString& padding = "8px 16px");
QPushButton* ghost_button(const QString& text, std::function<void()> on_click = {}, int height = 34, int size = 13,
                          bool bold = false, QWidget* parent = nullptr);
void info(QWidget* parent, const QString& title, const QString& text);
QString blend(const QString& a, const QString& b, double t);

}  // namespace korvane::review_kit
