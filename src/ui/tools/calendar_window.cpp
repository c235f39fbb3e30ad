/*
 * Shows one month at a time as a grid of day buttons, each labelled from the number of cards due
 * that day, in a dialog that runs until it is closed. The constructor builds the fixed parts once:
 * the two arrows, the title and an empty grid. From then on draw() is the one place that fills the
 * grid, and move() changes the shown month and calls it again. The due counts and today's date are
 * taken once, when the window is built, so turning pages looks days up in that same snapshot.
 */
#include "ui/tools/calendar_window.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/state/state.h"
#include "core/storage/constants.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/tools/tool_windows.h"
#include "ui/tools/tools_host.h"

namespace korvane {

namespace {

constexpr const char* DAY_NAMES[] = {"Lun", "Mar", "Mer", "Jeu", "Ven", "Sam", "Dim"};

QString day_style(const Theme& theme, bool today) {
  return QStringLiteral(
             "QPushButton { background: %1; color: %2; border: none; border-radius: 10px; font-size: 13px; "
             "font-weight: %3; }"
             "QPushButton:hover { background: %4; }")
      .arg(today ? theme.role("accent") : theme.role("bg_main"),
           today ? QString(WHITE) : theme.role("fg_text"),
           today ? QStringLiteral("bold") : QStringLiteral("normal"),
           blend(theme.role("bg_main"), theme.role("accent"), 0.25));
}

}  // namespace

CalendarWindow::CalendarWindow(ToolWindowsHost& host)
    : host_(host),
      frame_(tool_frame(host, QStringLiteral("Calendrier de Révision"), 620, 640)),
      counts_(due_day_counts(host.state())),
      today_(host.state().now().date()) {
  shown = {today_.year(), today_.month()};
  QDialog* dlg = frame_.dialog;
  auto* nav = new QHBoxLayout;
  const ColorOptions nav_opts{.height = 34, .radius = 8, .parent = dlg, .padding = "2px 14px"};
  QPushButton* prev = color_button(QStringLiteral("◀"), SLATE, nav_opts);
  QPushButton* next = color_button(QStringLiteral("▶"), SLATE, nav_opts);
  title =
      label(QString(), {.size = 19, .weight = "bold", .color = host.theme().role("accent"), .parent = dlg});
  title->setAlignment(Qt::AlignCenter);
  nav->addWidget(prev);
  nav->addWidget(title, 1);
  nav->addWidget(next);
  frame_.layout->addLayout(nav);
  auto* panel = new Card(dlg);
  grid = new QGridLayout(panel);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setSpacing(6);
  frame_.layout->addWidget(panel, 1);
  QObject::connect(prev, &QPushButton::clicked, dlg, [this] { move(-1); });
  QObject::connect(next, &QPushButton::clicked, dlg, [this] { move(1); });
  draw();
}

void CalendarWindow::draw() {
  while (QLayoutItem* item = grid->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Deletion waits for the event loop, so the old widget is hidden now to keep it from showing
      // under the new month.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  days.clear();
  title->setText(QString::fromStdString(month_title(shown)));
  const Theme& theme = host_.theme();
  for (int c = 0; c < 7; ++c) {
    QLabel* head = label(QString::fromUtf8(DAY_NAMES[c]),
                         {.size = 12, .weight = "bold", .color = theme.role("fg_muted")});
    head->setAlignment(Qt::AlignCenter);
    // The names keep their own height: the weeks below share what the window has to spare.
    head->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    grid->addWidget(head, 0, c);
  }
  const auto weeks = month_weeks(shown.year, shown.month);
  // A grid keeps its row stretches after its items are gone, so all six possible week rows are set
  // each time. After a six-week month, a five-week one gives rows 1 to 5 a share and puts row 6
  // back to 0.
  for (int r = 1; r <= 6; ++r) grid->setRowStretch(r, r <= static_cast<int>(weeks.size()) ? 1 : 0);
  for (size_t r = 0; r < weeks.size(); ++r) {
    for (int c = 0; c < 7; ++c) {
      const int day = weeks[r][static_cast<size_t>(c)];
      // Zero marks a cell outside the month; it stays empty and adds nothing to days, which keeps
      // index 0 on the 1st.
      if (!day) continue;
      const std::string key = day_key(shown.year, shown.month, day);
      auto found = counts_.find(key);
      const int n = found == counts_.end() ? 0 : found->second;
      const bool is_today = QDate(shown.year, shown.month, day) == today_;
      auto* b = new QPushButton(QString::fromStdString(day_cell_text(day, n)));
      b->setMinimumSize(58, 50);
      b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      b->setCursor(Qt::PointingHandCursor);
      b->setStyleSheet(day_style(theme, is_today));
      QDialog* dlg = frame_.dialog;
      // Key and count are captured by value, since both are locals of this pass of the loop.
      QObject::connect(b, &QPushButton::clicked, dlg, [dlg, key, n] {
        info(dlg, QStringLiteral("Calendrier"), QString::fromStdString(day_click_text(key, n)));
      });
      grid->addWidget(b, static_cast<int>(r) + 1, c);
      days.push_back(b);
    }
  }
}

void CalendarWindow::move(int d) {
  shown = shift_month(shown, d);
  draw();
}

void calendar_dialog(ToolWindowsHost& host) {
  CalendarWindow window(host);
  // Declared after window, so destroyed before it: the dialog and its connections, which hold a
  // pointer to window, are gone before window itself.
  std::unique_ptr<QDialog> owned(window.dialog());
  run_modal(*window.dialog());
}

}  // namespace korvane
