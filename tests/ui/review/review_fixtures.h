#pragma once

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "../../support/event_loop.h"
#include "core/storage/fiche.h"
#include "ui/review/card_host.h"
#include "ui/review/cardview.h"

namespace korvane::testing {

// Writes a plate picture of `size` filled with `fill`, then lets `paint` add details.
inline QString write_plate(const QTemporaryDir& dir, const QString& name, QSize size, QColor fill,
                           const std::function<void(QPainter&)>& paint = {}) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(fill);
  if (paint) {
    QPainter p(&img);
    paint(p);
  }
  const QString path = dir.filePath(name);
  img.save(path, "PNG");
  return path;
}

// Shows the view in a window of the given size and lets the deferred fitting run.
inline void show_view(QWidget& view, QSize size = {1000, 700}) {
  view.resize(size);
  view.show();
  let_timers_run(view);
}

// Lets the posted work and the pending timers of every top-level window run.
inline void settle_windows() {
  process_events();
  for (QWidget* w : QApplication::topLevelWidgets()) fire_timers(*w);
  process_events();
}

// Every label text of a widget tree, in creation order.
inline QStringList label_texts(const QWidget* root) {
  QStringList out;
  for (const QLabel* l : root->findChildren<QLabel*>()) out << l->text();
  return out;
}

inline const QLabel* label_with(const QWidget* root, const QString& text) {
  for (const QLabel* l : root->findChildren<QLabel*>())
    if (l->text() == text) return l;
  return nullptr;
}

}  // namespace korvane::testing
