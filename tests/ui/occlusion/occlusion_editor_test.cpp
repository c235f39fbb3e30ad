#include "ui/occlusion/occlusion_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "../../support/modal_seams.h"
#include "../../support/pictures.h"
#include "core/error.h"
#include "core/occlusion/detect.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/storage/record.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/jobs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/occlusion/mask_canvas.h"

namespace korvane {
namespace {

// A real state over the test data folder, a picture, recorded boxes, and a modal runner that
// lets the test drive the editor and then closes it.
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppStateOptions o;
    o.data_dir = root.path().toStdString();
    o.notifier = [this](const Notice& n) { notices.push_back(n); };
    state = std::make_unique<AppState>(o);
    state->data.set("Anatomie", make_fiche_list());
    app.state = state.get();
    app.theme = &theme;
    app.window = &window;
    app.images_dir = QDir(root.path()).filePath("images_stockees");
    app.detect = [this](const QString&) {
      ++detections;
      return next_detection;
    };
    pic = testing::write_picture(QDir(root.path()).filePath("plan.png"), testing::two_colours(200, 100));
  }
  template <class T>
  static T* child(QDialog& d, const char* name) {
    return d.findChild<T*>(QString::fromLatin1(name));
  }
  // Runs the event loop until `done` holds, at most a bounded number of rounds; a ticking timer
  // keeps each round from waiting for an event that never comes.
  static void settle(const std::function<bool()>& done) {
    QTimer tick;
    tick.start(10);
    for (int i = 0; i < 2000 && !done(); ++i) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }
  static QString banner(QDialog& d) { return child<QLabel>(d, "banner_text")->text(); }
  bool open(const Json& rects = Json(), FicheRef source = nullptr) {
    return occlusion_editor(app, pic, "plan.png", "Anatomie", rects, source);
  }

  QTemporaryDir root;
  testing::ModalSeams seams;
  std::vector<BoxRequest>& boxes = seams.boxes;
  bool& answer = seams.answer;
  std::function<void(QDialog&)>& drive = seams.drive;
  std::unique_ptr<AppState> state;
  Theme theme{"clair"};
  QWidget window;
  OcclusionApp app;
  QString pic;
  std::vector<Notice> notices;
  Json next_detection = {{"lines", Json::array()}, {"paragraphs", Json::array()}, {"lang", "fra"}};
  int detections = 0;
};

TEST_F(EditorTest, TextsZoomLimitsKeysAndStartMode) {
  EXPECT_EQ(mask_count_line(0), "   Aucun masque pour l'instant");
  EXPECT_EQ(mask_count_line(1), "   1 masque → 1 fiche");
  EXPECT_EQ(mask_count_line(2), "   2 masques → 2 fiches");
  EXPECT_TRUE(proposals_line(1).startsWith("🪄  1 zone de texte trouvée (en orange)."));
  EXPECT_TRUE(proposals_line(3).startsWith("🪄  3 zones de texte trouvées (en orange)."));

  state->config["occlusion_mode"] = "one";
  auto card = new_fiche("image_occlusion", {{"image_path", "plan.png"}, {"occ_mode", "all"}});
  drive = [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Modifier Image Occlusion — Anatomie");
    EXPECT_EQ(d.size(), QSize(1100, 860));
    EXPECT_EQ(child<QComboBox>(d, "mode_box")->currentData().toString(), "all");
    EXPECT_FALSE(child<QFrame>(d, "OcrBanner")->isVisible());  // masks given: no detection
    EXPECT_EQ(child<QLabel>(d, "count")->text(), "   2 masques → 2 fiches");
    auto* canvas = child<MaskCanvas>(d, "canvas");
    for (int i = 0; i < 4; ++i) child<QPushButton>(d, "zoom_in")->click();
    EXPECT_EQ(canvas->zoom, 3);
    for (int i = 0; i < 6; ++i) child<QPushButton>(d, "zoom_out")->click();
    EXPECT_EQ(canvas->zoom, -2);
    for (const char* key : {"Delete", "Backspace"}) {
      canvas->edits.selected = 0;
      QTest::keySequence(&d, QKeySequence(QString::fromLatin1(key)));
    }
    EXPECT_EQ(child<QLabel>(d, "count")->text(), "   Aucun masque pour l'instant");
    QTest::keySequence(&d, QKeySequence("Delete"));  // nothing selected: nothing happens
  };
  EXPECT_FALSE(open(Json::parse("[[1,2,30,40],[50,50,80,90],[1,2,3]]"), card));
  EXPECT_EQ(detections, 0);

  // A card without a mode opens on the configured one; an unknown mode on the first item.
  for (const auto& [config, expected] :
       std::vector<std::pair<const char*, const char*>>{{"all", "all"}, {"zzz", "one"}}) {
    state->config["occlusion_mode"] = config;
    drive = [&, e = expected](QDialog& d) {
      EXPECT_EQ(child<QComboBox>(d, "mode_box")->currentData().toString(), e);
    };
    open(Json::parse("[[1,2,30,40]]"), new_fiche("image_occlusion", {{"occ_mode", ""}}));
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(EditorTest, DetectionProposalsAndTheNoTextTimer) {
  next_detection = {{"lines", Json::parse("[[10,10,60,30],[10,40,60,60],[100,10,150,30]]")},
                    {"paragraphs", Json::parse("[[10,10,60,60],[100,10,150,30]]")},
                    {"lang", "fra"}};
  drive = [&](QDialog& d) {
    auto* canvas = child<MaskCanvas>(d, "canvas");
    settle([&] { return banner(d).contains("zones"); });  // started by itself on a new picture
    EXPECT_EQ(banner(d).left(30), proposals_line(3).left(30));
    EXPECT_EQ(child<QPushButton>(d, "detect")->toolTip(), DETECT_TOOLTIP);
    // A mask covering 40 % of a proposal hides it; the paragraph box recomputes.
    canvas->edits.rects.push_back({100, 10, 120, 30});
    child<QCheckBox>(d, "para_box")->setChecked(true);
    EXPECT_EQ(canvas->edits.suggestions.size(), 1u);
    child<QPushButton>(d, "take_all")->click();
    EXPECT_EQ(canvas->edits.rects.size(), 2u);
    EXPECT_FALSE(child<QFrame>(d, "OcrBanner")->isVisible());

    // No text: the message, hidden later, but a new detection stops that hide.
    next_detection = {{"lines", Json::array()}, {"paragraphs", Json::array()}};
    child<QPushButton>(d, "detect")->click();
    settle([&] { return banner(d).startsWith("🪄  Aucun texte"); });
    bool armed = false;
    for (QTimer* t : d.findChildren<QTimer*>()) armed |= t->isActive() && t->interval() == NO_TEXT_HIDE_MS;
    EXPECT_TRUE(armed);
    next_detection = {{"lines", Json::parse("[[10,70,60,90]]")},
                      {"paragraphs", Json::parse("[[10,70,60,90]]")}};
    child<QPushButton>(d, "detect")->click();
    for (QTimer* t : d.findChildren<QTimer*>())
      EXPECT_FALSE(t->isActive() && t->interval() == NO_TEXT_HIDE_MS);
    settle([&] { return banner(d).contains("1 zone"); });
    child<QPushButton>(d, "dismiss")->click();
    EXPECT_TRUE(canvas->edits.suggestions.empty());
    EXPECT_EQ(canvas->edits.rects.size(), 2u);
  };
  EXPECT_FALSE(open());
  EXPECT_EQ(detections, 3);
}

// A label of a drawing, "Oreillette droite", whose last letter a line of the drawing runs through:
// recognition reads "droit" and boxes it short of the "e". The proposed mask, by the real detection,
// covers the label to the last column of its ink.
TEST_F(EditorTest, TheProposedMaskCoversALetterThatTouchesALine) {
  if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
    GTEST_SKIP() << "tesseract absent";
  const QString label = QDir(root.path()).filePath("legende.png");
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(SOLLVANTA_FIXTURES "/occlusion/legende_touchant_un_trait.png"), label));
  const QImage drawing(label);
  app.detect = [](const QString& path) { return occlusion::detect_rects(path); };
  occlusion::Masks proposed;
  drive = [&](QDialog& d) {
    auto* canvas = child<MaskCanvas>(d, "canvas");
    settle([&] { return banner(d).contains("zone"); });
    proposed = canvas->edits.suggestions;
  };
  occlusion_editor(app, label, "legende.png", "Anatomie", Json(), nullptr);
  ASSERT_EQ(proposed.size(), 1u);
  const occlusion::Mask& m = proposed[0];
  // The label's ink in the mask's rows, left of the line's far end: where the "e" ends.
  int last_ink = 0;
  for (int y = int(m[1]); y < int(m[3]) && y < drawing.height(); ++y)
    for (int x = 0; x < 280; ++x)
      if (qGray(drawing.pixel(x, y)) < 128) last_ink = std::max(last_ink, x);
  EXPECT_GT(last_ink, 255) << "the picture's last letter";
  EXPECT_GE(m[2], last_ink + 2.0) << "the mask ends at " << m[2];
}

TEST_F(EditorTest, ADetectionStillRunningWhenTheEditorClosesNeverReachesIt) {
  std::atomic<bool> release{false}, ended{false};
  app.detect = [&](const QString&) -> Json {
    while (!release) std::this_thread::yield();
    ended = true;
    throw Error("trop tard");
  };
  drive = [&](QDialog& d) { settle([&] { return banner(d).contains("Recherche"); }); };
  EXPECT_FALSE(open());
  release = true;
  while (!ended) std::this_thread::yield();
  // Whatever the worker hands back now has nobody to reach: the editor's widgets are gone.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  background_workers().cancel_and_join();
  EXPECT_EQ(background_workers().count(), 0u);
}

TEST_F(EditorTest, SavingNewCardsAndAnEditedSet) {
  drive = [&](QDialog& d) {
    child<QPushButton>(d, "save")->click();  // no mask yet
    EXPECT_TRUE(d.isVisible());
    auto* canvas = child<MaskCanvas>(d, "canvas");
    canvas->edits.rects = {{1, 1, 20, 20}, {30, 30, 60, 60}};
    child<QComboBox>(d, "mode_box")->setCurrentIndex(1);
    child<QPushButton>(d, "save")->click();
  };
  EXPECT_TRUE(open());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Dessinez au moins un masque.");
  const auto list = state->data.get("Anatomie");
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[1]->value("answer", ""), "Masque n°2");
  EXPECT_EQ(state->config["occlusion_mode"], "all");
  ASSERT_NE(current_toast(&window), nullptr);
  EXPECT_EQ(current_toast(&window)->text(), "🖼️ Fiches d'occlusion générées\u00a0!");

  // An Anki card hiding two masks: the question first; No keeps everything as it was.
  auto anki = new_fiche("image_occlusion", {{"image_path", "p2.png"},
                                            {"target_rects", Json::parse("[[0,0,5,5],[6,6,9,9]]")},
                                            {"all_rects", Json::parse("[[0,0,5,5],[6,6,9,9]]")}});
  list->push_back(anki);
  answer = false;
  boxes.clear();
  drive = [&](QDialog& d) {
    child<QPushButton>(d, "save")->click();
    EXPECT_TRUE(d.isVisible());
  };
  EXPECT_FALSE(occlusion_editor(app, pic, "p2.png", "Anatomie", (*anki)["all_rects"], anki));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Fiches regroupées");
  EXPECT_EQ(list->size(), 3u);
}

TEST_F(EditorTest, AFailedWriteShowsNoConfirmation) {
  // A folder where the cards file should be: the write fails, the box says so, no toast.
  std::filesystem::remove_all(state->data_file());
  std::filesystem::create_directories(std::filesystem::path(state->data_file()) / "x");
  drive = [&](QDialog& d) {
    child<MaskCanvas>(d, "canvas")->edits.rects = {{1, 1, 20, 20}};
    child<QPushButton>(d, "save")->click();
  };
  EXPECT_TRUE(open(Json::parse("[[1,1,20,20]]")));
  EXPECT_EQ(current_toast(&window), nullptr);
  EXPECT_FALSE(notices.empty());
  std::filesystem::remove_all(state->data_file());
}

TEST_F(EditorTest, FlowsCancelCropAndNotFound) {
  int crops = 0;
  QString chosen;
  app.open_file = [&](QWidget*, const QString& caption, const QString&, const QString&) {
    EXPECT_EQ(caption, "Sélectionner une image d'anatomie");
    return chosen;
  };
  app.crop = [&](const QString& src, QWidget*, const QString& title, bool skip) -> std::optional<QString> {
    ++crops;
    EXPECT_EQ(title, "Rogner l'image (facultatif)");
    EXPECT_TRUE(skip);
    return src.contains("garde") ? std::optional<QString>(src) : std::nullopt;
  };
  EXPECT_FALSE(create_occlusion_flow(app, "Anatomie"));
  EXPECT_EQ(crops, 0);
  chosen = pic;
  EXPECT_FALSE(create_occlusion_flow(app, "Anatomie"));
  EXPECT_EQ(crops, 1);
  chosen = testing::write_picture(QDir(root.path()).filePath("garde.png"), testing::two_colours(50, 40));
  QString shown;
  drive = [&](QDialog& d) { shown = d.windowTitle(); };
  EXPECT_FALSE(create_occlusion_flow(app, "Anatomie"));
  EXPECT_EQ(shown, "Créer Image Occlusion — Anatomie");
  EXPECT_TRUE(QFileInfo::exists(QDir(app.images_dir).filePath("garde.png")));
  // A file that is no picture ends with the error box.
  chosen = testing::write_bytes(QDir(root.path()).filePath("garde.txt.png"), "pas une image");
  EXPECT_FALSE(create_occlusion_flow(app, "Anatomie"));
  ASSERT_FALSE(boxes.empty());
  EXPECT_TRUE(boxes.back().text.startsWith("Erreur image\u00a0: "));

  auto lost = new_fiche("image_occlusion", {{"image_path", "/nulle/part/perdu.png"}});
  EXPECT_FALSE(edit_occlusion_flow(app, lost, "Anatomie"));
  EXPECT_EQ(boxes.back().title, "Image introuvable");
  EXPECT_EQ(boxes.back().text, "Impossible de retrouver l'image\u00a0:\n/nulle/part/perdu.png");
  // Found by name in the image folder; no "all_rects": no mask.
  auto moved = new_fiche("image_occlusion", {{"image_path", "/ancien/garde.png"}});
  drive = [&](QDialog& d) { EXPECT_TRUE(child<MaskCanvas>(d, "canvas")->edits.rects.empty()); };
  EXPECT_FALSE(edit_occlusion_flow(app, moved, "Anatomie"));
}

}  // namespace
}  // namespace korvane
