#include "ui/kit/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

namespace korvane {
namespace {

// Set on a box while it holds a focus the student gave it.
constexpr const char* GIVEN = "_wheel_given";

// The guarded box an event of `w` belongs to: the box itself, or the box around its inner field
// (a number box's text field takes the press).
QWidget* box_of(QWidget* w) {
  if (wheel_guarded(w)) return w;
  QWidget* parent = w->parentWidget();
  return parent && !w->isWindow() && wheel_guarded(parent) ? parent : nullptr;
}

bool given_by_student(Qt::FocusReason reason) {
  return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason;
}

class WheelGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* obj, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish && type != QEvent::FocusIn &&
        type != QEvent::FocusOut && type != QEvent::MouseButtonPress)
      return false;
    if (!obj->isWidgetType()) return false;
    QWidget* w = box_of(static_cast<QWidget*>(obj));
    if (!w) return false;
    switch (type) {
      case QEvent::Polish:
        // Qt lets the wheel itself give these boxes the focus; only a click or Tab may.
        if (w == obj && w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
        return false;
      case QEvent::FocusIn:
        // The focus a window hands its first box when it opens is not the student's choice.
        if (w == obj) w->setProperty(GIVEN, given_by_student(static_cast<QFocusEvent*>(event)->reason()));
        return false;
      case QEvent::FocusOut:
        if (w == obj) w->setProperty(GIVEN, false);
        return false;
      case QEvent::MouseButtonPress:
        // A click on the box that already had the focus chooses it all the same.
        w->setProperty(GIVEN, true);
        return false;
      default:
        break;
    }
    if (w != obj) return false;  // the inner field passes the wheel on to its box
    if (w->hasFocus() && w->property(GIVEN).toBool()) return false;
    // Outside a scrolled page the wheel means nothing else (the volume slider of a menu): the box
    // keeps it.
    QAbstractScrollArea* area = page_of(w);
    if (!area) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    QWidget* viewport = area->viewport();
    QWheelEvent moved(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                      wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                      wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
    QCoreApplication::sendEvent(viewport, &moved);
    // Handled here: the page scrolls and the box never turns.
    return true;
  }

 private:
  // The nearest scrolled page the box sits in.
  static QAbstractScrollArea* page_of(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
      if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) return area;
      if (p->isWindow()) break;
    }
    return nullptr;
  }
};

QPointer<WheelGuard>& installed() {
  static QPointer<WheelGuard> guard;
  return guard;
}

}  // namespace

bool wheel_guarded(const QWidget* w) {
  if (!w) return false;
  if (qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)) return true;
  return qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w);
}

void guard_wheel(QCoreApplication& app) {
  if (installed()) return;
  installed() = new WheelGuard(&app);
  app.installEventFilter(installed());
}

}  // namespace korvane
