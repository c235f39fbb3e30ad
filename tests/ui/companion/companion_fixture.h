#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <deque>
#include <memory>

#include "../../core/state/state_fixture.h"
#include "../../support/companion_seams.h"
#include "../../support/event_loop.h"
#include "../../support/qstring_print.h"
#include "core/play/chibi_talk.h"
#include "ui/companion/companion.h"

namespace korvane::testing {

// One step of her animation, as the end of her timer's interval brings it; the test clock says
// what time it is.
inline void tick(chibi::Companion& c) {
  fire_timers(c);
}

// A real state on a test clock and a shown host window; draws come from a queue the test fills
// (0.5 once it is empty: no hop, no cheer, no double blink).
class CompanionTest : public StateTest {
 protected:
  std::unique_ptr<AppState> st;
  std::unique_ptr<QWidget> host;
  std::shared_ptr<std::deque<double>> queue = std::make_shared<std::deque<double>>();

  void SetUp() override {
    st = make();
    host = std::make_unique<QWidget>();
    host->resize(1200, 800);
    host->show();
    chibi::set_said(0);
  }
  void TearDown() override { host.reset(); }

  chibi::Draw draw() const {
    return [q = queue] {
      if (q->empty()) return 0.5;
      const double v = q->front();
      q->pop_front();
      return v;
    };
  }

  chibi::Companion* main_companion() {
    chibi::Companion::Options o;
    o.draw = draw();
    return new chibi::Companion(*st, host.get(), std::move(o));
  }
  chibi::Companion* review_companion() {
    chibi::Companion::Options o;
    o.height = 120;
    o.left = true;
    o.position = &settings::CHIBI_POS_REVIEW;
    o.draw = draw();
    auto* c = new chibi::Companion(*st, host.get(), std::move(o));
    c->quiet = true;
    c->talk_at = 5;
    return c;
  }

  // A mouse event at a screen position, or at a point of the widget.
  static void mouse_global(QWidget& w, QEvent::Type type, QPoint global,
                           Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(w.mapFromGlobal(global)), QPointF(global),
                  type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
  }
  static void mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    mouse_global(w, type, w.mapToGlobal(at), button);
  }
  static QPoint centre(const chibi::Companion& c) { return c.shown().figure.center().toPoint(); }
  static void click(chibi::Companion& c) {
    mouse(c, QEvent::MouseButtonPress, centre(c));
    mouse(c, QEvent::MouseButtonRelease, centre(c));
  }
};

}  // namespace korvane::testing
