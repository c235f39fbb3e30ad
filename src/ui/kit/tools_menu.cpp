/*
 * Builds the tools popup from the host's item list and shows it just above an anchor widget.
 * Choosing an entry does not act at once: its slot appends a closure to a shared pending list, and
 * once the menu has closed those closures are posted to the event loop in the order they were
 * recorded. The volume slider is the exception, calling the host directly while the menu is open.
 * Closures hold the host by plain pointer, so it must outlive both the menu and the posted calls.
 */
#include "ui/kit/tools_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTimer>
#include <QWidgetAction>

#include "core/config/settings.h"
#include "core/music/catalogue.h"
#include "core/state/state.h"
#include "core/theme/backdrops.h"
#include "core/theme/palettes.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// Returned by reference so that the swap in set_tools_menu_runner changes the stored function
// itself. It starts empty, which makes show_tools_menu use the menu's own exec.
ToolsMenuRunner& runner() {
  static ToolsMenuRunner r;
  return r;
}

// An ampersand in a menu entry shows as itself.
QString esc(QString text) {
  // Qt takes a single ampersand in an action's text as a shortcut marker, so "A & B" has to be
  // passed as "A && B".
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString u8(std::string_view s) {
  // The size is passed because a string_view need not end with a null character.
  return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// Fills one ToolsMenu and is gone before any entry can be chosen, so slots must capture the host
// pointer and copied values, never this or the two references held here.
class Builder {
 public:
  Builder(ToolsHost& app, ToolsMenu& out) : app_(app), out_(out) {}

  // A slot that records fn, whatever the signal carries.
  auto later(std::function<void()> fn) {
    // The slot shares ownership of the list instead of reaching it through out_, which refers to a
    // local of build_tools_menu that has ended when the slot runs.
    auto pending = out_.pending;
    return [pending, fn = std::move(fn)] { pending->push_back(fn); };
  }
  // A slot that records fn with the new state of a checkable entry.
  auto later_v(std::function<void(bool)> fn) {
    auto pending = out_.pending;
    // The state is stored with each call: ticking then unticking records fn(true) followed by
    // fn(false).
    return [pending, fn = std::move(fn)](bool on) { pending->push_back([fn, on] { fn(on); }); };
  }
  void head(QMenu* m, const QString& text) { m->addAction(esc(text))->setEnabled(false); }
  void entry(QMenu* m, const QString& text, std::function<void()> fn) {
    QObject::connect(m->addAction(esc(text)), &QAction::triggered, m, later(std::move(fn)));
  }
  // A checkable entry ticked first, connected after, so that building it records nothing.
  QAction* check(QMenu* m, const QString& text, bool on, std::function<void(bool)> fn) {
    QAction* a = m->addAction(esc(text));
    a->setCheckable(true);
    a->setChecked(on);
    QObject::connect(a, &QAction::toggled, m, later_v(std::move(fn)));
    return a;
  }
  QAction* radio(QMenu* m, QActionGroup* group, const QString& text, bool on, std::function<void()> fn) {
    QAction* a = m->addAction(esc(text));
    a->setCheckable(true);
    a->setChecked(on);
    group->addAction(a);
    // Uses triggered, not toggled: choosing one radio entry also unticks another in the group, and
    // toggled would fire for both. Choosing the entry already ticked still records its call.
    QObject::connect(a, &QAction::triggered, m, later(std::move(fn)));
    return a;
  }

  void build(QWidget* anchor) {
    QMenu* menu = new QMenu(anchor);
    out_.menu = menu;
    lines(menu, app_.menu_items(), app_.state().config);
  }

 private:
  // Calls itself for submenus, to whatever depth the items nest. cfg only supplies the ticks shown
  // at build time; later changes go through the host.
  void lines(QMenu* m, const std::vector<ToolsMenuItem>& items, const Json& cfg) {
    ToolsHost* app = &app_;
    using Kind = ToolsMenuItem::Kind;
    for (const ToolsMenuItem& item : items) {
      switch (item.kind) {
        case Kind::head:
          head(m, item.text);
          break;
        case Kind::entry:
          entry(m, item.text, [app, key = item.key] { app->launch(key); });
          break;
        case Kind::separator:
          m->addSeparator();
          break;
        case Kind::submenu:
          lines(m->addMenu(esc(item.text)), item.items, cfg);
          break;
        case Kind::display:
          display(m->addMenu(esc(QStringLiteral("🖥️  Affichage"))), cfg);
          break;
        case Kind::companion:
          companion(m->addMenu(esc(QStringLiteral("🎀  Ma petite compagne"))), cfg);
          break;
        case Kind::pause_hint:
          check(m, QStringLiteral("Me proposer une pause après 25 min de révision"),
                settings::PAUSE_HINT.read(cfg), [app](bool on) {
                  // Runs after the menu has closed, so it fetches the host's config afresh rather
                  // than capturing cfg, then saves it.
                  settings::PAUSE_HINT.write(app->state().config, on);
                  app->state().save_config(app->main_window());
                });
          break;
        case Kind::music:
          if (app_.music_available()) music(m->addMenu(esc(QStringLiteral("🎵  Musique"))), cfg);
          break;
      }
    }
  }

  void companion(QMenu* m, const Json& cfg) {
    ToolsHost* app = &app_;
    check(m, QStringLiteral("Sur l'accueil et le tableau de bord"), settings::CHIBI_ON.read(cfg),
          [app](bool on) { app->set_chibi(on); });
    check(m, QStringLiteral("Pendant la révision"), settings::CHIBI_REVIEW.read(cfg),
          [app](bool on) { app->set_chibi_review(on); });
  }

  void display(QMenu* m, const Json& cfg) {
    ToolsHost* app = &app_;
    QMenu* themes = m->addMenu(esc(QStringLiteral("🎨  Thème")));
    auto* tgroup = new QActionGroup(themes);
    for (auto it = THEME_LABELS().begin(); it != THEME_LABELS().end(); ++it) {
      const std::string key = it.key();
      // These two keys open new groups, so where the separators fall depends on the order of
      // THEME_LABELS().
      if (key == "gradient_aurora" || key == "prestige_blanc") themes->addSeparator();
      radio(themes, tgroup, QString::fromStdString(it.value().get<std::string>()), key == app_.theme().name(),
            [app, key] { app->change_theme(key); });
    }
    entry(m, QStringLiteral("🖥️  Plein écran (F11)"), [app] { app->toggle_fullscreen(); });
    check(m, QStringLiteral("✨  Animations"), settings::ANIMATIONS.read(cfg),
          [app](bool on) { app->toggle_animations(on); });

    QMenu* backs = m->addMenu(esc(QStringLiteral("🖼️  Fond d'écran")));
    auto* bgroup = new QActionGroup(backs);
    const bool shown = settings::SHOW_SKY.read(cfg);
    const std::string chosen = backdrops::current(settings::BACKDROP.read(cfg));
    for (const backdrops::Backdrop& b : backdrops::BACKDROPS()) {
      if (b.key == backdrops::NEW_BACKDROPS[0]) backs->addSeparator();
      const std::string key(b.key);
      // With the sky hidden no backdrop is ticked, even though one is still chosen in the
      // settings; the "Aucun" entry below carries the tick instead.
      radio(backs, bgroup, u8(b.label), shown && key == chosen, [app, key] { app->set_backdrop(key); });
    }
    backs->addSeparator();
    radio(backs, bgroup, QStringLiteral("▫️  Aucun (fond uni)"), !shown,
          [app] { app->toggle_sky(false); });
    check(m, QStringLiteral("🍃  Fond en mode économie (figé, plus léger)"),
          settings::SKY_MODE.read(cfg) == "eco", [app](bool on) { app->set_sky_eco(on); });
  }

  void music(QMenu* m, const Json& cfg) {
    ToolsHost* app = &app_;
    auto* group = new QActionGroup(m);
    // An empty optional in this list stands for a separator, and the empty key for no music.
    std::vector<std::optional<music::Entry>> list = {music::Entry{"", "🔇  Aucune"}};
    list.insert(list.end(), music::TRACKS.begin(), music::TRACKS.end());
    for (const auto* family : {&music::ZEN, &music::GROOVE}) {
      const bool any = std::any_of(family->begin(), family->end(),
                                   [&](const music::Entry& e) { return app_.music_exists(e.first); });
      // Skipping the whole family also skips its separator: if no ZEN track exists but one GROOVE
      // track does, a single separator is added.
      if (!any) continue;
      list.push_back(std::nullopt);
      list.insert(list.end(), family->begin(), family->end());
    }
    const std::string track = app_.music_track();
    for (const auto& e : list) {
      if (!e) {
        m->addSeparator();
        continue;
      }
      const std::string key = e->first;
      // The empty key bypasses the existence check, so the "Aucune" entry is always offered.
      if (!key.empty() && !app_.music_exists(key)) continue;
      radio(m, group, QString::fromStdString(e->second), key == track, [app, key] { app->set_track(key); });
    }
    m->addSeparator();

    auto* row = new QWidgetAction(m);
    auto* box = new QWidget;
    auto* lay = new QHBoxLayout(box);
    lay->setContentsMargins(14, 4, 14, 4);
    lay->addWidget(label(QStringLiteral("🔉"), {.size = 13, .parent = box}));
    auto* slider = new QSlider(Qt::Horizontal, box);
    slider->setRange(0, 100);
    // Set before the signals are connected, so that opening the menu does not call set_volume.
    slider->setValue(app_.music_volume());
    slider->setMinimumWidth(150);
    lay->addWidget(slider, 1);
    QLabel* pct = label(QString::number(app_.music_volume()) + QStringLiteral("\u00a0%"),
                        {.size = 12, .color = app_.theme().role("fg_muted"), .parent = box});
    pct->setMinimumWidth(40);
    lay->addWidget(pct);
    row->setDefaultWidget(box);
    m->addAction(row);
    // The volume follows the slider at once, written only on release or when the submenu hides.
    QObject::connect(slider, &QSlider::valueChanged, pct, [app, pct](int v) {
      app->set_volume(v, false);
      pct->setText(QString::number(v) + QStringLiteral("\u00a0%"));
    });
    QObject::connect(slider, &QSlider::sliderReleased, slider,
                     [app, slider] { app->set_volume(slider->value(), true); });
    // Keyboard and wheel changes emit no sliderReleased, so hiding the submenu is what gets them
    // written. It also writes when the slider was not touched.
    QObject::connect(m, &QMenu::aboutToHide, slider,
                     [app, slider] { app->set_volume(slider->value(), true); });
    out_.volume = slider;
    m->addSeparator();

    check(m, QStringLiteral("Continuer pendant les révisions"), settings::MUSIC_REVIEW.read(cfg),
          [app](bool on) { app->set_music_review(on); });
    check(m, QStringLiteral("🔔  Sons de réussite (fin de série, badges)"), settings::SFX.read(cfg),
          [app](bool on) { app->set_sfx(on); });
  }

  ToolsHost& app_;
  ToolsMenu& out_;
};

}  // namespace

ToolsMenu build_tools_menu(ToolsHost& app, QWidget* anchor) {
  ToolsMenu out;
  // Must exist before the Builder runs, since each slot copies this pointer and later dereferences
  // it.
  out.pending = std::make_shared<std::vector<std::function<void()>>>();
  Builder(app, out).build(anchor);
  return out;
}

void show_tools_menu(ToolsHost& app, QWidget* anchor) {
  ToolsMenu tm = build_tools_menu(app, anchor);
  const int h = tm.menu->sizeHint().height();
  // For a menu 300 pixels high, y is -304 in the anchor's coordinates, which leaves a gap of 4
  // pixels above it. The size hint is used because the menu has not been shown yet.
  const QPoint at = anchor->mapToGlobal(QPoint(0, -h - 4));
  // Either call must return only when the choices have been made: the pending list is read once,
  // right after.
  if (runner())
    runner()(tm.menu, at);
  else
    tm.menu->exec(at);
  tm.menu->deleteLater();
  // A posted call is dropped if its context object is destroyed first; the application object
  // serves when the host gives none.
  QObject* ctx = app.context() ? app.context() : static_cast<QObject*>(qApp);
  for (const auto& fn : *tm.pending) QTimer::singleShot(0, ctx, fn);
}

ToolsMenuRunner set_tools_menu_runner(ToolsMenuRunner r) {
  // After the swap r holds the previous runner, which the caller can keep and put back later.
  // Passing an empty one restores exec.
  std::swap(runner(), r);
  return r;
}

}  // namespace korvane
