#include "ui/controller/companion_wiring.h"
#include "ui/controller/services.h"

#include <QDialog>

#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/review/srs_window.h"

namespace korvane {

chibi::Home chibi_home(KorvaneApp& app) {
  return {app.state.get(), app.window.get(), &app.chibi, &app.chibi_last, {}, {}};
}

void chibi_tick(KorvaneApp& app) {
  chibi::tick(chibi_home(app));
}

void chibi_pause_main(KorvaneApp& app, bool paused) {
  chibi::pause_main(chibi_home(app), paused);
}

void chibi_after_review(KorvaneApp& app, QDialog* win) {
  // Only a spaced-repetition window grades; a browse window praises nothing. The praise counts
  // cards, so a card graded again after its timed return counts once.
  const int n = [&] {
    auto* srs = qobject_cast<SrsWindow*>(win);
    return srs ? srs->session.cards_graded() : 0;
  }();
  chibi::after_review(chibi_home(app), n);
}

void wire_companion(ControllerServices& s) {
  s.chibi_tick = [](KorvaneApp& app) { chibi_tick(app); };
  s.chibi_pause_main = [](KorvaneApp& app, bool paused) { chibi_pause_main(app, paused); };
  s.chibi_after_review = [](KorvaneApp& app, QDialog* win) { chibi_after_review(app, win); };
}

}  // namespace korvane
