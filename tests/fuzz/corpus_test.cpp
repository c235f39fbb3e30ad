#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QStringList>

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

}  // namespace
}  // namespace korvane::fuzz
