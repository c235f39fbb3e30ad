/*
 * Drives the tools popup of the home page and the dashboard without showing a menu: the fixture
 * swaps the menu runner for one that records the entries and lets a test trigger some of them. A
 * triggered entry acts once the popup has returned, so a test clicks the tools button, then calls
 * settle() before it looks at windows, theme or configuration. Dialogs opened this way are driven
 * from inside a modal runner that the test installs and puts back. The opening days depend on a
 * manual clock shared with the services. What was saved is judged from the configuration file,
 * after the state's pending writes.
 */
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <QLabel>
#include <QLineEdit>
#include <fstream>

#include "../../core/packs/pack_fixture.h"
#include "../../core/server/loopback.h"
#include "../../support/bytes.h"
#include "core/packs/library.h"
#include "core/server/messages.h"
#include "core/server/server_link.h"
#include "core/storage/constants.h"
#include "core/storage/json_format.h"
#include "fixture.h"
#include "ui/controller/backup_wiring.h"
#include "ui/controller/tools_menu_table.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/tools_menu.h"
#include "ui/tools/connexion_window.h"

namespace korvane {
namespace {

// The configuration file once the writes handed to the state's writer have ended.
std::string config_text(KorvaneApp& a) {
  // Without this wait the read could meet the file as it stood before the latest save.
  a.state->finish_writes();
  return testing::slurp(CONFIG_FILE());
}

// A submenu counts as one entry under its title. A separator is turned into "---" so that it keeps
// its place when two lists are compared.
std::vector<QString> top_entries(QMenu* menu) {
  std::vector<QString> out;
  for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? QStringLiteral("---") : a->text());
  return out;
}

class ToolsPopup : public ControllerTest {
 protected:
  // Shared with services.clock, so stand_on() moves the day for an app that is already running.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  ToolsMenuRunner previous;
  // One list for each popup, in the order they opened; clear it before counting a new round.
  std::vector<std::vector<QString>> seen;
  // Runs while the popup still counts as open. Left empty, the popup closes without a choice.
  std::function<void(QMenu*)> choose;
  void SetUp() override {
    ControllerTest::SetUp();
    services.clock = clock;
    // The runner is global to the process, so the one in place is kept for TearDown() to put back.
    previous = set_tools_menu_runner([this](QMenu* m, const QPoint&) {
      seen.push_back(top_entries(m));
      if (choose) choose(m);
    });
  }
  void TearDown() override {
    // The installed runner captures this fixture; left in place, a later popup would call into a
    // destroyed object.
    set_tools_menu_runner(previous);
    ControllerTest::TearDown();
  }
  // Takes an ISO day such as "2026-12-01"; other text gives an invalid date. Ten o'clock keeps the
  // moment well inside that day.
  void stand_on(const char* day) {
    clock->set_now(QDateTime(QDate::fromString(day, Qt::ISODate), QTime(10, 0)));
  }
};

TEST_F(ToolsPopup, SameEntriesFromBothPagesBeforeAndAfterTheOpeningDays) {
  make();
  app->show_dashboard();
  settle();
  ASSERT_TRUE(app->home && app->dashboard);
  struct Case {
    const char* day;
    int tokens;
    const char* cours;
    const char* pet;
  };
  // An opening day already counts as open: on 2026-12-01 the courses line drops its "arrive le"
  // text, while the cat's line keeps it until 2026-12-15. The tokens change from row to row too,
  // but their count shows inside the Pause submenu, which top_entries() doesn't look into.
  const Case cases[] = {
      {"2026-11-30", 2, "📒  Mes cours — arrive le 1er décembre ✨", "🐱  Mon chat — arrive le 15 décembre ✨"},
      {"2026-12-01", 0, "📒  Mes cours (texte, images → fiches)", "🐱  Mon chat — arrive le 15 décembre ✨"},
      {"2026-12-15", 1, "📒  Mes cours (texte, images → fiches)", "🐱  Mon chat…"},
  };
  for (const Case& c : cases) {
    // The menu is built at each click, so a new day or a new count needs no new app.
    stand_on(c.day);
    app->state->config["minijeu"] = {{"tokens", c.tokens}};
    seen.clear();
    app->dashboard->tools_btn->click();
    app->home->tools_btn->click();
    // Stops here if a popup is missing, since the checks below index both lists.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]) << c.day;
    // Entry 0 is the section's title, so the courses line is entry 1. The cat's line sits much
    // further down and is searched for by its text.
    EXPECT_EQ(seen[0][1], QString::fromUtf8(c.cours)) << c.day;
    EXPECT_NE(std::find(seen[0].begin(), seen[0].end(), QString::fromUtf8(c.pet)), seen[0].end()) << c.day;
  }
}

// The sections and their order, as the student meets them before the opening days, with the
// submenus that hold windows; the game's line follows its count.
TEST_F(ToolsPopup, SectionsAndOrderOfTheWindows) {
  stand_on("2026-11-30");
  make();
  settle();
  // Declared before the menus, so it is destroyed after them: a menu that has it for parent is
  // then deleted once, by its unique_ptr.
  QPushButton anchor(QStringLiteral("menu"));
  // Unlike top_entries(), this marks a submenu with " >", so an entry that turned into a submenu,
  // or stopped being one, breaks the comparison.
  auto texts = [](QMenu* m) {
    std::vector<QString> out;
    for (QAction* act : m->actions())
      out.push_back(act->isSeparator() ? QStringLiteral("---") : act->text() + (act->menu() ? " >" : ""));
    return out;
  };
  // Gives nullptr when no submenu has this title, which is how the music line below is found to be
  // absent.
  auto sub = [](QMenu* m, const char* title) -> QMenu* {
    for (QAction* act : m->actions())
      if (act->menu() && act->text() == QString::fromUtf8(title)) return act->menu();
    return nullptr;
  };
  auto strings = [](std::initializer_list<const char*> list) {
    std::vector<QString> out;
    for (const char* s : list) out.push_back(QString::fromUtf8(s));
    return out;
  };
  // Built directly rather than by a click, so the menu stays alive for its submenus to be read,
  // and the test owns it.
  std::unique_ptr<QMenu> menu(build_tools_menu(app->tools_host(), &anchor).menu);
  std::vector<QString> top = texts(menu.get());
  // The music submenu may be absent from the menu. Its line is then added just before the last
  // entry, so one expected list serves both cases.
  if (!sub(menu.get(), "🎵  Musique")) top.insert(top.end() - 1, QStringLiteral("🎵  Musique >"));
  EXPECT_EQ(top, strings({"PRODUCTIVITÉ",
                          "📒  Mes cours — arrive le 1er décembre ✨",
                          "⏱️  Chrono · Pomodoro",
                          "📋  To-Do",
                          "📅  Calendrier",
                          "🤖  Assistant IA",
                          "📅  Régularité",
                          "---",
                          "RÉVISION",
                          "🧠  Réglages de la révision (FSRS)",
                          "📈  Statistiques FSRS et optimiseur",
                          "---",
                          "CARTES",
                          "📥  Importer des cartes",
                          "🎁  Exporter des cartes",
                          "💾  Sauvegarde complète…",
                          "🕒  Sauvegarde automatique…",
                          "📥  Restaurer une sauvegarde…",
                          "---",
                          "APPLICATION",
                          "🖥️  Affichage >",
                          "🐱  Mon chat — arrive le 15 décembre ✨",
                          "🩺  Mon profil (avatar)…",
                          "🔌  Connexion…",
                          "🎀  Ma petite compagne >",
                          "☕  Pause >",
                          "🎵  Musique >",
                          "❓  Aide et à propos >"}));
  EXPECT_EQ(
      texts(sub(menu.get(), "❓  Aide et à propos")),
      strings({"📖  Aide", "⌨️  Raccourcis", "🧭  Visite guidée", "ℹ️  À propos / conditions"}));
  // Before the opening day the count is left out, even with 2 tokens. From that day it picks the
  // ending: 0 adds nothing, 1 gives "(1 partie)", 2 gives "(2 parties)".
  const std::pair<const char*, std::pair<int, const char*>> games[] = {
      {"2026-11-30", {2, "🐱  Jeu du chat — arrive avec Mon chat ✨"}},
      {"2026-12-15", {0, "🐱  Jeu du chat"}},
      {"2026-12-15", {1, "🐱  Jeu du chat  (1 partie)"}},
      {"2026-12-15", {2, "🐱  Jeu du chat  (2 parties)"}}};
  for (const auto& [day, game] : games) {
    stand_on(day);
    app->state->config["minijeu"] = {{"tokens", game.first}};
    // A new menu for each row, because the texts are settled when it is built.
    std::unique_ptr<QMenu> m(build_tools_menu(app->tools_host(), &anchor).menu);
    EXPECT_EQ(texts(sub(m.get(), "☕  Pause")), strings({"🪷  Jardin zen", game.second, "---",
                                                        "Me proposer une pause après 25 min de révision"}))
        << day << " " << game.first;
  }
}

// Every line of the popup's table is a window some feature registered, and every window that
// asks for a line has its place in the table: a new window cannot go missing from the menu.
TEST_F(ToolsPopup, EveryRegisteredMenuWindowHasItsPlaceAndEveryPlaceItsWindow) {
  // Taken from default_services() and not from the fixture, whose window slots are watched ones.
  const ControllerServices real = default_services();
  const std::vector<std::string> keys = tools_menu_keys();
  for (const std::string& key : keys) {
    auto it = real.windows.find(key);
    // The iterator is followed on the next line, so a missing window has to stop the test here.
    ASSERT_NE(it, real.windows.end()) << key;
    EXPECT_TRUE(it->second.open && it->second.menu_text) << key;
  }
  // The other direction: a window without menu_text asks for no line and is passed over. A count
  // of exactly 1 refuses a window placed twice as well as one left out.
  for (const auto& [key, entry] : real.windows)
    if (entry.menu_text)
      EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 1) << key << " placed once in the popup";
}

// A choice of the popup opens its window by key: the watched window slots see each ask, once the
// popup has closed.
TEST_F(ToolsPopup, ChoicesOpenTheirWindowsByKey) {
  make();
  settle();
  // Drops whatever the start-up recorded, so that the final list holds the popup's choices alone.
  calls.clear();
  // Three choices in one popup, more than a click can make, show that each is kept and that they
  // run in the order they were made.
  choose = [](QMenu* m) {
    find_in(m, QStringLiteral("🪷  Jardin zen"))->trigger();
    find_in(m, QStringLiteral("⏱️  Chrono · Pomodoro"))->trigger();
    find_in(m, QStringLiteral("📖  Aide"))->trigger();
  };
  app->home->tools_btn->click();
  // The click has returned, yet the choices still wait for the event loop to turn.
  EXPECT_TRUE(calls.empty());
  settle();
  EXPECT_EQ(calls, (std::vector<std::string>{"jardin", "chrono", "help"}));
  EXPECT_FALSE(app->open("nulle_part")) << "an unknown key opens nothing";
}

TEST_F(ToolsPopup, ThemeChosenOnTheDashboardRebuildsThePageSafely) {
  make();
  app->show_dashboard();
  settle();
  // Becomes null when the page is deleted. The tools button belongs to that page, so a theme
  // change run inside the popup would destroy the page under its own click.
  QPointer<Dashboard> old = app->dashboard;
  choose = [](QMenu* m) { find_in(m, QStringLiteral("🌙 Garde de Nuit (Sombre)"))->trigger(); };
  app->dashboard->tools_btn->click();
  EXPECT_EQ(app->theme->name(), "clair") << "nothing runs while the popup is open";
  // Several turns, because the theme change, the new page and the deletion of the old one may each
  // wait for a later pass of the event loop.
  for (int i = 0; i < 5; ++i) settle();
  EXPECT_EQ(app->theme->name(), "sombre");
  EXPECT_FALSE(old) << "the page that held the popup was replaced";
  ASSERT_TRUE(app->dashboard);
  EXPECT_EQ(app->state->config["theme"], "sombre");
}

// "Connexion" from the tools popup: the address, the account key (to the vault, never shown) and the
// two public keys are written where the features read them, and the personal messages reach the
// server with that key.
TEST_F(ToolsPopup, ConnexionSettingsReachEveryFeatureThatNeedsThem) {
  LoopbackServer server(LoopbackServer::http("200 OK", R"({"ok": true, "messages": []})"));
  const std::string url = server.url();
  const std::string pack = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";
  const std::string update = "Pz1w1Sd2fp8yXGFGI9j/jx2BgUO8QbyQdwQvqUnBUg8=";
  make();
  // Taken before the window opens; the refused attempts must leave the file equal to this text.
  const std::string before = config_text(*app);
  struct Refusal {
    std::string address, account, packs, updates;
  };
  // Each row has one reason to be refused. The third holds a pack key far too short, the fourth an
  // update key cut before its end; both carry a valid address, so the key alone is at fault.
  const std::vector<Refusal> refusals = {
      {"http://exemple.fr", "", "", ""},  // plain http away from this PC
      {"", "clé-secrète", "", ""},        // an account key is tied to an address
      {url, "", "abc", ""},
      {url, "", "", "Pz1w1Sd2fp8yXGFGI9j"},
  };
  std::vector<QString> refused;
  // Copied out of the runner, since the dialog no longer exists when the test checks it.
  bool kept_before_clear = false;
  ModalRunner previous = set_modal_runner([&](QDialog& d) {
    auto* w = qobject_cast<ConnexionDialog*>(&d);
    // Any other dialog is turned away at once, so the test fails on its counts below instead of
    // waiting for a user.
    if (!w) return int(QDialog::Rejected);
    EXPECT_EQ(w->account->echoMode(), QLineEdit::Password);
    for (const auto& r : refusals) {
      w->address->setText(QString::fromStdString(r.address));
      w->account->setText(QString::fromStdString(r.account));
      w->pack_key->setText(QString::fromStdString(r.packs));
      w->update_key->setText(QString::fromStdString(r.updates));
      // A row counts as explained only if it added a box of its own; boxes.back() alone could
      // still be the message of the row before.
      const size_t boxes_before = boxes.size();
      EXPECT_FALSE(w->do_save()) << r.address << r.account << r.packs << r.updates;
      if (boxes.size() > boxes_before) refused.push_back(boxes.back().text);
    }
    EXPECT_EQ(config_text(*app), before) << "nothing written while a field is refused";
    w->address->setText(QString::fromStdString(url));
    w->account->setText(QStringLiteral("clé-secrète"));
    w->pack_key->setText(QString::fromStdString(pack));
    // The spaces around the key stand for a careless paste: the file is checked further down to
    // hold the key without them.
    w->update_key->setText(QString::fromStdString(" " + update + " "));
    EXPECT_TRUE(w->do_save());
    EXPECT_TRUE(w->account->text().isEmpty()) << "the key is never shown again";
    kept_before_clear = w->account_key_kept();
    return int(QDialog::Accepted);
  });
  choose = [](QMenu* m) {
    QAction* entry = find_in(m, QStringLiteral("🔌  Connexion…"));
    ASSERT_TRUE(entry);
    entry->trigger();
  };
  app->home->tools_btn->click();
  settle();
  set_modal_runner(previous);
  // Also proves that the window opened: had the runner never met it, this list would be empty.
  EXPECT_EQ(refused.size(), refusals.size());
  EXPECT_TRUE(kept_before_clear);

  std::string trimmed_url = url;
  while (trimmed_url.back() == '/') trimmed_url.pop_back();
  // server_url() answers without a trailing slash, whereas the file keeps the address as it was
  // typed.
  EXPECT_EQ(server_url(), trimmed_url);
  Json saved = parse_json(config_text(*app));
  EXPECT_EQ(saved["server_url"], url);
  EXPECT_EQ(saved["cle_packs"], pack);
  EXPECT_EQ(saved["cle_mises_a_jour"], update);
  EXPECT_EQ(config_text(*app).find("secrète"), std::string::npos);
  EXPECT_EQ(testing::slurp(account_key_file()).find("secrète"), std::string::npos) << "sealed by the vault";
  // The same file gives the key back through the vault, so it was sealed and not simply left out.
  EXPECT_EQ(account_key(account_key_file()), "clé-secrète");

  // The personal messages now ask the server with that key.
  messages_check(*app);
  // The timer may be deleted when the job ends, so the loop below tests the pointer before it asks
  // whether the timer is active.
  const QPointer<QTimer> job = app->msg_timer;
  ASSERT_TRUE(job);
  // Woken by each event (the server's reads, the job's polls), however slowly the machine goes,
  // until the job has ended and the server holds the whole request.
  while ((job && job->isActive()) || !server.request().contains("\r\n\r\n{"))
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_TRUE(server.request().startsWith("POST /messages")) << server.request().left(80).toStdString();
  EXPECT_TRUE(server.request().contains(R"("cle": "cl\u00e9-secr\u00e8te")"))
      << server.request().toStdString();

  // Cleared from the same window.
  ConnexionDialog again(*app->state, app->window.get());
  // A new window on the same state finds the key saved by the first one, which is why its button
  // is enabled.
  ASSERT_TRUE(again.clear_account->isEnabled());
  again.clear_account_key();  // the recorded question answers yes
  EXPECT_EQ(account_key(account_key_file()), "");
  EXPECT_FALSE(again.clear_account->isEnabled());
  // The address outlives this test's app, so it is cleared for the tests that follow.
  set_server_url("");
}

// A pack key under which the packs open now would no longer open is saved only after a question
// naming them: "no" keeps the window open and writes nothing; "yes" saves it and the packs loaded
// from then on are checked against it. A key that keeps them open asks nothing.
TEST_F(ToolsPopup, ConnexionAsksBeforeAPackKeyClosesInstalledPacks) {
  namespace fs = std::filesystem;
  testing::TestKey old_key, new_key;
  fs::create_directories(data_file("packs"));
  for (const char* id : {"cardio", "neuro"}) {
    testing::PackRecipe recipe;
    recipe.id = id;
    recipe.modules = {{std::string("Module ") + id, Json::array({testing::pack_card("Q")})}};
    testing::write_pack(data_file(std::string("packs/") + id + ".korvane"), recipe, old_key);
  }
  // Signed by the new key: closed now, so it is no loss of the change.
  testing::PackRecipe other;
  other.id = "pneumo";
  other.modules = {{"Module pneumo", Json::array({testing::pack_card("Q")})}};
  testing::write_pack(data_file("packs/pneumo.korvane"), other, new_key);
  // Written before make(), so the app starts with the old key in force and loads the packs under
  // it.
  std::ofstream(data_file("config_app.json"), std::ios::binary)
      << Json({{"cle_packs", old_key.public_b64()}}).dump();
  make();
  // Cardio and neuro open under the old key; pneumo doesn't, so it isn't counted.
  ASSERT_EQ(app->state->pack_status().size(), 2u);
  const std::string before = config_text(*app);

  // `answer` is the reply given to a question, `saved` what do_save() must return, and `questions`
  // how many boxes the attempt may raise.
  struct Attempt {
    std::string key;
    bool answer, saved;
    size_t questions;
  };
  // The rows depend on their order: the new key is declined first, then tried again while the old
  // one is still in force, so the question has to come back.
  const std::vector<Attempt> attempts = {
      {old_key.public_b64(), false, true, 0},  // the key in force closes nothing
      {new_key.public_b64(), false, false, 1},
      {new_key.public_b64(), true, true, 1},
  };
  std::vector<QString> asked;
  std::vector<std::string> written;
  ModalRunner previous = set_modal_runner([&](QDialog& d) {
    auto* w = qobject_cast<ConnexionDialog*>(&d);
    if (!w) return int(QDialog::Rejected);
    // Each visit adds one text to `written` as it ends, so its size is the index of the current
    // attempt.
    const Attempt& at = attempts[written.size()];
    w->pack_key->setText(QString::fromStdString(at.key));
    answer_yes = at.answer;
    const size_t boxes_before = boxes.size();
    const bool saved = w->do_save();
    EXPECT_EQ(saved, at.saved) << written.size();
    EXPECT_EQ(boxes.size() - boxes_before, at.questions) << written.size();
    for (size_t i = boxes_before; i < boxes.size(); ++i) {
      // A refusal or an error would also add a box; the kind tells that it really was a question.
      EXPECT_EQ(boxes[i].kind, BoxKind::Question);
      asked.push_back(boxes[i].text);
    }
    written.push_back(config_text(*app));
    return int(saved ? QDialog::Accepted : QDialog::Rejected);
  });
  choose = [](QMenu* m) { find_in(m, QStringLiteral("🔌  Connexion…"))->trigger(); };
  for (size_t i = 0; i < attempts.size(); ++i) {
    app->home->tools_btn->click();
    settle();
  }
  set_modal_runner(previous);
  ASSERT_EQ(written.size(), attempts.size());
  // The attempts ask 0, 1 and 1 questions, hence 2 texts.
  ASSERT_EQ(asked.size(), 2u);
  for (const QString& text : asked) {
    EXPECT_TRUE(text.contains(QStringLiteral("ces 2 packs installés ne s'ouvriront plus")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("•  Pack cardio")) &&
                text.contains(QStringLiteral("•  Pack neuro")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("pneumo"))) << text.toStdString();
  }
  EXPECT_EQ(parse_json(written[1])["cle_packs"], old_key.public_b64()) << "the answer no writes nothing";
  EXPECT_EQ(parse_json(written[2])["cle_packs"], new_key.public_b64());
  EXPECT_NE(before, written[2]);

  // The key saved is the one the packs are loaded with from now on.
  app->pack_library->load_into(*app->state);
  // The count falls from 2 to 1: cardio and neuro close, and pneumo, signed by the new key, opens.
  EXPECT_EQ(app->state->pack_status().size(), 1u);
  EXPECT_TRUE(app->state->pack_status().contains("pneumo"));
}

TEST_F(ToolsPopup, PauseHintWrittenOnlyOnceThePopupClosed) {
  make();
  choose = [this](QMenu* m) {
    find_in(m, QStringLiteral("Me proposer une pause après 25 min de révision"))->trigger();
    EXPECT_FALSE(app->state->config.contains("pause_hint"));
  };
  app->home->tools_btn->click();
  EXPECT_FALSE(app->state->config.contains("pause_hint"));
  settle();
  // One trigger from a configuration without the key stores false, so an absent key counts as on.
  EXPECT_EQ(app->state->config["pause_hint"], false);
}

TEST_F(ToolsPopup, KeywordWindowOpensThroughTheControllerAndCloses) {
  make();
  add_module("Anatomie", {Json{{"question", "eye"}, {"tags", {"x::Head_and_Neck"}}}});
  app->show_dashboard();
  settle();
  bool shown = false;
  // Set before the call below, which returns once its dialog has closed: the timer fires inside
  // the dialog's own event loop, reads the title and rejects it. Without it the call would wait
  // for a user.
  QTimer::singleShot(0, app->window.get(), [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
        shown = d->windowTitle() == QStringLiteral("🔎 Réviser par mot-clé — Anatomie");
        d->reject();
      }
  });
  app->dashboard->open_keyword_review();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(browse);
  EXPECT_FALSE(srs);
}

}  // namespace
}  // namespace korvane
