/*
 * Checks the sealing of secrets with a key kept in a file: `protect` creates the key when there is
 * none, and `unprotect` opens a seal only with the same key, machine, user and entropy. Each test
 * works on a `VaultContext` whose key file lies in a temporary folder, and changes one thing at a
 * time in the context, the key file or the sealed bytes. Refusals go through `expect_refused`,
 * which wants the same message whatever the cause. Reading leaves a bad key file in place, while
 * sealing sets it aside and makes a new one.
 */
#include "platform/securestore.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace korvane {
namespace {
namespace fs = std::filesystem;

// A file that cannot be opened reads as empty, and a link is followed to its target.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void spit(const std::string& path, const std::string& content) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the next call reads it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

struct VaultFixture : ::testing::Test {
  QTemporaryDir tmp;
  VaultContext ctx;
  void SetUp() override {
    // Neither folder of this path exists yet; the first `protect` has to create them.
    ctx.key_file = tmp.path().toStdString() + "/conf/sollvanta/coffre.cle";
    ctx.machine_id = "0123456789abcdef0123456789abcdef";
    ctx.uid = 1000;
    ctx.entropy = "Sollvanta-Coffre";
  }
  void expect_refused(const std::string& sealed, const VaultContext& c) {
    try {
      unprotect(sealed, c);
      // Reached only when nothing was thrown. It records the failure without throwing, so the
      // handler below does not hide it.
      ADD_FAILURE() << "unprotect accepted bytes it must refuse";
    } catch (const VaultError& e) {
      EXPECT_STREQ(e.what(), "Coffre Windows indisponible.");
    }
  }
};

TEST_F(VaultFixture, RoundTripKeepsEveryByte) {
  const std::string secrets[] = {std::string("cl\u00E9-API \u00E9t\u00E9 \U0001F511"),
                                 std::string("a\0b\0\0c", 6), std::string()};
  for (const std::string& s : secrets) {
    std::string sealed = protect(s, ctx);
    // The secret must not show in its seal. An empty text is found at position 0 of any string, so
    // three other bytes are sought in that case.
    EXPECT_EQ(sealed.find(s.empty() ? "\x01\x02\x03" : s), std::string::npos);
    EXPECT_EQ(unprotect(sealed, ctx), s);
  }
  // Two seals of one secret differ (fresh nonce) and both open.
  EXPECT_NE(protect("same", ctx), protect("same", ctx));
}

TEST_F(VaultFixture, KeyIsPrivateToTheUser) {
  protect("x", ctx);
  struct stat st {};
  ASSERT_EQ(::stat(ctx.key_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(fs::path(ctx.key_file).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The key is random per user, not a constant of the program: a second user gets another one.
  VaultContext other = ctx;
  other.key_file = tmp.path().toStdString() + "/other/coffre.cle";
  protect("x", other);
  EXPECT_NE(slurp(ctx.key_file), slurp(other.key_file));
}

TEST_F(VaultFixture, KeyCopiedToAnotherMachineOrUserIsRefused) {
  std::string sealed = protect("secret", ctx);
  // The copy keeps the same key file, so only the machine id, and below only the user id, can
  // cause the refusal.
  VaultContext machine = ctx;
  machine.machine_id = "ffffffffffffffffffffffffffffffff";
  expect_refused(sealed, machine);
  VaultContext user = ctx;
  user.uid = 1001;
  expect_refused(sealed, user);
}

// Whatever makes the key file unusable, reading refuses and leaves it be; sealing moves it aside
// under a dated name and starts over with a new key, instead of refusing until it is deleted.
TEST_F(VaultFixture, UnusableKeyFileIsMovedAsideAndReplaced) {
  const std::string dir = fs::path(ctx.key_file).parent_path().string();
  // The name follows the clock fixed on the next line: 09:15:02 gives the ending 091502.
  const std::string aside = dir + "/coffre.corrompu_20260314_091502.cle";
  ctx.clock = [] { return QDateTime(QDate(2026, 3, 14), QTime(9, 15, 2)); };
  // Writes a key made for another machine or user at the same path. The callers remove the current
  // key first; otherwise `protect` would find it unusable and move it aside, taking the dated name
  // the test expects later.
  auto foreign = [this](auto change) {
    VaultContext other = ctx;
    change(other);
    protect("x", other);
  };
  struct Case {
    const char* name;
    std::function<void()> spoil;
  } cases[] = {
      {"vide", [&] { spit(ctx.key_file, ""); }},
      {"altéré",
       [&] {
         std::string k = slurp(ctx.key_file);
         // One flipped bit in the middle, with the length unchanged.
         k[k.size() / 2] ^= 0x01;
         spit(ctx.key_file, k);
       }},
      {"autre machine",
       [&] {
         fs::remove(ctx.key_file);
         foreign([](VaultContext& c) { c.machine_id = "ffffffffffffffffffffffffffffffff"; });
       }},
      {"autre utilisateur",
       [&] {
         fs::remove(ctx.key_file);
         foreign([](VaultContext& c) { c.uid = 1001; });
       }},
      {"lien",  // even to a good key: a link in the key's place is never followed
       [&] {
         fs::rename(ctx.key_file, dir + "/vraie.cle");
         fs::create_symlink(dir + "/vraie.cle", ctx.key_file);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock never moves, so a file set aside in the previous round would push this one to the
    // "-2" name.
    fs::remove_all(dir);
    const std::string old_secret = protect("ancien", ctx);
    c.spoil();
    // Taken without following links, to show later that a link was moved as a link and not
    // replaced by a copy of its target.
    const auto before = fs::symlink_status(ctx.key_file).type();
    const std::string spoiled = slurp(ctx.key_file);

    expect_refused(old_secret, ctx);
    EXPECT_FALSE(fs::exists(fs::symlink_status(aside))) << "reading moves nothing";

    const std::string sealed = protect("nouveau", ctx);
    EXPECT_EQ(unprotect(sealed, ctx), "nouveau");
    // The new key does not bring back what the old one sealed: that secret stays unreadable.
    expect_refused(old_secret, ctx);
    ASSERT_EQ(fs::symlink_status(aside).type(), before);
    EXPECT_EQ(slurp(aside), spoiled);
    struct stat st {};
    ASSERT_EQ(::lstat(ctx.key_file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }

  // A second one in the same second takes the next name; the first stays as it was.
  const std::string first = slurp(aside);
  spit(ctx.key_file, "abîmé");
  protect("encore", ctx);
  EXPECT_EQ(slurp(aside), first);
  EXPECT_EQ(slurp(dir + "/coffre.corrompu_20260314_091502-2.cle"), "abîmé");
}

TEST_F(VaultFixture, AlteredKeyFileIsRefused) {
  std::string sealed = protect("secret", ctx);
  const std::string original = slurp(ctx.key_file);
  // Touches the first byte, the middle, 40 bytes before the end and the last byte, so a change is
  // noticed wherever it falls.
  for (size_t at : {size_t{0}, original.size() / 2, original.size() - 40, original.size() - 1}) {
    std::string altered = original;
    altered[at] = static_cast<char>(altered[at] ^ 0x01);
    spit(ctx.key_file, altered);
    expect_refused(sealed, ctx);
  }
  // One byte too many is refused as well, even though the original bytes are all there.
  spit(ctx.key_file, original + "x");
  expect_refused(sealed, ctx);
  spit(ctx.key_file, original);
  EXPECT_EQ(unprotect(sealed, ctx), "secret");
  // Reading with no key file refuses; it does not make a new key that could never open the seal.
  fs::remove(ctx.key_file);
  expect_refused(sealed, ctx);
}

TEST_F(VaultFixture, ForeignOrDamagedBytesAreRefused) {
  std::string sealed = protect("secret", ctx);
  expect_refused("sk-plain-text-key", ctx);
  expect_refused("", ctx);
  std::string flipped = sealed;
  flipped[flipped.size() / 2] ^= 0x20;
  expect_refused(flipped, ctx);
  // A seal short of its last byte is refused, not opened in part.
  expect_refused(sealed.substr(0, sealed.size() - 1), ctx);
  VaultContext entropy = ctx;
  // Also 16 characters long, so it is the content that differs and not the length.
  entropy.entropy = "Autre-entropie!!";
  expect_refused(sealed, entropy);
}

TEST(Vault, CurrentUserUsesTheConfigurationFolder) {
  // The shared test main points XDG_CONFIG_HOME at a temporary folder.
  VaultContext ctx = VaultContext::current();
  EXPECT_EQ(ctx.key_file, qEnvironmentVariable("XDG_CONFIG_HOME").toStdString() + "/sollvanta/coffre.cle");
  // Called without a context, both functions have to agree on the same key for the secret to come
  // back.
  EXPECT_EQ(unprotect(protect("gemini")), "gemini");
}

}  // namespace
}  // namespace korvane
