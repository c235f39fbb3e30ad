#pragma once

// The two drag bars of the dashboard: one centred under the card table's frame, which sets how
// many rows the table shows, and its twin under the "Nouvelle fiche" panel, which sets the panel's
// height (or, while the panel follows the table, the table's rows). Both float over their parent,
// outside any layout, and write their setting only when a drag ends.

#include <QWidget>
#include <optional>

namespace korvane {

class DashboardPageHost;
class Drawer;

// What the two bars share: size, place on the parent's bottom edge, hover and look.
class GripBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int W = 70;
  static constexpr int H = 12;

  // Centred on the parent's bottom edge, 1 px above it, above the parent's other children.
  void place();

  DashboardPageHost& dash;

 protected:
  // While a drag runs: the pointer's global vertical position at the press, and the value then.
  struct Start {
    double y;
    int value;
  };
  std::optional<Start> drag_start;

  GripBar(DashboardPageHost& dash, QWidget* parent, const QString& tooltip);
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _hover = false;
};

// Under the card table: dragging changes the visible rows in whole rows, from TABLE_ROWS_MIN up to
// what fits; the last count applied is stored in "table_rows" on release.
class TableGrip : public GripBar {
  Q_OBJECT
 public:
  TableGrip(DashboardPageHost& dash, QWidget* card);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The rows last applied during this drag; none before its first movement.
  std::optional<int> _shown;
};

// Under the "Nouvelle fiche" panel, a child of the panel: dragging sets the panel's height (near
// the drawer's bottom, the full height), a double click gives the full height; stored in
// "form_height" (0 = full height) after every press. While the panel follows the table, the drag
// drives the table's rows and the page stores those.
class FormGrip : public GripBar {
  Q_OBJECT
 public:
  FormGrip(DashboardPageHost& dash, Drawer* drawer);

  Drawer* drawer;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void _save();
};

}  // namespace korvane
