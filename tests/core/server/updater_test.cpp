/*
 * Follows an update from announcement to installer: versions are compared, the signed bytes are
 * rebuilt from the announced values, the signature is checked, and the file is downloaded under a
 * temporary ".part" name before it gets its own. The download takes a VerifiedAnnouncement, so its
 * tests sign and verify first, with one key pair shared by the file. Some downloads use a fetcher
 * made by the test, others the built-in transfer against a loopback server. The last tests cover
 * what the user is offered and in which words.
 */
#include "core/server/updater.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../../support/ed25519_signer.h"
#include "core/error.h"
#include "loopback.h"

namespace korvane {
namespace {
namespace fs = std::filesystem;

using KeyPair = TestSigner;

// Built on the first call and kept: a signature made in one test helper must match the public key
// read in another, which a fresh pair on each call would break.
const KeyPair& maker() {
  static KeyPair k;
  return k;
}

// The signature is added last because it covers the version, link, digest and size already in the
// record. The "ok" member is not signed.
Json announcement() {
  Json a = {{"ok", true},
            {"version", "1.0.28"},
            {"lien", "https://exemple.fr/Sollvanta-Setup.exe"},
            {"sha256", std::string(64, 'a')},
            {"taille", 1234}};
  a["sig"] = maker().sign(payload(a["version"], a["lien"], a["sha256"], a["taille"]));
  return a;
}

TEST(Version, ComparesWholeNumberParts) {
  struct Case {
    const char *a, *b;
    bool newer;
  } cases[] = {
      {"1.0.28", "1.0.27", true}, {"1.0.27", "1.0.27", false},  {"1.0.26", "1.0.27", false},
      {"1.0.10", "1.0.9", true},  {"1.0.27.1", "1.0.27", true}, {"1.0", "1.0.0", false},
      {"1.0.x", "1.0.27", false}, {"1.0.27", "1.0.x", true},    {"", "0", false},
      {"1..2", "1.0", false},     {"-1", "0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(newer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

// The signature covers bytes, so every detail of the text counts: member names in sorted order, no
// spaces, the digest in lower case, non-ASCII characters escaped, and the link under "url"
// although the announcement calls it "lien". A change in any of these would make signatures
// already given out fail.
TEST(Payload, IsTheMakersExactBytes) {
  EXPECT_EQ(payload("1.0.28", "https://x/é/a\"b", "ABCdef", 12),
            R"({"sha256":"abcdef","taille":12,"url":"https://x/\u00e9/a\"b","version":"1.0.28"})");
  // A size written as text signs the same bytes as the number; fractions are truncated.
  EXPECT_EQ(payload("1", "u", "s", " 42 "), payload("1", "u", "s", 42));
  EXPECT_EQ(payload("1", "u", "s", 42.9), payload("1", "u", "s", 42));
  EXPECT_THROW(payload("1", "u", "s", "douze"), Error);
}

// Starts from one good announcement and changes a copy one way at a time, so a refusal can be put
// down to that change. Spellings that lead to the same payload, an upper-case digest or a size
// given as text, still verify.
TEST(Verification, AcceptsOnlyTheMakersSignatureOverTheAnnouncedValues) {
  const std::string key = maker().public_b64;
  Json good = announcement();
  EXPECT_TRUE(verified(good, key));

  Json upper = good;  // the digest is signed in lower case, announced in either
  upper["sha256"] = std::string(64, 'A');
  EXPECT_TRUE(verified(upper, key));

  Json text_size = good;
  text_size["taille"] = "1234";
  EXPECT_TRUE(verified(text_size, key));

  for (const char* field : {"version", "lien", "sha256", "taille", "sig"}) {
    Json missing = good;
    missing.erase(field);
    EXPECT_FALSE(verified(missing, key)) << field;
  }
  Json other_link = good;
  other_link["lien"] = "https://ailleurs.example/piege.exe";
  EXPECT_FALSE(verified(other_link, key));
  Json bigger = good;
  bigger["taille"] = 1235;
  EXPECT_FALSE(verified(bigger, key));

  Json signed_as_lien = good;  // signed over the wrong member name
  // nlohmann::json sorts its members and dump() adds no spaces, so this text has the payload's
  // form and values and differs by the name "lien" where the payload has "url".
  Json wrong = nlohmann::json{
      {"lien", good["lien"]}, {"sha256", good["sha256"]}, {"taille", 1234}, {"version", "1.0.28"}};
  signed_as_lien["sig"] = maker().sign(wrong.dump());
  EXPECT_FALSE(verified(signed_as_lien, key));

  Json garbage = good;
  garbage["sig"] = "pas du base64!";
  EXPECT_FALSE(verified(garbage, key));
  // A reply that is not an object gives false rather than an exception.
  EXPECT_FALSE(verified(Json::array(), key));
  // A freshly made pair: the signature is sound but belongs to another key.
  EXPECT_FALSE(verified(good, KeyPair().public_b64));
  EXPECT_FALSE(verified(good, ""));
  // No maker key is built in: nothing verifies by default.
  EXPECT_FALSE(verified(good));
}

// Gives each download test an empty updates folder, a small body and the unsigned announcement
// that matches it. A test edits info, passes it through good() to have it signed, and hands the
// result to download with either serving() or the built-in transfer.
class Download : public ::testing::Test {
 protected:
  void SetUp() override {
    // download reuses an installer that is already there and matches, so a file left by an earlier
    // test would hide the transfer under test.
    fs::remove_all(updates_dir());
    body = "contenu de l'installateur";
    info = {{"version", "1.0.28"},
            {"lien", "https://exemple.fr/setup.exe"},
            {"sha256", QCryptographicHash::hash(QByteArray::fromStdString(body), QCryptographicHash::Sha256)
                           .toHex()
                           .toUpper()
                           .toStdString()},
            {"taille", static_cast<int64_t>(body.size())}};
  }
  // The announcement as the check hands it on: signed by the maker and verified.
  static VerifiedAnnouncement good(Json a) {
    // Signed again after the test's edits, so a strange version or link gets past verification and
    // reaches the checks of download itself.
    a["sig"] = maker().sign(payload(a["version"], a["lien"], a["sha256"], a["taille"]));
    return *verify_announcement(a, maker().public_b64);
  }
  // Sends the content in two blocks, 5 bytes and the rest, so the size and digest have to be
  // carried across calls of the sink. The content must have at least 5 bytes, because size() - 5
  // is unsigned. The content is captured by value; the fixture is captured for the request count.
  Fetcher serving(std::string content) {
    return [this, content](const std::string& url, const BodySink& sink) {
      ++requests;
      EXPECT_EQ(url, "https://exemple.fr/setup.exe");
      sink(content.data(), 5);
      sink(content.data() + 5, content.size() - 5);
    };
  }
  std::string body;
  Json info;
  int requests = 0;
};

TEST_F(Download, KeepsOnlyTheAnnouncedBytes) {
  std::vector<int64_t> reports;
  std::string path = download(
      good(info),
      [&](int64_t done, int64_t total) {
        reports.push_back(done);
        EXPECT_EQ(total, static_cast<int64_t>(body.size()));
      },
      serving(body));
  EXPECT_EQ(path, installer_path("1.0.28"));
  EXPECT_EQ(QString::fromStdString(sha256_file(path)).toUpper().toStdString(),
            info["sha256"].get<std::string>());
  // The reports count bytes received so far, so the last one equals the whole body, 25 bytes.
  EXPECT_EQ(reports.back(), static_cast<int64_t>(body.size()));
  EXPECT_FALSE(fs::exists(path + ".part"));

  // Already there with the right size and digest: no request at all.
  download(good(info), {}, serving(body));
  // Still 1 after the second call: the count comes from the first download.
  EXPECT_EQ(requests, 1);
}

// The three bodies fail in different ways against the announced 25 bytes: 7 is too short, 26 too
// long, and 25 times 'x' has the right size but the wrong digest, which a size check alone would
// accept.
TEST_F(Download, RefusesAnyOtherFileAndKeepsTheEarlierOne) {
  for (std::string wrong : {std::string("contenu"), body + "!", std::string(body.size(), 'x')}) {
    try {
      download(good(info), {}, serving(wrong));
      ADD_FAILURE() << "accepted " << wrong;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), DOWNLOAD_MISMATCH);
    }
    EXPECT_FALSE(fs::exists(installer_path("1.0.28") + ".part"));
    EXPECT_FALSE(fs::exists(installer_path("1.0.28")));
  }
  // The version becomes part of the file name, so "../../evil" would lead out of the updates
  // folder even with a valid signature.
  Json escaping = info;
  escaping["version"] = "../../evil";
  EXPECT_THROW(download(good(escaping), {}, serving(body)), Error);
}

// An exception from the fetcher leaves the 3 bytes received in the ".part" file, unlike a
// mismatch, which removes it. cleanup then takes the partial file and the installer of another
// version, and leaves a file that is named like neither.
TEST_F(Download, TransportFailureLeavesPartialFileThatCleanupRemoves) {
  auto broken = [](const std::string&, const BodySink& sink) {
    sink("abc", 3);
    throw Error("connexion perdue");
  };
  EXPECT_THROW(download(good(info), {}, broken), Error);
  EXPECT_TRUE(fs::exists(installer_path("1.0.28") + ".part"));
  std::ofstream(fs::path(updates_dir()) / "autre.txt") << "x";
  std::ofstream(installer_path("1.0.27")) << "x";
  cleanup();
  EXPECT_FALSE(fs::exists(installer_path("1.0.28") + ".part"));
  EXPECT_FALSE(fs::exists(installer_path("1.0.27")));
  EXPECT_TRUE(fs::exists(fs::path(updates_dir()) / "autre.txt"));
}

// The link serves far more than announced: the transfer is cut off once the body passes the
// announced size, and nothing of it stays, neither under the installer's name nor as a partial file.
TEST_F(Download, StopsAsSoonAsTheBodyPassesTheAnnouncedSize) {
  const qint64 served = 128LL * 1048576;
  LoopbackServer server(LoopbackServer::head("200 OK", served), {{}, 'x', served, {}});
  // The double makes 128 MiB of 'x' as it sends, and no fetcher is passed below, so this goes
  // through the built-in transfer.
  info["lien"] = server.url() + "Sollvanta-Setup.exe";
  info["taille"] = 1048576;
  // The highest progress seen: a block that passes the announced 1 MiB must not be reported.
  int64_t most = 0;
  std::string error = run_client([&] {
    // The error is turned into text inside the call, so that run_client has a plain value to
    // return in both cases.
    try {
      download(good(info), [&](int64_t done, int64_t) { most = std::max(most, done); });
    } catch (const Error& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  });
  EXPECT_EQ(error, DOWNLOAD_MISMATCH);
  EXPECT_LE(most, 1048576);
  // Sockets buffer, so the server can have sent more than the client has read; the limit of 32 MiB
  // leaves room for that and is still a quarter of what is served.
  if (TRANSFER_BOUNDS_HOLD) EXPECT_LT(server.body_sent(), 32 * 1048576) << "the transfer went on";
  EXPECT_FALSE(fs::exists(installer_path("1.0.28")));
  EXPECT_FALSE(fs::exists(installer_path("1.0.28") + ".part"));
}

// The real transfer: the installer's exact bytes, asked with the program's user agent, reported
// block by block; and nothing asked again once the file is there.
TEST_F(Download, FetchesTheExactBytesFromTheLink) {
  // 300003 bytes, with a different ending so that a lost or repeated tail shows in the comparison.
  const std::string installer = std::string(300000, 'i') + "fin";
  LoopbackServer server(LoopbackServer::http("200 OK", QByteArray::fromStdString(installer)));
  info["lien"] = server.url() + "Sollvanta-Setup.exe";
  info["taille"] = static_cast<int64_t>(installer.size());
  info["sha256"] = QCryptographicHash::hash(QByteArray::fromStdString(installer), QCryptographicHash::Sha256)
                       .toHex()
                       .toStdString();
  std::vector<int64_t> reports;
  std::string path = run_client(
      [&] { return download(good(info), [&](int64_t done, int64_t) { reports.push_back(done); }); });
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), installer);
  EXPECT_TRUE(server.request().startsWith("GET /Sollvanta-Setup.exe "));
  EXPECT_TRUE(server.request().contains("\r\nUser-Agent: Korvane/1.0\r\n")) << server.request().toStdString();
  // back() on an empty vector is undefined, so the test has to stop here if nothing was reported.
  ASSERT_FALSE(reports.empty());
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_EQ(reports.back(), static_cast<int64_t>(installer.size()));

  // The server is gone; the file on disk is the answer.
  info["lien"] = "http://127.0.0.1:9/Sollvanta-Setup.exe";
  // Emptied so that any report seen afterwards must come from a second transfer.
  reports.clear();
  EXPECT_EQ(run_client([&] {
              return download(good(info), [&](int64_t done, int64_t) { reports.push_back(done); });
            }),
            path);
  EXPECT_TRUE(reports.empty());
}

// A signed announcement still names a file and a link: only a version of digits and dots names
// the file, and only the web's two schemes are followed.
TEST_F(Download, RefusesVersionsAndLinksItCannotTrust) {
  // The newline case matters if the check is written as a pattern, since "$" can match just before
  // a final newline.
  for (const char* version : {"1.0.x", "1..0", ".1", "1.", "1.0/..", "1 0", "", "1.0.28\n"}) {
    Json odd = info;
    odd["version"] = version;
    EXPECT_THROW(download(good(odd), {}, serving(body)), Error) << version;
  }
  for (const char* link : {"file:///etc/passwd", "ftp://exemple.fr/setup.exe", "setup.exe", "data:,x"}) {
    Json odd = info;
    odd["lien"] = link;
    // Set by the fetcher itself: it shows that the link is refused before anything is asked, not
    // after a failed transfer.
    bool fetched = false;
    EXPECT_THROW(download(good(odd), {}, [&](const std::string&, const BodySink&) { fetched = true; }), Error)
        << link;
    EXPECT_FALSE(fetched) << link;
  }
  EXPECT_EQ(requests, 0);
  EXPECT_FALSE(fs::exists(installer_path("1.0.28")));
}

// A link that sends a little and then falls silent ends on the per-step time-out, not never.
TEST_F(Download, StalledTransferEndsOnTheTimeOut) {
  // Five bytes go out against an announced length of 1000, and then the connection stays open and
  // silent.
  LoopbackBody stalled{"debut", ' ', 0, {}};
  stalled.stall = true;
  LoopbackServer server(LoopbackServer::head("200 OK", 1000), stalled);
  info["lien"] = server.url() + "Sollvanta-Setup.exe";
  info["taille"] = 1000;
  std::string error = run_client([&] {
    try {
      // The empty fetcher selects the built-in transfer, and the last argument shortens the
      // time-out for this test.
      download(good(info), {}, {}, 300);
    } catch (const Error& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  });
  EXPECT_NE(error, "accepted");
  // A broken transfer must not be reported as a wrong file: the bytes were incomplete, not
  // different.
  EXPECT_NE(error, DOWNLOAD_MISMATCH);
  EXPECT_TRUE(fs::exists(installer_path("1.0.28") + ".part")) << "a broken transfer leaves its partial file";
  EXPECT_FALSE(fs::exists(installer_path("1.0.28")));
}

// Ignoring applies to the one version named: with 1.0.28 ignored, 1.0.29 is still offered. A reply
// without a link offers nothing, and neither does "2.x", although its first part is higher than 1.
TEST(UpdateDecision, OffersOnlyANewerVersionNotIgnored) {
  Json reply = {{"version", "1.0.28"}, {"lien", "https://x"}};
  EXPECT_EQ(decide_update(reply, Json::object(), "1.0.27").offer_version, "1.0.28");
  EXPECT_EQ(decide_update(reply, Json::object(), "1.0.28").offer_version, "");
  EXPECT_EQ(decide_update(reply, {{"update_ignored", "1.0.28"}}, "1.0.27").offer_version, "");
  Json later = {{"version", "1.0.29"}, {"lien", "https://x"}};
  EXPECT_EQ(decide_update(later, {{"update_ignored", "1.0.28"}}, "1.0.27").offer_version, "1.0.29");
  EXPECT_EQ(decide_update({{"version", "1.0.28"}}, Json::object(), "1.0.27").offer_version, "");
  EXPECT_EQ(decide_update({{"version", "2.x"}, {"lien", "l"}}, Json::object(), "1.0.27").offer_version, "");
}

// The result has three states: no value leaves the configuration alone, a JSON null clears the
// stored date, and a date replaces it. An empty or null "chat" clears a date that is there and
// changes nothing when there is none; a reply without the member also leaves the stored date.
TEST(UpdateDecision, TakesOverThePetReleaseDate) {
  auto change = [](Json reply, Json config) { return decide_update(reply, config, "1.0.27").pet_release; };
  EXPECT_EQ(change({{"chat", "2026-11-01"}}, Json::object()), Json("2026-11-01"));
  EXPECT_FALSE(change({{"chat", "2026-11-01"}}, {{"pet_release", "2026-11-01"}}).has_value());
  EXPECT_EQ(change({{"chat", ""}}, {{"pet_release", "2026-11-01"}}), Json(nullptr));
  EXPECT_EQ(change({{"chat", nullptr}}, {{"pet_release", "2026-11-01"}}), Json(nullptr));
  EXPECT_FALSE(change({{"chat", nullptr}}, Json::object()).has_value());
  EXPECT_FALSE(change(Json::object(), {{"pet_release", "2026-11-01"}}).has_value());
}

TEST(UpdateOffer, UnverifiedAnnouncementOffersNothingToRunOrOpen) {
  Json reply = {
      {"version", "1.0.28"}, {"lien", "https://ailleurs.example/x.exe"}, {"notes", "  Nouveautés  "}};
  auto signed_texts = update_offer_texts(reply, "1.0.28", "1.0.27", true);
  EXPECT_EQ(signed_texts.text, "🆕 Sollvanta 1.0.28 est disponible (vous avez la 1.0.27).");
  EXPECT_EQ(signed_texts.notes, "Nouveautés");
  EXPECT_EQ(signed_texts.informative,
            "La mise à jour se télécharge et s'installe toute seule (vérifiée, signée par l'auteur).");
  EXPECT_EQ(signed_texts.install_label, "⬇️ Mettre à jour maintenant");

  auto unsigned_texts = update_offer_texts(reply, "1.0.28", "1.0.27", false);
  // An empty label stands for no install button, and the link's host must not appear in the text
  // either.
  EXPECT_TRUE(unsigned_texts.install_label.empty());
  EXPECT_EQ(unsigned_texts.informative.find("ailleurs.example"), std::string::npos);

  reply["notes"] = " \n ";
  EXPECT_EQ(update_offer_texts(reply, "1.0.28", "1.0.27", true).notes, "");
}

// Notes of any length are cut to what the offer shows, never in the middle of a character.
TEST(UpdateOffer, NotesAreCutToWhatTheBoxShows) {
  auto notes_of = [](const std::string& notes) {
    return update_offer_texts({{"notes", notes}}, "1.0.28", "1.0.27", true).notes;
  };
  const std::string whole(UPDATE_NOTES_MAX, 'n');
  EXPECT_EQ(notes_of(whole), whole);
  // The ellipsis comes on top of the limit, so cut notes are one character longer than the longest
  // uncut ones.
  EXPECT_EQ(notes_of(std::string(1048576, 'n')), whole + "…");
  std::string lines;
  for (int i = 0; i < 120000; ++i) lines += "- correctif\n";
  // Counted as QString counts, in UTF-16 units, which is also the unit of the limit; the one extra
  // is the ellipsis.
  EXPECT_EQ(QString::fromStdString(notes_of(lines)).size(), UPDATE_NOTES_MAX + 1);
  // A character outside the basic plane straddling the cut is left out whole.
  EXPECT_EQ(notes_of(std::string(UPDATE_NOTES_MAX - 1, 'n') + "🐱🐱"),
            std::string(UPDATE_NOTES_MAX - 1, 'n') + "…");
}

}  // namespace
}  // namespace korvane
