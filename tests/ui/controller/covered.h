#pragma once

// What a figure floating over a window covers of what the student reads and uses: the visible
// buttons, fields, texts, pictures, plates and lists of the window, each clipped by its parents,
// named by their text or their kind.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegion>
#include <QTextEdit>
#include <QWidget>
#include <initializer_list>
#include <string>
#include <vector>

#include "ui/review/occlusion_canvas.h"

namespace korvane::testing {

inline std::vector<std::string> covered(const QWidget& host, const QRegion& region,
                                        std::initializer_list<const QWidget*> skip) {
  std::vector<std::string> out;
  const auto skipped = [&](const QWidget* w) {
    for (const QWidget* s : skip)
      if (s && (s == w || s->isAncestorOf(w))) return true;
    return false;
  };
  for (QWidget* w : host.findChildren<QWidget*>()) {
    if (skipped(w) || !w->isVisible() || w->window() != &host) continue;
    QString text;
    QRect r(w->mapTo(&host, QPoint()), w->size());
    if (const auto* b = qobject_cast<QAbstractButton*>(w))
      text = b->text().isEmpty() ? QStringLiteral("(bouton)") : b->text();
    else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
      text = QStringLiteral("(champ)");
    else if (qobject_cast<OcclusionCanvas*>(w))
      text = QStringLiteral("(planche)");
    else if (qobject_cast<QAbstractItemView*>(w))
      text = QStringLiteral("(liste)");
    else if (const auto* l = qobject_cast<QLabel*>(w); l && !l->pixmap().isNull())
      text = QStringLiteral("(image)");
    else if (l && !l->text().isEmpty()) {
      text = l->text();
      if (!l->wordWrap() && !Qt::mightBeRichText(l->text()))
        r = l->fontMetrics()
                .boundingRect(l->contentsRect(), int(l->alignment()), l->text())
                .translated(r.topLeft());
    } else
      continue;
    for (QWidget* p = w->parentWidget(); p && p != &host; p = p->parentWidget())
      r &= QRect(p->mapTo(&host, QPoint()), p->size());
    if (region.intersects(r)) out.push_back(text.left(40).toStdString());
  }
  return out;
}

// Where a widget lying over its window shows, in the window's coordinates: its mask (or its box)
// while it is visible, nothing while it waits out of sight.
inline QRegion shown_region(const QWidget& w) {
  if (!w.isVisible()) return {};
  return (w.mask().isEmpty() ? QRegion(w.rect()) : w.mask()).translated(w.mapTo(w.window(), QPoint()));
}

}  // namespace korvane::testing
