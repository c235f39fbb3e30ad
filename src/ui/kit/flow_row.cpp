/*
 * Places items from left to right and opens a new line when the next one would pass the available
 * width. Qt asks heightForWidth for a height and calls setGeometry to place the items; both go
 * through arrange, so the measured height and the real placement follow the same line breaks. The
 * layout owns the items it holds, and its destructor deletes those still there.
 */
#include "ui/kit/flow_row.h"

#include <QWidget>
#include <algorithm>
#include <vector>

namespace korvane {

FlowRow::FlowRow(QWidget* parent, int spacing, bool to_right) : QLayout(parent), to_right_(to_right) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(spacing);
}

FlowRow::~FlowRow() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowRow::addItem(QLayoutItem* item) {
  items_.append(item);
}

int FlowRow::count() const {
  return static_cast<int>(items_.size());
}

// Qt walks a layout by raising the index until it gets null, so an index past the end is an
// ordinary question here.
QLayoutItem* FlowRow::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// The caller becomes the owner of the item it takes.
QLayoutItem* FlowRow::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowRow::expandingDirections() const {
  return {};
}

bool FlowRow::hasHeightForWidth() const {
  return true;
}

int FlowRow::heightForWidth(int width) const {
  return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowRow::sizeHint() const {
  int w = 0, h = 0, shown = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize s = item->sizeHint();
    w += s.width();
    h = std::max(h, s.height());
    ++shown;
  }
  const QMargins m = contentsMargins();
  // Three items 80 wide with spacing 8 and no margins give 240 + 2 * 8 = 256. The max keeps a row
  // with nothing shown from counting a gap of -1.
  return {w + std::max(0, shown - 1) * spacing() + m.left() + m.right(), h + m.top() + m.bottom()};
}

QSize FlowRow::minimumSize() const {
  QSize size;
  // The hint counts as well as the minimum, because arrange gives items their hinted size and does
  // not shrink them.
  for (const QLayoutItem* item : items_)
    if (!item->isEmpty()) size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowRow::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

// Lays the visible items line by line inside rect, each at its hinted size, and returns the height
// they take; only places them when `apply`.
int FlowRow::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const int gap = spacing();
  std::vector<std::vector<QLayoutItem*>> lines(1);
  int x = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const int w = item->sizeHint().width();
    // An item alone on its line is accepted even when wider than the area, so no empty line comes
    // before it. With a width of 200, a gap of 8 and items 90 wide, the second ends at 188 and the
    // third, at 286, opens a new line.
    if (!lines.back().empty() && x + gap + w > area.width()) {
      lines.emplace_back();
      x = 0;
    }
    x += (lines.back().empty() ? 0 : gap) + w;
    lines.back().push_back(item);
  }
  int y = area.y();
  for (const auto& line : lines) {
    if (line.empty()) continue;
    int width = 0, height = 0;
    for (const QLayoutItem* item : line) {
      width += item->sizeHint().width();
      height = std::max(height, item->sizeHint().height());
    }
    width += gap * static_cast<int>(line.size() - 1);
    // A line wider than the area starts at the left edge instead of at a negative offset.
    int left = to_right_ ? area.x() + std::max(0, area.width() - width) : area.x();
    for (QLayoutItem* item : line) {
      const QSize s = item->sizeHint();
      // Centres a lower item in its line: one 28 high in a line of 40 sits 6 pixels down.
      if (apply) item->setGeometry(QRect(QPoint(left, y + (height - s.height()) / 2), s));
      left += s.width() + gap;
    }
    y += height + gap;
  }
  const QMargins m = contentsMargins();
  // y has moved one gap past the last line, which is taken off again: two lines of 28 with a gap
  // of 8 leave y 72 below the top, so 64 are used.
  const int used = y == area.y() ? 0 : y - gap - area.y();
  return used + m.top() + m.bottom();
}

}  // namespace korvane
