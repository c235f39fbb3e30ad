#include <QLabel>
#include <atomic>
#include <thread>

#include "../../support/ed25519_signer.h"
#include "core/error.h"
#include "core/server/server_link.h"
#include "core/server/updater.h"
#include "fixture.h"

namespace korvane {
namespace {

// An array inside an array, `depth` levels down; built without recursion, as deep as a server
// may send.
Json nested(int depth) {
  Json root = Json::array();
  Json* at = &root;
  for (int i = 1; i < depth; ++i) {
    at->push_back(Json::array());
    at = &at->back();
  }
  return root;
}

Json deep_announcement(const TestSigner& maker) {
  Json a = {{"ok", true},
            {"version", "99.0"},
            {"lien", "https://exemple.fr/Sollvanta-Setup.exe"},
            {"sha256", std::string(64, 'a')},
            {"taille", 1048576}};
  a["sig"] = maker.sign(payload(a["version"], a["lien"], a["sha256"], a["taille"]));
  a["x"] = nested(100000);
  return a;
}

using UpdateReply = ControllerTest;

// The reply is handed from the check to the offer and on to the download without being copied:
// a copy walks it recursively, and 100,000 levels overflow the stack.
TEST_F(UpdateReply, DeepAnnouncementIsNeverCopied) {
  TestSigner maker;
  set_update_public_key(maker.public_b64);
  services.latest_version = [&] { return deep_announcement(maker); };
  Json asked;
  services.download_update = [&](const VerifiedAnnouncement& info,
                                 std::function<void(long long, long long)>) -> std::string {
    asked = {{"version", info.version()},
             {"lien", info.url()},
             {"sha256", info.sha256()},
             {"taille", info.size()}};
    throw Error(DOWNLOAD_MISMATCH);
  };
  KorvaneApp& a = make();
  int offers = 0;
  a.exec_box = [&](QMessageBox& box) {
    ++offers;
    for (QAbstractButton* b : box.buttons())
      if (b->text().startsWith(QStringLiteral("⬇️"))) b->click();
  };
  set_server_url("http://127.0.0.1:9");
  settle();  // the start-up's check goes out
  for (int turns = 0; turns < 1000 && offers == 0; ++turns)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  set_server_url("");
  set_update_public_key(PUBLIC_KEY_B64);
  EXPECT_EQ(offers, 1);

  EXPECT_EQ(asked, (Json{{"version", "99.0"},
                         {"lien", "https://exemple.fr/Sollvanta-Setup.exe"},
                         {"sha256", std::string(64, 'a')},
                         {"taille", 1048576}}));
  EXPECT_TRUE(last_box_text().contains(DOWNLOAD_MISMATCH));
}

// A small installer's download speaks in Ko, in its subtitle and in its progress line.
TEST_F(UpdateReply, ASmallDownloadCountsInKo) {
  TestSigner maker;
  set_update_public_key(maker.public_b64);
  Json announcement = {{"ok", true},
                       {"version", "99.0"},
                       {"lien", "https://exemple.fr/Sollvanta-Setup.exe"},
                       {"sha256", std::string(64, 'a')},
                       {"taille", 38 * 1024}};
  announcement["sig"] = maker.sign(
      payload(announcement["version"], announcement["lien"], announcement["sha256"], announcement["taille"]));
  services.latest_version = [&] { return announcement; };
  std::atomic<bool> seen = false;
  services.download_update = [&](const VerifiedAnnouncement&,
                                 std::function<void(long long, long long)> progress) -> std::string {
    progress(12 * 1024, 38 * 1024);
    // The worker holds on until the window has shown its progress line, or gives up after long.
    for (int i = 0; i < 50000000 && !seen; ++i) std::this_thread::yield();
    throw Error(DOWNLOAD_MISMATCH);
  };
  KorvaneApp& a = make();
  a.exec_box = [&](QMessageBox& box) {
    for (QAbstractButton* b : box.buttons())
      if (b->text().startsWith(QStringLiteral("⬇️"))) b->click();
  };
  QStringList shown;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w->windowTitle() != "Mise à jour vers Sollvanta 99.0") return;
    shown.clear();
    for (const QLabel* l : w->findChildren<QLabel*>()) shown << l->text();
    if (shown.contains("12 Ko / 38 Ko")) seen = true;
  });
  watch.start(0);
  set_server_url("http://127.0.0.1:9");
  settle();  // the start-up's check goes out
  // The watch keeps the loop turning: the bound is a count of turns, generous for a thread's work.
  for (int turns = 0; turns < 5000000 && !last_box_text().contains(DOWNLOAD_MISMATCH); ++turns)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  watch.stop();
  set_server_url("");
  set_update_public_key(PUBLIC_KEY_B64);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(shown.contains("Téléchargement (38 Ko)…")) << shown.join(" | ").toStdString();
  EXPECT_TRUE(shown.contains("12 Ko / 38 Ko")) << shown.join(" | ").toStdString();
}

}  // namespace
}  // namespace korvane
