#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "core/packs/open_pack.h"
#include "fuzz_targets.h"

namespace korvane::fuzz {
namespace {

// The seeds of every fuzz target, and the inputs that once broke one, run through its entry
// function: the targets keep building, and what was mended stays mended.
TEST(FuzzCorpus, EveryTargetReadsEverySeed) {
  init();
  const QDir corpus(QStringLiteral(SOLLVANTA_FIXTURES "/../fuzz/corpus"));
  for (const Target& t : targets()) {
    const QString name = QString::fromUtf8(t.name.data(), qsizetype(t.name.size()));
    const QDir seeds(corpus.filePath(name));
    const QStringList files = seeds.entryList(QDir::Files, QDir::Name);
    EXPECT_FALSE(files.isEmpty()) << "no seed for " << name.toStdString();
    for (const QString& file : files) {
      SCOPED_TRACE(QString(name + "/" + file).toStdString());
      QFile f(seeds.filePath(file));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      const QByteArray bytes = f.readAll();
      EXPECT_EQ(t.run(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())),
                0);
    }
  }
}

// The open pack built from text is an archive the reader takes whole, the pictures named by their
// entries included, whether its entries are stored or deflated: the fuzzed pack.json reaches the
// reader past the archive's checksums.
TEST(FuzzCorpus, BuiltOpenPackIsReadLikeARealOne) {
  const std::string pack_json =
      R"({"format": "3.0", "modules": {"Anatomie": [{"question": "Quel nerf ?", "image": "nerf.png"}]}})";
  const std::string png =
      QByteArray::fromBase64(
          "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC")
          .toStdString();
  for (const char mode : {'S', 'D'}) {
    SCOPED_TRACE(mode);
    QTemporaryDir dir;
    const std::string path = dir.filePath("pack.zip").toStdString();
    write_built_pack(path, mode + pack_json + "\n==> images/nerf.png\n" + png + "\n==> notes.txt\nà part");
    const packs::OpenPackRead read = packs::read_open_pack(path, dir.filePath("images").toStdString());
    ASSERT_EQ(read.modules.size(), 1u);
    ASSERT_EQ(read.modules[0].second.size(), 1u);
    EXPECT_EQ(read.missing, 0);
    EXPECT_TRUE(read.modules[0].second[0]->value("image", "").ends_with(".png"));
  }
}

}  // namespace
}  // namespace korvane::fuzz
