/*
 * Drives the profile window through a host that answers from a small fixed catalogue and records
 * each preview and each stop. A click on an option row changes the window's working copy, the
 * window then corrects the choices that depend on it, and the host receives the result to draw.
 * The state's configuration changes only on saving, so the tests compare three things: the working
 * copy, the previews and the stored record. The last tests run option rows without a window, over
 * a bare record and a redraw counter.
 */
#include "ui/play/profile_dialog.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../support/event_loop.h"
#include "badges_fixture.h"
#include "core/state/state.h"
#include "core/storage/values.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane::testing {
namespace {

// A small catalogue: women in "long" (light and dark) and "chignon" (light), men in "court"
// (light and dark) and "barbe" (light). With one_tone, every style has the light tone only.
class SmallCatalogue {
 public:
  using Index = std::map<std::string, std::vector<std::pair<std::string, std::set<std::string>>>>;

  // The full index is built first and then cut down to "clair" for the one-tone variant. Styles
  // sit in a vector because their order matters: the first of each sex is its fallback.
  explicit SmallCatalogue(bool one_tone = false)
      : one_tone_(one_tone),
        index_{
            {"f", {{"long", {"clair", "brun"}}, {"chignon", {"clair"}}}},
            {"h", {{"court", {"clair", "brun"}}, {"barbe", {"clair"}}}},
        } {
    if (one_tone)
      for (auto& [sexe, styles] : index_)
        for (auto& [style, tones] : styles) tones = {"clair"};
  }
  // A sex other than "h" is read as "f". An unknown style, or one of the other sex, gives an empty
  // set.
  std::set<std::string> tones(const std::string& sexe, const std::string& style) const {
    for (const auto& [s, t] : index_.at(sexe == "h" ? "h" : "f"))
      if (s == style) return t;
    return std::set<std::string>{};
  }
  // Here the sex must be exactly "f" or "h", as at() throws for another key. Captions are the
  // values in capitals, "long" giving "LONG".
  OptionItems styles(const std::string& sexe) const {
    OptionItems out;
    for (const auto& [s, t] : index_.at(sexe)) out.emplace_back(s, QString::fromStdString(s).toUpper());
    return out;
  }
  std::set<std::string> all_tones() const {
    return one_tone_ ? std::set<std::string>{"clair"} : std::set<std::string>{"clair", "brun"};
  }
  // Settles sex, then style, then tone, since each depends on the one before. A record with sexe
  // "h", style "long", teint "vert" and an empty bloc becomes "h", "court", "clair" and "bleu".
  AvatarChoice choose(const Json& av) const {
    AvatarChoice out;
    out.sexe = text::member(av, "sexe") == "h" ? "h" : "f";
    // Starts from the first style of the sex; the loop replaces it only if the stored style exists
    // for that sex.
    out.style = index_.at(out.sexe).front().first;
    for (const auto& [s, t] : index_.at(out.sexe))
      if (text::member(av, "style") == s) out.style = s;
    const auto ok = tones(out.sexe, out.style);
    const std::string t = text::string_or(av, "teint");
    // The stored tone wins if the style has it, then "clair", then the first in the set. Taking
    // the first needs a set that is not empty, which holds because the style comes from the index
    // and each style there has a tone.
    out.teint = ok.count(t) ? t : ok.count("clair") ? "clair" : *ok.begin();
    out.bloc = text::string_or(av, "bloc").empty() ? "bleu" : text::string_or(av, "bloc");
    return out;
  }

 private:
  bool one_tone_;
  Index index_;
};

// The badge windows' fixture (a real state, a large screen, boxes and notices recorded) with the
// profile window's host over it.
class ProfileDialogTest : public BadgesUiTest {
 protected:
  // Over the fixture's state, theme and main window and its `catalogue`; the plain preview,
  // recording what it is shown, as it would draw it, and how often it is stopped.
  class Host : public WindowTestHost<ProfileHost, ProfileDialogTest> {
   public:
    using WindowTestHost::WindowTestHost;
    OptionItems styles(const std::string& sexe) const override { return t_.catalogue.styles(sexe); }
    std::set<std::string> teints_for(const std::string& sexe, const std::string& style) const override {
      return t_.catalogue.tones(sexe, style);
    }
    // Covers the whole catalogue rather than one style; with a single tone in it, the window hides
    // the tone row.
    std::set<std::string> all_teints() const override { return t_.catalogue.all_tones(); }
    AvatarChoice choose(const Json& av) const override { return t_.catalogue.choose(av); }
    // The record is copied into the list before it is drawn, so later clicks do not alter earlier
    // entries.
    void show_preview(QWidget* view, const Json& av) override {
      t_.shown.push_back(av);
      ProfileHost::show_preview(view, av);
    }
    // Only counts: the base class is not called, and a test can require exactly one stop per
    // closing.
    void stop_preview(QWidget*) override { ++t_.stops; }
  };

  // The caller owns the window. The callback counts the saves reported, so it must not run once
  // the fixture is gone.
  std::unique_ptr<ProfileDialog> open() {
    return build_profile_dialog(profile, [this] { ++saved; });
  }
  // Gives the first button with this value when several share it. The result is null if there is
  // none, and the tests click it without a check.
  static QPushButton* button(const OptionRow* row, const std::string& value) {
    for (const auto& [v, b] : row->btns)
      if (v == value) return b;
    return nullptr;
  }
  // Lists the values in row order and repeats a value carried by several checked buttons. An empty
  // result means that nothing is checked.
  static std::vector<std::string> checked(const OptionRow* row) {
    std::vector<std::string> out;
    for (const auto& [v, b] : row->btns)
      if (b->isChecked()) out.push_back(v);
    return out;
  }
  // The cast is not checked at run time, so the key must name a row whose widget really is an
  // OptionRow.
  static OptionRow* option_row(const ProfileDialog& d, const std::string& key) {
    return static_cast<OptionRow*>(d.row(key).second);
  }
  static QPushButton* find_button(QDialog* d, const QString& text) {
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
  // Asks isHidden() rather than isVisible(), because the children of a window that was never shown
  // are not visible even when their row is switched on.
  static bool row_shown(const ProfileDialog& d, const std::string& key) {
    auto [caption, widget] = d.row(key);
    EXPECT_EQ(caption->isHidden(), widget->isHidden()) << key << ": caption and widget go together";
    return !widget->isHidden();
  }
  // Pending writes are finished first, so that the file holds the latest save. A file that cannot
  // be opened gives a null value, which contains no key and fails the caller's check.
  Json config_on_disk() const {
    st->finish_writes();
    QFile f(QString::fromStdString(st->config_file()));
    if (!f.open(QIODevice::ReadOnly)) return Json();
    return Json::parse(f.readAll().toStdString());
  }

  // The host reads this at each call, so a test can put another catalogue in place before opening
  // the next window.
  SmallCatalogue catalogue;
  std::vector<Json> shown;
  int stops = 0;
  int saved = 0;
  Host profile{*this};
};

TEST_F(ProfileDialogTest, FirstOpeningShowsTheNormalisedDefaults) {
  for (bool one_tone : {true, false}) {
    SCOPED_TRACE(one_tone ? "one tone" : "two tones");
    catalogue = SmallCatalogue(one_tone);
    // Without this, front() in the second round would still be the first preview of the round
    // before.
    shown.clear();
    auto d = open();
    EXPECT_EQ(d->dialog()->windowTitle(), "Mon profil");
    EXPECT_EQ(d->dialog()->size(), QSize(820, 640));
    EXPECT_EQ(d->dialog()->parent(), main_win.get());
    EXPECT_TRUE(d->name->text().isEmpty());
    EXPECT_TRUE(d->name->placeholderText().startsWith("Dr "));
    EXPECT_TRUE(d->name->placeholderText().endsWith(" (16 caractères au plus)"));
    EXPECT_EQ(d->name_lbl->text(), "Docteur");
    EXPECT_EQ(checked(d->style_boxes.at("f")), std::vector<std::string>{"long"});
    EXPECT_EQ(checked(option_row(*d, "sexe")), std::vector<std::string>{"f"});
    EXPECT_TRUE(row_shown(*d, "style_f"));
    EXPECT_FALSE(row_shown(*d, "style_h"));
    // With one tone in the whole catalogue there is nothing to choose, so the row is hidden.
    EXPECT_EQ(row_shown(*d, "teint"), !one_tone);
    EXPECT_TRUE(row_shown(*d, "bloc"));
    // The four choices are valid before anything is drawn; the older keys ride along.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front()["sexe"], "f");
    EXPECT_EQ(shown.front()["style"], "long");
    EXPECT_EQ(shown.front()["teint"], "clair");
    EXPECT_EQ(shown.front()["bloc"], "bleu");
    EXPECT_EQ(shown.front()["coupe"], "long");
    EXPECT_EQ(shown.back(), d->av());
    // The caption column fits the widest caption, hidden ones included.
    int widest = 0;
    for (const auto& [key, pair] : d->rows) widest = std::max(widest, pair.first->sizeHint().width());
    EXPECT_EQ(d->form->columnMinimumWidth(0), widest);
    // The keys come in form order, not alphabetically. Both style rows exist from the start, and
    // the sex decides which one is shown.
    std::vector<std::string> keys;
    for (const auto& [key, pair] : d->rows) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"nom", "sexe", "style_f", "style_h", "teint", "bloc"}));
  }
  EXPECT_FALSE(st->config.contains("avatar")) << "opening writes nothing";
}

TEST_F(ProfileDialogTest, SexPicksTheStyleOfTheNewSexAndFemmeStartsAfresh) {
  auto d = open();
  auto* sexe = option_row(*d, "sexe");
  button(d->style_boxes.at("f"), "chignon")->click();
  EXPECT_EQ(d->av()["style"], "chignon");

  // No men's style is called "chignon", so the choice falls back to the first one, "court". The
  // style row is swapped along with it.
  button(sexe, "h")->click();
  EXPECT_EQ(d->av()["sexe"], "h");
  EXPECT_EQ(d->av()["style"], "court");
  EXPECT_EQ(checked(d->style_boxes.at("h")), std::vector<std::string>{"court"});
  EXPECT_EQ(checked(sexe), std::vector<std::string>{"h"});
  EXPECT_FALSE(row_shown(*d, "style_f"));
  EXPECT_TRUE(row_shown(*d, "style_h"));
  EXPECT_EQ(shown.back()["sexe"], "h");
  EXPECT_EQ(shown.back()["style"], "court");

  // Back to "Femme": the women's style comes from the fallback, not from the earlier pick.
  button(sexe, "f")->click();
  EXPECT_EQ(d->av()["style"], "long");
  EXPECT_EQ(checked(d->style_boxes.at("f")), std::vector<std::string>{"long"});
  EXPECT_TRUE(row_shown(*d, "style_f"));
  EXPECT_FALSE(row_shown(*d, "style_h"));
  EXPECT_EQ(shown.back(), d->av()) << "the last redraw sees every value of the chain";
}

TEST_F(ProfileDialogTest, TonesFollowTheStyle) {
  auto d = open();
  // "long" comes in both tones, so "brun" can be picked here; "chignon" below has "clair" alone.
  QPushButton* brun = button(d->teint, "brun");
  brun->click();
  EXPECT_EQ(d->av()["teint"], "brun");
  EXPECT_TRUE(brun->isEnabled());

  button(d->style_boxes.at("f"), "chignon")->click();
  EXPECT_FALSE(brun->isEnabled());
  EXPECT_EQ(brun->toolTip(), "Pas encore disponible pour ce style");
  // A style change must also move a tone that it lacks. Disabling the button alone would leave
  // "brun" in the working copy and in the preview.
  EXPECT_EQ(d->av()["teint"], "clair");
  EXPECT_EQ(checked(d->teint), std::vector<std::string>{"clair"});
  EXPECT_EQ(shown.back()["teint"], "clair");

  button(d->style_boxes.at("f"), "long")->click();
  EXPECT_TRUE(brun->isEnabled());
  EXPECT_TRUE(brun->toolTip().isEmpty());

  // With pictures in one tone only, no tone button is ever touched.
  catalogue = SmallCatalogue(true);
  auto one = open();
  button(one->style_boxes.at("f"), "chignon")->click();
  for (const auto& [v, b] : one->teint->btns) {
    EXPECT_TRUE(b->isEnabled()) << v;
    EXPECT_TRUE(b->toolTip().isEmpty()) << v;
  }
  EXPECT_FALSE(row_shown(*one, "teint"));
}

TEST_F(ProfileDialogTest, SaveStoresTheWorkingCopyAndTellsTheCaller) {
  auto d = open();
  // With its four spaces the text has ten characters, below the limit of sixteen, so nothing is
  // cut. The label shows it trimmed before saving.
  d->name->insert(QStringLiteral("  Dr Léa  "));
  EXPECT_EQ(d->name_lbl->text(), "Dr Léa");
  button(option_row(*d, "sexe"), "h")->click();
  button(option_row(*d, "bloc"), "rose")->click();
  // The clicks so far have touched the working copy only.
  EXPECT_FALSE(st->config.contains("avatar"));

  find_button(d->dialog(), "💾  Enregistrer")->click();
  EXPECT_EQ(d->dialog()->result(), QDialog::Accepted);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(stops, 1);
  const Json disk = config_on_disk();
  ASSERT_TRUE(disk.contains("avatar"));
  // Read after saving, when the working copy holds the trimmed name. The file and the
  // configuration in memory must both equal it, keys beyond the four choices included.
  Json want = d->av();
  EXPECT_EQ(want["nom"], "Dr Léa");
  EXPECT_EQ(want["sexe"], "h");
  EXPECT_EQ(want["style"], "court");
  EXPECT_EQ(want["bloc"], "rose");
  EXPECT_EQ(disk["avatar"], want);
  EXPECT_EQ(st->config["avatar"], want);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(notices.empty());
}

TEST_F(ProfileDialogTest, SavedNamesAreTrimmedAndCutToSixteenCharacters) {
  // Each case gives the stored name, then what the edit field, the label and the saved record
  // should hold. Spaces stay in the field but not in the other two, and a blank name shows
  // "Docteur" while being saved as empty. The stethoscope takes two UTF-16 units, so sixteen of
  // them fill 32 units.
  struct Case {
    std::string stored;
    QString field, label;
    std::string saved;
  } cases[] = {
      {"  Dr Zoé ", "  Dr Zoé ", "Dr Zoé", "Dr Zoé"},
      {"    ", "    ", "Docteur", ""},
      {"Dr Marie-Héloïse Dupont", "Dr Marie-Héloïse", "Dr Marie-Héloïse", "Dr Marie-Héloïse"},
      // Sixteen characters, not sixteen UTF-16 units: no emoji is cut in two.
      {"🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺",
       "🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺",
       "🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺",
       "🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺🩺"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Replaces the whole record, so nothing saved by the previous case is left over.
    st->config["avatar"] = Json{{"nom", c.stored}};
    auto d = open();
    EXPECT_EQ(d->name->text(), c.field);
    EXPECT_EQ(d->name_lbl->text(), c.label);
    d->save();
    EXPECT_EQ(st->config["avatar"]["nom"], c.saved);
  }
  // Typing stops at sixteen characters.
  st->config.erase("avatar");
  auto d = open();
  // "Dr " has three characters, "Anne-Sophie" eleven and the next space is the fifteenth, which
  // leaves room for the M alone.
  QTest::keyClicks(d->name, "Dr Anne-Sophie Martin");
  EXPECT_EQ(d->name->text(), "Dr Anne-Sophie M");
  // A save with no caller to tell closes all the same.
  auto quiet = build_profile_dialog(profile);
  quiet->save();
  EXPECT_EQ(quiet->dialog()->result(), QDialog::Accepted);
}

TEST_F(ProfileDialogTest, EveryWayOfCancellingWritesNothing) {
  const struct {
    const char* how;
    std::function<void(ProfileDialog&)> close;
  } ways[] = {
      {"Annuler", [](ProfileDialog& d) { find_button(d.dialog(), "Annuler")->click(); }},
      {"Escape", [](ProfileDialog& d) { QTest::keyClick(d.dialog(), Qt::Key_Escape); }},
      {"close button", [](ProfileDialog& d) { d.dialog()->close(); }},
  };
  st->config["avatar"] = Json{{"nom", "Dr Zoé"}, {"sexe", "f"}};
  // The whole configuration is compared, so a stray change to another key would show too.
  const Json before = st->config;
  for (const auto& w : ways) {
    SCOPED_TRACE(w.how);
    stops = 0;
    auto d = open();
    // QDialog turns close() into a rejection only while it is visible, so the window has to be
    // shown first.
    d->dialog()->show();
    // These three edits give each way of closing something to lose; without them an unwanted save
    // could go unseen.
    QTest::keyClicks(d->name, "x");
    button(option_row(*d, "sexe"), "h")->click();
    button(option_row(*d, "bloc"), "noir")->click();
    w.close(*d);
    EXPECT_EQ(d->dialog()->result(), QDialog::Rejected);
    EXPECT_EQ(st->config, before);
    EXPECT_EQ(stops, 1);
  }
  EXPECT_EQ(saved, 0);
  st->finish_writes();
  // Checked after the pending writes are finished: a write still queued would otherwise create the
  // file after the check.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(st->config_file())));
}

TEST_F(ProfileDialogTest, AStoredRecordIsShownRepairedAndStoredOnlyOnSave) {
  // Each of the four choices needs attention except the sex: "long" is a women's style, "vert" is
  // no tone of the catalogue and the bloc is empty. "peau" is not one of the choices.
  st->config["avatar"] = Json{{"sexe", "h"}, {"style", "long"}, {"teint", "vert"}, {"bloc", ""}, {"peau", 2}};
  const Json before = st->config;
  auto d = open();
  EXPECT_EQ(d->av()["style"], "court");
  EXPECT_EQ(d->av()["teint"], "clair");
  EXPECT_EQ(d->av()["bloc"], "bleu");
  EXPECT_EQ(checked(d->style_boxes.at("h")), std::vector<std::string>{"court"});
  // The row of the other sex has no checked button, even though the stored style is one of its
  // values.
  EXPECT_TRUE(checked(d->style_boxes.at("f")).empty());
  EXPECT_EQ(st->config, before);
  d->save();
  EXPECT_EQ(st->config["avatar"]["style"], "court");
  // The working copy starts from the stored record, so a key the window does not offer survives a
  // save.
  EXPECT_EQ(st->config["avatar"]["peau"], 2);
}

TEST_F(ProfileDialogTest, AFailedWriteIsReportedAndTheWindowStillCloses) {
  // A folder where the configuration file should be.
  QDir().mkpath(QString::fromStdString(st->config_file()));
  auto d = open();
  d->save();
  // The failure is looked for once the pending writes are done; before that the notice may not
  // have come yet.
  st->finish_writes();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, Notice::Kind::Critical);
  EXPECT_EQ(notices[0].title, "Erreur");
  EXPECT_EQ(notices[0].parent, d->dialog()) << "in front of the window";
  EXPECT_EQ(d->dialog()->result(), QDialog::Accepted);
  // The caller is told and the record stays in memory, although it could not be written to the
  // file.
  EXPECT_EQ(saved, 1);
  EXPECT_TRUE(st->config.contains("avatar"));
}

// ---------------------------------------------------------------- option rows

class OptionRowTest : public ProfileDialogTest {
 protected:
  // The record the rows read and write. They get its address, so it can be given a new value
  // between two rows but must outlive them.
  Json av = Json{{"k", "b"}};
  int redraws = 0;
  std::vector<std::string> picks;
  // The braces fill the context in order: record, theme and redraw callback. Each redraw asked for
  // adds one to the counter.
  OptionRowContext ctx() {
    return {&av, th.get(), [this] { ++redraws; }};
  }
};

TEST_F(OptionRowTest, PickStoresChecksTellsAndRedraws) {
  std::unique_ptr<OptionRow> row(choices(ctx(), "k",
                                         {{"a", "Un"}, {"b", "Deux"}, {"c", "Trois"}, {"c", "Trois bis"}},
                                         [this](const std::string& v) { picks.push_back(v); }));
  EXPECT_EQ(checked(row.get()), std::vector<std::string>{"b"});
  // Building a row checks the button of the stored value but redraws nothing; only a pick does.
  EXPECT_EQ(redraws, 0);
  // The steps run in order on one row. Each counts as a pick, even a click on the button already
  // checked or a value that no button carries; in that last case the value is stored and nothing
  // stays checked.
  const struct {
    std::function<void()> act;
    std::string stored;
    std::vector<std::string> checked;
  } steps[] = {
      {[&] { row->btns[1].second->click(); }, "b", {"b"}},  // the checked one stays checked
      {[&] { row->btns[0].second->click(); }, "a", {"a"}},
      {[&] { row->btns[2].second->click(); }, "c", {"c", "c"}},  // equal values go together
      {[&] { row->pick("b"); }, "b", {"b"}},                     // as a click would
      {[&] { row->pick("z"); }, "z", {}},                        // no button carries it
  };
  // After each step n is also the number of picks and redraws expected, so a step that reported
  // twice or not at all would fail.
  int n = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(n);
    s.act();
    ++n;
    EXPECT_EQ(av["k"], s.stored);
    EXPECT_EQ(checked(row.get()), s.checked);
    EXPECT_EQ(picks.size(), size_t(n));
    EXPECT_EQ(picks.back(), s.stored);
    EXPECT_EQ(redraws, n);
  }

  av = Json{{"k", 2}};  // values compare without conversion
  std::unique_ptr<OptionRow> other(choices(ctx(), "k", {{"2", "Deux"}}));
  EXPECT_TRUE(checked(other.get()).empty());
  std::unique_ptr<OptionRow> empty(choices(ctx(), "k", {}));
  EXPECT_EQ(empty->layout()->count(), 1) << "the stretch alone";
  // A row without buttons still stores a picked value and asks for a redraw. Building it and the
  // row before it added none, hence n + 1.
  empty->pick("x");
  EXPECT_EQ(av["k"], "x");
  EXPECT_EQ(redraws, n + 1);
}

TEST_F(OptionRowTest, ButtonsFitTheirBoldCaptionAndColoursAreRound) {
  const QString caption = QStringLiteral("Cheveux longs et bouclés");
  std::unique_ptr<OptionRow> row(choices(ctx(), "k", {{"a", caption}, {"b", "B"}}));
  QPushButton* b = row->btns[0].second;
  // The width is measured in bold, the wider form a checked button takes, plus 30 pixels. Measured
  // in the plain font, a long caption could be cut or the row could shift on a click, which the
  // two width readings below rule out.
  QFont bold = b->font();
  bold.setBold(true);
  EXPECT_EQ(b->minimumWidth(), QFontMetrics(bold).horizontalAdvance(caption) + 30);
  EXPECT_EQ(b->minimumHeight(), 30);
  EXPECT_TRUE(b->isCheckable());
  EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
  row->show();
  // The layout has to run before the width is read, or both readings could be sizes from before
  // it.
  process_events();
  const int unchecked = b->width();
  b->click();
  process_events();
  EXPECT_EQ(b->width(), unchecked);

  // The record has no "bloc" yet, so no colour needs to match; the click below adds the key. The
  // tooltip is the value with a capital first letter.
  std::unique_ptr<OptionRow> blocs(colors(ctx(), "bloc", {{"bordeaux", "#8E3A4A"}, {"bleu", "#5B9BE0"}}));
  EXPECT_EQ(blocs->btns[0].second->toolTip(), "Bordeaux");
  EXPECT_EQ(blocs->btns[1].second->toolTip(), "Bleu");
  for (const auto& [v, btn] : blocs->btns) {
    EXPECT_EQ(btn->size(), QSize(30, 30));
    EXPECT_TRUE(btn->text().isEmpty());
  }
  EXPECT_TRUE(blocs->btns[0].second->styleSheet().startsWith("QPushButton { background: #8E3A4A;"));
  blocs->btns[0].second->click();
  EXPECT_EQ(av["bloc"], "bordeaux");
  EXPECT_EQ(checked(blocs.get()), std::vector<std::string>{"bordeaux"});
  // One redraw from the caption button and one from the colour: both rows report to the same
  // counter.
  EXPECT_EQ(redraws, 2);
}

}  // namespace
}  // namespace korvane::testing
