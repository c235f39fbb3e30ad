/*
 * Drives the controller's long jobs, the backups and the program updates, and checks what they
 * leave behind. A test replaces entries of `services` with lambdas, builds the program with
 * make(), lets it settle, then starts a job and reads the recorded boxes, the config and the files
 * on disk. A call that opens a waiting window returns only when its job ends, so the step that
 * drives that window has to be queued before the call. The update tests go through start_with,
 * which rebuilds the program around a chosen server reply and hands the controller's boxes to a
 * handler of the test.
 */
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <thread>

#include "../../support/ed25519_signer.h"
#include "../../support/event_loop.h"
#include "core/error.h"
#include "core/server/server_link.h"
#include "core/server/updater.h"
#include "fixture.h"

namespace korvane {
namespace {

using korvane::testing::run_until;

// The waiting window that the next job opens runs a modal loop until the job ends; from inside that
// loop, its polling timer is stepped by hand so that the end arrives without waiting for the
// interval. (Nothing happens when no waiting window opens.)
void step_next_busy_dialog() {
  // The zero delay only queues the lambda: it runs when events are next processed, which is inside
  // the modal loop of the job started right after. Call sites therefore step first and make the
  // blocking call second.
  QTimer::singleShot(0, qApp, [] {
    // The job's end may hide the window or delete it. QPointer turns null on deletion, and
    // isNull() is tested before isVisible() so that a deleted window is not touched.
    QPointer<QWidget> dialog = QApplication::activeModalWidget();
    if (dialog) run_until(*dialog, [&] { return dialog.isNull() || !dialog->isVisible(); });
  });
}

using Backups = ControllerTest;

TEST_F(Backups, FullBackupReportsAndRemembersTheDay) {
  std::string written;
  // The captions are checked inside the stub, at the moment the controller asks for a file. Only
  // the start of the proposed name is fixed.
  services.save_file_name = [](QWidget*, const QString& caption, const QString& proposed,
                               const QString& filter) {
    EXPECT_EQ(caption, "Sauvegarde complète — où l'enregistrer\u00a0? (clé USB, Drive…)");
    EXPECT_TRUE(proposed.startsWith("Sollvanta_sauvegarde_"));
    EXPECT_EQ(filter, "Sauvegarde Sollvanta (*.zip)");
    return QStringLiteral("/tmp/s.zip");
  };
  // Captured by reference: the service is installed once, before make(), yet returns the counts of
  // whichever case the loop below has put here.
  Json result;
  services.backup_create = [&](const std::string& dest, JobProgress progress) {
    written = dest;
    progress(40, 1234);
    return result;
  };
  KorvaneApp& a = make();
  settle();
  // The counts agree with their words and a small archive is weighed in Ko.
  const struct {
    // `taille` is in bytes. 1.5 * 1048576 is one and a half Mo and is expected rounded, as "2 Mo";
    // 38 * 1024 gives exactly "38 Ko".
    Json result;
    const char* report;
  } cases[] = {{{{"fiches", 12}, {"images", 3}, {"taille", 1.5 * 1048576}},
                "✅ Sauvegarde terminée\u00a0: 12 fiches, 3 images (2 Mo).\n\n/tmp/s.zip"},
               {{{"fiches", 1}, {"images", 1}, {"taille", 38 * 1024}},
                "✅ Sauvegarde terminée\u00a0: 1 fiche, 1 image (38 Ko).\n\n/tmp/s.zip"}};
  for (const auto& c : cases) {
    result = c.result;
    boxes.clear();
    step_next_busy_dialog();
    a.backup_full();
    EXPECT_EQ(written, "/tmp/s.zip");
    EXPECT_EQ(a.state->config["last_backup"], a.state->today());
    // Stops the test when no box was recorded, since the lines below read the last one.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(last_box_title(), "Sauvegarde");
    // Compared up to the destination path only; what the report says after it is left open.
    EXPECT_TRUE(last_box_text().startsWith(c.report)) << last_box_text().toStdString();
  }
}

// Two ways for a backup not to happen: an empty file name, which stands for a cancelled question
// and must stay silent, and an exception in the job, which must end in a box. `cancel` is captured
// by reference so that one program goes through both.
TEST_F(Backups, FailedOrCancelledFullBackupKeepsTheDay) {
  bool cancel = true;
  services.save_file_name = [&](QWidget*, const QString&, const QString&, const QString&) {
    return cancel ? QString() : QStringLiteral("/tmp/s.zip");
  };
  // The text of the exception has to reach the user unchanged, under the sentence that announces
  // the failure.
  services.backup_create = [](const std::string&, JobProgress) -> Json { throw Error("disque plein"); };
  KorvaneApp& a = make();
  settle();
  step_next_busy_dialog();
  a.backup_full();
  EXPECT_TRUE(std::filesystem::exists(DATA_FILE())) << "the cards are written before the question";
  EXPECT_TRUE(boxes.empty());
  cancel = false;
  step_next_busy_dialog();
  a.backup_full();
  EXPECT_EQ(last_box_text(), "La sauvegarde a échoué\u00a0:\ndisque plein");
  // Checked after both runs: had either of them noted the day, the key would be there.
  EXPECT_FALSE(a.state->config.contains("last_backup"));
}

// Goes through a refused file, a declined question and an accepted restore on one program. After
// the last, memory still holds the cards and settings from before the restore, so a later save
// would replace the restored files with the old state.
TEST_F(Backups, RestoreRefusesForeignFilesAndNeverSavesOverTheRestoredOnes) {
  bool foreign = true;
  services.backup_read_info = [&](const std::string&) -> Json {
    if (foreign) throw Error("Ce fichier n'est pas une sauvegarde Sollvanta.");
    // No image count is given, so the question must show "? images". The date 2025-03-04 10:20 is
    // expected written out as "mardi 4 mars 2025 à 10 h 20".
    return Json{{"date", "2025-03-04 10:20"}, {"nb_fiches", 5}};
  };
  // Stands in for the extraction by writing two recognisable texts over the program's own files.
  // The end of the test compares both files with them character by character, so one save from
  // memory would show.
  services.backup_restore = [](const std::string& path, JobProgress) {
    // The archive's files replace the current ones.
    std::ofstream(DATA_FILE()) << "{\"Restauré\": []}";
    std::ofstream(CONFIG_FILE()) << "{\"theme\": \"sombre\"}";
    return RestoreDone{path + ".avant"};
  };
  KorvaneApp& a = make();
  settle();
  EXPECT_FALSE(a.restore_backup("/tmp/x.zip", false));
  EXPECT_EQ(last_box_title(), "Restauration");
  EXPECT_EQ(last_box_text(), "Ce fichier n'est pas une sauvegarde Sollvanta.");

  foreign = false;
  // The backup is readable this time, but the user declines: the restore returns false after
  // having asked.
  answer_yes = false;
  boxes.clear();
  step_next_busy_dialog();
  EXPECT_FALSE(a.restore_backup("/tmp/x.zip"));
  EXPECT_TRUE(
      boxes[0].text.startsWith("Sauvegarde du mardi 4 mars 2025 à 10 h 20\u00a0: 5 fiches, ? images."))
      << boxes[0].text.toStdString();

  answer_yes = true;
  // Leaves an unsaved module and a save waiting in the queue. The restore has to drop that save,
  // or it would land on the restored cards file.
  add_module("En mémoire", {});
  a.state->save_data_soon();
  step_next_busy_dialog();
  EXPECT_TRUE(a.restore_backup("/tmp/x.zip", true));
  EXPECT_TRUE(called("relaunch"));
  EXPECT_TRUE(last_box_text().startsWith("✅ Sauvegarde restaurée. Sollvanta va redémarrer."));
  EXPECT_FALSE(a.state->save_pending());
  // Whatever still asks for a save before the program quits writes nothing.
  a.state->config["theme"] = "clair";
  // The theme in memory now differs from the restored one, so a write that went through would
  // change the text read below.
  a.state->save_config();
  a.state->save_data();
  a.state->flush_data();
  std::ifstream config(CONFIG_FILE());
  std::string text((std::istreambuf_iterator<char>(config)), {});
  EXPECT_EQ(text, "{\"theme\": \"sombre\"}");
  std::ifstream cards(DATA_FILE());
  std::string cards_text((std::istreambuf_iterator<char>(cards)), {});
  EXPECT_EQ(cards_text, "{\"Restauré\": []}");
}

// One program goes through a failed run, a successful one, a call with nothing to do and two
// forced ones. `keeps` gains an entry each time the service is really reached, which tells a
// skipped call from one that ran.
TEST_F(Backups, DailyBackupOncePerDayErrorsKeptAndKeepReadDefensively) {
  std::vector<int> keeps;
  bool fail = true;
  services.backup_auto_create = [&](const std::string& folder, int keep) -> Json {
    keeps.push_back(keep);
    EXPECT_EQ(folder, "/tmp/auto");
    // Longer than what the config may hold: of these 1000 characters, 300 are kept as the stored
    // error.
    if (fail) throw Error(std::string(1000, 'x'));
    return Json{{"fiches", 1}};
  };
  KorvaneApp& a = make();
  a.state->config["auto_backup_dir"] = "/tmp/auto";
  // Set before settle(), because the first daily run starts by itself: no call to auto_backup()
  // precedes the wait below. The 0 must reach the service as 14.
  a.state->config["auto_backup_keep"] = 0;
  settle();
  ASSERT_TRUE(until_backup_ends(a, [&] { return a.state->config.contains("auto_backup_error"); }));
  EXPECT_EQ(a.state->config["auto_backup_error"].get<std::string>().size(), 300u);
  EXPECT_EQ(keeps, std::vector<int>{14}) << "a zero never deletes every archive";

  fail = false;
  std::vector<std::string> kinds;
  // Not forced, yet it runs on the same day: a failed attempt does not count as the day's backup.
  // Its success also removes the stored error.
  a.auto_backup(false, [&](JobEnd kind, const JobPayload<Json>&) {
    kinds.push_back(kind == JobEnd::ok ? "ok" : "err");
  });
  ASSERT_TRUE(until_backup_ends(a, [&] { return !kinds.empty(); }));
  EXPECT_EQ(kinds, std::vector<std::string>{"ok"});
  EXPECT_FALSE(a.state->config.contains("auto_backup_error"));
  EXPECT_EQ(a.state->config["last_auto_backup"], a.state->today());

  a.auto_backup();  // done today: nothing
  // With the setting off and the day already done, passing true still runs the backup. The second
  // forced call is made while the first may still be running, and must report its own end too.
  a.state->config["auto_backup"] = false;
  a.auto_backup(true, [&](JobEnd kind, const JobPayload<Json>&) {
    kinds.push_back(kind == JobEnd::ok ? "ok" : "err");
  });
  a.auto_backup(true, [&](JobEnd kind, const JobPayload<Json>&) {
    kinds.push_back(kind == JobEnd::ok ? "ok" : "err");
  });
  ASSERT_TRUE(until_backup_ends(a, [&] { return kinds.size() == 3; })) << "the second waits for the first";
  // One failed run, one ordinary and two forced make 4; the unforced call after the day's success
  // added nothing.
  EXPECT_EQ(keeps.size(), 4u);
}

// ---------------------------------------------------------------- updates

// Announcements signed by a key of the test's own, installed as the update key for the test.
struct Signer {
  TestSigner key;
  Signer() { set_update_public_key(key.public_b64); }
  // The update key is shared by the whole process, so it is put back here; otherwise the tests
  // that follow would verify against this one's key.
  ~Signer() { set_update_public_key(PUBLIC_KEY_B64); }
  // The signature covers these four values in this order, so sign() has to come after the last
  // change to any of them.
  void sign(Json& a) const {
    a["sig"] = key.sign(payload(a["version"], a["lien"], a["sha256"], a["taille"]));
  }
  VerifiedAnnouncement verified(Json a) const {
    sign(a);
    return *verify_announcement(a);
  }
};

// Unsigned until a Signer passes over it. The checksum only has the length of a SHA-256 in
// hexadecimal, 64 characters; no test here downloads a real file.
Json announcement() {
  return {{"ok", true},
          {"version", "1.0.28"},
          {"lien", "https://ailleurs.example/Sollvanta-Setup.exe"},
          {"sha256", std::string(64, 'a')},
          {"taille", 3 * 1048576}};
}

// Sorted, because the order of a message box's buttons depends on the platform. Expected lists
// must be written in the same sorted order, which puts the arrow caption last.
QStringList captions(const QMessageBox& box) {
  QStringList out;
  for (QAbstractButton* b : box.buttons()) out << b->text();
  out.sort();
  return out;
}

// The update check runs once the program has started: each test starts it with the server
// answering the check with an announcement of its own.
class Updates : public ControllerTest {
 protected:
  // Starts the program with `reply` as the server's answer to its check, the boxes of the
  // controller answered by `answer`, and returns once the answer has been handled.
  KorvaneApp& start_with(Json reply, std::function<void(QMessageBox&)> answer) {
    // Ends the program of an earlier call before the new one is built. A reference returned by a
    // previous start_with must therefore not be used after the next one.
    app.reset();
    services.latest_version = [reply = std::move(reply)] { return reply; };
    KorvaneApp& a = make();
    // In place before settle(), so that the offer cannot open before its handler is known.
    a.exec_box = std::move(answer);
    // This address is in place only while the program settles; the reply itself comes from the
    // latest_version stub above.
    set_server_url("http://127.0.0.1:9");
    settle();
    set_server_url("");
    EXPECT_TRUE(until_job_ends(a, [&a] { return a.update_check_job(); })) << "the check never ended";
    return a;
  }
};

// Clicks the offer's install button, the download's waiting window stepped by hand; any other
// box (the question about the AI job) is answered "Non".
void install_and_say_no(QMessageBox& box) {
  for (QAbstractButton* b : box.buttons()) {
    if (b->text() == "⬇️ Mettre à jour maintenant") {
      // Queued before the click, because the download begins as a consequence of it and its window
      // then holds the control.
      step_next_busy_dialog();
      b->click();
      return;
    }
  }
  // A box that gets here must own a standard No button: button() returns null when there is none.
  box.button(QMessageBox::No)->click();
}

TEST_F(Updates, OnlyASignedAnnouncementOffersAnInstall) {
  Signer maker;
  QStringList seen;
  QString clicked;
  // `clicked` matches no caption during the first three starts, so the box is only read. Once it
  // holds a caption, the same handler presses that button.
  auto answer = [&](QMessageBox& box) {
    seen = captions(box);
    for (QAbstractButton* b : box.buttons())
      if (b->text() == clicked) b->click();
  };
  Json unsigned_reply = announcement();
  start_with(unsigned_reply, answer);
  EXPECT_EQ(seen, (QStringList{"Ignorer cette version", "Plus tard"}));

  Json forged = announcement();
  maker.sign(forged);
  forged["lien"] = "https://piege.example/x.exe";  // changed after signing
  start_with(forged, answer);
  EXPECT_EQ(seen, (QStringList{"Ignorer cette version", "Plus tard"}));

  Json good = announcement();
  maker.sign(good);
  start_with(good, answer);
  EXPECT_EQ(seen, (QStringList{"Ignorer cette version", "Plus tard", "⬇️ Mettre à jour maintenant"}));

  clicked = "Ignorer cette version";
  // Ignoring stores the version number in the config, and the choice has to survive the rebuild
  // done by the next start_with.
  KorvaneApp& a = start_with(good, answer);
  EXPECT_EQ(a.state->config["update_ignored"], "1.0.28");
  // Without this, the captions of the previous box would remain and hide the fact that no box
  // opened.
  seen.clear();
  start_with(good, answer);
  EXPECT_TRUE(seen.isEmpty()) << "an ignored version is not offered again";
}

// Enter in the offer of an announcement that cannot be verified is "Plus tard": ignoring would
// silence the version for good.
TEST_F(Updates, EnterInAnUnverifiedOfferIsLater) {
  QString entered;
  KorvaneApp& a = start_with(announcement(), [&](QMessageBox& box) {
    // The box is shown without exec(), so events are processed by hand to give it its layout and
    // focus. The key then goes to the focused widget, or to the box itself when there is none.
    box.show();
    QApplication::processEvents();
    QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Return);
    entered = box.clickedButton() ? box.clickedButton()->text() : QString();
    box.hide();
  });
  EXPECT_EQ(entered.toStdString(), "Plus tard");
  EXPECT_FALSE(a.state->config.contains("update_ignored"));
}

// The server's notes are shown as plain text in a scrolled view of their own, above the install
// sentence: markup stays as written and never becomes a link.
TEST_F(Updates, ServerNotesAreShownAsPlainText) {
  QString notes, sentence;
  bool linked = false;
  // Left unsigned, which is why the install sentence checked below is the one about an
  // announcement that could not be verified.
  Json reply = announcement();
  reply["notes"] = "<b>Correctifs</b> <a href=\"https://piege.example\">ici</a>";
  start_with(reply, [&](QMessageBox& box) {
    if (auto* view = box.findChild<QPlainTextEdit*>("update_notes")) notes = view->toPlainText();
    sentence = box.informativeText();
    // A label counts as a link only if it holds an anchor and its format lets Qt render it; a
    // plain text label may show the tag as written.
    for (QLabel* l : box.findChildren<QLabel*>())
      linked = linked || (l->text().contains("<a href") && l->textFormat() != Qt::PlainText);
  });
  EXPECT_EQ(notes.toStdString(), reply["notes"].get<std::string>());
  EXPECT_TRUE(sentence.startsWith("Cette annonce n'a pas pu être vérifiée")) << sentence.toStdString();
  EXPECT_FALSE(linked) << "the server's notes must not become a link";
}

// Notes of a hundred thousand lines or one line of a megabyte make a box that fits the screen,
// its buttons within reach, its notes cut to what it shows.
TEST_F(Updates, EndlessNotesKeepTheOfferOnTheScreen) {
  std::string lines;
  for (int i = 0; i < 120000; ++i) lines += "- correctif n° " + std::to_string(i) + "\n";
  // Two shapes of excess: many lines threaten the height of the box, a single endless one its
  // width.
  for (const std::string& notes : {lines, std::string(1048576, 'x')}) {
    Json reply = announcement();
    reply["notes"] = notes;
    // Stays at -1 when the box has no notes view, which the length check then reports.
    qsizetype shown = -1;
    bool fits = false, reachable = true;
    start_with(reply, [&](QMessageBox& box) {
      box.show();
      QApplication::processEvents();
      if (auto* view = box.findChild<QPlainTextEdit*>("update_notes")) shown = view->toPlainText().size();
      // Measured after the box has been shown and events processed, since the frame around a
      // window is known only then. The available geometry leaves out the areas the desktop
      // reserves.
      const QRect screen = box.screen()->availableGeometry();
      fits = box.frameGeometry().height() <= screen.height() && box.frameGeometry().width() <= screen.width();
      // Buttons sit in nested widgets, so each rectangle is mapped to the box's coordinates before
      // the test. One button partly outside is enough to turn the result false.
      for (QAbstractButton* b : box.buttons())
        reachable = reachable && box.rect().contains(QRect(b->mapTo(&box, QPoint(0, 0)), b->size()));
      box.hide();
    });
    // Both texts, one of over two million bytes and one of 1048576, must be cut to the same
    // length, one character above UPDATE_NOTES_MAX.
    EXPECT_EQ(shown, UPDATE_NOTES_MAX + 1) << notes.size();
    EXPECT_TRUE(fits) << notes.size();
    EXPECT_TRUE(reachable) << notes.size();
  }
}

// The reply to the update check also brings the pet's date, which is stored even when the reply
// offers no update. The count at the end covers both starts.
TEST_F(Updates, ReplyCarriesThePetDate) {
  int offers = 0;
  auto count = [&](QMessageBox&) { ++offers; };
  KorvaneApp& first = start_with({{"chat", "2027-01-10"}}, count);
  EXPECT_EQ(first.state->config["pet_release"], "2027-01-10");
  KorvaneApp& next = start_with({{"chat", ""}, {"version", "1.0.27"}, {"lien", "x"}}, count);
  // Reading a missing key this way also yields null, so the check holds whether the date was
  // removed or stored as null.
  EXPECT_TRUE(next.state->config["pet_release"].is_null());
  EXPECT_EQ(offers, 0);
}

TEST_F(Updates, InstallAsksAboutTheAiJobFirstAndKeepsTheFileHere) {
  Signer maker;
  std::string path = installer_path("1.0.28");
  services.download_update = [path](const VerifiedAnnouncement&,
                                    std::function<void(long long, long long)> progress) {
    progress(1048576, 3 * 1048576);
    return path;
  };
  // Read by reference at each question: the first start finds an AI job running, the second finds
  // none.
  bool web_job = true;
  services.ai_job = [&] {
    return web_job ? std::optional<AiJobStatus>(AiJobStatus{"running", false}) : std::nullopt;
  };
  Json reply = announcement();
  maker.sign(reply);
  KorvaneApp& kept = start_with(reply, install_and_say_no);
  EXPECT_TRUE(kept.window->isVisible()) << "\"Non\" keeps the program running";
  // The AI question went through exec_box and is not recorded here, so an empty list means that no
  // message followed the "Non".
  EXPECT_TRUE(boxes.empty());

  web_job = false;
  KorvaneApp& a = start_with(reply, install_and_say_no);
  // With no AI job the install goes on, and its message ends with the path of the downloaded file.
  // The window stays open here too.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Mise à jour");
  EXPECT_TRUE(boxes[0].text.endsWith(QString::fromStdString(path)));
  EXPECT_TRUE(a.window->isVisible());
}

TEST_F(Updates, FailedDownloadSaysSoAndRunsOn) {
  Signer maker;
  services.download_update = [](const VerifiedAnnouncement&,
                                std::function<void(long long, long long)>) -> std::string {
    // The message of the exception must come back whole between the two fixed sentences of the
    // box.
    throw Error(DOWNLOAD_MISMATCH);
  };
  Json reply = announcement();
  maker.sign(reply);
  start_with(reply, install_and_say_no);
  EXPECT_EQ(last_box_text(),
            QStringLiteral("La mise à jour n'a pas pu être téléchargée\u00a0:\n") + DOWNLOAD_MISMATCH +
                "\n\nSollvanta continue normalement ; elle sera reproposée au prochain démarrage.");
}

TEST_F(Updates, RestartWithoutSavingDropsThePendingSave) {
  KorvaneApp& a = make();
  settle();
  add_module("M", {});
  // Puts a save in the queue so that restart(false) has something to drop. The missing cards file
  // then proves that it was neither flushed before the relaunch nor written by it.
  a.state->save_data_soon();
  a.restart(false);
  EXPECT_TRUE(called("relaunch"));
  EXPECT_FALSE(a.state->save_pending());
  EXPECT_FALSE(std::filesystem::exists(DATA_FILE()));

  relaunch_ok = false;
  // Changed on the program itself, which make() has already built. When the relaunch fails, the
  // user is asked to close and reopen by hand.
  a.services.relaunch = [] { return false; };
  a.restart();
  EXPECT_EQ(last_box_title(), "Relance");
  EXPECT_EQ(last_box_text(), "Impossible de relancer automatiquement.\nFermez Sollvanta et relancez-le.");
}

}  // namespace
}  // namespace korvane
