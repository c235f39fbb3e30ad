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

Json deep_announcement() {
  return {{"ok", true},
          {"version", "99.0"},
          {"lien", "https://exemple.fr/Sollvanta-Setup.exe"},
          {"sha256", std::string(64, 'a')},
          {"taille", 1048576},
          {"x", nested(100000)}};
}

using UpdateReply = ControllerTest;

// The reply is handed from the check to the offer and on to the download without being copied:
// a copy walks it recursively, and 100,000 levels overflow the stack.
TEST_F(UpdateReply, DeepAnnouncementIsNeverCopied) {
  services.latest_version = [] { return deep_announcement(); };
  Json asked;
  services.download_update = [&](const Json& info, std::function<void(long long, long long)>) -> std::string {
    asked = info;
    throw Error(DOWNLOAD_MISMATCH);
  };
  KorvaneApp& a = make();
  settle();
  int offers = 0;
  a.exec_box = [&](QMessageBox&) { ++offers; };
  set_server_url("http://127.0.0.1:9");
  a._check_update();
  for (int turns = 0; turns < 1000 && offers == 0; ++turns)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  set_server_url("");
  EXPECT_EQ(offers, 1);

  a._install_update(deep_announcement());
  EXPECT_EQ(asked, (Json{{"version", "99.0"},
                         {"lien", "https://exemple.fr/Sollvanta-Setup.exe"},
                         {"sha256", std::string(64, 'a')},
                         {"taille", 1048576}}));
  EXPECT_TRUE(last_box_text().contains(DOWNLOAD_MISMATCH));
}

}  // namespace
}  // namespace korvane
