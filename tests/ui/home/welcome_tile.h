#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include "ui/home/pieces.h"

namespace korvane::testing {

// The home page's welcome tile whose title reads `title`, or none.
inline HoverFrame* welcome_tile(const QWidget& page, const QString& title) {
  for (HoverFrame* t : page.findChildren<HoverFrame*>())
    for (const QLabel* l : t->findChildren<QLabel*>())
      if (l->text() == title) return t;
  return nullptr;
}

}  // namespace korvane::testing
