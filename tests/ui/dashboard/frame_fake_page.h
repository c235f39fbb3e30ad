#pragma once

// A dashboard page double for the frame widgets: answers from plain fields and records every call
// the grips, the handle and the drawer make on it.

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "core/config/settings.h"
#include "ui/dashboard/dashboard_page_host.h"
#include "ui/kit/theme.h"

namespace korvane::testing {

struct FakePage : DashboardPageHost {
  Json cfg = Json::object();
  Theme th{"clair"};
  int row_px = 50;
  int max_rows = 20;
  bool synced = false;
  bool is_pinned = false;

  int saves = 0;
  std::vector<std::optional<int>> applied;
  std::vector<int> dragged_to;
  int table_saves = 0;
  int reveals = 0;

  Json& config() override { return cfg; }
  void save_config() override { ++saves; }
  const Theme& theme() const override { return th; }
  int table_rows() const override { return settings::TABLE_ROWS.read(cfg); }
  int row_h() const override { return row_px; }
  int max_table_rows() const override { return max_rows; }
  void apply_table_rows(std::optional<int> rows) override { applied.push_back(rows); }
  bool panel_synced() const override { return synced; }
  void drag_table_to(int h) override { dragged_to.push_back(h); }
  void save_table_rows() override { ++table_saves; }
  bool pinned() const override { return is_pinned; }
  void reveal_sidebar() override { ++reveals; }
};

// A form panel with the size hint of the real one.
struct PanelStub : QWidget {
  QSize sizeHint() const override { return {380, 640}; }
};

// A mouse event at a global vertical position, as the drag handlers read it.
inline void mouse(QWidget* w, QEvent::Type type, double global_y, Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent ev(type, QPointF(5, 5), QPointF(200, global_y),
                 type == QEvent::MouseMove ? Qt::NoButton : button,
                 type == QEvent::MouseMove ? Qt::MouseButtons(Qt::LeftButton) : held, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &ev);
}

// The widget's own painting over a transparent image, without any background.
inline QImage painted(QWidget& w) {
  QImage img(w.size(), QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  w.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
  return img;
}

}  // namespace korvane::testing
