#pragma once

// The drawer the "Nouvelle fiche" panel slides out of, at the right of the card table. The page
// animates its maximum width (0 is closed, the panel's width open); the panel inside keeps its own
// width, fixed to the drawer's left edge, and is cut off by the drawer's right edge meanwhile.
// The drawer owns the panel's height: the whole drawer, or a height chosen with the panel grip or
// set by the page to meet the card table's bottom.

#include <QPointer>
#include <QWidget>

namespace korvane {

class FormGrip;

class Drawer : public QWidget {
  Q_OBJECT
 public:
  // Closed and hidden, with no parent: the page's layout gives it one. panel_h below 0 is 0.
  Drawer(QWidget* panel, int width, int panel_h = 0);

  QSize sizeHint() const override;
  // Puts `next` in place of the current panel, which is deleted; the grip moves onto it.
  void set_panel(QWidget* next);
  // The panel height asked for; 0 and below give the full height. With clamp a height is kept
  // within the drawer and never below FORM_H_MIN; without, exactly as asked within the drawer.
  // An unchanged height does nothing at all.
  void set_panel_height(int h, bool clamp = true);

  QWidget* panel;
  int full;     // the panel's width, always
  int panel_h;  // the panel height asked for, 0 for the full height
  // The panel grip, set by the page once it is built; placed after every fitting.
  QPointer<FormGrip> grip;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _fit_panel();
};

}  // namespace korvane
