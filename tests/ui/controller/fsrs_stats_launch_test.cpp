/*
 * Opens the real statistics dialog over a one-card collection; a queued call reads its title and
 * labels and then closes it.
 */
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "fixture.h"

namespace korvane {
namespace {

// The controller opens the real statistics window over its own state; closing it returns.
TEST_F(ControllerTest, StatisticsWindowOpensOverTheStateAndCloses) {
  services.stats_dialog = default_services().stats_dialog;
  KorvaneApp& a = make();
  add_module("Cardio",
             {{{"question", "Q"}, {"repetition", 1}, {"interval", 2}, {"due_date", a.state->today()}}});
  QString title;
  QStringList texts;
  // Queued before open(), which blocks while the dialog is modal: the timer fires in the dialog's
  // own loop, and close() lets open() return.
  QTimer::singleShot(0, qApp, [&] {
    QPointer<QWidget> dialog = QApplication::activeModalWidget();
    ASSERT_TRUE(dialog);
    title = dialog->windowTitle();
    for (const QLabel* l : dialog->findChildren<QLabel*>()) texts << l->text();
    dialog->close();
  });
  a.open("srs_stats");
  EXPECT_EQ(title, "Statistiques FSRS");
  // The card is due today, hence 1 review with 0 late.
  EXPECT_TRUE(texts.contains(
      "Aujourd'hui\u00a0: 1 (dont 0 en retard)  ·  moyenne 0,0 par jour  ·  total 1  ·  nouvelles "
      "fiches non comptées"));
  settle();
}

}  // namespace
}  // namespace korvane
