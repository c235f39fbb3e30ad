#pragma once

// A row of buttons that goes on as many lines as its width needs: laid out on one line while the
// row has the room, its items wrap to the next line (each line pushed to the right edge when asked)
// instead of being squeezed below what their texts need.

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

namespace korvane {

class FlowRow : public QLayout {
 public:
  explicit FlowRow(QWidget* parent = nullptr, int spacing = 8, bool to_right = false);
  ~FlowRow() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  // One line: every visible item side by side.
  QSize sizeHint() const override;
  // The widest item: below that, nothing can be laid out without cutting.
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  bool to_right_;
};

}  // namespace korvane
