/*
 * These tests build the tools popup against a fake host and compare both the lines it draws and
 * what it asks of that host. FakeTools supplies the lines, settings and tracks, and logs requests
 * in `calls` and `volumes`. The fixture swaps the popup runner for one that calls `choose` and
 * returns, so show_tools_menu never waits for a user. A choice is queued while the popup is open
 * and reaches the host later: settle() lets the event loop deliver it after show_tools_menu, while
 * tests that call build_tools_menu directly run `pending` themselves.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "core/state/state.h"
#include "ui/kit/theme.h"
#include "ui/kit/tools_menu.h"

namespace korvane {
namespace {

using Kind = ToolsMenuItem::Kind;

// The braces fill ToolsMenuItem by position, so the order kind, text, key, items has to match its
// fields. The defaults let a separator or a settings marker be written with its kind alone.
ToolsMenuItem line(Kind kind, const char* text = "", const char* key = "",
                   std::vector<ToolsMenuItem> items = {}) {
  return {kind, QString::fromUtf8(text), key, std::move(items)};
}

// A popup host that records what the popup asks for, with a fake music service and lines of its
// own, the popup's settings placed among them.
struct FakeTools : ToolsHost {
  // Declared before `st`, so the directory exists when the state is built and is removed after the
  // state is destroyed.
  QTemporaryDir dir;
  std::unique_ptr<AppState> st;
  Theme th{"clair"};
  QWidget window;
  // One log for nearly all requests, so that a test can check the order between different kinds of
  // them. Launches store the bare key, the others a prefix and an argument with booleans as 1 or
  // 0, for instance "pet", "theme:sombre", "eco:1".
  std::vector<std::string> calls;
  bool music = true;
  // The display, companion, pause_hint and music lines carry no text: they mark a place, and the
  // popup brings the caption and content. "To-Do & co" holds an ampersand to exercise the
  // escaping.
  std::vector<ToolsMenuItem> lines = {
      line(Kind::head, "OUTILS"),
      line(Kind::entry, "⏱️  Chrono · Pomodoro", "chrono"),
      line(Kind::entry, "📋  To-Do & co", "todo"),
      line(Kind::separator),
      line(Kind::display),
      line(Kind::entry, "🐱  Mon chat…", "pet"),
      line(Kind::companion),
      line(Kind::submenu, "☕  Pause", "",
           {line(Kind::entry, "🪷  Jardin zen", "jardin"), line(Kind::separator), line(Kind::pause_hint)}),
      line(Kind::music),
      line(Kind::submenu, "❓  Aide", "", {line(Kind::entry, "📖  Aide", "help")}),
  };
  // The tracks that music_exists() reports as present. A test erases one to see its line vanish
  // from the next popup built.
  std::set<std::string> shipped = {"ruisseau", "zen_pluie", "lofi_chat"};
  std::string track = "zen_pluie";
  int volume = 40;
  std::vector<std::pair<int, bool>> volumes;

  FakeTools() {
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.notifier = [](const Notice&) {};
    st = std::make_unique<AppState>(o);
  }
  AppState& state() const override { return *st; }
  const Theme& theme() const override { return th; }
  // The getter is const but must hand out a mutable pointer. The cast is well defined as long as
  // the FakeTools object itself is not const.
  QWidget* main_window() const override { return const_cast<QWidget*>(&window); }
  QObject* context() const override { return const_cast<QWidget*>(&window); }
  std::vector<ToolsMenuItem> menu_items() const override { return lines; }
  void launch(const std::string& key) override { calls.push_back(key); }
  void change_theme(const std::string& key) override { calls.push_back("theme:" + key); }
  void toggle_fullscreen() override { calls.push_back("fullscreen"); }
  void toggle_animations(bool on) override { calls.push_back(std::string("animations:") + (on ? "1" : "0")); }
  void set_backdrop(const std::string& key) override { calls.push_back("backdrop:" + key); }
  void set_sky_eco(bool on) override { calls.push_back(std::string("eco:") + (on ? "1" : "0")); }
  void toggle_sky(bool on) override { calls.push_back(std::string("sky:") + (on ? "1" : "0")); }
  void set_chibi(bool on) override { calls.push_back(std::string("chibi:") + (on ? "1" : "0")); }
  void set_chibi_review(bool on) override {
    calls.push_back(std::string("chibi_review:") + (on ? "1" : "0"));
  }
  bool music_available() const override { return music; }
  bool music_exists(const std::string& key) const override { return shipped.contains(key); }
  std::string music_track() const override { return track; }
  int music_volume() const override { return volume; }
  void set_track(const std::string& key) override { calls.push_back("track:" + key); }
  // Volume requests go to their own list with the save flag. Neither this nor the other setters
  // change the fake's settings, so music_volume() still answers 40 after a request for 55.
  void set_volume(int v, bool save) override { volumes.emplace_back(v, save); }
  void set_music_review(bool on) override {
    calls.push_back(std::string("music_review:") + (on ? "1" : "0"));
  }
  void set_sfx(bool on) override { calls.push_back(std::string("sfx:") + (on ? "1" : "0")); }
};

// Flattens one level of a menu into comparable strings: "---" for a separator, " >" after a
// submenu title, " [x]" after a ticked line. Actions without text are left out, so two "---" can
// stand side by side even when something lies between them. Texts are raw, with "&&" still
// doubled.
std::vector<std::string> texts(QMenu* menu) {
  std::vector<std::string> out;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator())
      out.push_back("---");
    else if (a->menu())
      out.push_back(a->text().toStdString() + " >");
    else if (!a->text().isEmpty())
      out.push_back(a->text().toStdString() + (a->isCheckable() && a->isChecked() ? " [x]" : ""));
  }
  return out;
}

// Looks among the direct children only and gives null when no submenu has that title, which is how
// a test checks that a part is absent.
QMenu* sub(QMenu* menu, const QString& title) {
  for (QAction* a : menu->actions())
    if (a->menu() && a->text() == title) return a->menu();
  return nullptr;
}

// Compares the raw text, so a caption with an ampersand has to be searched with "&&". Null when
// nothing matches.
QAction* find(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  return nullptr;
}

// Several rounds, because an event handled in one round can post another that is delivered in the
// next.
void settle() {
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

class Tools : public ::testing::Test {
 protected:
  FakeTools app;
  QPushButton anchor{"menu"};
  ToolsMenuRunner previous;
  std::function<void(QMenu*)> choose;  // what the "student" does while the popup is open
  void SetUp() override {
    // Runs `choose` synchronously in place of showing the popup. With `choose` left empty, this
    // amounts to opening the popup and dismissing it.
    previous = set_tools_menu_runner([this](QMenu* m, const QPoint&) {
      if (choose) choose(m);
    });
  }
  // The installed runner captures this fixture, so it must be taken out before the fixture is
  // destroyed.
  void TearDown() override { set_tools_menu_runner(previous); }
};

// The popup draws the lines it is given, in their order, with its own settings where they stand;
// an ampersand in a given text shows as itself.
TEST_F(Tools, DrawsTheGivenLinesInOrderWithItsOwnSettingsInPlace) {
  ToolsMenu tm = build_tools_menu(app, &anchor);
  // The test owns the menu it built; deleting it also deletes the submenus that belong to it.
  std::unique_ptr<QMenu> own(tm.menu);
  // Qt takes a single "&" as a shortcut mark and draws "&&" as one ampersand, hence the doubled
  // form in the action's text.
  EXPECT_EQ(texts(tm.menu),
            (std::vector<std::string>{"OUTILS", "⏱️  Chrono · Pomodoro", "📋  To-Do && co", "---",
                                      "🖥️  Affichage >", "🐱  Mon chat…", "🎀  Ma petite compagne >",
                                      "☕  Pause >", "🎵  Musique >", "❓  Aide >"}));
  // A head line is a title: it is disabled so that it cannot be chosen.
  EXPECT_FALSE(find(tm.menu, "OUTILS")->isEnabled());
  EXPECT_TRUE(find(tm.menu, "⏱️  Chrono · Pomodoro")->isEnabled());
  // The pause line is ticked although nothing was written to the config: a missing "pause_hint"
  // counts as on.
  EXPECT_EQ(texts(sub(tm.menu, "☕  Pause")),
            (std::vector<std::string>{"🪷  Jardin zen", "---",
                                      "Me proposer une pause après 25 min de révision [x]"}));
  EXPECT_EQ(texts(sub(tm.menu, "❓  Aide")), std::vector<std::string>{"📖  Aide"});

  // Read again at each opening: the program may change its lines between two.
  app.lines = {line(Kind::entry, "🐱  Jeu du chat  (2 parties)", "minijeu"), line(Kind::music)};
  // The lines still hold a music marker, but an unavailable music service makes it draw nothing.
  app.music = false;
  std::unique_ptr<QMenu> again(build_tools_menu(app, &anchor).menu);
  EXPECT_EQ(texts(again.get()), std::vector<std::string>{"🐱  Jeu du chat  (2 parties)"});
}

TEST_F(Tools, EachEntryLaunchesItsKeyInsideSubmenusToo) {
  // The keys are triggered in another order than the menu shows them, so the expected list follows
  // the order of choice, not of position.
  choose = [](QMenu* m) {
    find(sub(m, "❓  Aide"), "📖  Aide")->trigger();
    find(sub(m, "☕  Pause"), "🪷  Jardin zen")->trigger();
    find(m, "🐱  Mon chat…")->trigger();
  };
  show_tools_menu(app, &anchor);
  settle();
  EXPECT_EQ(app.calls, (std::vector<std::string>{"help", "jardin", "pet"}));
}

TEST_F(Tools, ChoicesRunAfterTheMenuClosedInTheOrderChosen) {
  choose = [this](QMenu* m) {
    find(m, "📋  To-Do && co")->trigger();
    // trigger() flips a checkable action, so the line that starts ticked by default yields false.
    find(sub(m, "☕  Pause"), "Me proposer une pause après 25 min de révision")->trigger();  // unticks
    find(m, "⏱️  Chrono · Pomodoro")->trigger();
    EXPECT_TRUE(app.calls.empty()) << "nothing acts while the popup is open";
    EXPECT_FALSE(app.st->config.contains("pause_hint"));
  };
  show_tools_menu(app, &anchor);
  // The popup has returned, yet the choices still wait for the event loop; settle() below is what
  // lets them run.
  EXPECT_TRUE(app.calls.empty());
  EXPECT_FALSE(app.st->config.contains("pause_hint")) << "written only after the popup closed";
  settle();
  EXPECT_EQ(app.calls, (std::vector<std::string>{"todo", "chrono"}));
  EXPECT_EQ(app.st->config["pause_hint"], false);
}

TEST_F(Tools, OpeningAndDismissingRecordsAndWritesNothing) {
  // Values that differ from the defaults: if opening the popup wrote a default back, the
  // comparison with `before` would show it.
  app.st->config["pause_hint"] = false;
  app.st->config["sky_mode"] = "eco";
  const Json before = app.st->config;
  show_tools_menu(app, &anchor);
  settle();
  EXPECT_TRUE(app.calls.empty());
  EXPECT_EQ(app.st->config, before);
}

TEST_F(Tools, DisplaySubmenuTicksTheSettingsAndRecordsItsChoices) {
  // show_sky off puts the backdrop tick on "Aucun", and animations off leaves that line unticked,
  // so triggering it later must ask for "animations:1".
  app.st->config["show_sky"] = false;
  app.st->config["animations"] = false;
  ToolsMenu tm = build_tools_menu(app, &anchor);
  std::unique_ptr<QMenu> own(tm.menu);
  QMenu* display = sub(tm.menu, "🖥️  Affichage");
  EXPECT_EQ(texts(display), (std::vector<std::string>{"🎨  Thème >", "🖥️  Plein écran (F11)",
                                                      "✨  Animations", "🖼️  Fond d'écran >",
                                                      "🍃  Fond en mode économie (figé, plus léger)"}));
  EXPECT_EQ(
      texts(sub(display, "🎨  Thème")),
      (std::vector<std::string>{"☀️ Clinique (Clair) [x]", "🌙 Garde de Nuit (Sombre)", "---",
                                "✨ Aurore (dégradé)", "🌊 Océan profond (dégradé)", "🌅 Couchant (dégradé)",
                                "🌿 Émeraude (dégradé)", "🌌 Minuit bleu (dégradé)", "---",
                                "👑 Prestige — blanc && or", "🕌 Médina — clair", "🌙 Médina — nuit"}));
  QMenu* backs = sub(display, "🖼️  Fond d'écran");
  EXPECT_EQ(texts(backs), (std::vector<std::string>{"☁️  Ciel animé (chats, Mon chat)", "---",
                                                    "🧠  Neurones", "📜  Planches d'anatomie", "⬜  Minimal",
                                                    "---", "▫️  Aucun (fond uni) [x]"}));
  // Choices from nested and direct lines are mixed to show that they share one queue.
  find(sub(display, "🎨  Thème"), "🌙 Garde de Nuit (Sombre)")->trigger();
  find(backs, "🧠  Neurones")->trigger();
  find(display, "✨  Animations")->trigger();
  find(display, "🍃  Fond en mode économie (figé, plus léger)")->trigger();
  EXPECT_TRUE(app.calls.empty());
  // The menu was built without show_tools_menu, so nothing drains the queue: the test runs it by
  // hand, in the order of the choices.
  for (const auto& fn : *tm.pending) fn();
  EXPECT_EQ(app.calls,
            (std::vector<std::string>{"theme:sombre", "backdrop:neurones", "animations:1", "eco:1"}));
}

TEST_F(Tools, CompanionAndMusicSubmenus) {
  app.st->config["chibi_review"] = false;
  app.st->config["sfx"] = false;
  ToolsMenu tm = build_tools_menu(app, &anchor);
  std::unique_ptr<QMenu> own(tm.menu);
  EXPECT_EQ(texts(sub(tm.menu, "🎀  Ma petite compagne")),
            (std::vector<std::string>{"Sur l'accueil et le tableau de bord [x]", "Pendant la révision"}));
  // This submenu belongs to the first popup, built before the track is erased below, so it keeps
  // the Lo-fi line.
  QMenu* music = sub(tm.menu, "🎵  Musique");
  // Without any groove file its part is absent; unshipped tracks are left out.
  app.shipped.erase("lofi_chat");
  std::unique_ptr<QMenu> fewer(build_tools_menu(app, &anchor).menu);
  EXPECT_EQ(texts(sub(fewer.get(), "🎵  Musique")),
            (std::vector<std::string>{"🔇  Aucune", "💧  Ruisseau", "---", "🌧  Pluie douce [x]", "---",
                                      "---", "Continuer pendant les révisions",
                                      "🔔  Sons de réussite (fin de série, badges)"}));
  EXPECT_EQ(texts(music)[0], "🔇  Aucune");
  // Counting from 0: Aucune, Ruisseau, separator, Pluie douce, separator, then the Lo-fi line at
  // 5.
  EXPECT_EQ(texts(music)[5], "☕  Lo-fi chat") << "with the groove part";

  ASSERT_TRUE(tm.volume);
  EXPECT_EQ(tm.volume->value(), 40);
  // Moving from 40 to 55 emits valueChanged, which must reach the host without asking for a save.
  tm.volume->setValue(55);
  EXPECT_EQ(app.volumes, (std::vector<std::pair<int, bool>>{{55, false}})) << "applied at once, not saved";
  emit tm.volume->sliderReleased();
  // A wheel or keyboard change emits no sliderReleased, so hiding the submenu saves too. It does
  // so even if the release already saved, hence the second {55, true}.
  emit music->aboutToHide();
  EXPECT_EQ(app.volumes, (std::vector<std::pair<int, bool>>{{55, false}, {55, true}, {55, true}}));

  find(music, "💧  Ruisseau")->trigger();
  // The companion line starts ticked and turns to 0; the success sounds start off and turn to 1.
  find(sub(tm.menu, "🎀  Ma petite compagne"), "Sur l'accueil et le tableau de bord")->trigger();
  find(music, "🔔  Sons de réussite (fin de série, badges)")->trigger();
  for (const auto& fn : *tm.pending) fn();
  EXPECT_EQ(app.calls, (std::vector<std::string>{"track:ruisseau", "chibi:0", "sfx:1"}));

  app.music = false;
  std::unique_ptr<QMenu> silent(build_tools_menu(app, &anchor).menu);
  EXPECT_FALSE(sub(silent.get(), "🎵  Musique"));
}

}  // namespace
}  // namespace korvane
