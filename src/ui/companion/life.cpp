/*
 * Keeps one companion in the main window, decides when she speaks, and builds a second, smaller
 * one for a review window. The main one sits in the slot that Home points to: tick, pause_main,
 * after_review and set_enabled look her up again on each call, and removing her empties that slot
 * at once. tick books its own next run, so a single first call starts the loop. The review
 * companion never enters the slot; on_rating receives her as a plain widget pointer.
 */
#include "ui/companion/life.h"

#include <QTimer>
#include <cmath>

#include "core/config/settings.h"
#include "core/state/state.h"
#include "ui/companion/companion.h"

namespace korvane::chibi {

namespace {

// A QPointer turns null by itself when its widget is destroyed, so null covers both an empty slot
// and a companion already deleted.
Companion* current(const Home& home) {
  return qobject_cast<Companion*>(home.chibi->data());
}

Companion* make_main(const Home& home) {
  Companion::Options o;
  o.draw = home.draw;
  auto* c = new Companion(*home.state, home.window, std::move(o));
  *home.chibi = c;
  return c;
}

Draw draw_of(const Home& home) {
  static const Draw program = default_draw();
  return home.draw ? home.draw : program;
}

void run_later(const Later& later, int ms, QObject* ctx, std::function<void()> call) {
  if (later)
    later(ms, ctx, std::move(call));
  else
    QTimer::singleShot(ms, ctx, std::move(call));
}

}  // namespace

void tick(const Home& home) {
  // Booked before anything else, so the early returns below cannot end the loop. The lambda copies
  // home with its raw pointers, so their targets must live as long as this timer can fire.
  run_later(home.later, TICK_MS, home.window, [home] { tick(home); });
  Companion* c = current(home);
  if (!enabled(*home.state)) {
    if (c) {
      // The object goes only when control is back in the event loop; emptying the slot now keeps
      // other calls from finding her in between.
      c->deleteLater();
      *home.chibi = nullptr;
    }
    return;
  }
  const double now = home.state->clock().monotonic();
  if (!c) {
    c = make_main(home);
    // Bound to c rather than to the window, so the greeting is dropped if she is removed within
    // the 1.5 seconds.
    run_later(home.later, 1500, c,
              [home, c] { c->say(greeting(*home.state, home.state->clock().now(), draw_of(home)), 10.0); });
    *home.last = now;
    // The flag is saved when the tip is booked, not when it is shown. The tip comes 11.5 seconds
    // after the greeting.
    if (!settings::CHIBI_HINT_DONE.read(home.state->config)) {
      settings::CHIBI_HINT_DONE.write(home.state->config, true);
      home.state->save_config(home.window);
      run_later(home.later, 13000, c, [c] { c->say(QString::fromUtf8(HINT), 9.0); });
    }
    return;
  }
  // An inactive window leaves the stored time alone, so an overdue line comes at the first tick
  // that finds the window active.
  if (now - *home.last > TALK_EVERY_MIN * 60.0 && home.window->isActiveWindow()) {
    *home.last = now;
    c->say(random_line(*home.state, home.state->clock().now(), draw_of(home)));
  }
}

void pause_main(const Home& home, bool paused) {
  Companion* c = current(home);
  if (!c) return;
  c->paused = paused;
  if (paused)
    c->hide();
  else
    c->follow();
}

void after_review(const Home& home, int n) {
  Companion* c = current(home);
  if (!c || n <= 0) return;
  c->say(praise(n, first_name(home.state->config), draw_of(home)), 8.0, QStringLiteral("coeur"));
}

void set_enabled(const Home& home, bool on) {
  settings::CHIBI_ON.write(home.state->config, on);
  home.state->save_config(home.window);
  Companion* c = current(home);
  // The new value is already written here, so enabled() below judges by it. Switching on while she
  // exists changes nothing on screen.
  if (!on && c) {
    c->deleteLater();
    *home.chibi = nullptr;
  } else if (on && !c && enabled(*home.state)) {
    c = make_main(home);
    c->say(fmt(QString::fromUtf8(BACK_AGAIN), first_name(home.state->config)), 6.0);
  }
}

void set_review_enabled(AppState& state, bool on, QWidget* parent) {
  settings::CHIBI_REVIEW.write(state.config, on);
  state.save_config(parent);
}

Companion* attach_review(AppState& state, QWidget* window, QWidget* card, int* bottom_pad, Draw draw,
                         Later later) {
  if (!review_enabled(state)) return nullptr;
  Companion::Options o;
  o.height = 120;
  o.left = true;
  o.position = &settings::CHIBI_POS_REVIEW;
  o.draw = std::move(draw);
  // The card is held weakly: once it is gone she falls back to the corner.
  o.anchor = [card = QPointer<QWidget>(card), window](const Companion& c) -> std::optional<QPoint> {
    if (!card) return std::nullopt;
    // The window must be an ancestor of the card for mapTo. A bottom left corner at (40, 600) and
    // a height of 120 give (46, 490): 6 to the right, overlapping the card's edge by 10.
    const QPoint bl = card->mapTo(window, card->rect().bottomLeft());
    return QPoint(bl.x() + 6, bl.y() - c.height() + 10);
  };
  auto* c = new Companion(state, window, std::move(o));
  c->quiet = true;
  c->talk_at = 5;
  // Only ever raises the padding: 40 becomes 96, while 120 stays.
  if (bottom_pad) *bottom_pad = std::max(*bottom_pad, 96);
  run_later(later, 900, c, [c] { c->say(c->pick(REVIEW_HUSH), 4.5); });
  return c;
}

void on_rating(QWidget* companion, srs::Grade grade) {
  auto* c = qobject_cast<Companion*>(companion);
  if (!c) return;
  const int n = ++c->ratings;
  // A REVIEW_QUIET of 2 would mean a cheer every 30 ratings and a chance of 0.125 instead of 0.25
  // after "again". A rating whose draw fails still reaches the cheer test at the end.
  const int every = static_cast<int>(std::nearbyint(15 * REVIEW_QUIET));
  if (grade == srs::Grade::again && c->draw() < 0.25 / REVIEW_QUIET)
    c->say(c->pick(REVIEW_AGAIN), 4.0);
  else if (grade == srs::Grade::easy && c->draw() < 0.15 / REVIEW_QUIET)
    c->say(c->pick(REVIEW_EASY), 4.0, QStringLiteral("coeur"));
  else if (n % every == 0)
    c->say(c->pick(REVIEW_CHEERS), 4.5, QStringLiteral("coeur"));
}

}  // namespace korvane::chibi
