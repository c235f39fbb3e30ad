#include "ui/controller/backdrop_wiring.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "core/state/state.h"
#include "core/text/settings.h"
#include "core/theme/backdrops.h"
#include "platform/paths.h"
#include "ui/backdrop/backdrop.h"
#include "ui/controller/korvane_app.h"
#include "ui/kit/anim.h"
#include "ui/kit/theme.h"

namespace korvane {

namespace {

// The sky's place until the animated sky arrives: the theme's panel colour fading into the
// accent, with a soft shade under each panel lying over it.
class PlainSky : public PageBackground {
 public:
  PlainSky(const Theme& theme, QWidget* parent)
      : PageBackground(parent), top_(theme.role("accent")), bottom_(theme.role("bg_panel")) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(blend(top_, bottom_, 0.55)));
    g.setColorAt(1, QColor(bottom_));
    p.fillRect(rect(), g);
    if (!covers) return;
    p.setRenderHint(QPainter::Antialiasing);
    for (QWidget* w : covers()) {
      if (!w || !w->isVisible()) continue;  // a hidden panel keeps its last place: no shade there
      QRect r(mapFromGlobal(w->mapToGlobal(QPoint(0, 0))), w->size());
      QPainterPath path;
      path.addRoundedRect(QRectF(r.translated(0, 6)), 16, 16);
      p.fillPath(path, QColor(0, 0, 0, 28));
    }
  }

 private:
  QString top_, bottom_;
};

PageBackground* make_sky(KorvaneApp& app, QWidget* parent) {
  return new PlainSky(*app.theme, parent);
}

}  // namespace

PageBackground* make_backdrop(KorvaneApp& app, QWidget* parent) {
  const std::string key = backdrops::current(app.state->config);
  if (key == "ciel") return make_sky(app, parent);
  const Theme& theme = *app.theme;
  backdrop::Look look{theme.dark(), theme.prestige(), QColor(theme.role("accent")),
                      QColor(theme.role("bg_panel"))};
  BackdropEnv env;
  env.eco = [&app] { return settings::SKY_MODE.read(app.state->config) == "eco"; };
  env.animations = [&app] { return settings::ANIMATIONS.read(app.state->config); };
  env.plates_dir = APP_DIR() + "/fonds/anatomie";
  return new Backdrop(std::move(env), std::move(look), key, parent);
}

}  // namespace korvane
