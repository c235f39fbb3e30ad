/*
 * Runs the tesseract command and turns its tab-separated answer into JSON lines of words. A
 * reading starts the program twice through run(): ocr_languages asks what is installed, then
 * ocr_record passes the picture with the languages picked. Failures of the program are thrown as
 * OcrError; a missing language travels as an "error" record until ocr_read throws it too.
 */
#include "platform/ocr.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <map>
#include <tuple>

namespace korvane {

namespace {

using OJson = nlohmann::ordered_json;

// A name holding a slash is taken as a path and skips the PATH search; an empty result means
// nothing executable was found.
QString found_program(const QString& program) {
  if (program.contains('/')) return QFileInfo(program).isExecutable() ? program : QString();
  return QStandardPaths::findExecutable(program);
}

// Runs the program to its end; its standard output. Throws OcrError when it cannot run or answer.
QByteArray run(const OcrOptions& opt, const QStringList& args) {
  const QString exe = found_program(opt.program);
  if (exe.isEmpty()) throw OcrError(OCR_UNAVAILABLE.toStdString());
  QProcess p;
  p.setProgram(exe);
  p.setArguments(args);
  p.setProcessChannelMode(QProcess::SeparateChannels);
  p.start(QIODevice::ReadOnly);
  const auto no_answer = [](const QString& why) {
    return OcrError(QString(OCR_NO_ANSWER_HEAD + why + QStringLiteral(").")).toStdString());
  };
  // The limit counts afresh for the start and for the finish, so one run can block for nearly
  // twice limit_ms, plus up to 5 s after a kill.
  if (!p.waitForStarted(opt.limit_ms)) throw no_answer(p.errorString());
  if (!p.waitForFinished(opt.limit_ms)) {
    p.kill();
    p.waitForFinished(5000);
    throw no_answer(QStringLiteral("délai de %1 s dépassé").arg(opt.limit_ms / 1000.0));
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    throw OcrError(OCR_UNAVAILABLE.toStdString());
  return p.readAllStandardOutput();
}

}  // namespace

OcrOptions& ocr_options() {
  static OcrOptions options;
  return options;
}

QString ocr_languages(const OcrOptions& opt) {
  // The first line names the data folder; every later line is one language.
  const QStringList rows = QString::fromUtf8(run(opt, {QStringLiteral("--list-langs")})).split('\n');
  QStringList langs;
  for (int i = 1; i < rows.size(); ++i) {
    const QString l = rows[i].trimmed();
    if (!l.isEmpty() && l != QStringLiteral("osd") && !langs.contains(l)) langs << l;
  }
  QStringList preferred;
  // This loop fixes the order whatever the program lists: "deu, eng, fra" gives "fra+eng", while
  // "deu, spa" keeps both as "deu+spa".
  for (const char* l : {"fra", "eng"})
    if (langs.contains(QString::fromLatin1(l))) preferred << QString::fromLatin1(l);
  return (preferred.isEmpty() ? langs : preferred).join('+');
}

OJson ocr_lines_from_tsv(const QString& tsv) {
  using Key = std::tuple<QString, QString, QString, QString>;
  // Maps each line's key to its position in `lines`, which keeps the order of first appearance
  // instead of the map's sorted order.
  std::map<Key, size_t> index;
  OJson lines = OJson::array();
  const QStringList rows = tsv.split('\n');
  for (int r = 1; r < rows.size(); ++r) {  // the first row holds the column names
    const QStringList c = rows[r].split('\t');
    if (c.size() < 12 || c[0].trimmed() != QStringLiteral("5")) continue;
    bool ok = false;
    const double conf = c[10].toDouble(&ok);
    // The text is the last column, so a tab inside it yields extra cells, joined back here.
    const QString text = c.mid(11).join('\t').trimmed();
    if (!ok || conf < 0 || text.isEmpty()) continue;
    const Key key{c[1], c[2], c[3], c[4]};
    // A new key gets the index that the push_back below fills; keys A, A, B, A land at 0, 0, 1, 0.
    auto [it, fresh] = index.try_emplace(key, lines.size());
    if (fresh) lines.push_back(OJson{{"words", OJson::array()}});
    lines[it->second]["words"].push_back(OJson{{"t", text.toStdString()},
                                               {"x", c[6].toDouble()},
                                               {"y", c[7].toDouble()},
                                               {"w", c[8].toDouble()},
                                               {"h", c[9].toDouble()}});
  }
  return lines;
}

OJson ocr_record(const QString& png, const OcrOptions& opt) {
  const QString langs = ocr_languages(opt);
  if (langs.isEmpty()) return OJson{{"error", "no-language"}};
  const QByteArray out =
      run(opt, {png, QStringLiteral("stdout"), QStringLiteral("-l"), langs, QStringLiteral("tsv")});
  OJson record;
  record["lang"] = langs.toStdString();
  record["lines"] = ocr_lines_from_tsv(QString::fromUtf8(out));
  return record;
}

OJson ocr_read(const QString& png, const OcrOptions& opt) {
  OJson record = ocr_record(png, opt);
  // A successful record has no "error", so the null default compares unequal and the record passes
  // through.
  if (record.value("error", OJson()) == OJson("no-language")) throw OcrError(OCR_NO_LANGUAGE.toStdString());
  return record;
}

}  // namespace korvane
