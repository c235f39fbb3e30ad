/*
 * Opens the review settings dialog on various configurations, moves its controls and checks what
 * is shown, saved or refused. Stored values are read once, at construction, and brought within
 * bounds there. Changes then live in the dialog alone until do_save checks the weights and writes
 * the configuration in memory and on disk, together with the cloze colour kept by richtext.
 * Because that colour lives outside the dialog, the tests look at it as well as at the
 * configuration.
 */
#include "ui/srs_windows/srs_settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "core/srs/srs.h"
#include "core/srs/srs_windows.h"
#include "host_fixture.h"

namespace korvane::testing {
namespace {

using SrsSettings = SrsWindowsTest;

// One reading of the controls, filled by position in shown(). Several int fields stand side by
// side, so a change of order in only one of the two places still compiles and mixes the values up.
struct Shown {
  bool sm2;
  int retention, max_interval, new_day, again, hard, good, easy;
  bool fuzz;
  int leech, spread;
};

Shown shown(const SrsSettingsDialog& d) {
  return {d.r_sm2->isChecked(), d.slider->value(),   d.max_spin->value(), d.new_day->value(),
          d.again_min->value(), d.hard_min->value(), d.good_min->value(), d.easy_max->value(),
          d.fuzz->isChecked(),  d.leech->value(),    d.spread->value()};
}

TEST_F(SrsSettings, EmptyConfigurationShowsTheDefaults) {
  // Without these entries the constructor has only its defaults to show, whatever the fixture put
  // in the configuration.
  for (const char* key : srs_windows::SAVED_KEYS) st->config.erase(key);
  SrsSettingsDialog d(host);
  const Shown s = shown(d);
  EXPECT_FALSE(s.sm2);
  EXPECT_TRUE(d.r_fsrs->isChecked());
  EXPECT_EQ(s.retention, 90);
  EXPECT_EQ(s.max_interval, 36500);
  EXPECT_EQ((std::array{s.new_day, s.again, s.hard, s.good, s.easy}), (std::array{30, 10, 15, 20, 7}));
  EXPECT_TRUE(s.fuzz);
  EXPECT_EQ(s.leech, 8);
  EXPECT_EQ(s.spread, 20);
  EXPECT_EQ(d.cloze_col, "#EA580C");
  EXPECT_TRUE(d.cloze_demo->text().contains("color:#EA580C\">calcium</span>"));
  EXPECT_EQ(d.cloze_demo->textFormat(), Qt::RichText);
  EXPECT_EQ(d.weights->toPlainText(), srs_windows::weights_text(srs::DEFAULT_WEIGHTS));
  EXPECT_EQ(d.ret_lbl->text(), "90\u00a0%");
  EXPECT_TRUE(d.ret_help->text().startsWith("Le jour où une fiche revient, vous avez 90\u00a0% de chances"));
  EXPECT_TRUE(d.fsrs_card->isEnabled());
  // isHidden is asked because the dialog is never shown here, and isVisible would be false even
  // for an opened part.
  EXPECT_TRUE(d.adv->isHidden());
  EXPECT_EQ(d.windowTitle(), "Réglages de la révision");
  EXPECT_EQ(d.size(), QSize(720, 760));
  EXPECT_EQ(d.parentWidget(), main_win.get());
}

TEST_F(SrsSettings, OddStoredValuesAreReadWithinTheirBounds) {
  // Numbers out of range go to the nearest bound, while text and null bring the default. The
  // spread takes 0 as unset and gives 20, though -4 goes to 1. The algorithm is matched exactly,
  // so SM2 in capitals means FSRS. Weights need 19 entries; 18 give the defaults.
  struct Case {
    const char* name;
    Json config;
    std::function<void(const SrsSettingsDialog&)> check;
  } cases[] = {
      {"low retention", {{"fsrs_retention", 0.5}}, [](auto& d) { EXPECT_EQ(d.slider->value(), 70); }},
      {"high retention", {{"fsrs_retention", 1.2}}, [](auto& d) { EXPECT_EQ(d.slider->value(), 99); }},
      {"retention text", {{"fsrs_retention", "beaucoup"}}, [](auto& d) { EXPECT_EQ(d.slider->value(), 90); }},
      {"retention half", {{"fsrs_retention", 0.865}}, [](auto& d) { EXPECT_EQ(d.slider->value(), 86); }},
      {"algorithm case", {{"srs_algo", "SM2"}}, [](auto& d) { EXPECT_TRUE(d.r_fsrs->isChecked()); }},
      {"unknown algorithm", {{"srs_algo", "anki"}}, [](auto& d) { EXPECT_TRUE(d.fsrs_card->isEnabled()); }},
      {"sm2",
       {{"srs_algo", "sm2"}},
       [](auto& d) {
         EXPECT_TRUE(d.r_sm2->isChecked());
         EXPECT_FALSE(d.fsrs_card->isEnabled());
       }},
      {"short max interval", {{"fsrs_max_interval", 5}}, [](auto& d) { EXPECT_EQ(d.max_spin->value(), 30); }},
      {"leech 2", {{"leech_threshold", 2}}, [](auto& d) { EXPECT_EQ(d.leech->value(), 3); }},
      {"leech 99", {{"leech_threshold", 99}}, [](auto& d) { EXPECT_EQ(d.leech->value(), 30); }},
      {"spread 0", {{"srs_spread_per_day", 0}}, [](auto& d) { EXPECT_EQ(d.spread->value(), 20); }},
      {"spread null", {{"srs_spread_per_day", nullptr}}, [](auto& d) { EXPECT_EQ(d.spread->value(), 20); }},
      {"spread text", {{"srs_spread_per_day", "x"}}, [](auto& d) { EXPECT_EQ(d.spread->value(), 20); }},
      {"spread negative", {{"srs_spread_per_day", -4}}, [](auto& d) { EXPECT_EQ(d.spread->value(), 1); }},
      {"spread huge", {{"srs_spread_per_day", 9000}}, [](auto& d) { EXPECT_EQ(d.spread->value(), 500); }},
      {"18 weights",
       {{"fsrs_weights", Json(std::vector<double>(18, 1.0))}},
       [](auto& d) { EXPECT_EQ(d.weights->toPlainText(), srs_windows::weights_text(srs::DEFAULT_WEIGHTS)); }},
      {"own weights",
       {{"fsrs_weights", Json(std::vector<double>(19, 0.123456789))}},
       [](auto& d) { EXPECT_TRUE(d.weights->toPlainText().startsWith("0.123456789, 0.123456789, ")); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto it = c.config.begin(); it != c.config.end(); ++it) st->config[it.key()] = it.value();
    {
      SrsSettingsDialog d(host);
      c.check(d);
    }
    // The entries are removed again so that no case sees those of the one before. The loop walks
    // c.config, so its iterator stays valid while st->config shrinks.
    for (auto it = c.config.begin(); it != c.config.end(); ++it) st->config.erase(it.key());
  }
}

TEST_F(SrsSettings, ExampleFollowsOnlyTheControlsThatChangeIt) {
  // With fuzz off the intervals come out the same each time, which the text comparisons below
  // need.
  st->config["srs_fuzz"] = false;
  SrsSettingsDialog d(host);
  const QString first = d.example->text();
  EXPECT_TRUE(
      first.startsWith("Exemple — nouvelle fiche\u00a0: Assez bien 15 min · Bien 20 min · Facile 7 j\n"
                       "Exemple — fiche vue il y a 30 jours\u00a0: Assez bien "))
      << first.toStdString();
  // Controls that do not change the example leave it; the others update it at once.
  d.again_min->setValue(99);
  d.new_day->setValue(1);
  d.leech->setValue(20);
  d.spread->setValue(3);
  // Two numbers are no usable set of 19 weights, so the example keeps its text.
  d.weights->setPlainText("1, 2");
  EXPECT_EQ(d.example->text(), first);
  d.hard_min->setValue(42);
  EXPECT_TRUE(d.example->text().startsWith("Exemple — nouvelle fiche\u00a0: Assez bien 42 min"));
  d.slider->setValue(70);
  EXPECT_EQ(d.ret_lbl->text(), "70\u00a0%");
  EXPECT_TRUE(d.ret_help->text().contains("vous avez 70\u00a0% de chances"));
  const QString at70 = d.example->text();
  d.r_sm2->setChecked(true);
  EXPECT_FALSE(d.fsrs_card->isEnabled());
  // 30 days times 1.2 is 36 days and times 2.5 is 75 days, shown as 1,2 and 2,5 months.
  EXPECT_TRUE(
      d.example->text().contains("fiche vue il y a 30 jours\u00a0: Assez bien 1,2 mois · Bien 2,5 mois"))
      << d.example->text().toStdString();
  d.r_fsrs->setChecked(true);
  EXPECT_TRUE(d.fsrs_card->isEnabled());
  // SM2 only disables the FSRS card and leaves its values alone, so switching back gives the same
  // text.
  EXPECT_EQ(d.example->text(), at70);
}

TEST_F(SrsSettings, OpeningAndCancellingWritesNothing) {
  st->config["srs_fuzz"] = false;
  // A copy of the whole configuration, so that a change to any key is caught and not only to the
  // saved ones.
  const Json before = st->config;
  {
    SrsSettingsDialog d(host);
    d.slider->setValue(75);
    d.r_sm2->setChecked(true);
    d.fuzz->setChecked(true);
    d.leech->setValue(12);
    d.reset_weights();
    d.pick_cloze(QString("#112233"));
    d.cancel->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
  }
  EXPECT_EQ(st->config, before);
  // A null here means that nothing was written to disk.
  EXPECT_TRUE(config_on_disk().is_null());
  EXPECT_EQ(richtext::cloze_fg(), "#EA580C");
}

TEST_F(SrsSettings, SavingWritesTheThirteenKeysWithDefaultWeightsAsNull) {
  // Own weights are stored first, so that the null found after saving comes from the reset. The
  // unrelated key shows that saving keeps entries the dialog does not own.
  st->config["fsrs_weights"] = Json(std::vector<double>(19, 0.5));
  st->config["unrelated"] = "kept";
  SrsSettingsDialog d(host);
  d.reset_weights();
  d.slider->setValue(85);
  d.max_spin->setValue(3650);
  d.easy_max->setValue(5);
  d.leech->setValue(6);
  d.spread->setValue(40);
  d.save->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // want is const, and reading a missing key from a const Json is undefined, so a key added to
  // SAVED_KEYS needs an entry here too.
  const Json want = {{"srs_algo", "fsrs"},      {"fsrs_retention", 0.85},   {"fsrs_max_interval", 3650},
                     {"srs_fuzz", true},        {"new_import_per_day", 30}, {"again_minutes", 10},
                     {"hard_new_minutes", 15},  {"good_new_minutes", 20},   {"easy_new_max", 5},
                     {"fsrs_weights", nullptr}, {"leech_threshold", 6},     {"srs_spread_per_day", 40},
                     {"cloze_color", "#EA580C"}};
  // Memory and disk must agree. The "absent" default tells a missing key from a stored null, which
  // is what fsrs_weights expects.
  for (const Json& cfg : {st->config, config_on_disk()}) {
    for (const char* key : srs_windows::SAVED_KEYS)
      EXPECT_EQ(cfg.value(key, Json("absent")), want[key]) << key;
    EXPECT_EQ(cfg.value("unrelated", ""), "kept");
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SrsSettings, AnUntouchedBoxSavesNoWeightsOfItsOwn) {
  // Only the retention moves: the weights box, as filled, reads back as the defaults.
  SrsSettingsDialog d(host);
  d.slider->setValue(92);
  d.do_save();
  EXPECT_TRUE(st->config["fsrs_weights"].is_null());
  // The comparison is exact: 92 / 100.0 gives the very double that 0.92 denotes.
  EXPECT_EQ(st->config["fsrs_retention"], 0.92);
}

TEST_F(SrsSettings, WeightsTextParsingAndItsRefusals) {
  srs::Weights own = srs::DEFAULT_WEIGHTS;
  own[0] = 0.5;
  own[18] = 0.7;
  QStringList pieces;
  // 17 significant digits bring a double back unchanged, so the saved list can be compared
  // exactly.
  for (double w : own) pieces << QString::number(w, 'g', 17);
  // Semicolons, commas and line breaks all separate, and a trailing comma adds no empty value. The
  // last case has 19 pieces, so it is refused for its content and not for its count.
  struct Case {
    const char* name;
    QString text;
    Json stored;
    const char* warning;
  } cases[] = {
      {"semicolons, new lines, blanks and a trailing comma",
       " " + pieces.mid(0, 10).join(" ; ") + "\n" + pieces.mid(10).join(",\n  ") + ",\n", Json(own), nullptr},
      {"exact defaults", srs_windows::weights_text(srs::DEFAULT_WEIGHTS), Json(), nullptr},
      {"18 numbers", pieces.mid(0, 18).join(", "), Json("unchanged"),
       "Il faut exactement 19 valeurs (vous en avez donné 18)."},
      {"not a number", pieces.mid(0, 18).join(", ") + ", douze", Json("unchanged"),
       "Valeur invalide\u00a0: « douze »"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    // Makes a refused save visible: the marker must survive, and the erased cloze_color must not
    // come back. The weights are thus checked before anything is written.
    st->config["fsrs_weights"] = "unchanged";
    st->config.erase("cloze_color");
    SrsSettingsDialog d(host);
    d.weights->setPlainText(c.text);
    d.do_save();
    EXPECT_EQ(st->config["fsrs_weights"], c.stored);
    if (c.warning) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].kind, BoxKind::Warning);
      EXPECT_EQ(boxes[0].title, "Paramètres FSRS");
      EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.warning));
      EXPECT_NE(d.result(), QDialog::Accepted);
      EXPECT_EQ(d.weights->toPlainText(), c.text);
      EXPECT_FALSE(st->config.contains("cloze_color"));
    } else {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(d.result(), QDialog::Accepted);
    }
  }
}

TEST_F(SrsSettings, ClozeColourIsShownCheckedAndSaved) {
  // The opening colour comes from richtext. Picking changes only the dialog's copy and its demo;
  // do_save passes the colour on to the configuration and richtext.
  richtext::set_cloze_color("#123ABC");
  SrsSettingsDialog d(host);
  EXPECT_EQ(d.cloze_col, "#123ABC");
  d.pick_cloze(QString("#00FF00"));
  EXPECT_TRUE(d.cloze_demo->text().endsWith("<span style=\"color:#00FF00\">calcium</span>."));
  EXPECT_EQ(richtext::cloze_fg(), "#123ABC");
  // Anything but a "#RRGGBB" colour never reaches the rich text.
  d.pick_cloze(QString("red\"><b>x</b>"));
  // A refused text brings back the default colour, not the #00FF00 picked before.
  EXPECT_EQ(d.cloze_col, "#EA580C");
  // No value also means the default. Another colour is picked first because the default was
  // already in place and the reset would not show.
  d.pick_cloze(QString("#ABCDEF"));
  d.pick_cloze(std::nullopt);
  EXPECT_EQ(d.cloze_col, "#EA580C");
  d.do_save();
  EXPECT_EQ(st->config["cloze_color"], "#EA580C");
  EXPECT_EQ(richtext::cloze_fg(), "#EA580C");

  SrsSettingsDialog again(host);
  again.pick_cloze(QString("#0EA5E9"));
  again.do_save();
  EXPECT_EQ(st->config["cloze_color"], "#0EA5E9");
  EXPECT_EQ(richtext::cloze_fg(), "#0EA5E9");
}

TEST_F(SrsSettings, AdvancedPartOpensAndClosesAndFitsSmallScreens) {
  // The screen height of 728 less 60 leaves 668 of the usual 760 pixels, while the width of 720
  // fits and stays.
  set_screen_area([](const QWidget*) { return QRect(0, 0, 1366, 728); });
  SrsSettingsDialog d(host);
  EXPECT_EQ(d.size(), QSize(720, 668));
  d.adv_btn->click();
  EXPECT_FALSE(d.adv->isHidden());
  d.adv_btn->click();
  EXPECT_TRUE(d.adv->isHidden());
  process_events();
}

}  // namespace
}  // namespace korvane::testing
