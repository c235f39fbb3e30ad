#pragma once

// The sidebar's place in the dashboard's row. Pinned, the page makes it as wide as the sidebar,
// which lies over it, and it draws nothing; otherwise it is a thin strip at the page's left edge
// with a small bar and a "›", and the pointer entering or pressing it slides the sidebar in.
// Its width is the page's to set; it keeps no state of its own and fills no background.

#include <QWidget>

namespace korvane {

class DashboardPageHost;

class SideHandle : public QWidget {
  Q_OBJECT
 public:
  // parent is the page itself.
  SideHandle(DashboardPageHost& dash, QWidget* parent);

  DashboardPageHost& dash;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace korvane
