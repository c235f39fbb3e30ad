/*
 * Checks the automatic backup dialog, the move to an online folder and the start-up restore offer
 * against a real AppState kept in a temporary folder. The windows reach their surroundings through
 * a BackupHost, which here hands each request to the running fixture. A backup request is stored
 * with its completion instead of being run, so a test can look at the window while it waits, then
 * end the backup itself with success or failure. Message boxes take another path, the global
 * notifier, which SetUp replaces and TearDown puts back.
 */
#include "ui/backup/auto_backup.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/backup/backup.h"
#include "core/state/state.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Compares the whole label, so callers pass the exact text, ellipsis included. Gives null when no
// button carries it.
QPushButton* button(QWidget* w, const QString& text) {
  for (auto* b : w->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Declared ahead because the host refers to the fixture while the fixture holds the host by value.
// For the same reason the host's methods that use the fixture are defined after both types.
struct BackupWindowTest;

// The windows' host over the fixture: its state and theme, backups and restores recorded, its
// folder choice and probe, dialogs answered by its `answer`.
class FixtureBackupHost : public BackupHost {
 public:
  explicit FixtureBackupHost(BackupWindowTest& t) : t_(t) {}
  AppState& state() const override;
  const Theme& theme() const override;
  QWidget* main_window() const override { return nullptr; }
  std::string auto_backup_dir() override;
  void auto_backup(bool force, OnDone<Json> on_done) override;
  bool restore_backup(const std::string& path) override;
  CloudProbe probe() override;
  void open_url(const QUrl&) override {}
  QString pick_folder(QWidget*, const QString&, const QString&) override;
  int exec(QDialog* dialog) override;

 private:
  // Bound while the fixture is still being constructed; state() may be called only once SetUp has
  // created the state.
  BackupWindowTest& t_;
};

// A real state in a temporary data folder, a home with its synchronised folders, recorded boxes.
struct BackupWindowTest : ::testing::Test {
  // Stays the first member: `root` is initialised from its path, and being destroyed last it
  // removes the folder after the state is gone.
  QTemporaryDir dir;
  fs::path root{dir.path().toStdString()};
  Theme theme;
  std::unique_ptr<AppState> state;
  FixtureBackupHost host{*this};
  std::vector<BoxRequest> boxes;
  // The reply given to each message box; a test sets it before the call that asks.
  bool answer_yes = false;
  Notifier previous;
  // The force flag and the completion of each requested backup, in order. Nothing calls a
  // completion until the test does.
  std::vector<std::pair<bool, OnDone<Json>>> runs;
  std::vector<std::string> restored;
  // 0 is QDialog::Rejected, so a dialog for which a test sets no answer counts as cancelled.
  std::function<int(QDialog*)> answer = [](QDialog*) { return 0; };
  QString chosen_folder;
  bool windows = false;
  // Starts from the system's probe, then replaces the platform, the home and the environment so
  // that the folders of the machine running the tests don't decide the result. `windows` is read
  // at each call, so a test may change it between two dialogs.
  std::function<CloudProbe()> probe = [this] {
    CloudProbe p = system_cloud_probe();
    p.windows = windows;
    p.home = (root / "home").string();
    p.env = [](const char*) { return std::string(); };
    return p;
  };

  void SetUp() override {
    fs::create_directories(root / "data");
    fs::create_directories(root / "home");
    AppStateOptions o;
    o.data_dir = (root / "data").string();
    o.notifier = [](const Notice&) {};
    state = std::make_unique<AppState>(o);
    // The lambda holds `this`, so the earlier notifier must be back before the fixture is
    // destroyed; TearDown does that.
    previous = set_notifier([this](const BoxRequest& r) {
      boxes.push_back(r);
      return BoxAnswer{answer_yes, {}};
    });
  }
  void TearDown() override { set_notifier(previous); }
  // A missing file reads as an empty string, so comparing two calls also shows whether the file
  // has appeared in between.
  std::string config_bytes() {
    std::ifstream in(root / "data" / "config_app.json", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

AppState& FixtureBackupHost::state() const {
  return *t_.state;
}
const Theme& FixtureBackupHost::theme() const {
  return t_.theme;
}
// The configured folder wins; without the key, a folder in the temporary home is used, which does
// not exist until a test creates it.
std::string FixtureBackupHost::auto_backup_dir() {
  auto it = t_.state->config.find("auto_backup_dir");
  return it != t_.state->config.end() ? it->get<std::string>()
                                      : (t_.root / "home" / "Sollvanta_sauvegardes").string();
}
// The completion is moved in and left pending, which keeps the dialog in its busy state for as
// long as the test needs.
void FixtureBackupHost::auto_backup(bool force, OnDone<Json> on_done) {
  t_.runs.emplace_back(force, std::move(on_done));
}
// Reports success without unpacking anything; the recorded path is what a test compares.
bool FixtureBackupHost::restore_backup(const std::string& path) {
  t_.restored.push_back(path);
  return true;
}
CloudProbe FixtureBackupHost::probe() {
  return t_.probe();
}
QString FixtureBackupHost::pick_folder(QWidget*, const QString&, const QString&) {
  return t_.chosen_folder;
}
int FixtureBackupHost::exec(QDialog* dialog) {
  return t_.answer(dialog);
}

TEST_F(BackupWindowTest, StatusLineFollowsTheArchivesAndTheLastError) {
  const std::string before = config_bytes();
  std::unique_ptr<QDialog> d(make_auto_backup_dialog(host));
  auto* status = d->findChild<QLabel*>("status");
  EXPECT_EQ(status->text(), "Aucune sauvegarde automatique dans ce dossier pour l'instant.");
  EXPECT_TRUE(d->findChild<QLabel*>("online_text")
                  ->text()
                  .startsWith("⚠️  <b>Vos sauvegardes restent sur ce PC.</b>"));
  // The dialog is destroyed before the configuration is read again, so a write made on closing
  // would show too.
  d.reset();
  EXPECT_EQ(config_bytes(), before);  // opening and closing writes nothing

  const fs::path folder = root / "home" / "Sollvanta_sauvegardes";
  fs::create_directories(folder);
  // The latest day is neither first nor last, so creation order can't give the expected
  // 19/12/2026. The files hold just "x", so the date has to come from their names.
  for (const char* day : {"2026-12-01", "2026-12-19", "2026-12-05"})
    std::ofstream(folder / (std::string("fiches_") + day + ".zip")) << "x";
  d.reset(make_auto_backup_dialog(host));
  EXPECT_TRUE(d->findChild<QLabel*>("status")->text().startsWith(
      "✅ Dernière sauvegarde\u00a0: 19/12/2026  ·  3 sauvegardes dans le dossier.\nPour revenir en arrière"));
  // The three archives are still there: a recorded error takes the place of the success line.
  state->config["auto_backup_error"] = "disque plein";
  d.reset(make_auto_backup_dialog(host));
  EXPECT_EQ(d->findChild<QLabel*>("status")->text(),
            "⚠️ La dernière sauvegarde automatique a échoué\u00a0:\ndisque plein");
}

TEST_F(BackupWindowTest, TheWindowsAdviceNamesTheSyncServicesOfTheSystem) {
  // Google's and Microsoft's applications run on Windows alone: elsewhere the folder hint and the
  // warning name the sync clients the student can have.
  for (const bool on_windows : {true, false}) {
    SCOPED_TRACE(on_windows ? "Windows" : "this system");
    windows = on_windows;
    std::unique_ptr<QDialog> d(make_auto_backup_dialog(host));
    QString shown;
    // The texts are joined so that the checks don't depend on which label carries which advice.
    for (QLabel* l : d->findChildren<QLabel*>()) shown += l->text() + "\n";
    EXPECT_EQ(shown.contains("Google Drive"), on_windows) << shown.toStdString();
    EXPECT_EQ(shown.contains("OneDrive"), on_windows);
    EXPECT_EQ(shown.contains(
                  "un dossier Nextcloud, Dropbox ou un autre service de synchronisation, ou une clé USB"),
              !on_windows);
    EXPECT_EQ(shown.contains("Mettez-les dans un dossier que Nextcloud, Dropbox ou un autre service de "
                             "synchronisation garde en ligne."),
              !on_windows);
  }
}

TEST_F(BackupWindowTest, OnlinePanelNamesTheServiceHoldingTheFolder) {
  fs::create_directories(root / "home" / "Mon Drive");
  // The subfolder is configured but not created; the service is recognised from the path under
  // "Mon Drive".
  state->config["auto_backup_dir"] = (root / "home" / "Mon Drive" / "Sollvanta_sauvegardes").string();
  std::unique_ptr<QDialog> d(make_auto_backup_dialog(host));
  EXPECT_TRUE(d->findChild<QLabel*>("online_text")->text().startsWith("✅  <b>En ligne (Google Drive)</b>"));
  EXPECT_EQ(d->findChild<QPushButton*>("online_button")->text(), "☁️  Changer");
}

TEST_F(BackupWindowTest, BackupNowIsBusyUntilItsCompletionAndReportsAFailure) {
  state->config["auto_backup"] = false;
  std::unique_ptr<QDialog> d(make_auto_backup_dialog(host));
  auto* now = d->findChild<QPushButton*>("now_button");
  now->click();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].first);  // forced, though the daily backup is off
  EXPECT_FALSE(now->isEnabled());
  EXPECT_EQ(now->text(), "Sauvegarde…");
  // No real backup runs here, so the test writes the error the status line reads, before the
  // completion makes the dialog refresh.
  state->config["auto_backup_error"] = "refus";
  JobPayload<Json> failed;
  failed.error = std::make_exception_ptr(Error("refus"));
  runs[0].second(JobEnd::err, failed);
  EXPECT_TRUE(now->isEnabled());
  EXPECT_EQ(now->text(), "💾  Sauvegarder maintenant");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "La sauvegarde a échoué\u00a0:\nrefus");
  EXPECT_TRUE(d->findChild<QLabel*>("status")->text().contains("refus"));
  // Closed before the completion: nothing of the window is touched.
  runs.clear();
  // The list has just been emptied, so this click's completion is again at index 0.
  now->click();
  d.reset();
  runs[0].second(JobEnd::ok, JobPayload<Json>{});
}

TEST_F(BackupWindowTest, ChangingTheFolderAppendsTheBackupFolderName) {
  std::unique_ptr<QDialog> d(make_auto_backup_dialog(host));
  // The name is added unless the path already ends with it. A trailing slash is ignored, so the
  // second case gains no second level, but the comparison minds case, so "sollvanta_sauvegardes"
  // in the third gets a subfolder.
  struct Case {
    QString chosen, stored;
  } cases[] = {
      {"/media/cle", "/media/cle/Sollvanta_sauvegardes"},
      {"/media/cle/Sollvanta_sauvegardes/", "/media/cle/Sollvanta_sauvegardes"},
      {"/media/cle/sollvanta_sauvegardes", "/media/cle/sollvanta_sauvegardes/Sollvanta_sauvegardes"}};
  for (const auto& c : cases) {
    // The same dialog serves the three cases, so each starts from the folder stored by the one
    // before.
    chosen_folder = c.chosen;
    button(d.get(), "Changer…")->click();
    EXPECT_EQ(QString::fromStdString(state->config["auto_backup_dir"].get<std::string>()), c.stored);
  }
}

TEST_F(BackupWindowTest, GoingOnlineWithOneServiceBacksUpThereAtOnce) {
  fs::create_directories(root / "home" / "My Drive");
  FicheListRef cards = make_fiche_list();
  cards->push_back(make_fiche(Json{{"question", "q"}}));
  state->data.set("M", cards);
  // A list rather than a flag, so that a callback run twice would fail the comparison.
  std::vector<std::string> order;
  go_online(host, nullptr, [&] { order.push_back("after"); });
  const std::string folder = (root / "home" / "My Drive" / "Sollvanta_sauvegardes").string();
  EXPECT_EQ(state->config["auto_backup_dir"], folder);
  EXPECT_EQ(state->config["auto_backup"], true);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].first);
  // The box count is read after this completion, so it covers the whole path: one box in total,
  // none extra for the switch itself.
  runs[0].second(JobEnd::ok, JobPayload<Json>{});
  EXPECT_EQ(order, std::vector<std::string>{"after"});
  ASSERT_EQ(boxes.size(), 1u);
  // The folder path says "My Drive", so it adds nothing to the three mentions counted.
  EXPECT_EQ(boxes[0].text.count("Google Drive"), 3);
  EXPECT_TRUE(boxes[0].text.endsWith(QString::fromStdString("Dossier\u00a0: " + folder)));
}

TEST_F(BackupWindowTest, NoServiceExplainsTheSystemsOwnWayUntilCancelled) {
  // Google's download where its application runs; elsewhere a folder of the student's own sync client.
  for (const bool on_windows : {true, false}) {
    SCOPED_TRACE(on_windows ? "Windows" : "this system");
    windows = on_windows;
    std::vector<QStringList> shown;
    QString explained;
    answer = [&](QDialog* d) {
      QStringList texts;
      for (auto* b : d->findChildren<QPushButton*>()) texts << b->text();
      shown.push_back(texts);
      if (auto* l = d->findChild<QLabel*>("explanation")) explained = l->text();
      // The first dialog is accepted, which makes go_online look again; the folders haven't
      // changed, so a second dialog follows. Refusing that one ends the loop, hence exactly two
      // entries in `shown`.
      return shown.size() < 2 ? int(QDialog::Accepted)
                              : int(QDialog::Rejected);  // "Réessayer", then "Annuler"
    };
    go_online(host, nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].contains("⬇️  Télécharger Google Drive"), on_windows);
    EXPECT_EQ(explained.contains("Google Drive pour ordinateur"), on_windows) << explained.toStdString();
    EXPECT_EQ(explained.contains("Nextcloud"), !on_windows) << explained.toStdString();
    // Cancelling leaves no trace: no backup is requested and no folder is stored.
    EXPECT_TRUE(runs.empty());
    EXPECT_FALSE(state->config.contains("auto_backup_dir"));
  }
}

TEST_F(BackupWindowTest, TwoServicesAreChosenInABoxGoogleDriveFirst) {
  fs::create_directories(root / "home" / "My Drive");
  fs::create_directories(root / "home" / "OneDrive");
  probe = [this] {
    CloudProbe p = system_cloud_probe();
    p.home = (root / "home").string();
    // OneDrive is announced through the environment variable of that name, while Google Drive is
    // found from its folder in the home. Other names give an empty string.
    p.env = [this](const char* n) {
      return std::string(n) == "OneDrive" ? (root / "home" / "OneDrive").string() : "";
    };
    return p;
  };
  QStringList texts;
  answer = [&](QDialog* d) {
    // The choice comes through the host's exec and not the notifier, so it is answered here and
    // adds nothing to `boxes`.
    auto* box = qobject_cast<QMessageBox*>(d);
    for (auto* b : box->buttons()) texts << b->text();
    EXPECT_EQ(box->defaultButton()->text(), "☁️  Google Drive");
    return 0;  // closed: nothing chosen
  };
  go_online(host, nullptr);
  EXPECT_TRUE(texts.indexOf("☁️  Google Drive") < texts.indexOf("☁️  OneDrive"));
  EXPECT_TRUE(texts.contains("Annuler"));
  EXPECT_TRUE(runs.empty());
}

TEST_F(BackupWindowTest, StartUpOfferOnAnEmptyPcOnceDeclinedNeverAgain) {
  // A date that can be read is turned round to day first; a text that is not one comes back
  // unchanged.
  EXPECT_EQ(offer_date("2026-03-05 14:30"), "05/03/2026 à 14:30");
  EXPECT_EQ(offer_date("hier"), "hier");
  EXPECT_FALSE(offer_cloud_restore(host));  // nothing online
  EXPECT_TRUE(boxes.empty());
  // A daily archive in the home's Google Drive folder.
  const fs::path folder = root / "home" / "My Drive" / "Sollvanta_sauvegardes";
  fs::create_directories(folder);
  BackupFolders f{(root / "data").string(), (root / "data" / "images_stockees").string()};
  fs::create_directories(f.images_dir);
  // One card in module A and an empty image folder give the "1 fiche, 0 image" expected in the
  // offer. The files are written after SetUp has built the state.
  std::ofstream(root / "data" / "modules_fiches.json") << R"({"A":[{}]})";
  std::ofstream(root / "data" / "historique_revisions.json") << R"({"2026-01-01":1})";
  // The summary's "chemin" is the archive's path, the one the restore must receive.
  const Json summary = auto_create(folder.string(), 14, f);
  answer_yes = true;
  EXPECT_TRUE(offer_cloud_restore(host));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Bon retour, Docteur\u00a0!");
  EXPECT_TRUE(boxes[0].text.contains("\n    🗂️  1 fiche, 0 image\n")) << boxes[0].text.toStdString();
  EXPECT_EQ(restored, std::vector<std::string>{summary["chemin"].get<std::string>()});
  answer_yes = false;
  EXPECT_FALSE(offer_cloud_restore(host));
  EXPECT_EQ(state->config["cloud_restore_declined"], true);
  // Emptied so that the last check proves that no question was asked, beyond the call returning
  // false.
  boxes.clear();
  EXPECT_FALSE(offer_cloud_restore(host));
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace korvane
