/*
 * Swaps a frame's style sheet as the pointer enters and leaves, turns a left release inside it
 * into clicked(), paints the sentence's bubble and the day dots, and starts named one-shot timers.
 * The widgets are independent of one another: each reads only the values given to its constructor
 * or set on it later. Painting starts from those values every time and caches nothing. set_days()
 * asks for its own repaint, while a new want_h reaches the layout only once the caller runs
 * updateGeometry().
 */
#include "ui/home/pieces.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace korvane {

// ---------------------------------------------------------------- hover frame

HoverFrame::HoverFrame(const QString& normal_qss, const QString& hover_qss, bool clickable,
                       const QString& name, QWidget* parent)
    : Card(parent), _normal(normal_qss), _hover(hover_qss), _clickable(clickable) {
  // Sheets may select the frame by this name, as "QFrame#Streak" does; with another name their
  // rules would not match.
  setObjectName(name);
  setStyleSheet(_normal);
  if (clickable) setCursor(Qt::PointingHandCursor);
}

void HoverFrame::enterEvent(QEnterEvent* event) {
  setStyleSheet(_hover);
  Card::enterEvent(event);
}

void HoverFrame::leaveEvent(QEvent* event) {
  setStyleSheet(_normal);
  Card::leaveEvent(event);
}

void HoverFrame::mouseReleaseEvent(QMouseEvent* event) {
  // The release comes here even when the pointer has left the frame since the press, so the rect()
  // test lets a press be cancelled by dragging out.
  if (_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit clicked();
  Card::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- rows area

QSize RowsArea::sizeHint() const {
  return {QScrollArea::sizeHint().width(), want_h};
}

// ---------------------------------------------------------------- cat bubble

const char* const CatBubble::IRIS[5] = {"#F9A8D4", "#C4B5FD", "#7DD3FC", "#86EFAC", "#FDE68A"};

CatBubble::CatBubble(const QString& fg, bool dark, QWidget* parent) : QLabel(parent), _dark(dark) {
  setTextFormat(Qt::PlainText);
  setStyleSheet(QStringLiteral("QLabel { color: ") + fg + QStringLiteral("; background: transparent; }"));
  // The left margin is 16 + 14 = 30 pixels: the tail's strip, then room for the rounded end before
  // the text starts.
  setContentsMargins(TAIL + 14, 6, 16, 7);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
}

QLinearGradient CatBubble::_iris(double x0, double x1, double alpha) const {
  QLinearGradient g(QPointF(x0, 0), QPointF(x1, 0));
  const int n = static_cast<int>(std::size(IRIS));
  for (int k = 0; k < n; ++k) {
    QColor c(IRIS[k]);
    c.setAlphaF(static_cast<float>(alpha));
    // Five colours sit at 0, 0.25, 0.5, 0.75 and 1; the division needs at least two entries in
    // IRIS.
    g.setColorAt(static_cast<double>(k) / (n - 1), c);
  }
  return g;
}

QLinearGradient CatBubble::_film(const QRectF& r) const {
  const double a = _dark ? 0.06 : 0.24;
  QLinearGradient g(r.topLeft(), r.bottomRight());
  const struct {
    double pos;
    const char* color;
    double factor;
  } stops[] = {{0.0, "#FFFFFF", 1.0}, {0.45, "#E0F2FE", 0.6}, {1.0, "#FCE7F3", 0.7}};
  for (const auto& s : stops) {
    QColor c(s.color);
    c.setAlphaF(static_cast<float>(a * s.factor));
    // On a light theme the middle stop has an alpha of 0.24 * 0.6 = 0.144.
    g.setColorAt(s.pos, c);
  }
  return g;
}

void CatBubble::paintEvent(QPaintEvent* e) {
  {
    // The inner block ends this painter before QLabel::paintEvent() paints the same widget, and
    // the text lands on top of the bubble.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(TAIL + 1, 1, -1, -1);
    const double rad = r.height() / 2;
    const double edge = _dark ? 0.35 : 0.45;
    const struct {
      double cx, cy, rr;
    } minis[] = {{TAIL - 3.5, r.bottom() - 6, 4.2}, {4, r.bottom() - 1.5, 2.4}};
    for (const auto& m : minis) {
      const QRectF mini(m.cx - m.rr, m.cy - m.rr, 2 * m.rr, 2 * m.rr);
      p.setBrush(_film(mini));
      p.setPen(QPen(QBrush(_iris(mini.left(), mini.right(), edge)), 1.0));
      p.drawEllipse(mini);
    }
    p.setBrush(_film(r));
    p.setPen(QPen(QBrush(_iris(r.left(), r.right(), edge)), 1.4));
    p.drawRoundedRect(r, rad, rad);

    // Without this the film brush set above would fill the bubble a second time under the inner
    // highlight.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, _dark ? 30 : 70), 1.0));
    p.drawRoundedRect(r.adjusted(2.2, 2.2, -2.2, -2.2), rad - 2.2, rad - 2.2);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, _dark ? 80 : 160));
    p.drawEllipse(QRectF(r.left() + 0.55 * rad, r.top() + 3.2, 9, 3.0));
    p.setBrush(QColor(255, 255, 255, _dark ? 60 : 120));
    p.drawEllipse(QRectF(r.right() - 0.9 * rad, r.bottom() - 6.5, 3.2, 3.2));
  }
  QLabel::paintEvent(e);
}

void CatBubble::mousePressEvent(QMouseEvent*) {
  if (on_press) on_press();
}

// ---------------------------------------------------------------- week dots

WeekDots::WeekDots(const QColor& on_color, const QColor& off_color, QWidget* parent)
    : QWidget(parent), on(on_color), off(off_color), days(7, QVariant(false)) {
  setFixedSize(140, 18);
}

void WeekDots::set_days(const std::vector<QVariant>& given) {
  // Nine entries drop the first two; fewer than seven are kept as they are, and the last one still
  // counts as today.
  const size_t from = given.size() > 7 ? given.size() - 7 : 0;
  days.assign(given.begin() + static_cast<std::ptrdiff_t>(from), given.end());
  update();
}

void WeekDots::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  for (size_t i = 0; i < days.size(); ++i) {
    const QRectF sq(20.0 * static_cast<double>(i) + 2, 2, 14, 14);
    const QVariant& d = days[i];
    // Text is tested apart because QVariant::toBool() reads "0" and "false" as false, whereas here
    // every non-empty text is true.
    const bool truthy = d.typeId() == QMetaType::QString ? !d.toString().isEmpty() : d.toBool();
    if (truthy) {
      p.setPen(Qt::NoPen);
      const bool gel = d.typeId() == QMetaType::QString && d.toString() == QLatin1String("gel");
      p.setBrush(gel ? QColor(GEL) : on);
      p.drawEllipse(sq);
    } else if (i + 1 == days.size()) {
      // Only the last entry gets here; the one-pixel inset keeps the two-pixel pen within the
      // 14-pixel dot.
      p.setPen(QPen(on, 2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(sq.adjusted(1, 1, -1, -1));
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(off);
      p.drawEllipse(sq);
    }
  }
}

void later(QObject* owner, int ms, const QString& name, std::function<void()> fn) {
  auto* timer = new QTimer(owner);
  timer->setObjectName(name);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, owner, [timer, fn = std::move(fn)] {
    // Asked for before fn runs, so the timer is not touched after fn, which may end the owner; the
    // deletion itself waits for the event loop.
    timer->deleteLater();
    fn();
  });
  timer->start(ms);
}

}  // namespace korvane
