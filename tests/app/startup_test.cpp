/*
 * Starts the built program as a separate process and checks what it leaves behind: its exit
 * status, its error stream and the files in its data folder. The fixture keeps the runtime,
 * configuration and cache paths under one temporary folder, and start() runs a copy to its end
 * with them. lines_of() reads the startup trace back, and data_files() takes a snapshot of a
 * folder so that two moments can be compared. The tests cover a normal start, a data folder that
 * does not exist, and a second copy started while a first one is running.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <map>

namespace {

// Runs the built program as a student would start it, headless, and in a mode that quits as
// soon as the window has been painted and writes its boxes to the error stream.
struct StartFixture : ::testing::Test {
  // Declared first because run_dir is built from its path, and members are initialised in the
  // order of their declaration.
  QTemporaryDir tmp;
  QString exe = QCoreApplication::applicationDirPath() + "/../sollvanta";
  QString run_dir = tmp.path() + "/run";

  void SetUp() override {
    if (!QFileInfo::exists(exe)) GTEST_SKIP() << "program not built: " << exe.toStdString();
    // The runtime folder must be open to its owner alone, hence 0700 given at creation rather than
    // set afterwards.
    ASSERT_EQ(::mkdir(run_dir.toUtf8().constData(), 0700), 0);
  }

  QProcessEnvironment environment(const QString& data_dir, bool smoke = true) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (smoke)
      env.insert("SOLLVANTA_SMOKE_TEST", "1");
    else
      env.remove("SOLLVANTA_SMOKE_TEST");
    // Without smoke mode the variable is removed, not just left unset, since the inherited
    // environment may already hold it.
    env.insert("SOLLVANTA_DATA", data_dir);
    env.insert("XDG_RUNTIME_DIR", run_dir);
    env.insert("XDG_CONFIG_HOME", tmp.path() + "/config");
    env.insert("XDG_CACHE_HOME", tmp.path() + "/cache");
    return env;
  }

  int start(const QString& data_dir, QString* err = nullptr) {
    QProcess p;
    p.setProcessEnvironment(environment(data_dir));
    p.start(exe, {});
    EXPECT_TRUE(p.waitForFinished(60000));
    if (err) *err = QString::fromUtf8(p.readAllStandardError());
    // A crash gives -1, so it cannot pass for the statuses 0 and 1 that the tests expect.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  // A file that cannot be opened gives an empty list, which the callers' checks on the number of
  // lines then catch.
  static QStringList lines_of(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.endsWith("\r\n"));
    QStringList lines = text.split("\r\n");
    // The text ends with a line break, so the split leaves an empty last item: "a\r\nb\r\n" gives
    // "a", "b" and "".
    lines.removeLast();
    // A line feed still there after the split had no carriage return before it.
    for (const QString& l : lines) EXPECT_FALSE(l.contains('\n'));
    return lines;
  }
};

TEST_F(StartFixture, NormalStartWritesTheFullTraceAndShowsTheWindow) {
  const QString data = tmp.path() + "/data";
  ASSERT_TRUE(QDir().mkpath(data));
  ASSERT_EQ(start(data), 0);  // 0 only when the main window was visible
  const QStringList lines = lines_of(data + "/korvane_qt_demarrage.txt");
  // One heading and the 16 labels below; the loop reads up to lines[16], so a shorter trace must
  // stop the test here.
  ASSERT_EQ(lines.size(), 17);
  EXPECT_TRUE(lines[0].startsWith("lancement "));
  EXPECT_TRUE(lines[0].endsWith("/sollvanta)"));
  const QStringList labels = {"d\u00E9marrage du script",
                              "Qt6 charg\u00E9",
                              "\u00E9cran de d\u00E9marrage",
                              "QApplication + modules Sollvanta",
                              "  \u00B7 liste des polices (",
                              "  \u00B7 police principale",
                              "  \u00B7 symboles",
                              "  \u00B7 emoji",
                              "  \u00B7 donn\u00E9es lues",
                              "  \u00B7 fen\u00EAtre + th\u00E8me",
                              "  \u00B7 page d'accueil construite",
                              "  \u00B7 accueil rempli",
                              "  \u00B7 tableau de bord construit",
                              "  \u00B7 fen\u00EAtre montr\u00E9e",
                              "fen\u00EAtre pr\u00EAte",
                              "fen\u00EAtre affich\u00E9e"};
  for (int i = 0; i < labels.size(); ++i) {
    // The elapsed times change from run to run, so only the label before them and the unit after
    // them are compared.
    EXPECT_TRUE(lines[i + 1].startsWith(labels[i])) << lines[i + 1].toStdString();
    EXPECT_TRUE(lines[i + 1].endsWith(" s"));
  }
  EXPECT_TRUE(QFileInfo::exists(data + "/korvane_qt_erreurs.log"));
  EXPECT_EQ(QFileInfo(data + "/korvane_qt_erreurs.log").size(), 0);
}

TEST_F(StartFixture, MissingDataFolderIsRefusedWithTheBoxAndStatusOne) {
  QString err;
  const QString missing = tmp.path() + "/absent";
  ASSERT_EQ(start(missing, &err), 1);
  EXPECT_TRUE(err.contains("[bo\u00EEte] Sollvanta \u2014 dossier de donn\u00E9es")) << err.toStdString();
  EXPECT_TRUE(err.contains("introuvable\u00a0:\n" + missing + "\n\nSollvanta ne d\u00E9marre pas"))
      << err.toStdString();
  // The refused start must not create the folder it was given.
  EXPECT_FALSE(QFileInfo::exists(missing));
  const QString fallback = run_dir + "/Sollvanta_sans_donnees";
  EXPECT_TRUE(QFileInfo::exists(fallback + "/korvane_qt_erreurs.log"));
  const QStringList lines = lines_of(fallback + "/korvane_qt_demarrage.txt");
  // The trace stops early: the heading, the first step, then Qt loaded.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[2].startsWith("Qt6 charg\u00E9"));
}

// Every file of the folder with its bytes, but the journals, the lock and the configuration, which
// a running copy writes on its own schedule.
std::map<std::string, std::string> data_files(const QString& dir) {
  std::map<std::string, std::string> out;
  const QStringList journals = {"korvane_qt_erreurs.log", "korvane_qt_demarrage.txt", ".sollvanta.lock",
                                "config_app.json"};
  // Hidden entries are asked for because the interrupted write planted below has a name starting
  // with a dot. Subfolders are not entered: opening one as a file fails, so it counts by name
  // only.
  for (const QFileInfo& info :
       QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (journals.contains(info.fileName())) continue;
    QFile f(info.filePath());
    out[info.fileName().toStdString()] =
        f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<dossier>";
  }
  return out;
}

TEST_F(StartFixture, ASecondCopyOnTheSameFolderLeavesItAloneUntilTheFirstIsGone) {
  const QString data = tmp.path() + "/data";
  ASSERT_TRUE(QDir().mkpath(data));
  QProcess first;
  first.setProcessEnvironment(environment(data, false));
  first.start(exe, {});
  ASSERT_TRUE(first.waitForStarted());
  auto shown = [&] {
    QFile trace(data + "/korvane_qt_demarrage.txt");
    return trace.open(QIODevice::ReadOnly) &&
           QString::fromUtf8(trace.readAll()).contains("fen\u00EAtre affich\u00E9e");
  };
  // The files below are planted only once the first copy has finished starting, otherwise its own
  // start could rewrite them.
  QTRY_VERIFY_WITH_TIMEOUT(shown(), 60000);

  // What a start would rewrite: a card without its identifier, and a write interrupted long ago.
  const QString leftover = data + "/.tmp_abcdefghij.json";
  for (const auto& [name, text] :
       {std::pair{QString("modules_fiches.json"), QByteArray(R"({"A":[{"question":"q"}]})")},
        std::pair{QString(".tmp_abcdefghij.json"), QByteArray("{")}}) {
    QFile f(data + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  {
    QFile f(leftover);
    // ReadWrite keeps the content, where WriteOnly alone would empty the file. The date is set
    // after the writing above, which would have renewed it.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
  }
  const auto before = data_files(data);

  QString err;
  EXPECT_EQ(start(data, &err), 1);
  // A missing folder also gives status 1, so the message tells which refusal this is.
  EXPECT_TRUE(err.contains("Sollvanta est d\u00E9j\u00E0 ouvert sur ce dossier de donn\u00E9es."))
      << err.toStdString();
  EXPECT_EQ(data_files(data), before);
  EXPECT_EQ(first.state(), QProcess::Running);

  // Killed, the first copy leaves its lock behind; the next start takes it over.
  first.kill();
  ASSERT_TRUE(first.waitForFinished());
  // A killed process gets no chance to clean up; this makes sure the next start really meets a
  // leftover lock.
  ASSERT_TRUE(QFileInfo::exists(data + "/.sollvanta.lock"));
  EXPECT_EQ(start(data, &err), 0) << err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(leftover));
  EXPECT_NE(data_files(data), before);  // the card got its identifier
}

}  // namespace
