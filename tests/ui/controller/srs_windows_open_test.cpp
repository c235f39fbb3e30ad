/*
 * Opens the review-settings, regularity, review-ahead and session-summary windows over a real
 * controller and checks what they show and what they leave in the configuration. Opening a modal
 * window blocks the caller, so each case queues a zero timer first; it fires inside the window's
 * own event loop, reads or closes the window, and so lets the opening call return. The last case
 * opens nothing and asks the controller's host directly whether the pause game may be offered.
 */
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QTimer>

#include "core/srs/srs_windows.h"
#include "fixture.h"
#include "ui/controller/srs_windows_wiring.h"
#include "ui/srs_windows/ahead.h"
#include "ui/srs_windows/regularity.h"
#include "ui/srs_windows/session_summary.h"
#include "ui/srs_windows/srs_settings.h"

namespace korvane {
namespace {

using SrsWindowsOpen = ControllerTest;

// Closes the modal window once it runs, and notes its title.
void close_when_open(std::vector<QString>& titles) {
  // The timer must be queued before the opening call, which returns only after the window closes.
  // It writes through a reference, so `titles` has to outlive it.
  QTimer::singleShot(0, qApp, [&titles] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) {
      // A missing window still adds an entry, so the final comparison shows which opening failed.
      titles.push_back("(none)");
      return;
    }
    titles.push_back(w->windowTitle());
    w->close();
  });
}

TEST_F(SrsWindowsOpen, EachWindowOpensThroughTheControllerAndCloses) {
  const ControllerServices real = default_services();
  services.srs_settings_dialog = real.srs_settings_dialog;
  services.regularity_dialog = real.regularity_dialog;
  services.ahead_dialog = real.ahead_dialog;
  KorvaneApp& a = make();
  settle();
  // Due in 2999, the module's only card leaves start_srs() nothing to review.
  add_module("Cœur", {{{"question", "q"}, {"due_date", "2999-01-01"}}});
  std::vector<QString> titles;
  const Json before = a.state->config;
  close_when_open(titles);
  a.open("srs_settings");
  close_when_open(titles);
  a.open("regularity");
  close_when_open(titles);
  a.open("ahead");
  close_when_open(titles);
  a.start_srs();  // nothing due: the congratulation
  close_when_open(titles);
  session_summary(srs_windows_host(a), a.window.get(), {{"counts", {{"good", 2}}}, {"remaining", 0}});
  // Five openings give five titles; the third and fourth match because start_srs() with nothing
  // due ends on a window with the same title as the review ahead.
  EXPECT_EQ(titles, (std::vector<QString>{"Réglages de la révision", "Régularité", "Réviser en avance",
                                          "Réviser en avance", "Session terminée"}));
  // Opening and closing wrote none of the windows' keys.
  for (const char* key : srs_windows::SAVED_KEYS)
    EXPECT_EQ(a.state->config.contains(key), before.contains(key)) << key;
  EXPECT_FALSE(a.state->config.contains("ahead_days"));
  settle();
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// The settings write their large numbers grouped and their decimals with a comma, as French
// readers expect, and still read what the student types without the groups.
TEST_F(SrsWindowsOpen, SettingsGroupLargeNumbersAndWriteDecimalsWithAComma) {
  services.srs_settings_dialog = default_services().srs_settings_dialog;
  KorvaneApp& a = make();
  settle();
  a.state->config["srs_algo"] = "sm2";
  a.state->config["srs_fuzz"] = false;
  // Above 999, so the daily count also has a group to separate.
  a.state->config["new_import_per_day"] = 1200;
  // Taken from Qt's locale data because the French separator may be one of several space
  // characters; the expected texts are built with the same one.
  const QChar g = QLocale(QLocale::French).groupSeparator().front();
  // The texts are copied out while the window runs and checked once a.open() has returned.
  struct Shown {
    QString max, per_day, typed, example;
    int typed_grouped = 0;
  } shown;
  QTimer::singleShot(0, qApp, [&] {
    auto* d = qobject_cast<SrsSettingsDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    shown.max = d->max_spin->text();
    shown.per_day = d->new_day->text();
    // What the student types, with or without the groups, is read back.
    auto* edit = d->max_spin->findChild<QLineEdit*>();
    // Typed without a separator, 3650 must come back regrouped on screen and still be worth 3650.
    edit->setText(QStringLiteral("3650 jours"));
    d->max_spin->interpretText();
    shown.typed = d->max_spin->text() + " = " + QString::number(d->max_spin->value());
    edit->setText(QStringLiteral("7") + g + QStringLiteral("200 jours"));
    d->max_spin->interpretText();
    shown.typed_grouped = d->max_spin->value();
    shown.example = d->example->text();
    d->reject();
  });
  a.open("srs_settings");
  EXPECT_TRUE(g.isSpace()) << int(g.unicode());
  EXPECT_EQ(shown.max, QStringLiteral("36") + g + QStringLiteral("500 jours"));
  EXPECT_EQ(shown.per_day, QStringLiteral("1") + g + QStringLiteral("200 fiches"));
  EXPECT_EQ(shown.typed, QStringLiteral("3") + g + QStringLiteral("650 jours = 3650"));
  EXPECT_EQ(shown.typed_grouped, 7200);
  EXPECT_TRUE(shown.example.contains("fiche vue il y a 30 jours\u00a0: Assez bien 1,2 mois · Bien 2,5 mois"))
      << shown.example.toStdString();
  settle();
}

TEST_F(SrsWindowsOpen, PauseIsOfferedOnlyWithAnAdoptedCatAndAGameInReserve) {
  KorvaneApp& a = make();
  settle();
  const SrsWindowsHost& host = srs_windows_host(a);
  const Json adopted = {{"name", "Mochi"}, {"coat", "tigre"}};
  // Each refused case breaks a single condition: no token with a cat adopted, no cat with 2
  // tokens, or a release in 2999 with both.
  struct Case {
    const char* name;
    const char* release;
    Json pet;
    int tokens;
    bool playable;
  } cases[] = {{"all there", "2000-01-01", adopted, 1, true},
               {"no game left", "2000-01-01", adopted, 0, false},
               {"no cat", "2000-01-01", Json::object(), 2, false},
               {"not released yet", "2999-01-01", adopted, 2, false}};
  // One host serves all four cases, so can_play() has to read the configuration at each call.
  for (const auto& c : cases) {
    a.state->config["pet_release"] = c.release;
    a.state->config["pet"] = c.pet;
    a.state->config["minijeu"] = {{"tokens", c.tokens}};
    EXPECT_EQ(host.can_play(), c.playable) << c.name;
  }
  // An unknown key is described by the key itself and a medal.
  EXPECT_EQ(host.describe("inconnu").name, "inconnu");
  EXPECT_EQ(host.describe("inconnu").icon, "🏅");
}

}  // namespace
}  // namespace korvane
