#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A file that exists with the given content and permissions.
void make_file(const QString& path, const QByteArray& content, QFile::Permissions permissions) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(content);
  f.close();
  ASSERT_TRUE(f.setPermissions(permissions));
}

// The developer script's benchmark loop, on a build folder where Qt's generated folders sit
// between the programs: each program runs with the arguments, and nothing else is run.
TEST(DevScript, BenchRunsEveryProgramAndNothingElse) {
  QTemporaryDir tmp;
  const QString bench = tmp.path() + "/build/bench";
  ASSERT_TRUE(QDir().mkpath(bench + "/bench_a_autogen"));
  const QString log = tmp.path() + "/ran.txt";
  const QByteArray program = "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '" + log.toUtf8() + "'\n";
  const auto exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  make_file(bench + "/bench_a", program, exec);
  make_file(bench + "/bench_b", program, exec);
  make_file(bench + "/bench_notes.txt", program, QFile::ReadOwner | QFile::WriteOwner);

  QProcess p;
  p.start("bash", {"-c", "source \"$1\" && run_benchmarks \"$2\" --benchmark_filter=x", "bash",
                   SOLLVANTA_FIXTURES "/../../dev", tmp.path() + "/build"});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(out, "== " + bench + "/bench_a\n== " + bench +
                     "/bench_b\n\n"
                     "Tous les bancs d'essai sont allés au bout et ont atteint leurs objectifs.\n");
  QFile ran(log);
  ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
  EXPECT_EQ(ran.readAll(), "bench_a --benchmark_filter=x\nbench_b --benchmark_filter=x\n");
}

// A program that fails or misses a goal stops none of those after it; the closing lines name them,
// and the loop fails.
TEST(DevScript, BenchRunsOnPastFailuresAndListsThemAtTheEnd) {
  QTemporaryDir tmp;
  const QString bench = tmp.path() + "/build/bench";
  ASSERT_TRUE(QDir().mkpath(bench));
  const auto exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  make_file(bench + "/bench_a", "#!/bin/sh\necho a\nexit 3\n", exec);
  make_file(bench + "/bench_b",
            "#!/bin/sh\necho 'OBJECTIF MANQUÉ : 50000 peak_mb = 300 (objectif ≤ 120)' >&2\necho b\n", exec);
  make_file(bench + "/bench_c", "#!/bin/sh\necho c\n", exec);

  QProcess p;
  p.start("bash", {"-c", "source \"$1\" && run_benchmarks \"$2\"", "bash", SOLLVANTA_FIXTURES "/../../dev",
                   tmp.path() + "/build"});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_NE(p.exitCode(), 0);
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(out.contains("\nc\n")) << out.toStdString();
  EXPECT_TRUE(
      out.endsWith("Bancs d'essai en échec : bench_a\n"
                   "Objectifs manqués :\n"
                   "  bench_b — 50000 peak_mb = 300 (objectif ≤ 120)\n"))
      << out.toStdString();
}

}  // namespace
