/*
 * Runs the controller from its construction through its delayed start-up jobs, then through page
 * switches, theme and backdrop changes, full screen and closing. make() returns with the window
 * shown, settle() lets the queued continuation and rebuilds run, and pass_time() brings on the
 * later timers, so most cases check the state on both sides of one of these steps. Services are
 * replaced before make(), and the fixture notes their calls in `calls`. Rebuilt pages are followed
 * through QPointers, which turn null when the old page is deleted.
 */
#include <QButtonGroup>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <fstream>

#include "../../support/event_loop.h"
#include "core/backup/backup.h"
#include "core/server/server_link.h"
#include "core/storage/jsonio.h"
#include "fixture.h"
#include "ui/backup/auto_backup.h"
#include "ui/cards/form_panel.h"
#include "ui/dashboard/drawer.h"
#include "ui/kit/theme.h"

namespace korvane {
namespace {

using StartUp = ControllerTest;
using testing::fire_timers;

// Lets `ms` pass for the window's timers: those due within it fire, then what they posted runs.
void pass_time(KorvaneApp& a, int ms) {
  fire_timers(*a.window, ms);
  testing::process_events();
}

TEST_F(StartUp, TraceStepsInOrderThenTheContinuationFromTheEventLoop) {
  // Each step is copied into a string, since a string_view need not stay valid after the callback.
  std::vector<std::string> trace;
  KorvaneApp& a = make([&](std::string_view step) { trace.emplace_back(step); });
  EXPECT_EQ(trace, (std::vector<std::string>{"  · données lues", "  · fenêtre + thème",
                                             "  · page d'accueil construite", "  · accueil rempli",
                                             "  · tableau de bord construit", "  · fenêtre montrée"}));
  EXPECT_TRUE(a.window->isVisible());
  EXPECT_EQ(a.window->stack->currentWidget(), a.home.data());
  EXPECT_TRUE(a.dashboard);  // built behind the splash
  EXPECT_TRUE(calls.empty()) << "the continuation waits for the event loop";

  // Set after make() but before the event loop runs: the title ending up on "Cœur" shows that the
  // continuation reads the module when it runs, and keeps only the last part of its path.
  a.state->current_module = "Anatomie > Cœur";
  settle();
  EXPECT_EQ(calls, (std::vector<std::string>{"offer_cloud_restore", "tour", "chibi_tick"}));
  EXPECT_EQ(a.window->windowTitle(), "Cœur — Sollvanta — Tessaline");
  EXPECT_TRUE(a.auto_backup_job());  // the daily backup started
  // This job sits on a later timer: absent after settle(), it has to be there once 3000 ms have
  // passed.
  EXPECT_FALSE(called("ia_restore"));
  pass_time(a, 3000);
  EXPECT_TRUE(called("ia_restore"));
}

// Without a callback the steps are still taken, and none of them may call the empty function.
TEST_F(StartUp, WithoutTraceFunctionTheSameStartUp) {
  KorvaneApp& a = make();
  EXPECT_TRUE(a.window->isVisible());
  EXPECT_TRUE(a.home && a.dashboard);
}

TEST_F(StartUp, AcceptedCloudRestoreStopsEverythingAfterIt) {
  accept_restore = true;
  // With a server address set, FailingCompanionDoesNotStopTheRest does get an update check, so its
  // absence here comes from the accepted restore.
  set_server_url("http://127.0.0.1:9");
  KorvaneApp& a = make();
  settle();
  // The address is set through a free function and not through the fixture, so it is cleared
  // before anything can fail.
  set_server_url("");
  EXPECT_EQ(calls, std::vector<std::string>{"offer_cloud_restore"});
  EXPECT_FALSE(a.auto_backup_job());
  EXPECT_FALSE(a.update_check_job());
  // Past the 3000 ms at which a normal start calls ia_restore, so the job was dropped and is not
  // merely late.
  pass_time(a, 3200);
  EXPECT_FALSE(called("ia_restore"));
}

// A start on a damaged cards file, with the day's automatic backups beside: the newest that holds
// cards is offered next to the damaged file's copy, and the start-up writes no archive of its own.
class DamagedStart : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    namespace fs = std::filesystem;
    folder = services.default_auto_dir();
    // Makes one archive in `folder` from a throwaway data folder, which is deleted when the lambda
    // returns. Each ofstream is a temporary closed at the end of its statement, so the files are
    // complete before auto_create() reads them. The returned object gives the archive's path under
    // "chemin".
    auto daily = [&](const std::string& cards, const std::string& history) {
      QTemporaryDir pc;
      const fs::path data = pc.path().toStdString();
      std::ofstream(data / "modules_fiches.json") << cards;
      std::ofstream(data / "historique_revisions.json") << history;
      return auto_create(folder, 14, {data.string(), (data / "images_stockees").string()});
    };
    // The older archive holds the cards; the newer one was made from a PC without any.
    const std::string good =
        daily(R"({"Cœur":[{"question":"a"},{"question":"b"},{"question":"c"}]})", "{}")["chemin"];
    // Moved to an old name before the second archive is made, so that one cannot take its place
    // and both remain for the choice.
    with_cards = folder + "/fiches_2000-01-01.zip";
    fs::rename(good, with_cards);
    // No cards but one day of history: the newest archive is not empty, yet must be passed over
    // for the older one.
    daily("{}", R"({"2025-01-01":[1]})");
    // The JSON stops in the middle of the list, so the cards file cannot be parsed.
    std::ofstream(DATA_FILE()) << R"({"Cœur":[{"question":"a"},)";
  }
  // The automatic backup folder, and in it the full path of the archive that should be offered.
  std::string folder, with_cards;
};

TEST_F(DamagedStart, TheNewestBackupWithCardsIsOfferedBesideTheSetAsideCopy) {
  // Declines the offer; the accepting case leaves the fixture's default answer in place.
  answer_yes = false;
  KorvaneApp& a = make();
  settle();
  ASSERT_TRUE(a.state->cards_unreadable());
  ASSERT_TRUE(a.state->cards_unreadable()->copy);
  // Points into `boxes`, so no further box may be recorded while it is in use.
  const BoxRequest* offer = nullptr;
  for (const auto& b : boxes)
    if (b.title == "Fiches illisibles") offer = &b;
  ASSERT_NE(offer, nullptr);
  const QString date =
      offer_date(QString::fromStdString(backup_read_info(with_cards)["date"].get<std::string>()));
  // The offer has to name the damaged file's copy, the date of the archive with cards, and its 3
  // cards (a, b and c); the newer archive would have given none.
  EXPECT_TRUE(offer->text.contains(QString::fromStdString(*a.state->cards_unreadable()->copy)))
      << offer->text.toStdString();
  EXPECT_TRUE(offer->text.contains(QStringLiteral("📅  ") + date)) << offer->text.toStdString();
  EXPECT_TRUE(offer->text.contains(QStringLiteral("🗂️  3 fiches"))) << offer->text.toStdString();
  // Declined: the start-up goes on, without a daily archive of the unreadable file.
  EXPECT_TRUE(called("tour"));
  EXPECT_FALSE(a.auto_backup_job());
  // The two archives are those of SetUp(); a third would be a backup of the unreadable file.
  EXPECT_EQ(auto_list(folder).size(), 2u);
}

TEST_F(DamagedStart, AcceptedTheBackupComesBackAndTheProgramRestarts) {
  // Queued before make(), it runs in the first event loop that turns. If a modal window is up by
  // then, it keeps the events going until that window is hidden or deleted; the QPointer makes the
  // deleted case visible as null.
  QTimer::singleShot(0, qApp, [] {
    QPointer<QWidget> busy = QApplication::activeModalWidget();
    if (busy) testing::run_until(*busy, [&] { return busy.isNull() || !busy->isVisible(); });
  });
  KorvaneApp& a = make();
  settle();
  EXPECT_TRUE(called("relaunch"));
  // The program is about to restart, so the rest of the start-up is left out.
  EXPECT_FALSE(called("tour"));
  auto [cards, problem] = load_collection(DATA_FILE());
  EXPECT_FALSE(problem);
  size_t restored = 0;
  for (const auto& [name, list] : cards) restored += list->size();
  EXPECT_EQ(restored, 3u);
  // The state in memory was read from the damaged file; with saves frozen it cannot be written
  // over the 3 restored cards.
  EXPECT_TRUE(a.state->saves_frozen);
}

TEST_F(StartUp, FailingCompanionDoesNotStopTheRest) {
  // The companion's call comes in the same continuation as the update check and the daily backup,
  // so an exception that escaped it would take both jobs down.
  services.chibi_tick = [](KorvaneApp&) { throw std::runtime_error("pas de compagnon"); };
  set_server_url("http://127.0.0.1:9");
  // An empty answer stands for the server, so the check needs no network.
  services.latest_version = [] { return Json::object(); };
  KorvaneApp& a = make();
  settle();
  set_server_url("");
  EXPECT_TRUE(a.update_check_job());
  EXPECT_TRUE(a.auto_backup_job());
}

TEST_F(StartUp, PeriodicJobsArmTheirNextRunFirstAndIgnoreFailures) {
  // The call is noted before the throw, so called("messages") tells a run that failed from one
  // that never happened.
  services.messages_check = [this](KorvaneApp&) {
    calls.push_back("messages");
    throw std::runtime_error("pas de connexion");
  };
  int syncs = 0;
  bool friends = false;
  // Reads the local flag at each call, which lets the case switch the feature on while the
  // controller is running.
  services.amis_enabled = [&](AppState&) { return friends; };
  // Reports the failure through `done` before it returns, so the controller hears the end of the
  // job before it holds the job itself. The returned timer belongs to the window and only serves
  // as a job to hold.
  services.amis_sync = [&](KorvaneApp& a, OnDone<Json> done) -> QTimer* {
    ++syncs;
    done(JobEnd::err, JobPayload<Json>{});
    return new QTimer(a.window.get());
  };
  services.amis_try_visit = [this](KorvaneApp&) { calls.push_back("visit"); };
  KorvaneApp& a = make();
  settle();
  // The messages are first looked at 9 s after the start, the friends synchronised after 25 s and
  // then every hour.
  EXPECT_NO_THROW(pass_time(a, 9000));
  EXPECT_TRUE(called("messages"));

  // The extra 1200 ms covers the delay between a sync and the visit it brings, so a visit wrongly
  // planned would have shown up.
  pass_time(a, 25000);  // feature off: nothing sent, no visit
  pass_time(a, 1200);
  EXPECT_EQ(syncs, 0);
  EXPECT_FALSE(called("visit"));

  friends = true;
  // One hour, 60 × 60000 ms, brings exactly one more run. It comes only because the first run
  // armed its successor although the feature was off.
  pass_time(a, 60 * 60000);
  EXPECT_EQ(syncs, 1);
  EXPECT_TRUE(a.friends_sync_job());
  // The visit follows the sync by up to a second, which the next step lets pass.
  EXPECT_FALSE(called("visit"));
  pass_time(a, 1000);
  EXPECT_TRUE(called("visit")) << "a failed sync still tries a visit";
}

TEST(WindowTitle, HeadFollowsTheCurrentModule) {
  // No module and an empty name both give the bare title; the favourites key gets its own label,
  // and a nested module shows only its last part.
  EXPECT_EQ(window_title_for(std::nullopt), "Sollvanta — Tessaline");
  EXPECT_EQ(window_title_for(std::string()), "Sollvanta — Tessaline");
  EXPECT_EQ(window_title_for(std::string(FAV_KEY)), "⭐ Favoris — Sollvanta — Tessaline");
  EXPECT_EQ(window_title_for(std::string("Anatomie > Cœur")), "Cœur — Sollvanta — Tessaline");
}

// The window keeps 20 px free across and 40 px down. 1200 × 800 fits in 1920 × 1040 unchanged;
// 1024 × 728 cuts it to 1004 × 688. In 900 × 600 the room left is 880 × 560, below the usual 980 ×
// 660 minimum, so the minimum shrinks with it and the window can still fit.
TEST(WindowFit, FitsTheAvailableAreaWithRoomToSpare) {
  struct Case {
    QSize available, size, minimum;
  } cases[] = {
      {{1920, 1040}, {1200, 800}, {980, 660}},
      {{1024, 728}, {1004, 688}, {980, 660}},
      {{900, 600}, {880, 560}, {880, 560}},
  };
  for (const auto& c : cases) {
    WindowFit fit = fit_window(c.available, 1200, 800);
    EXPECT_EQ(fit.size, c.size) << c.available.width();
    EXPECT_EQ(fit.minimum, c.minimum) << c.available.width();
  }
}

using MainWindowTest = ControllerTest;

TEST_F(MainWindowTest, CentredOnTheAvailableArea) {
  KorvaneApp& a = make();
  QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  WindowFit fit = fit_window(available.size(), 1200, 800);
  EXPECT_EQ(a.window->size(), fit.size);
  // Centres are whole pixels, so rounding may put them slightly apart.
  EXPECT_LE((a.window->frameGeometry().center() - available.center()).manhattanLength(), 4);
}

// A question needs a job that is "running" or "ready" and whose second value is false. No job, a
// true value or a finished job lets the window close in silence.
TEST(AiJobClose, AsksOnlyWhenAnUnsavedJobWouldBeLost) {
  EXPECT_FALSE(ai_job_close_question(std::nullopt));
  EXPECT_FALSE(ai_job_close_question(AiJobStatus{"running", true}));
  EXPECT_FALSE(ai_job_close_question(AiJobStatus{"done", false}));
  EXPECT_EQ(ai_job_close_question(AiJobStatus{"running", false}),
            "L'IA rédige encore vos fiches\u00a0: la génération sera perdue.\n\nQuitter quand même\u00a0?");
  EXPECT_EQ(ai_job_close_question(AiJobStatus{"ready", false}),
            "Vos fiches IA sont prêtes mais pas encore relues\u00a0: elles seront perdues.\n\nQuitter quand "
            "même\u00a0?");
}

TEST_F(MainWindowTest, CloseWithAWebJobRunningWaitsForYes) {
  services.ai_job = [] { return std::optional<AiJobStatus>(AiJobStatus{"running", false}); };
  KorvaneApp& a = make();
  settle();
  QMessageBox::StandardButton answer = QMessageBox::No;
  QString asked;
  // Stands in for the box's modal loop: clicking a button settles the result without blocking.
  // `answer` is captured by reference, so the second close can reply yes through the same
  // function.
  a.exec_box = [&](QMessageBox& box) {
    asked = box.text();
    EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
    box.button(answer)->click();
  };
  a.window->close();
  // "No" refuses the close itself, and the window stays usable for the next attempt.
  EXPECT_TRUE(a.window->isVisible());
  EXPECT_TRUE(asked.startsWith("L'IA rédige encore"));
  answer = QMessageBox::Yes;
  a.window->close();
  EXPECT_FALSE(a.window->isVisible());
}

using Pages = ControllerTest;

TEST_F(Pages, AllowedThemeNames) {
  // Empty and unknown names fall back to "clair", while the removed "prestige_noir" is mapped to
  // "sombre".
  EXPECT_EQ(KorvaneApp::allowed_theme(""), "clair");
  EXPECT_EQ(KorvaneApp::allowed_theme("inconnu"), "clair");
  EXPECT_EQ(KorvaneApp::allowed_theme("prestige_noir"), "sombre");
  EXPECT_EQ(KorvaneApp::allowed_theme("sombre"), "sombre");
}

TEST_F(Pages, ThemeChangeOnTheDashboardRebuildsAfterTheCallerReturns) {
  KorvaneApp& a = make();
  settle();
  a.show_dashboard();
  QPointer<Dashboard> old = a.dashboard;
  QPointer<HomePage> old_home = a.home;
  // Asked from a handler of the page itself: the page must outlive the handler.
  a.change_theme("sombre");
  // Still alive and able to refresh right after the call: the configuration changes at once, but
  // the pages are replaced only when the event loop runs.
  ASSERT_TRUE(old);
  old->refresh();
  EXPECT_EQ(a.state->config["theme"], "sombre");
  settle();
  EXPECT_FALSE(old);
  EXPECT_FALSE(old_home);
  EXPECT_EQ(a.theme->name(), "sombre");
  EXPECT_TRUE(a.dashboard_shown());
  // One home page and one dashboard: the old pages have left the stack as well as memory.
  EXPECT_EQ(a.window->stack->count(), 2);
}

TEST_F(Pages, ThemeChangeOnHomeLeavesTheDashboardForLater) {
  KorvaneApp& a = make();
  settle();
  // Let the first build's dashboard arrive, so its pending timer cannot pass for the rebuild's.
  ASSERT_TRUE(a.dashboard_build());
  fire_timer(*a.window, a.dashboard_build());
  ASSERT_TRUE(a.dashboard);
  QPointer<HomePage> old_home = a.home;
  a.change_theme("gradient_ocean");
  settle();
  // A deleted page makes old_home null, so this also requires that a new home page exists.
  ASSERT_NE(a.home, old_home);
  EXPECT_EQ(a.window->stack->currentWidget(), a.home.data());
  // The dashboard waits 1200 ms after the rebuild.
  EXPECT_FALSE(a.dashboard);
  ASSERT_TRUE(a.dashboard_build()->isActive());
  EXPECT_EQ(a.dashboard_build()->interval(), 1200);
  EXPECT_TRUE(fire_timer(*a.window, a.dashboard_build()));
  EXPECT_TRUE(a.dashboard);
  EXPECT_EQ(a.window->stack->currentWidget(), a.home.data());
}

TEST_F(Pages, SameRemovedOrUnknownThemeChangesNothing) {
  KorvaneApp& a = make();
  settle();
  // The daily backup writes its day once it lands; then nothing else may write.
  ASSERT_TRUE(until_backup_ends(a, [&] { return a.state->config.contains("last_auto_backup"); }));
  // Waits for the writes under way before the file is removed; otherwise a late one would bring it
  // back and look like a write by change_theme().
  a.state->finish_writes();
  std::filesystem::remove(CONFIG_FILE());
  QPointer<HomePage> home = a.home;
  // The current theme, a removed one and an unknown one. change_theme() ignores "prestige_noir"
  // where allowed_theme() would turn it into "sombre".
  for (const char* name : {"clair", "prestige_noir", "inconnu"}) {
    a.change_theme(name);
    settle();
    EXPECT_EQ(a.home, home) << name;
    EXPECT_FALSE(a.state->config.contains("theme") && a.state->config["theme"] != "clair") << name;
  }
  a.state->finish_writes();
  EXPECT_FALSE(std::filesystem::exists(CONFIG_FILE()));
}

TEST_F(Pages, HiddenDialogsGoVisibleOnesStay) {
  KorvaneApp& a = make();
  settle();
  // Neither dialog has a parent. The theme change deletes the hidden one, and the visible one,
  // which it spares, is deleted by the test at the end.
  QPointer<QDialog> hidden = new QDialog;
  QPointer<QDialog> shown = new QDialog;
  shown->show();
  a.change_theme("sombre");
  settle();
  EXPECT_FALSE(hidden);
  ASSERT_TRUE(shown);
  delete shown.data();
}

TEST_F(Pages, ShowDashboardFoldsTheTreeOnlyWhenComingFromHome) {
  KorvaneApp& a = make();
  settle();
  // ensure_dashboard() builds the page without showing it, so the next call still counts as coming
  // from home and folds the tree.
  a.ensure_dashboard()->side().tree->expanded_keys = {"Anatomie"};
  a.show_dashboard();
  EXPECT_TRUE(a.dashboard->side().tree->expanded_keys.empty());
  a.dashboard->side().tree->expanded_keys = {"Anatomie"};
  // Already on the dashboard, so the branch the student opened stays open.
  a.show_dashboard();
  EXPECT_EQ(a.dashboard->side().tree->expanded_keys.size(), 1u);
  a.show_home();
  EXPECT_EQ(a.window->stack->currentWidget(), a.home.data());
}

// The real page, built on its first showing and filled from the state.
TEST_F(Pages, DashboardOpensThroughTheControllerAndCloses) {
  KorvaneApp& a = make();
  settle();
  add_module("Anatomie", {{{"question", "q"}}});
  a.state->current_module = "Anatomie";
  a.show_dashboard();
  settle();
  ASSERT_TRUE(a.dashboard_shown());
  Dashboard* d = a.dashboard;
  EXPECT_TRUE(d->head().title->text().startsWith(QStringLiteral("Anatomie <span")));
  EXPECT_GT(d->side().tree->topLevelItemCount(), 0);
  ASSERT_TRUE(d->form_panel());
  // Opening the drawer and keeping its drafts run here on the real page, with a module selected,
  // before the window closes over it.
  d->form().toggle_form_panel();
  d->form_panel()->keep_drafts();
  // Qt shows a doubled ampersand as a single one; text() returns it as written.
  EXPECT_EQ(d->tools_btn->text(), QStringLiteral("☰   Menu && outils"));
  a.window->close();
  settle();
}

// The start-up builds the dashboard behind the home page and leaves its drawer's form for later;
// the first caller once the window shows finds the page whole, the form showing the draft as it
// is by then.
TEST_F(Pages, DashboardFormWaitsForTheFirstCallerAfterTheStartUp) {
  KorvaneApp& a = make();
  ASSERT_TRUE(a.dashboard);
  EXPECT_FALSE(a.dashboard->form_panel());
  // Changed after the start-up and before the form exists, so the form can show this tab only by
  // reading the draft when it is built.
  a.form_draft.tab = cards::TAB_QCM;
  Dashboard* d = a.ensure_dashboard();
  EXPECT_EQ(d, a.dashboard.data());
  ASSERT_TRUE(d->form_panel());
  auto* form = qobject_cast<FormPanel*>(d->form_panel()->widget());
  ASSERT_TRUE(form);
  // The form has to sit directly in the drawer and hold the sync button, not leave it elsewhere on
  // the page.
  EXPECT_EQ(form->parentWidget(), static_cast<QWidget*>(d->form().drawer));
  EXPECT_TRUE(form->isAncestorOf(d->form().sync_btn));
  EXPECT_EQ(form->current_tab(), cards::TAB_QCM);
  EXPECT_TRUE(form->tab_buttons[cards::TAB_QCM]->isChecked());
}

// What the dashboard shows and the card form's draft are the controller's, not the page's: the
// page a new theme rebuilds comes back with the same searches and filter, and the same draft.
TEST_F(Pages, ARebuiltDashboardKeepsWhatItShowedAndTheDraft) {
  // Written before make() so the start-up loads it: "foie" is long overdue, while "rein" has no
  // due date.
  std::ofstream(DATA_FILE())
      << R"({"Anatomie":[{"question":"foie","due_date":"2000-01-01"},{"question":"rein"}]})";
  KorvaneApp& a = make();
  settle();
  a.show_dashboard();
  Dashboard* d = a.ensure_dashboard();
  // The module is selected first, so that the filter and the search apply to its cards.
  d->on_module_select("Anatomie");
  d->side().module_search->setText(QStringLiteral("Ana"));
  d->block().set_fiche_filter("due");
  d->block().fiche_search->setText(QStringLiteral("foie"));
  a.form_draft.tab = cards::TAB_QCM;
  const QPointer<Dashboard> old = d;
  a.change_theme("sombre");
  settle();
  ASSERT_FALSE(old);
  Dashboard* rebuilt = a.ensure_dashboard();
  EXPECT_EQ(rebuilt->side().module_search->text(), QStringLiteral("Ana"));
  EXPECT_EQ(rebuilt->block().fiche_search->text(), QStringLiteral("foie"));
  ASSERT_TRUE(rebuilt->block().filter_group->checkedButton());
  EXPECT_EQ(rebuilt->block().filter_group->checkedButton()->text(), QStringLiteral("À réviser"));
  EXPECT_EQ(a.dashboard_view.table_view.first, std::optional<std::string>("Anatomie"));
  // The "due" filter and the search for "foie" leave one row, and it must be the state's own card,
  // not a copy made for the new page.
  EXPECT_EQ(a.dashboard_view.table_view.second, FicheList{(*a.state->data.get("Anatomie"))[0]});
  auto* form = qobject_cast<FormPanel*>(rebuilt->form_panel()->widget());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->current_tab(), cards::TAB_QCM);
}

TEST_F(Pages, HomeSignalsStartWhatTheLaunchersStart) {
  KorvaneApp& a = make();
  settle();
  add_module("Anatomie", {{{"question", "q"}, {"due_date", "2000-01-01"}}});
  // The page only emits signals; the controller answers them. `srs` and `browse` are the fixture's
  // records of the sessions asked for, and the card due in 2000 is the one counted.
  emit a.home->launch_srs();
  ASSERT_TRUE(srs);
  EXPECT_EQ(srs->due.size(), 1u);
  emit a.home->launch_browse();
  ASSERT_TRUE(browse);
  emit a.home->open_dashboard();
  EXPECT_TRUE(a.dashboard_shown());
}

using Display = ControllerTest;

TEST_F(Display, AnimationsToggleAndSet) {
  KorvaneApp& a = make();
  // Without the key animations count as on, so the first toggle writes false.
  a.state->config.erase("animations");
  a.toggle_animations();
  EXPECT_EQ(a.state->config["animations"], false);
  a.toggle_animations();
  EXPECT_EQ(a.state->config["animations"], true);
  // An explicit value is set rather than flipped: asking twice for false leaves false.
  a.toggle_animations(false);
  a.toggle_animations(false);
  EXPECT_EQ(a.state->config["animations"], false);
}

TEST_F(Display, BackdropRebuildsOnlyOnARealChange) {
  KorvaneApp& a = make();
  settle();
  ASSERT_TRUE(until_backup_ends(a, [&] { return a.state->config.contains("last_auto_backup"); }));
  a.state->finish_writes();
  std::filesystem::remove(CONFIG_FILE());
  QPointer<HomePage> home = a.home;
  // "aquarium" is not accepted and "ciel" is already in place, so neither may rebuild the page or
  // write the configuration.
  a.set_backdrop("aquarium");
  a.set_backdrop("ciel");
  settle();
  EXPECT_EQ(a.home, home);
  a.state->finish_writes();
  EXPECT_FALSE(std::filesystem::exists(CONFIG_FILE()));

  // With the sky hidden, the same "ciel" becomes a real change: the page is rebuilt and the sky is
  // turned back on.
  a.state->config["show_sky"] = false;
  a.set_backdrop("ciel");
  settle();
  EXPECT_NE(a.home, home);
  EXPECT_EQ(a.state->config["show_sky"], true);
  a.set_backdrop("neurones");
  EXPECT_EQ(a.state->config["backdrop"], "neurones");
}

TEST_F(Display, SkyEconomyOfferedOnce) {
  KorvaneApp& a = make();
  int shown = 0;
  a.exec_box = [&](QMessageBox& box) {
    ++shown;
    EXPECT_EQ(box.windowTitle(), "Ciel animé");
    box.close();  // closed without a button
  };
  // Closing the box without an answer still marks the question as asked but leaves the mode unset,
  // so the next offer shows nothing.
  a.offer_sky_eco();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(a.state->config["sky_lag_asked"], true);
  EXPECT_FALSE(a.state->config.contains("sky_mode"));
  a.offer_sky_eco();
  EXPECT_EQ(shown, 1);

  // Forgetting that it was asked allows a second offer, this time accepted.
  a.state->config.erase("sky_lag_asked");
  a.exec_box = [&](QMessageBox& box) {
    for (QAbstractButton* b : box.buttons())
      if (b->text() == "Oui, mode économie") b->click();
  };
  a.offer_sky_eco();
  EXPECT_EQ(a.state->config["sky_mode"], "eco");
}

// The boxes the controller builds by hand wear the kit's look, and Enter answers with their
// default: the economy offer's "yes", and "Non" when quitting would lose an AI job.
TEST_F(Display, HandBuiltBoxesWearTheKitAndEnterTakesTheirDefault) {
  services.ai_job = [] { return std::optional<AiJobStatus>(AiJobStatus{"running", false}); };
  KorvaneApp& a = make();
  QStringList looks;
  a.exec_box = [&](QMessageBox& box) {
    box.show();
    looks << box.objectName();
    QTest::keyClick(&box, Qt::Key_Return);
    // If Enter had no default button to press, the box would stay open; closing it lets the case
    // go on and fail on the checks below.
    if (box.isVisible()) box.close();
  };
  a.offer_sky_eco();
  EXPECT_EQ(a.state->config["sky_mode"], "eco");
  // Here the default is "Non", so Enter refuses the loss and the function returns false.
  EXPECT_FALSE(a.confirm_ai_job_loss()) << "Enter keeps the program and its AI job";
  EXPECT_EQ(looks, (QStringList{"KitBox", "KitBox"}));
}

TEST_F(Display, FullScreenButtonsFollowTheWindow) {
  KorvaneApp& a = make();
  auto* small = new QPushButton(a.window.get());
  auto* wide = new QPushButton(a.window.get());
  // The pages register buttons of their own, so later counts are measured from here.
  const size_t pages = a.fullscreen_button_count();  // the pages' own buttons
  // The flag asks for the icon alone; without it the button also carries its caption.
  a.register_fullscreen_button(small, true);
  a.register_fullscreen_button(wide);
  EXPECT_EQ(small->text(), "⛶");
  EXPECT_EQ(wide->text(), "⛶  Plein écran");
  EXPECT_EQ(wide->toolTip(), "Plein écran (F11)");
  EXPECT_EQ(small->property("plain"), true);
  a.exit_fullscreen();  // not in full screen: nothing
  EXPECT_EQ(small->text(), "⛶");
  a.toggle_fullscreen();
  EXPECT_EQ(small->text(), "🗗");
  EXPECT_EQ(wide->text(), "🗗  Quitter le plein écran");
  EXPECT_EQ(wide->toolTip(), "Quitter le plein écran (Échap ou F11)");
  // A deleted button has to leave the register: only `wide` remains beyond the pages' own, and the
  // next change of mode must not reach the deleted one.
  delete small;
  settle();
  EXPECT_EQ(a.fullscreen_button_count(), pages + 1);
  a.exit_fullscreen();
  EXPECT_EQ(wide->text(), "⛶  Plein écran");
}

}  // namespace
}  // namespace korvane
