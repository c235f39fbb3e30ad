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
  settle();
  int offers = 0;
  a.exec_box = [&](QMessageBox& box) {
    ++offers;
    for (QAbstractButton* b : box.buttons())
      if (b->text().startsWith(QStringLiteral("⬇️"))) b->click();
  };
  set_server_url("http://127.0.0.1:9");
  seam(a)._check_update();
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

}  // namespace
}  // namespace korvane
