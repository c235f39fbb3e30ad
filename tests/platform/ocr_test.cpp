/*
 * Runs the OCR calls against a small shell script written into a temporary folder, so no real
 * recognition is needed. Each test passes `fake` a language list and a TSV answer, hands the
 * returned options to the function under test, then checks the record, the language choice or the
 * error message. The script appends its arguments to a file that `args` reads back, which shows
 * how the command was called. Script, answer and argument log share `root`.
 */
#include "platform/ocr.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace korvane {
namespace {

// A stand-in for the tesseract command: answers --list-langs with `langs` and a recognition with
// `tsv`, or never ends when `hang`.
class OcrTest : public ::testing::Test {
 protected:
  OcrOptions fake(const QString& langs, const QString& tsv, bool hang = false) {
    const QString script = QDir(root.path()).filePath("tesseract");
    QFile f(script);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    QFile(QDir(root.path()).filePath("tsv")).remove();
    QFile t(QDir(root.path()).filePath("tsv"));
    EXPECT_TRUE(t.open(QIODevice::WriteOnly));
    t.write(tsv.toUtf8());
    t.close();
    // The three values are filled in by one `arg` call, so a percent sign inside one of them is
    // not taken for a further place. The hang comes after the --list-langs branch, so listing
    // still answers. `exec` turns the shell itself into the sleep, leaving one process to kill.
    const QString body =
        QStringLiteral(
            "#!/bin/sh\n"
            "echo \"$@\" >> '%1/args'\n"
            "if [ \"$1\" = --list-langs ]; then printf 'List of available languages in \"/x/\" (2):\\n%2'; "
            "exit 0; fi\n"
            "%3"
            "cat '%1/tsv'\n")
            .arg(root.path(), langs, hang ? QStringLiteral("exec sleep 30\n") : QString());
    f.write(body.toUtf8());
    // The script must be closed before it is run: Linux refuses to execute a file still open for
    // writing.
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return {script, 300};
  }
  // Empty when the script was never run. Otherwise it holds one line per run, language listings
  // included.
  QString args() const {
    QFile f(QDir(root.path()).filePath("args"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QTemporaryDir root;
  const QString header =
      "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext\n";
};

TEST_F(OcrTest, WordsAreGroupedByLineInTheRecord) {
  // "cave" joins "Aorte" although the row of "Veine" stands between them, because block, paragraph
  // and line numbers match. A confidence of 0 is kept and -1 is dropped. The blank word of block 2
  // leaves no empty line behind.
  const QString tsv = header +
                      "1\t1\t0\t0\t0\t0\t0\t0\t800\t600\t-1\t\n"
                      "5\t1\t1\t1\t1\t1\t10\t20\t30\t12\t91.5\tAorte\n"
                      "5\t1\t1\t1\t2\t1\t10\t40\t30\t12\t88\tVeine\n"
                      "5\t1\t1\t1\t1\t2\t45\t20\t20\t12\t0\tcave\n"
                      "5\t1\t1\t1\t1\t3\t70\t20\t20\t12\t-1\tbruit\n"
                      "5\t1\t2\t1\t1\t1\t10\t90\t30\t12\t70\t   \n";
  const auto opt = fake("eng\nfra\nosd\n", tsv);
  const auto record = ocr_read("/tmp/planche d'anatomie.png", opt);
  EXPECT_EQ(record.dump(),
            R"({"lang":"fra+eng","lines":[{"words":[{"t":"Aorte","x":10.0,"y":20.0,"w":30.0,"h":12.0},)"
            R"({"t":"cave","x":45.0,"y":20.0,"w":20.0,"h":12.0}]},)"
            R"({"words":[{"t":"Veine","x":10.0,"y":40.0,"w":30.0,"h":12.0}]}]})");
  // One argument each, never a shell line: the apostrophe and the space arrive as they are.
  EXPECT_TRUE(args().contains("/tmp/planche d'anatomie.png stdout -l fra+eng tsv")) << args().toStdString();
}

TEST_F(OcrTest, LanguagesNothingAndFailures) {
  EXPECT_EQ(ocr_languages(fake("deu\nosd\n", header)), "deu");
  EXPECT_EQ(ocr_languages(fake("fra\nosd\n", header)), "fra");
  // A header without rows is a valid answer with no lines, not an error.
  EXPECT_EQ(ocr_read("x.png", fake("eng\n", header))["lines"], nlohmann::ordered_json::array());
  // `ocr_record` turns the failure into an error record, where `ocr_read` throws for the same
  // language list.
  EXPECT_EQ(ocr_record("x.png", fake("osd\n", header)).dump(), R"({"error":"no-language"})");
  // Gives an empty text when nothing is thrown, so a missing error fails the comparison. Other
  // exception types pass through.
  const auto message = [](const std::function<void()>& fn) {
    try {
      fn();
    } catch (const OcrError& e) {
      return QString::fromUtf8(e.what());
    }
    return QString();
  };
  EXPECT_EQ(message([&] { ocr_read("x.png", fake("osd\n", header)); }), OCR_NO_LANGUAGE);
  EXPECT_EQ(message([&] {
              ocr_read("x.png", {QDir(root.path()).filePath("absent"), 300});
            }),
            OCR_UNAVAILABLE);
  EXPECT_EQ(message([&] { ocr_read("x.png", {"sollvanta-no-such-program", 300}); }), OCR_UNAVAILABLE);

  // A recognition that overruns its limit is killed and reported as no answer.
  const QString late = message([&] { ocr_read("x.png", fake("fra\n", header, true)); });
  EXPECT_TRUE(late.startsWith(OCR_NO_ANSWER_HEAD)) << late.toStdString();
  EXPECT_TRUE(late.endsWith(").")) << late.toStdString();
}

}  // namespace
}  // namespace korvane
