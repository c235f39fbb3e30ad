#include "core/storage/imagestore.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "../../support/bytes.h"
#include "../../support/file_size_limit.h"
#include "core/storage/files.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using korvane::testing::put;
using korvane::testing::slurp;

size_t count_files(const fs::path& dir) {
  return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

class ImageStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(tmp.path().toStdString());
    images = root / "images_stockees";
    outside = root / "photos";
    fs::create_directories(outside);
  }
  std::string source(const std::string& name, const std::string& bytes) {
    put(outside / name, bytes);
    return (outside / name).string();
  }

  QTemporaryDir tmp;
  fs::path root, images, outside;
};

TEST_F(ImageStoreTest, CreatesItsFolderAndKeepsAnAbsolutePath) {
  const fs::path old = fs::current_path();
  fs::current_path(root);
  ImageStore store("a/../images_stockees/");
  fs::current_path(old);
  EXPECT_EQ(store.dir, images.string());
  EXPECT_TRUE(fs::is_directory(images));
}

TEST_F(ImageStoreTest, CopiesOnceAndReusesSameBytes) {
  ImageStore store(images.string());
  const std::string a = source("coeur.png", "PNG-heart");
  auto [stored, copied] = store.store(a);
  EXPECT_EQ(stored, (images / "coeur.png").string());
  EXPECT_TRUE(copied);
  EXPECT_EQ(slurp(stored), "PNG-heart");

  // The same source again: answered from memory, even when the source is gone meanwhile.
  fs::remove(a);
  EXPECT_EQ(store.store(a), std::make_pair(stored, false));

  // Another source with the same bytes: the first copy is reused.
  EXPECT_EQ(store.store(source("autre.png", "PNG-heart")), std::make_pair(stored, false));
  // A file already in the folder is its own match.
  EXPECT_EQ(store.store(stored), std::make_pair(stored, false));
  // Same size, other bytes: copied.
  auto [other, other_copied] = store.store(source("autre2.png", "PNG-heary"));
  EXPECT_TRUE(other_copied);
  EXPECT_EQ(other, (images / "autre2.png").string());
  EXPECT_EQ(count_files(images), 2u);
}

TEST_F(ImageStoreTest, FindsExistingFilesOfTheFolderByContent) {
  fs::create_directories(images);
  put(images / "photo_copie.jpg", "JPEG-bytes");
  put(images / "vide.png", "");
  ImageStore store(images.string());
  EXPECT_EQ(store.store(source("photo.jpg", "JPEG-bytes")),
            std::make_pair((images / "photo_copie.jpg").string(), false));
  EXPECT_EQ(store.store(source("empty.gif", "")), std::make_pair((images / "vide.png").string(), false));
  EXPECT_EQ(count_files(images), 2u);
}

TEST_F(ImageStoreTest, FilesChangedOrRemovedBehindTheStoreAreNotTakenForTheSource) {
  fs::create_directories(images);
  put(images / "a.png", "AAAA");
  put(images / "b.png", "BBBB");
  put(images / "c.png", "CCCC");
  ImageStore store(images.string());
  // Hashes every file of the size once.
  EXPECT_EQ(store.store(source("b1.png", "BBBB")), std::make_pair((images / "b.png").string(), false));
  // Removed after it was hashed: a source with its bytes is copied anew.
  fs::remove(images / "a.png");
  const auto a = store.store(source("a.png", "AAAA"));
  EXPECT_TRUE(a.second);
  EXPECT_EQ(slurp(a.first), "AAAA");
  // Rewritten after it was hashed: its old bytes are no match any more, and the copy made for
  // them is found by the next source with those bytes.
  put(images / "c.png", "DDDD");
  const auto c = store.store(source("c1.png", "CCCC"));
  EXPECT_TRUE(c.second);
  EXPECT_EQ(c.first, (images / "c1.png").string());
  EXPECT_EQ(store.store(source("c2.png", "CCCC")), std::make_pair(c.first, false));
  // A file added behind its back is not seen; one of the store's own copies is.
  put(images / "e.png", "EEEE");
  EXPECT_EQ(store.store(source("e1.png", "EEEE")).first, (images / "e1.png").string());
  EXPECT_EQ(store.store(source("e2.png", "EEEE")), std::make_pair((images / "e1.png").string(), false));
}

TEST_F(ImageStoreTest, ManyFilesOfOneSizeKeepTheirOrderAndTheirMatches) {
  fs::create_directories(images);
  // Two files of the folder with the same bytes: the first in the listing answers.
  put(images / "twin1.png", "twin-0000");
  put(images / "twin2.png", "twin-0000");
  std::string first_twin;
  for (const auto& e : fs::directory_iterator(images))
    if (first_twin.empty()) first_twin = e.path().string();
  ImageStore store(images.string());
  std::vector<std::string> stored;
  for (int i = 1; i <= 300; ++i) {
    char bytes[16];
    std::snprintf(bytes, sizeof bytes, "pict-%04d", i);
    const auto [path, copied] = store.store(source("p" + std::to_string(i) + ".png", bytes));
    EXPECT_TRUE(copied) << i;
    stored.push_back(path);
  }
  for (int i : {1, 150, 300}) {
    char bytes[16];
    std::snprintf(bytes, sizeof bytes, "pict-%04d", i);
    EXPECT_EQ(store.store(source("again" + std::to_string(i) + ".png", bytes)),
              std::make_pair(stored[size_t(i - 1)], false));
  }
  EXPECT_EQ(store.store(source("twin.png", "twin-0000")), std::make_pair(first_twin, false));
  EXPECT_EQ(count_files(images), 302u);
}

TEST_F(ImageStoreTest, NamesCopiesWithTheFirstFreeNumber) {
  fs::create_directories(images / "dossier.png");  // a folder makes its name taken
  put(images / "coeur.png", "other heart");
  put(images / "coeur_1.png", "another heart");
  put(images / "scan", "old scan");
  put(images / "a.b.png", "old ab");
  put(images / ".png", "old dot");
  ImageStore store(images.string());
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"coeur.png", "coeur_2.png"},     {"scan", "scan_1"}, {"a.b.png", "a.b_1.png"}, {".png", ".png_1"},
      {"dossier.png", "dossier_1.png"},
  };
  int n = 0;
  for (const auto& c : cases) {
    auto [path, copied] = store.store(source(c.name, "new content " + std::to_string(n++)));
    EXPECT_EQ(path, (images / c.expected).string()) << c.name;
    EXPECT_TRUE(copied) << c.name;
  }
  // A gap left by a deleted copy is filled again.
  fs::remove(images / "coeur_1.png");
  EXPECT_EQ(copy_image_to_store(source("coeur.png", "x"), images.string()),
            (images / "coeur_1.png").string());
}

TEST_F(ImageStoreTest, AdoptedFilesMoveInOrStayWhenTheirBytesAreThere) {
  fs::create_directories(images);
  put(images / "coeur.png", "old heart");
  ImageStore store(images.string());
  // Taken name: moved in under the next free one, the source gone.
  const std::string fresh = source("coeur.png", "new heart");
  EXPECT_EQ(store.adopt(fresh), std::make_pair((images / "coeur_1.png").string(), true));
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(slurp(images / "coeur_1.png"), "new heart");
  // Bytes already in the folder: that file is the answer and the source stays for its owner.
  const std::string same = source("copie.png", "old heart");
  EXPECT_EQ(store.adopt(same), std::make_pair((images / "coeur.png").string(), false));
  EXPECT_TRUE(fs::exists(same));
  // The same path again with other bytes is another picture, not the one adopted before.
  const std::string again = source("coeur.png", "third heart");
  EXPECT_EQ(store.adopt(again), std::make_pair((images / "coeur_2.png").string(), true));
  EXPECT_EQ(slurp(images / "coeur_2.png"), "third heart");
  EXPECT_EQ(count_files(images), 3u);
}

TEST_F(ImageStoreTest, MissingSourceFailsAndIsTriedAgain) {
  ImageStore store(images.string());
  const std::string path = (outside / "absent.png").string();
  try {
    store.store(path);
    FAIL();
  } catch (const FileError& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
  }
  put(path, "now here");
  EXPECT_EQ(store.store(path), std::make_pair((images / "absent.png").string(), true));
}

TEST_F(ImageStoreTest, ACopyCutShortLeavesNothingBehindAndSaysWhyInFrench) {
  // A picture of 1 MB on a disk that takes 360 KB more: no part of it under any name, the message
  // in French, and the next copy with room goes through under the first name.
  const std::string picture = source("planche.png", std::string(1 << 20, 'p'));
  fs::create_directories(images);
  ImageStore store(images.string());
  {
    testing::FileSizeLimit full_disk(360 * 1024);
    for (const auto& copy : {std::function<void()>([&] { store.store(picture); }),
                             std::function<void()>([&] { copy_image_to_store(picture, images.string()); })}) {
      try {
        copy();
        ADD_FAILURE() << "the copy went through";
      } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Copie de l'image impossible\u00a0: « " + picture +
                                             " »\u00a0: le fichier est trop volumineux");
      }
      EXPECT_EQ(count_files(images), 0u);
    }
  }
  EXPECT_EQ(store.store(picture), std::make_pair((images / "planche.png").string(), true));
  EXPECT_EQ(slurp(images / "planche.png").size(), size_t(1) << 20);
  EXPECT_EQ(count_files(images), 1u);
}

TEST_F(ImageStoreTest, ConstructorFailsWhenTheFolderCannotBeMade) {
  put(root / "file", "x");
  EXPECT_THROW(ImageStore((root / "file" / "images").string()), FileError);
}

TEST_F(ImageStoreTest, ResolvesStalePathsAndNeverAFolder) {
  fs::create_directories(images / "planche.png");
  put(images / "coeur.png", "x");
  put(outside / "ici.png", "y");
  const std::string dir = images.string();
  EXPECT_FALSE(resolve_image_path(std::nullopt, dir));
  EXPECT_FALSE(resolve_image_path(std::string(), dir));
  EXPECT_EQ(resolve_image_path((outside / "ici.png").string(), dir), (outside / "ici.png").string());
  EXPECT_EQ(resolve_image_path("/ancien/dossier/images_stockees/coeur.png", dir),
            (images / "coeur.png").string());
  EXPECT_EQ(resolve_image_path("C:\\Users\\Léa\\Sollvanta\\images_stockees\\coeur.png", dir),
            (images / "coeur.png").string());
  EXPECT_FALSE(resolve_image_path("/ancien/absent.png", dir));
  // A folder is no image, whether at the stored path or under the same name in the image folder.
  EXPECT_FALSE(resolve_image_path((images / "planche.png").string(), dir));
  EXPECT_FALSE(resolve_image_path("/ancien/planche.png", dir));
}

}  // namespace
}  // namespace korvane
