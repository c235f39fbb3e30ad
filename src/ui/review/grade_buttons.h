#pragma once

#include <QPushButton>
#include <QString>
#include <functional>

#include "core/storage/fiche.h"

class QLabel;

namespace korvane {

// A grade of the spaced-repetition window: a tinted button in the grade's colour with a dot and
// the grade's name, the key that gives it in a badge on the right, and the interval the grade
// would give underneath. It shows what it is given and calls back on a click.
class RateButton : public QPushButton {
  Q_OBJECT
 public:
  // `c` is the active palette (roles "bg_panel", "fg_text", "fg_muted").
  RateButton(const QString& name, const QString& color, const Json& c, std::function<void()> on_click,
             int height = 60);

  void set_info(const QString& key, const QString& interval);

  // A push button's own hint knows nothing of the labels laid inside it: the button asks for the
  // room its layout needs, so that a compact row never cuts the name's accents or the interval.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  QLabel* name = nullptr;
  QLabel* key = nullptr;
  QLabel* ivl = nullptr;
};

// A plain text button in the same tints as the grade buttons.
QPushButton* soft_button(const QString& text, const QString& color, const Json& c, std::function<void()> fn,
                         int height = 60);

}  // namespace korvane
