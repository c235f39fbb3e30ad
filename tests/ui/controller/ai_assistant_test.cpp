// The AI assistant window through the real controller: its opening state, the checks of a launch
// in their order, the reading of the course behind a busy window, and the two launches.

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <filesystem>

#include "../../core/ai/ai_double.h"
#include "core/ai/keys.h"
#include "fixture.h"
#include "ui/ai/assistant.h"
#include "ui/ai/ia_jobs.h"
#include "ui/ai/web_jobs.h"
#include "ui/controller/ai_wiring.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/jobs.h"
#include "url_catcher.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Each test gets its own key store in the test data folder, sealed by nothing more than a prefix,
// and a one-page PDF drawn on the spot. open() builds the window through the controller's host and
// keeps it in win, which drain_workers() consults to know whether a course is still being read.
// Tests delete w->dlg themselves before they build the next window.
class AiAssistant : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    // set_key_store hands back the store it replaces, kept here so that TearDown can restore it.
    // Unsealing drops the first four characters, the length of the prefix: "SEALgsk_x" comes back
    // as "gsk_x".
    previous_store_ = set_key_store({DATA_DIR(),
                                     {[](std::string_view d) { return "SEAL" + std::string(d); },
                                      [](std::string_view d) { return std::string(d.substr(4)); }}});
    pdf = dir.filePath(QStringLiteral("Cardio.pdf"));
    QPdfWriter writer(pdf);
    // Declared after the writer, so destroyed before it when SetUp returns: that ends the page and
    // completes the file before a test opens it.
    QPainter painter(&writer);
    QFont f = painter.font();
    f.setPointSize(30);
    painter.setFont(f);
    painter.drawText(QPointF(500, 1000), QStringLiteral("Le cœur bat."));
  }
  // Jobs end first, then the loop runs until no course is being read, and only then do the
  // controller's tear-down and the former key store follow. A worker thus never finds the store
  // swapped under it.
  void TearDown() override {
    if (auto job = current_ai_job()) job->finish();
    if (auto job = current_web_job()) job->finish();
    drain_workers();
    ControllerTest::TearDown();
    set_key_store(previous_store_);
  }
  void drain_workers() {
    // The job is looked up anew at each turn, because the end of the reading is what starts it: a
    // pointer taken before the loop would miss it.
    auto working = [this] {
      auto job = current_ai_job();
      return reading() || (job && job->working());
    };
    // WaitForMoreEvents sleeps until something arrives, so the cap counts wake-ups, not time.
    // Reaching it reports nothing; the test's own checks then fail.
    for (int turns = 0; turns < 5000 && working(); ++turns)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  bool reading() const { return win && win->reading; }
  // Needs make() to have run, since app is dereferenced. Each call replaces win, so
  // drain_workers() follows the latest window only.
  std::shared_ptr<Assistant> open(std::optional<QString> path = std::nullopt,
                                  std::optional<std::string> module = std::nullopt,
                                  std::optional<QString> source = std::nullopt) {
    win = build_assistant(ai_host(*app), nullptr, path, module, source);
    return win;
  }
  UrlCatcher catcher;
  // Removed with the fixture object, after TearDown, when no worker can still be reading the PDF
  // inside it.
  QTemporaryDir dir;
  QString pdf;
  std::shared_ptr<Assistant> win;
  AIScope ai;

 private:
  KeyStore previous_store_;
};

TEST_F(AiAssistant, OpensAndClosesThroughTheController) {
  KorvaneApp& a = make();
  settle();
  int ran = 0;
  // Takes the place of the dialog's own loop: it rejects and returns, so the call below comes back
  // without a user.
  auto previous = set_modal_runner([&](QDialog& d) {
    ++ran;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Assistant IA & Générateur — Sollvanta"));
    d.reject();
    return int(QDialog::Rejected);
  });
  default_services().ai_assistant_dialog(a);
  // Put back before the test returns, since the runner holds a reference to the local ran.
  set_modal_runner(previous);
  EXPECT_EQ(ran, 1);
}

TEST_F(AiAssistant, OpeningStateFollowsItsArguments) {
  KorvaneApp& a = make();
  settle();
  add_module("Anatomie", {});
  add_module("Anatomie > Cœur", {}, false);
  save_key("groq", "gsk_x");
  auto w = open();
  EXPECT_EQ(w->pdf_lbl->text(), QStringLiteral("📄 Aucun PDF sélectionné"));
  EXPECT_EQ(w->count->currentData().toInt(), 40);
  EXPECT_EQ(w->kind->currentData().toString(), QStringLiteral("qr"));
  EXPECT_EQ(w->dest_btn->text(), QStringLiteral("📂  Anatomie   ▾"));
  EXPECT_EQ(w->remember->text(), QStringLiteral("Mémoriser les clés sur ce PC (chiffrées)"));
  EXPECT_EQ(w->backup_btn->text(), QStringLiteral("🛟 IA de secours si Gemini échoue (1 / 4) ▾"));
  // The stored Groq key counts for one, "mk" makes two, and the field of spaces counts for none,
  // hence 2 / 4 once toggle_backup() has counted again.
  w->backup_keys[2].second->setText(QStringLiteral("mk"));
  w->backup_keys[3].second->setText(QStringLiteral("   "));
  EXPECT_TRUE(w->backup_btn->text().contains(QStringLiteral("(1 / 4)")));  // not while typing
  w->toggle_backup();
  EXPECT_EQ(w->backup_btn->text(), QStringLiteral("🛟 IA de secours si Gemini échoue (2 / 4) ▴"));
  EXPECT_FALSE(w->backup_box->isHidden());
  EXPECT_EQ(w->backup_keys[2].second->placeholderText(), QStringLiteral("Clé Mistral (facultatif)"));
  delete w->dlg;

  // A source title wins over the file name on the label; without one, as in the third window, the
  // name of the PDF is shown.
  w = open(pdf, "Anatomie > Cœur", QStringLiteral("Cours de cardio"));
  EXPECT_EQ(w->pdf_lbl->text(), QStringLiteral("📒 Votre cours « Cours de cardio »"));
  EXPECT_EQ(w->dest_btn->text(), QStringLiteral("📂  Anatomie  ›  Cœur   ▾"));
  // The module is not in the data, so the button marks it as new instead of refusing it.
  w->choose("Anatomie > Reins");
  EXPECT_EQ(w->dest_btn->text(), QStringLiteral("📂  Anatomie  ›  Reins (nouveau)   ▾"));
  delete w->dlg;

  w = open(pdf, "Inconnu");
  EXPECT_EQ(w->pdf_lbl->text(), QStringLiteral("📄 Cardio.pdf"));
  EXPECT_EQ(w->dest, std::optional<std::string>("Anatomie"));  // the current module instead
  delete w->dlg;

  // A web job holds the same slot as a key-based one, so a window opened now has every launch
  // button disabled. TearDown ends the job.
  ASSERT_TRUE(web_start(ai_host(a), "cours", 10, "qr", "X", "claude"));
  w = open();
  EXPECT_FALSE(w->gen_btn->isEnabled());
  EXPECT_EQ(w->gen_btn->text(),
            QStringLiteral("⏳ Une génération est déjà en cours (pastille en bas à droite)"));
  for (auto& [site, b] : w->web_btns) EXPECT_FALSE(b->isEnabled()) << site;
  delete w->dlg;
}

TEST_F(AiAssistant, LaunchChecksComeInTheirOrderAndStoreNothing) {
  make();
  settle();
  struct Case {
    std::optional<QString> path;
    std::optional<std::string> dest;
    QString key;
    QString message;
  };
  // The first case lacks all three things and hears of the PDF alone; each of the others lacks a
  // single one.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, "", QStringLiteral("Choisissez d'abord le cours en PDF.")},
      {pdf, "M", "",
       QStringLiteral("Collez votre clé Gemini (bouton « Obtenir une clé gratuite » si vous n'en avez pas), "
                      "ou utilisez « Sans clé\u00a0: ✨ ChatGPT ».")},
      {pdf, std::nullopt, "AIza", QStringLiteral("Choisissez où ranger les fiches (bouton 📂).")},
  };
  for (const auto& c : cases) {
    boxes.clear();
    auto w = open(c.path);
    // Set after opening, because the window picks a destination of its own from the current
    // module.
    w->dest = c.dest;
    w->api->setText(c.key);
    w->generate();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_FALSE(w->reading);
    // Holds in the last case too, where a key was typed: keys are written only after the checks
    // have passed.
    EXPECT_FALSE(fs::exists(*key_file("gemini")));
    EXPECT_FALSE(current_job());
    delete w->dlg;
  }
}

TEST_F(AiAssistant, GenerateReadsTheCourseOffTheInterfaceThreadThenStartsTheJob) {
  int calls = 0;
  AIDouble server([&](const Seen&, int) -> Scripted { return {200, cards_reply(calls++)}; });
  server.route_all();
  KorvaneApp& a = make();
  settle();
  add_module("Cardio", {});
  save_key("mistral", "old-mistral");
  auto w = open(pdf);
  w->api->setText(QStringLiteral("  AIza-typed  "));
  // Emptying the field of a stored key means forgetting it: the file goes and the job is not given
  // that key.
  w->backup_keys[2].second->clear();
  w->generate();
  EXPECT_TRUE(w->reading);  // behind the busy window, the window still alive
  EXPECT_FALSE(current_job());
  // Waits for the reading alone, to catch the launch toast before the end of the job puts up
  // another.
  for (int turns = 0; turns < 5000 && w->reading; ++turns)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_EQ(current_toast(a.window.get())->text(),
            QStringLiteral(
                "🤖 L'IA rédige vos fiches\u00a0: continuez à réviser, on vous prévient (pastille en "
                "bas à droite)"));
  drain_workers();
  auto job = current_ai_job();
  ASSERT_TRUE(job);
  EXPECT_EQ(w->dlg->result(), int(QDialog::Accepted));
  EXPECT_EQ(job->dest, "Cardio");
  EXPECT_EQ(job->source, "Cardio.pdf");
  EXPECT_EQ(job->keys, (std::map<std::string, std::string>{{"gemini", "AIza-typed"}}));
  EXPECT_NE(job->text.find("cœur"), std::string::npos);
  EXPECT_EQ(load_api_key(), "AIza-typed");
  EXPECT_FALSE(fs::exists(*key_file("mistral")));  // the blank field forgot it
  delete w->dlg;
}

TEST_F(AiAssistant, UntickedKeysServeTheJobButLeaveNoFileAndTheWebLaunchNeedsNone) {
  AIDouble server([&](const Seen&, int call) -> Scripted { return {200, cards_reply(call)}; });
  server.route_all();
  make();
  settle();
  // An earlier key on disk: launching with the box unticked must erase it too, not just refrain
  // from writing the new one.
  save_api_key("old");
  auto w = open(pdf);
  w->dest = "Neuf";
  w->api->setText(QStringLiteral("AIza-new"));
  w->remember->setChecked(false);
  w->generate();
  drain_workers();
  ASSERT_TRUE(current_ai_job());
  EXPECT_EQ(current_ai_job()->keys.at("gemini"), "AIza-new");
  for (const char* id : {"gemini", "groq", "cerebras", "mistral", "openrouter"})
    EXPECT_FALSE(fs::exists(*key_file(id)));
  // Frees the slot, without which the web launch below would be refused.
  current_ai_job()->finish();
  drain_workers();
  delete w->dlg;

  w = open(pdf);
  w->dest = "Neuf";
  w->api->clear();
  w->web_mode("gemini");
  drain_workers();
  ASSERT_TRUE(current_web_job());
  EXPECT_EQ(current_web_job()->dest, "Neuf");
  EXPECT_EQ(w->dlg->result(), int(QDialog::Accepted));
  delete w->dlg;
}

}  // namespace
}  // namespace korvane
