#pragma once

// What the image windows need of the application around them: the active theme's colours, the
// main window (default parent and the screen dialogs are sized from) and the image folder. The
// controller fills it; tests build one over a theme of their own.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "ui/kit/theme.h"

namespace korvane {

struct ImagesApp {
  const Theme* theme = nullptr;
  QPointer<QWidget> window;
  QString images_dir;  // empty: the student's image folder

  QString color(const char* role) const { return theme ? theme->role(role) : QStringLiteral("#000000"); }
  QWidget* parent_or_window(QWidget* parent) const { return parent ? parent : window.data(); }
};

}  // namespace korvane
