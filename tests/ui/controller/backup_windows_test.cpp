/*
 * Opens backup and message windows through the controller, then checks which folder automatic
 * backups use. The window tests queue a zero-delay timer before the blocking call, and that timer
 * reads and closes the modal window from inside its own event loop. The folder tests set up a
 * second data folder's archive under a temporary home and compare its listing before and after.
 * Services and files have to be in place before make(), since the controller's start already uses
 * them.
 */
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <fstream>

#include "core/backup/backup.h"
#include "core/server/messages.h"
#include "core/storage/json_format.h"
#include "fixture.h"
#include "ui/controller/backup_wiring.h"
#include "ui/controller/services.h"

namespace korvane {
namespace {

using BackupWindowsOpenTest = ControllerTest;

TEST_F(BackupWindowsOpenTest, TheAutomaticBackupWindowOpensAndClosesThroughTheController) {
  services.auto_backup_dialog = default_services().auto_backup_dialog;
  KorvaneApp& a = make();
  // Shared with the timer's lambda, so the string stays valid even if the timer runs after this
  // test has returned. If no modal window is up, it stays empty and the title check fails.
  auto title = std::make_shared<QString>();
  QTimer::singleShot(0, qApp, [title] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      *title = w->windowTitle();
      qobject_cast<QDialog*>(w)->reject();
    }
  });
  a.open("auto_backup");
  EXPECT_EQ(*title, "Sauvegarde automatique");
  settle();
}

TEST_F(BackupWindowsOpenTest, ABirthdayCardOpensOverTheMainWindowAndIsMarkedSeen) {
  KorvaneApp& a = make();
  a.state->config["avatar"] = Json{{"nom", "Lina"}};
  // The active messages are held outside the controller, so the test empties them again at the
  // end; otherwise the card could show up in a later test.
  messages::set_active(parse_json(R"([{"id": 9, "style": "anniversaire"}])"));
  auto title = std::make_shared<QString>();
  QTimer::singleShot(0, qApp, [title] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      if (auto* l = w->findChild<QLabel*>("title")) *title = l->text();
      qobject_cast<QDialog*>(w)->accept();
    }
  });
  show_next(messages_host(a));
  EXPECT_EQ(*title, "🎂 Joyeux anniversaire, Lina !");
  // Closing the card records its id, 9, in the configuration as seen.
  EXPECT_EQ(a.state->config["messages_vus"], Json::array({9}));
  messages::set_active(Json::array());
  settle();
}

// The test program's data folder is named by SOLLVANTA_DATA, as another data folder than the
// program's own is: its backups go to a folder beside it, while the home folder's backup folder
// holds another data folder's archive with cards.
class OwnBackupFolder : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    services.default_auto_dir = default_services().default_auto_dir;
    // HOME belongs to the whole process: the old value is kept here and restored in TearDown,
    // after the controller has closed.
    home_before_ = qgetenv("HOME");
    qputenv("HOME", home_.path().toUtf8());
    own = own_auto_dir(DATA_DIR());
    shared = default_auto_dir(home_.path().toStdString());
    QTemporaryDir other;
    const std::string data = other.path().toStdString();
    // The temporary stream closes at the end of this statement, so the file is complete when
    // auto_create reads it. The folder `other` disappears when SetUp returns, leaving only its
    // archive.
    std::ofstream(data + "/modules_fiches.json") << R"({"Cœur":[{"question":"a"},{"question":"b"}]})";
    auto_create(shared, 14, {data, data + "/images_stockees"});
    shared_before = auto_list(shared);
  }
  void TearDown() override {
    ControllerTest::TearDown();
    qputenv("HOME", home_before_);
    // `own` lies outside the fixture's temporary home, so its parent folder is removed by hand.
    std::filesystem::remove_all(std::filesystem::path(own).parent_path());
  }
  std::string own, shared;
  std::vector<std::string> shared_before;

 private:
  QTemporaryDir home_;
  QByteArray home_before_;
};

TEST_F(OwnBackupFolder, TheDailyBackupAndTheRestoreUseTheFolderBesideTheData) {
  QString opened_at;
  // Records the folder the file dialog would start in, and returns an empty name, which stands for
  // cancelling.
  services.open_file_name = [&](QWidget*, const QString&, const QString& start, const QString&) {
    opened_at = start;
    return QString();
  };
  KorvaneApp& a = make();
  settle();
  // Waits for either outcome, so that a failed backup ends the wait and is reported below with the
  // configuration.
  ASSERT_TRUE(until_backup_ends(a, [&] {
    return a.state->config.contains("last_auto_backup") || a.state->config.contains("auto_backup_error");
  }));
  EXPECT_FALSE(a.state->config.contains("auto_backup_error")) << dump_json(a.state->config);
  EXPECT_EQ(a.auto_backup_dir(), own);
  EXPECT_EQ(auto_list(own).size(), 1u);
  EXPECT_EQ(auto_list(shared), shared_before);
  // The two cards written in SetUp show that the other folder's archive is readable and not empty,
  // so it would have been a plausible one to offer.
  EXPECT_EQ(backup_read_info(shared_before.front())["nb_fiches"], 2);

  EXPECT_FALSE(a.restore_backup());  // "Restaurer une sauvegarde", cancelled
  EXPECT_EQ(opened_at.toStdString(), own);
}

TEST_F(OwnBackupFolder, ADamagedStartIsNotOfferedAnotherDataFoldersBackup) {
  // The JSON is cut short on purpose, and written before make() so that the start meets it.
  std::ofstream(DATA_FILE()) << R"({"Cœur":[{"question":"a"},)";
  KorvaneApp& a = make();
  settle();
  ASSERT_TRUE(a.state->cards_unreadable());
  for (const auto& b : boxes) EXPECT_NE(b.title, "Fiches illisibles") << b.text.toStdString();
  // The start carries on to the tour and does not relaunch, as it might after a restore.
  EXPECT_TRUE(called("tour"));
  EXPECT_FALSE(called("relaunch"));
  EXPECT_EQ(auto_list(shared), shared_before);
}

}  // namespace
}  // namespace korvane
