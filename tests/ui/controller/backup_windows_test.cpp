#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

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
  auto title = std::make_shared<QString>();
  QTimer::singleShot(0, qApp, [title] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      *title = w->windowTitle();
      qobject_cast<QDialog*>(w)->reject();
    }
  });
  a.open_auto_backup();
  EXPECT_EQ(*title, "Sauvegarde automatique");
  settle();
}

TEST_F(BackupWindowsOpenTest, ABirthdayCardOpensOverTheMainWindowAndIsMarkedSeen) {
  KorvaneApp& a = make();
  a.state->config["avatar"] = Json{{"nom", "Lina"}};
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
  EXPECT_EQ(a.state->config["messages_vus"], Json::array({9}));
  messages::set_active(Json::array());
  settle();
}

}  // namespace
}  // namespace korvane
