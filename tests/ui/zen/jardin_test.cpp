/*
 * Runs the garden window from opening to closing with no one at the screen, and checks what it
 * leaves behind. Each test hands jardin_dialog a FakeHost, which records music, settings and
 * journal calls in lists, while a Visit stands in for the modal loop and the message boxes. The
 * Visit must exist before jardin_dialog is called: its runner lets `drive` act on the open dialog,
 * then `close` end it. Results are then read from the host's lists or from the garden file in the
 * host's temporary folder.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "core/error.h"
#include "core/storage/json_format.h"
#include "core/zen/garden.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/zen/jardin.h"

namespace korvane {
namespace {

// A player that notes what it is asked to play, over a temporary data folder and a configuration
// of its own: the garden reads nothing else of the student's data.
class FakeHost : public ZenHost {
 public:
  FakeHost() : theme_("clair") { window_.resize(900, 700); }
  AppState& state() const override { throw Error("the garden reads no other data"); }
  const Theme& theme() const override { return theme_; }
  Json& config() override { return config_; }
  // Keeps a copy per call, so the list gives both the number of saves and the settings as they
  // stood at each.
  void save_config(QWidget*) override { saved.push_back(config_); }
  QWidget* main_window() const override { return const_cast<QWidget*>(&window_); }
  std::string data_dir() const override { return dir; }
  bool tune_exists() const override { return tune; }
  // A call without a track hands the music back and is noted as "(choix)"; a borrowed tune is
  // noted by its name.
  void borrow(std::optional<std::string> track) override { played.push_back(track.value_or("(choix)")); }
  void journal(const std::string& entry) override { entries.push_back(entry); }
  SandView::Entropy entropy() const override {
    return [] { return 77U; };
  }

  QTemporaryDir tmp;
  // Members are initialised in declaration order, so `tmp` has to stay above `dir`. The folder is
  // deleted along with the host.
  std::string dir = tmp.path().toStdString();
  bool tune = true;
  Json config_ = Json::object();
  std::vector<Json> saved;
  std::vector<std::string> played;
  std::vector<std::string> entries;

 private:
  Theme theme_;
  QWidget window_;
};

// The caption must match in full, emoji and double spaces included. The first match wins, and null
// means there is none.
QPushButton* button(QDialog& dlg, const QString& text) {
  for (QPushButton* b : dlg.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Runs the window with `drive` as the student, then closes it as `close` says.
struct Visit {
  // Both lambdas hold `this` and read the members at call time, so a test may change `drive`,
  // `close` or `answer_yes` between two openings, but the Visit must stay where it was built.
  Visit() {
    previous_runner = set_modal_runner([this](QDialog& dlg) {
      if (drive) drive(dlg);
      return close(dlg);
    });
    previous_notifier = set_notifier([this](const BoxRequest& r) {
      boxes.push_back(r);
      return BoxAnswer{answer_yes, {}};
    });
  }
  // Puts the former handlers back even when an ASSERT leaves the test early; otherwise the next
  // dialog would call into a destroyed Visit.
  ~Visit() {
    set_modal_runner(previous_runner);
    set_notifier(previous_notifier);
  }
  std::function<void(QDialog&)> drive;
  std::function<int(QDialog&)> close = [](QDialog& dlg) {
    button(dlg, "Retour aux fiches")->click();
    return dlg.result();
  };
  std::vector<BoxRequest> boxes;
  bool answer_yes = true;
  ModalRunner previous_runner;
  Notifier previous_notifier;
};

std::string file_text(const std::string& path) {
  // A file that can't be opened reads as an empty string.
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ZenGarden, OpensOnFreshSandWithTheRakeAndSwitchesTools) {
  FakeHost host;
  Visit run;
  // Filled in while the dialog is open and compared after it returns, since the widgets belong to
  // the dialog.
  QString hint_at_open, hint_after;
  Qt::CursorShape cursor_at_open{}, cursor_after{};
  bool rake_checked = false, stone_checked = false;
  run.drive = [&](QDialog& dlg) {
    EXPECT_EQ(dlg.windowTitle(), "Jardin zen");
    auto* view = dlg.findChild<SandView*>("sand");
    auto* hint = dlg.findChild<QLabel*>("hint");
    hint_at_open = hint->text();
    cursor_at_open = view->cursor().shape();
    rake_checked = button(dlg, "🪮  Râteau")->isChecked();
    EXPECT_TRUE(view->garden["ops"].empty());
    // The full-screen button closes the top row, styled like the tools.
    auto* full = dlg.findChild<QPushButton*>("fullscreen");
    // Inside a lambda, ASSERT leaves only the lambda: the Visit still closes the dialog and the
    // test goes on.
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->text(), "⛶  Plein écran");
    EXPECT_EQ(full->styleSheet(), button(dlg, "🪮  Râteau")->styleSheet());
    button(dlg, "🪨  Pierre")->click();
    button(dlg, "🪨  Pierre")->click();  // already checked: stays so
    stone_checked = button(dlg, "🪨  Pierre")->isChecked() && !button(dlg, "🪮  Râteau")->isChecked();
    EXPECT_EQ(view->tool, "pierre");
    hint_after = hint->text();
    cursor_after = view->cursor().shape();
  };
  jardin_dialog(host);
  EXPECT_EQ(hint_at_open, "Glissez pour ratisser le sable");
  EXPECT_EQ(cursor_at_open, Qt::CrossCursor);
  EXPECT_TRUE(rake_checked);
  EXPECT_TRUE(stone_checked);
  EXPECT_EQ(hint_after, "Cliquez pour poser une pierre (clic droit\u00a0: l'enlever)");
  EXPECT_EQ(cursor_after, Qt::PointingHandCursor);
}

TEST(ZenGarden, ClearAllAsksFirstAndSmoothKeepsTheItems) {
  FakeHost host;
  Json garden = zen::empty_garden();
  // A stroke is "r" followed by x, y pairs: here from (1, 1) to (50, 50).
  garden["ops"].push_back(Json::parse(R"(["r",1,1,50,50])"));
  garden["items"].push_back(Json{{"k", "pierre"}, {"x", 500.0}, {"y", 300.0}, {"r", 20.0}, {"seed", 1}});
  zen::save(host.dir, garden);
  Visit run;
  run.answer_yes = false;
  run.drive = [&](QDialog& dlg) {
    auto* view = dlg.findChild<SandView*>("sand");
    button(dlg, "🗑️  Tout effacer")->click();  // "Annuler"
    EXPECT_EQ(view->garden["items"].size(), 1U);
    button(dlg, "〰️  Lisser le sable")->click();
  };
  jardin_dialog(host);
  // Two buttons were clicked but one box appeared: smoothing asks nothing.
  ASSERT_EQ(run.boxes.size(), 1U);
  EXPECT_EQ(run.boxes[0].title, "Jardin zen");
  EXPECT_EQ(run.boxes[0].text,
            "Tout effacer et repartir d'un sable neuf\u00a0?\n\nLes traces, les pierres et la mousse "
            "disparaissent.");
  EXPECT_EQ(run.boxes[0].yes_caption, "Oui, tout effacer");
  EXPECT_EQ(run.boxes[0].no_caption, "Annuler");
  Json after = zen::load(host.dir).garden;
  EXPECT_TRUE(after["ops"].empty());
  EXPECT_EQ(after["items"].size(), 1U);

  run.answer_yes = true;
  run.drive = [&](QDialog& dlg) { button(dlg, "🗑️  Tout effacer")->click(); };
  jardin_dialog(host);
  EXPECT_TRUE(zen::load(host.dir).garden["items"].empty());
}

TEST(ZenGarden, EveryWayOfClosingGivesTheMusicBackAndSaves) {
  // By the window's close button: the garden raked during the visit is written all the same.
  FakeHost host;
  Visit run;
  run.drive = [](QDialog& dlg) {
    auto* view = dlg.findChild<SandView*>("sand");
    // No mouse stroke is made: the point is added straight to the view's garden, which must be the
    // record the dialog saves.
    view->garden["ops"].push_back(Json::parse(R"(["r",10,10,60,10])"));
  };
  run.close = [](QDialog& dlg) {
    dlg.close();
    return dlg.result();
  };
  jardin_dialog(host);
  EXPECT_EQ(host.played, (std::vector<std::string>{"zen_bambou", "(choix)"}));
  EXPECT_EQ(zen::load(host.dir).garden["ops"].size(), 1U);
  ASSERT_EQ(host.saved.size(), 1U);

  // An error while the window runs: music back, garden and settings saved, then the error goes on.
  FakeHost failing;
  failing.config_["jardin_music"] = false;
  // The return type is written out because a body that only throws would deduce void, which
  // `close` can't hold. `drive` is still the one set above.
  run.close = [](QDialog&) -> int { throw std::runtime_error("panne"); };
  EXPECT_THROW(jardin_dialog(failing), std::runtime_error);
  EXPECT_EQ(failing.played, (std::vector<std::string>{"(choix)"}));  // never borrowed
  EXPECT_TRUE(std::filesystem::exists(failing.dir + "/jardin_zen.json"));
  EXPECT_EQ(failing.saved.size(), 1U);
}

TEST(ZenGarden, TheTuneBoxKeepsItsChoiceOnlyWhenTheTuneExists) {
  FakeHost host;
  Visit run;
  run.drive = [](QDialog& dlg) {
    auto* tune = dlg.findChild<QCheckBox*>();
    ASSERT_TRUE(tune);
    EXPECT_TRUE(tune->isChecked());  // absent counts as on
    tune->setChecked(false);
  };
  jardin_dialog(host);
  // Borrowed at opening, given back when the box is unticked, then given back again at closing.
  EXPECT_EQ(host.played, (std::vector<std::string>{"zen_bambou", "(choix)", "(choix)"}));
  ASSERT_EQ(host.saved.size(), 1U);
  EXPECT_EQ(host.saved[0]["jardin_music"], false);
  run.drive = [](QDialog& dlg) { EXPECT_FALSE(dlg.findChild<QCheckBox*>()->isChecked()); };
  jardin_dialog(host);
  // Three calls from the first visit plus the second one's give-back at closing.
  EXPECT_EQ(host.played.size(), 4U);  // nothing borrowed the second time

  FakeHost silent;
  silent.tune = false;
  run.drive = [](QDialog& dlg) { EXPECT_EQ(dlg.findChild<QCheckBox*>(), nullptr); };
  jardin_dialog(silent);
  // With no tune there is no box and the settings aren't written, unlike a tune that exists but is
  // switched off; the music is still given back.
  EXPECT_TRUE(silent.saved.empty());
  EXPECT_FALSE(silent.config_.contains("jardin_music"));
  EXPECT_EQ(silent.played, (std::vector<std::string>{"(choix)"}));
}

TEST(ZenGarden, AFailedSaveIsJournalledAndShown) {
  FakeHost host;
  std::filesystem::create_directory(host.dir + "/jardin_zen.json");  // a folder in the file's place
  Visit run;
  jardin_dialog(host);
  ASSERT_EQ(host.entries.size(), 2U);  // the unreadable "file" set aside, then the failed save
  EXPECT_NE(host.entries[1].find("Jardin zen non enregistré"), std::string::npos);
  // The dialog is closed by now, so the message is looked for on the main window.
  QLabel* shown = current_toast(host.main_window());
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->text().startsWith("Jardin non enregistré\u00a0: ")) << shown->text().toStdString();
  // Longer than the prefix alone, so a reason must follow it.
  EXPECT_GT(shown->text().size(), QString("Jardin non enregistré\u00a0: ").size());
}

TEST(ZenGarden, AnUnreadableFileIsSetAsideAndTheGardenStartsEmpty) {
  FakeHost host;
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // dialog opens.
  std::ofstream(host.dir + "/jardin_zen.json") << "{cassé";
  Visit run;
  run.drive = [](QDialog& dlg) { EXPECT_TRUE(dlg.findChild<SandView*>("sand")->garden["ops"].empty()); };
  jardin_dialog(host);
  int copies = 0;
  for (const auto& e : std::filesystem::directory_iterator(host.dir))
    if (e.path().filename().string().starts_with("jardin_zen.corrompu_")) {
      ++copies;
      EXPECT_EQ(file_text(e.path().string()), "{cassé");
    }
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(zen::load(host.dir).garden, zen::empty_garden());  // the new garden was saved
}

}  // namespace
}  // namespace korvane
