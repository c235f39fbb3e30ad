/*
 * Drives the export and import commands through the controller with scripted answers: the modal
 * runner hands the export window to a test's script, and both file pickers return the same chosen
 * path. The tests cover the refusals, a pack written and imported back, and the question asked
 * about missing pictures. A test sets what it needs of module, path and script before it calls
 * open, since the whole exchange happens inside that call.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "../../support/png_bytes.h"
#include "core/ai/settings.h"
#include "core/storage/constants.h"
#include "fixture.h"
#include "ui/cards_io/export_window.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using cards_io::ExportPackWindow;

class ExportCommandTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    services.export_pack_dialog = default_services().export_pack_dialog;
    services.import_cards = default_services().import_cards;
    // Reads chosen_file at call time, so a test can change the path between an export and an
    // import; the recorded names also show whether the picker was asked at all.
    services.save_file_name = [this](QWidget*, const QString&, const QString& proposed, const QString&) {
      proposals << proposed;
      return chosen_file;
    };
    services.open_file_name = [this](QWidget*, const QString&, const QString&, const QString&) {
      return chosen_file;
    };
    previous_runner_ = set_modal_runner([this](QDialog& d) {
      auto* w = qobject_cast<ExportPackWindow*>(&d);
      // A dialog of another type is rejected without reaching the script; the cast makes both
      // returns int, as the lambda's deduced return type requires.
      if (!w) return int(QDialog::Rejected);
      seen = w;
      if (script) script(*w);
      return w->result();
    });
  }
  void TearDown() override {
    set_modal_runner(previous_runner_);
    ControllerTest::TearDown();
  }
  std::string picture(const std::string& name, const std::string& bytes) {
    fs::create_directories(IMAGES_DIR());  // the data folder was emptied for the test
    const std::string path = IMAGES_DIR() + "/" + name;
    // The temporary stream is closed at the end of this statement, so the picture is complete on
    // disk before its path is used.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The parent's card lies outside the exported module, so the window must count 2 cards, not 3.
  // The first Bras card carries a uid, an interval and a favourite mark to show which fields
  // survive the round trip.
  void setup_module(KorvaneApp& a) {
    add_module("Anatomie", {{{"type", "standard"}, {"question", "Tronc ?"}, {"reponse", "r"}}}, false);
    add_module("Anatomie > Bras", {{{"type", "standard"},
                                    {"question", {{"text", "Nerf médian"}, {"styles", Json::array()}}},
                                    {"reponse", "C6-T1"},
                                    {"uid", "0123456789abcdef"},
                                    {"interval", 20},
                                    {"favori", true},
                                    {"trad_fr", {{"q", "Nerf médian"}}},
                                    {"image_path", picture("bras.png", testing::tagged_png("BRAS"))}},
                                   {{"type", "standard"}, {"question", "Coude ?"}, {"reponse", "r"}}});
    a.state->current_module = "Anatomie > Bras";
  }
  QTemporaryDir tmp;
  QString chosen_file;
  QStringList proposals;
  QPointer<ExportPackWindow> seen;
  std::function<void(ExportPackWindow&)> script;

 private:
  ModalRunner previous_runner_;
};

TEST_F(ExportCommandTest, RefusesWhatCannotBeShared) {
  KorvaneApp& a = make();
  struct Case {
    std::optional<std::string> module;
    const char* text;
  };
  add_module("Cardio", {{{"question", "q"}}}, false);
  a.state->pack_modules["Cardio"] = "cardio";
  const std::vector<Case> cases = {
      {std::nullopt, "Choisissez d'abord, dans la liste, le module à exporter."},
      {FAV_KEY, "Choisissez d'abord, dans la liste, le module à exporter."},
      {"Cardio", "Ce module vient d'un pack installé\u00a0: il ne peut pas être exporté de nouveau."},
  };
  for (const Case& c : cases) {
    a.state->current_module = c.module;
    a.open("export");
    EXPECT_EQ(last_box_text(), c.text);
    EXPECT_FALSE(seen);
  }
  // Without an entry in the data, the favourites key gave the same message as no choice; once its
  // list exists, the refusal names the favourites instead.
  a.state->data.set(FAV_KEY, make_fiche_list());
  a.state->current_module = FAV_KEY;
  a.open("export");
  EXPECT_EQ(last_box_text(), "Les favoris ne s'exportent pas\u00a0: choisissez un de vos modules.");
  a.state->pack_modules.clear();
}

TEST_F(ExportCommandTest, WindowShowsTheModuleThenWritesAPackThatImportsBack) {
  install_font_fallbacks();
  KorvaneApp& a = make();
  setup_module(a);
  // No extension here: the file expected below is partage.korvane, so the command has to add it.
  chosen_file = tmp.filePath("partage");
  script = [](ExportPackWindow& w) {
    EXPECT_EQ(w.module_label->text(), "Anatomie > Bras");
    EXPECT_EQ(w.module_label->textFormat(), Qt::PlainText);
    EXPECT_EQ(w.title->text(), "Bras");
    EXPECT_EQ(w.version->text(), "1.0");
    EXPECT_EQ(w.language->text(), "fr");
    EXPECT_EQ(w.license->toPlainText().toStdString(), std::string(DEFAULT_LICENSE));
    EXPECT_EQ(w.counts->text(), "2 fiches · 1 image · 1 traduction");
    // The proposed file name comes from this title: the outer spaces go, and the colon, both angle
    // brackets and the question mark each become an underscore.
    w.title->setText(" Bras : <nerfs>? ");
    w.author->setText("Léa");
    const QString dir = qEnvironmentVariable("SOLLVANTA_RENDER_DIR");
    if (!dir.isEmpty()) {
      QDir().mkpath(dir);
      w.show();
      w.grab().toImage().save(dir + "/export_window.png");
    }
    EXPECT_TRUE(w.start());
  };
  a.open("export");
  ASSERT_TRUE(seen == nullptr || !seen->isVisible());
  EXPECT_EQ(proposals, QStringList{"Bras _ _nerfs__.korvane"});
  ASSERT_TRUE(fs::exists(tmp.filePath("partage.korvane").toStdString()));
  // The box that named the file is gone: the notice says where it went.
  ASSERT_TRUE(current_toast(a.window.get()));
  EXPECT_EQ(current_toast(a.window.get())->text(),
            "🎁 Pack exporté\u00a0: 2 fiches, 1 image\nÉcrit dans " +
                QDir::toNativeSeparators(tmp.filePath("partage.korvane")));

  // Back through the import command, into a collection without the module.
  a.state->data.erase("Anatomie > Bras");
  a.state->data.erase("Anatomie");
  chosen_file = tmp.filePath("partage.korvane");
  a.open("import");
  EXPECT_EQ(last_box_text(), "✅ 2 fiches ajoutées dans « Anatomie > Bras »");
  ASSERT_TRUE(a.state->data.contains("Anatomie")) << "the parent is created";
  FicheListRef bras = a.state->data.get("Anatomie > Bras");
  ASSERT_EQ(bras->size(), 2u);
  const Fiche& nerf = *bras->at(0);
  EXPECT_EQ(nerf["question"]["text"], "Nerf médian");
  EXPECT_EQ(nerf["trad_fr"], Json({{"q", "Nerf médian"}}));
  EXPECT_EQ(nerf["importee"], true);
  // Study progress stays behind: the interval of 20 comes back as 0.
  EXPECT_EQ(nerf["interval"], 0);
  EXPECT_FALSE(nerf.contains("favori"));
  EXPECT_NE(nerf.value("uid", ""), "0123456789abcdef") << "the uid is not taken";
  std::ifstream in(nerf["image_path"].get<std::string>(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, testing::tagged_png("BRAS"));

  // A second import finds them all.
  a.open("import");
  // Both cards count as duplicates although the first no longer has its original uid, so that uid
  // is not what matches them.
  EXPECT_EQ(last_box_text(), "✅ 0 fiche ajoutée dans « Anatomie > Bras »\n♻️ 2 doublons ignorés");
}

TEST_F(ExportCommandTest, MissingPicturesAreNamedBeforeAnythingIsWritten) {
  KorvaneApp& a = make();
  setup_module(a);
  // This sub-module is exported with the current module and brings the two missing pictures;
  // bras.png exists and is not listed. The second path counts as missing whether or not the
  // machine has such a file.
  add_module(
      "Anatomie > Bras > Main",
      {{{"question", "Main\u00a0?"}, {"image_paths", {"/ailleurs/scanner main.png", "/etc/hostname"}}}},
      false);
  chosen_file = tmp.filePath("p.korvane");
  script = [](ExportPackWindow& w) { w.start(); };
  // Refusing the box stops the command before the file picker, so no name is proposed and no file
  // is written; accepting it lets the same command finish.
  answer_yes = false;
  a.open("export");
  EXPECT_EQ(
      last_box_text(),
      "2 images introuvables\u00a0:\n• scanner main.png\n• hostname\n\nExporter le pack sans elles\u00a0?");
  EXPECT_TRUE(proposals.isEmpty());
  EXPECT_FALSE(fs::exists(tmp.filePath("p.korvane").toStdString()));
  answer_yes = true;
  a.open("export");
  EXPECT_TRUE(fs::exists(tmp.filePath("p.korvane").toStdString()));
}

}  // namespace
}  // namespace korvane
