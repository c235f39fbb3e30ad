#include "core/storage/zip_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <QProcess>
#include <QTemporaryDir>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "core/error.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string noise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(rng());
  return s;
}

// Every entry as libzip reads it back, whole: libzip checks each CRC as it reaches the end.
std::map<std::string, std::string> read_back(const std::string& path) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  EXPECT_NE(z, nullptr) << "libzip error " << err;
  std::map<std::string, std::string> out;
  if (!z) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, zip_uint64_t(i), 0, &st);
    zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
    std::string bytes(st.size, '\0');
    zip_int64_t n = f ? zip_fread(f, bytes.data(), st.size) : -1;
    char extra;
    EXPECT_EQ(f ? zip_fread(f, &extra, 1) : -1, 0) << st.name << ": " << (f ? zip_file_strerror(f) : "");
    EXPECT_EQ(n, zip_int64_t(st.size)) << st.name;
    if (f) zip_fclose(f);
    out[st.name] = bytes;
  }
  zip_close(z);
  return out;
}

// What libzip reads in each entry's headers: method, CRC-32, sizes and time.
std::map<std::string, zip_stat_t> headers_of(const std::string& path) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  std::map<std::string, zip_stat_t> out;
  if (!z) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, zip_uint64_t(i), 0, &st);
    out[st.name] = st;
  }
  zip_close(z);
  return out;
}

class ZipWriterTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  fs::path root{dir.path().toStdString()};
  std::string archive = (root / "a.zip").string();
};

// The same entries in ordinary and in ZIP64 form: libzip reads them back byte for byte with their
// CRCs checked, and Python's reader (another implementation) tests every CRC and lists the methods.
TEST_F(ZipWriterTest, EntriesReadBackInBothForms) {
  const std::string small_picture = noise(5000, 1), big_picture = noise(3 << 20, 2);
  std::string cards;
  for (int i = 0; cards.size() < (5u << 20); ++i)
    cards += "{\"question\":\"Carte " + std::to_string(i) + "\"},";
  write(root / "in" / "petite.png", small_picture);
  write(root / "in" / "grande.png", big_picture);
  write(root / "in" / "vide.png", "");
  write(root / "in" / "cartes.json", cards);
  for (std::uint64_t zip64_from : {std::uint64_t(0xFFFFFFFFu), std::uint64_t(0)}) {
    SCOPED_TRACE(zip64_from);
    int written = 0;
    {
      ZipWriter w(archive);
      w.zip64_from = zip64_from;
      w.add_bytes("manifeste.json", "{\"v\": 1}", 1700000000);
      w.add_bytes("modules_fiches.json", cards, 1700000000);  // large: deflated on several threads
      w.add_deflated_file("cartes.json", root / "in" / "cartes.json", 1700000000);  // and as it is read
      w.add_stored_file("images/petite.png", root / "in" / "petite.png", [&] { ++written; });
      w.add_stored_file("images/écho/grande.png", root / "in" / "grande.png", [&] { ++written; });
      w.add_stored_file("images/vide.png", root / "in" / "vide.png");
      w.close();
    }
    EXPECT_EQ(written, 2);
    auto entries = read_back(archive);
    EXPECT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries["manifeste.json"], "{\"v\": 1}");
    EXPECT_EQ(entries["modules_fiches.json"], cards);
    EXPECT_EQ(entries["cartes.json"], cards);
    EXPECT_EQ(entries["images/petite.png"], small_picture);
    EXPECT_EQ(entries["images/écho/grande.png"], big_picture);
    EXPECT_EQ(entries["images/vide.png"], "");

    // Each header as libzip reads it: the method, the CRC-32 zlib computes over the bytes, the
    // sizes, and the time to the two seconds a ZIP time keeps.
    struct Header {
      const char* name;
      zip_uint16_t method;
      std::time_t mtime;  // 0: the file's own
      fs::path file;
    };
    const Header want[] = {
        {"manifeste.json", ZIP_CM_DEFLATE, 1700000000, {}},
        {"modules_fiches.json", ZIP_CM_DEFLATE, 1700000000, {}},
        {"cartes.json", ZIP_CM_DEFLATE, 1700000000, {}},
        {"images/petite.png", ZIP_CM_STORE, 0, root / "in" / "petite.png"},
        {"images/écho/grande.png", ZIP_CM_STORE, 0, root / "in" / "grande.png"},
        {"images/vide.png", ZIP_CM_STORE, 0, root / "in" / "vide.png"},
    };
    const auto headers = headers_of(archive);
    ASSERT_EQ(headers.size(), 6u);
    for (const Header& h : want) {
      SCOPED_TRACE(h.name);
      ASSERT_TRUE(headers.contains(h.name));
      const zip_stat_t& st = headers.at(h.name);
      const std::string& bytes = entries[h.name];
      EXPECT_EQ(st.comp_method, h.method);
      EXPECT_EQ(st.crc, crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
      EXPECT_EQ(st.size, bytes.size());
      if (h.method == ZIP_CM_STORE) {
        EXPECT_EQ(st.comp_size, bytes.size());
      }
      struct stat fst {};
      if (!h.file.empty()) ::stat(h.file.c_str(), &fst);
      const std::time_t t = h.mtime ? h.mtime : fst.st_mtime;
      EXPECT_EQ(st.mtime, t - t % 2);
    }

    const char* script = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(z.testzip())
for i in z.infolist():
    print(i.filename, i.compress_type, i.flag_bits & 0x800 != 0, i.file_size)
)";
    QProcess py;
    py.start("python3", {"-c", script, QString::fromStdString(archive)});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(py.readAllStandardOutput().toStdString(),
              "None\n"
              "manifeste.json 8 False 8\n"
              "modules_fiches.json 8 False " +
                  std::to_string(cards.size()) + "\ncartes.json 8 False " + std::to_string(cards.size()) +
                  "\n"
                  "images/petite.png 0 False 5000\n"
                  "images/écho/grande.png 0 True " +
                  std::to_string(big_picture.size()) +
                  "\n"
                  "images/vide.png 0 False 0\n");
  }
}

// A picture that cannot be read stops the archive with its name; the caller is told, not handed a
// partial archive as a success.
TEST_F(ZipWriterTest, AnUnreadableFileStopsTheArchiveNamingIt) {
  fs::create_directories(root / "in" / "dossier.png");
  write(root / "in" / "verrou.png", "x");
  ::chmod((root / "in" / "verrou.png").c_str(), 0);
  const bool root_user = ::geteuid() == 0;  // root reads a file of mode 0 all the same
  for (const char* name : {"absente.png", "dossier.png", "verrou.png"}) {
    if (root_user && std::string(name) == "verrou.png") continue;
    SCOPED_TRACE(name);
    ZipWriter w(archive);
    try {
      w.add_stored_file("images/x.png", root / "in" / name);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Écriture de l'archive impossible"), std::string::npos)
          << e.what();
    }
  }
  EXPECT_THROW(ZipWriter((root / "nulle_part" / "a.zip").string()), Error);
}

}  // namespace
}  // namespace korvane
