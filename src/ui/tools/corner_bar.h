#pragma once

// The strip of small controls in the top-right corner of the home page and the dashboard: home
// (dashboard only), guide, full screen, the page's own buttons, then the time, whose click opens
// the floating stopwatch. A free child of its page: in no layout, it places itself.

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QHBoxLayout;
class QPushButton;
class QTimer;

namespace korvane {

class ToolWindowsHost;

// A discreet top-right button: a grey text with `icon` false, a larger icon in the text colour
// with `icon` true. Never takes the keyboard focus.
QPushButton* corner_button(const ToolWindowsHost& host, const QString& text, const QString& tip,
                           std::function<void()> fn, bool icon = false);

class CornerTime : public QLabel {
  Q_OBJECT
 public:
  CornerTime(ToolWindowsHost& host, int px);

 protected:
  void mousePressEvent(QMouseEvent* e) override;

 private:
  ToolWindowsHost& host_;
};

class CornerBar : public QWidget {
  Q_OBJECT
 public:
  // margin: the gap to the anchor, the distance from the parent's top, and from its right edge.
  CornerBar(std::shared_ptr<ToolWindowsHost> host, QWidget* parent, QWidget* anchor = nullptr,
            bool home = false, int px = 28, std::array<int, 3> margin = {14, 16, 26});
  void add_before_time(QWidget* widget);
  void refresh();
  void place();

  QPushButton* home_btn = nullptr;
  QPushButton* fs_btn = nullptr;
  CornerTime* time = nullptr;

 protected:
  bool eventFilter(QObject* obj, QEvent* ev) override;

 private:
  std::shared_ptr<ToolWindowsHost> host_;
  QPointer<QWidget> anchor_;
  int gap_, top_, right_;
  QHBoxLayout* row_ = nullptr;
  QTimer* timer_ = nullptr;
};

}  // namespace korvane
