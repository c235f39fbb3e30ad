#include "ui/kit/pill.h"

#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <numeric>
#include <vector>

#include "ui/kit/clear_place.h"
#include "ui/kit/theme.h"

namespace korvane {

namespace {

// From the window's right and bottom edges: level with the pages' bottom row, in the empty right
// end that balances its "Menu & outils" button.
constexpr int RIGHT_GAP = 22;
constexpr int BOTTOM_GAP = 20;
// Between two pills, and between the first control of the row and the leftmost pill.
constexpr int SPACING = 8;
// A pill cut to this width still shows its sign and the ellipsis.
constexpr int MIN_WIDTH = 64;

constexpr const char* ROW_NAME = "korvane_corner_pills";
constexpr const char* ORDER = "korvane_pill_order";
constexpr const char* FULL_TEXT = "korvane_pill_text";
constexpr const char* TIP = "korvane_pill_tip";

// The pills of `main`'s row that are shown, the oldest first.
std::vector<QPushButton*> row_pills(const QWidget* main) {
  std::vector<QPushButton*> out;
  for (QPushButton* p : main->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    if (p->property(ORDER).isValid() && !p->isHidden()) out.push_back(p);
  std::sort(out.begin(), out.end(), [](const QPushButton* a, const QPushButton* b) {
    return a->property(ORDER).toULongLong() < b->property(ORDER).toULongLong();
  });
  return out;
}

// The widths that fit `natural` into `room`: each its own while all fit, else the room shared out
// so that a short pill keeps its length and the longer ones split the rest evenly.
std::vector<int> shared_widths(const std::vector<int>& natural, int room) {
  if (std::accumulate(natural.begin(), natural.end(), 0) <= room) return natural;
  std::vector<size_t> by_width(natural.size());
  std::iota(by_width.begin(), by_width.end(), size_t{0});
  std::sort(by_width.begin(), by_width.end(), [&](size_t a, size_t b) { return natural[a] < natural[b]; });
  std::vector<int> out(natural.size());
  int left = room;
  int still = int(natural.size());
  for (const size_t i : by_width) {
    const int w = std::min(natural[i], left / still);
    out[i] = std::max(w, MIN_WIDTH);
    left -= w;
    --still;
  }
  return out;
}

// The x from which the row's free right end begins: past the whole box of every control, field
// and text standing in `band` (a text's box, as the legal mention's, may paint its own backdrop
// around its letters), each clipped by its parents; the pills themselves are left out. Nothing is
// looked at while the window is not shown, its widgets not laid out yet.
int free_from(const QWidget* main, const std::vector<QPushButton*>& pills, const QRect& band) {
  if (!main->isVisible()) return 0;
  int from = 0;
  for (const QWidget* w : main->findChildren<QWidget*>()) {
    // What the mouse passes through (a toast) is no control: it goes by, and the pills stay put.
    if (!w->isVisible() || w->window() != main || !is_work(w) ||
        w->testAttribute(Qt::WA_TransparentForMouseEvents))
      continue;
    if (std::any_of(pills.begin(), pills.end(),
                    [w](const QPushButton* p) { return p == w || p->isAncestorOf(w); }))
      continue;
    QRect r(w->mapTo(main, QPoint()), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != main; p = p->parentWidget())
      r &= QRect(p->mapTo(main, QPoint()), p->size());
    if (r.intersects(band) && r.left() < band.right()) from = std::max(from, r.right() + 1 + SPACING);
  }
  return from;
}

// Whether no shown widget of the window but the pills lies above `pill`: raising it again would
// only repaint it, on every layout of an animated page.
bool above_the_page(const QPushButton* pill, const std::vector<QPushButton*>& pills) {
  const QObjectList& siblings = pill->parentWidget()->children();
  for (qsizetype i = siblings.indexOf(pill) + 1; i < siblings.size(); ++i) {
    const auto* w = qobject_cast<const QWidget*>(siblings[i]);
    if (w && !w->isHidden() && std::find(pills.begin(), pills.end(), w) == pills.end()) return false;
  }
  return true;
}

// Lays the pills out on every resize of the window at once, and after any other change of its
// layout on the next turn of the event loop. Lives while the window has pills.
class PillRow : public QObject {
 public:
  explicit PillRow(QWidget* main) : QObject(main), main_(main) {
    setObjectName(QString::fromLatin1(ROW_NAME));
    main->installEventFilter(this);
    watch_ = new LayoutWatch(
        main, [this] { place_pills(main_); }, this);
  }
  ~PillRow() override {
    if (main_) main_->removeEventFilter(this);
  }
  void add(QPushButton* pill) {
    watch_->ignore(pill);
    QObject::connect(pill, &QObject::destroyed, this, [this] { later(); });
  }
  void later() {
    QTimer::singleShot(0, this, [this] { place_pills(main_); });
  }
  // Once the last pill went: the row stops watching (a new pill makes a new row).
  void retire() {
    setObjectName(QString());
    deleteLater();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == main_ && event->type() == QEvent::Resize) place_pills(main_);
    return false;
  }

 private:
  QPointer<QWidget> main_;
  LayoutWatch* watch_ = nullptr;
};

PillRow* row_of(QWidget* main) {
  return main->findChild<PillRow*>(QString::fromLatin1(ROW_NAME), Qt::FindDirectChildrenOnly);
}

}  // namespace

QPushButton* make_corner_pill(QWidget* main, std::function<void()> on_click) {
  static unsigned long long made = 0;
  auto* pill = new QPushButton(main);
  pill->setProperty(ORDER, ++made);
  pill->setFont(font(13, "bold"));
  pill->setCursor(Qt::PointingHandCursor);
  pill->setFocusPolicy(Qt::NoFocus);
  QObject::connect(pill, &QPushButton::clicked, pill, std::move(on_click));
  PillRow* row = row_of(main);
  if (!row) row = new PillRow(main);
  row->add(pill);
  pill->show();
  place_pills(main);
  return pill;
}

void show_pill(QPushButton* pill, const QString& text, const QString& tooltip, const QString& background) {
  if (!pill) return;
  pill->setProperty(FULL_TEXT, text);
  pill->setProperty(TIP, tooltip);
  pill->setStyleSheet(QStringLiteral("QPushButton { background: ") + background +
                      QStringLiteral("; color: white; border: none; border-radius: 16px; padding: 8px 18px; "
                                     "font-weight: 700; font-size: 13px; }"));
  if (pill->parentWidget()) place_pills(pill->parentWidget());
}

void place_pills(QWidget* main) {
  if (!main) return;
  const std::vector<QPushButton*> pills = row_pills(main);
  if (pills.empty()) {
    if (PillRow* row = row_of(main)) row->retire();
    return;
  }
  // Each pill's length with its whole text: its frame and padding as it stands, and the text's
  // advance. Measured without putting the text back, so that a layout that comes every frame (an
  // animated page) repaints no pill.
  std::vector<int> natural, chrome;
  int height = 0;
  for (QPushButton* p : pills) {
    p->ensurePolished();
    const QFontMetrics fm = p->fontMetrics();
    const QSize hint = p->sizeHint();
    chrome.push_back(hint.width() - fm.horizontalAdvance(p->text()));
    natural.push_back(chrome.back() + fm.horizontalAdvance(p->property(FULL_TEXT).toString()));
    height = std::max(height, hint.height());
  }
  const int right = main->width() - RIGHT_GAP;
  const int bottom = main->height() - BOTTOM_GAP;
  const QRect band(0, bottom - height, main->width(), height);
  const int gaps = SPACING * int(pills.size() - 1);
  const std::vector<int> widths = shared_widths(natural, right - free_from(main, pills, band) - gaps);
  int x = right;
  for (size_t i = 0; i < pills.size(); ++i) {
    QPushButton* p = pills[i];
    const QString full = p->property(FULL_TEXT).toString();
    QString tip = p->property(TIP).toString();
    QString shown = full;
    if (widths[i] < natural[i]) {
      shown = p->fontMetrics().elidedText(full, Qt::ElideRight, std::max(0, widths[i] - chrome[i]));
      tip = tip.isEmpty() ? full : full + QStringLiteral("\n\n") + tip;
    }
    p->setText(shown);
    p->setToolTip(tip);
    x -= widths[i];
    p->setGeometry(x, bottom - p->sizeHint().height(), widths[i], p->sizeHint().height());
    x -= SPACING;
    if (!above_the_page(p, pills)) p->raise();
  }
}

void drop_pill(QPointer<QPushButton>& pill) {
  if (!pill) return;
  QWidget* main = pill->parentWidget();
  pill->hide();
  pill->deleteLater();
  pill = nullptr;
  place_pills(main);
}

}  // namespace korvane
