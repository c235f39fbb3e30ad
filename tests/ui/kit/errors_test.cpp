/*
 * Checks that an exception thrown in a slot is caught at event delivery, written once to the log
 * and shown in one critical box, after which the event loop still works. The notifier hook records
 * the box instead of showing it.
 */
#include "ui/kit/errors.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/error.h"
#include "core/startup/journal.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

TEST(UncaughtErrors, ThrowingSlotIsJournalledShownAndTheLoopGoesOn) {
  QTemporaryDir tmp;
  const QString log = tmp.path() + "/korvane_qt_erreurs.log";
  install_error_log(log.toStdString());
  std::vector<BoxRequest> boxes;
  Notifier previous = set_notifier([&](const BoxRequest& r) {
    boxes.push_back(r);
    return BoxAnswer{};
  });

  // A timer whose slot throws, delivered the way the program's application object delivers it.
  QTimer faulty;
  faulty.setSingleShot(true);
  QObject::connect(&faulty, &QTimer::timeout, &faulty, [] { throw Error("Fichier des fiches illisible"); });
  faulty.start(0);
  int later = 0;
  QTimer::singleShot(20, [&] { ++later; });
  // The timer event is built by hand and passed through the guard, so the throw happens inside
  // this call; false tells that delivery failed.
  QTimerEvent ev(faulty.timerId());
  EXPECT_FALSE(
      deliver_guarded([&] { return QCoreApplication::instance()->notify(&faulty, &ev); }, &faulty, &ev));
  faulty.stop();

  QTRY_COMPARE_WITH_TIMEOUT(later, 1, 2000);  // the event loop goes on
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, BoxKind::Critical);
  EXPECT_EQ(boxes[0].title, "Erreur Sollvanta");
  EXPECT_TRUE(
      boxes[0].text.startsWith("Une erreur est survenue (d\u00E9tails dans korvane_qt_erreurs.log) :\n\n"));
  EXPECT_TRUE(boxes[0].text.endsWith("korvane::Error: Fichier des fiches illisible\n"));

  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString content = QString::fromUtf8(f.readAll());
  // Each entry opens with a line break and a bracket, so one match means one entry.
  EXPECT_EQ(content.count("\n["), 1);
  EXPECT_TRUE(content.startsWith("\n["));
  EXPECT_TRUE(content.contains("QTimer"));
  EXPECT_TRUE(content.endsWith("korvane::Error: Fichier des fiches illisible\n"));
  // The recorder refers to the local `boxes`, so the previous notifier must return before the test
  // ends.
  set_notifier(previous);
}

}  // namespace
}  // namespace korvane
