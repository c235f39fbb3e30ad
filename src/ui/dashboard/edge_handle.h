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

// The shade a floating sidebar casts on the page at its right edge, so that the page looks
// covered rather than cut. It follows the sidebar's every move and takes no pointer; `sidebar`
// and `page` outlive it (it is the page's child).
class SideShadow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int WIDTH = 18;

  SideShadow(QWidget* sidebar, QWidget* page);
  // Shown beside the sidebar while it floats and lies in the page.
  void set_floating(bool on);
  void follow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* sidebar_;
  bool floating_ = false;
};

}  // namespace korvane
