#include "ui/ai/pill.h"

#include <QEvent>
#include <QPushButton>

#include "ui/kit/theme.h"

namespace korvane {

namespace {

// From the window's right and bottom edges: level with the pages' bottom row, in the empty right
// end that balances its "Menu & outils" button, where it covers neither the card table's buttons
// nor anything else the student uses.
constexpr int RIGHT_GAP = 22;
constexpr int BOTTOM_GAP = 20;

class Follow : public QObject {
 public:
  Follow(QObject* parent, std::function<void()> place) : QObject(parent), place_(std::move(place)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) place_();
    return false;
  }

 private:
  std::function<void()> place_;
};

}  // namespace

CornerPill make_corner_pill(QWidget* main, std::function<void()> on_click, std::function<void()> place) {
  CornerPill out;
  auto* pill = new QPushButton(main);
  pill->setFont(font(13, "bold"));
  pill->setCursor(Qt::PointingHandCursor);
  pill->setFocusPolicy(Qt::NoFocus);
  QObject::connect(pill, &QPushButton::clicked, pill, std::move(on_click));
  auto* follow = new Follow(main, std::move(place));
  main->installEventFilter(follow);
  out.pill = pill;
  out.follow = follow;
  pill->show();
  return out;
}

void show_pill(QPushButton* pill, const QString& text, const QString& tooltip, const QString& background) {
  if (!pill) return;
  pill->setText(text);
  pill->setToolTip(tooltip);
  pill->setStyleSheet(QStringLiteral("QPushButton { background: ") + background +
                      QStringLiteral("; color: white; border: none; border-radius: 16px; padding: 8px 18px; "
                                     "font-weight: 700; font-size: 13px; }"));
  pill->adjustSize();
  place_pill(pill);
}

void place_pill(QPushButton* pill) {
  if (!pill || !pill->parentWidget()) return;
  QWidget* main = pill->parentWidget();
  pill->adjustSize();
  pill->move(main->width() - pill->width() - RIGHT_GAP, main->height() - pill->height() - BOTTOM_GAP);
  pill->raise();
}

void drop_pill(QWidget* main, CornerPill& p) {
  if (p.follow) {
    if (main) main->removeEventFilter(p.follow);
    p.follow->deleteLater();
  }
  if (p.pill) {
    p.pill->hide();
    p.pill->deleteLater();
  }
  p.pill = nullptr;
  p.follow = nullptr;
}

}  // namespace korvane
