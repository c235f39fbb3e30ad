// The review's companion and the study cat, and the pages' companion on the dashboard, opened
// through the controller at the sizes students use: neither ever lies over a card's text or
// picture, a plate, the draft box or a button; each finds a free place or waits out of sight.

#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "covered.h"
#include "fixture.h"
#include "ui/companion/companion.h"
#include "ui/dashboard/dashboard.h"
#include "ui/play/study_cat.h"
#include "ui/review/cardview.h"
#include "ui/review/draft_edit.h"

namespace korvane {
namespace {

const QSize SIZES[] = {QSize(1920, 1080), QSize(1366, 768), QSize(1200, 800)};

std::string at(QSize s) {
  return std::to_string(s.width()) + " x " + std::to_string(s.height());
}

class ClearOfStudy : public ControllerTest {
 protected:
  KorvaneApp& open() {
    KorvaneApp& a = make();
    a.state->config["pet_release"] = "2026-01-01";
    a.state->config["pet"] = {{"name", "Moka"}, {"coat", "tigre"}, {"adopted", "2026-01-02"}};
    a.window->resize(1366, 768);
    a.window->show();
    settle();
    return a;
  }

  QString picture(KorvaneApp& a, const char* name, QSize size) {
    const QString path =
        QDir(QString::fromStdString(a.state->data_dir())).filePath(QString::fromLatin1(name));
    QImage im(size, QImage::Format_RGB32);
    im.fill(QColor(200, 120, 120));
    EXPECT_TRUE(im.save(path));
    return path;
  }

  // A card whose answer runs over many lines.
  static Json long_answer() {
    QString longer;
    for (int i = 1; i <= 40; ++i)
      longer += QStringLiteral("Étape %1 : surveiller la pression artérielle, la diurèse et la conscience. ")
                    .arg(i);
    return {{"type", "standard"},
            {"question", "Prise en charge du choc septique ?"},
            {"reponse", longer.toStdString()},
            {"due_date", "2000-01-01"}};
  }

  // A session on the cards at a size, shown, with its pictures fitted.
  SrsWindow* session(KorvaneApp& a, const std::string& module, QSize size) {
    a.state->current_module = module;
    a.start_srs();
    SrsWindow* win = nullptr;
    for (SrsWindow* w : a.window->findChildren<SrsWindow*>()) win = w;
    if (!win) return nullptr;
    win->resize(size);
    win->show();
    relaid(*win);
    return win;
  }

  // The page laid out anew, its debounced picture fitting included; nothing else is waited for.
  static void relaid(SrsWindow& win) {
    settle();
    testing::fire_timers(*win.card);
    settle();
  }

  // What the window's companion (with her bubble) and its study cat cover.
  static void expect_clear(SrsWindow& win, const std::string& where) {
    SCOPED_TRACE(where);
    auto* chibi = qobject_cast<chibi::Companion*>(win.chibi.data());
    ASSERT_TRUE(chibi);
    auto* cat = win.findChild<StudyCat*>();
    EXPECT_EQ(testing::covered(win, testing::shown_region(*chibi), {chibi, cat}), std::vector<std::string>());
    if (cat)
      EXPECT_EQ(testing::covered(win, testing::shown_region(*cat), {chibi, cat}), std::vector<std::string>());
  }
};

// A clinical case with its picture and a long answer, on both faces, while the companion speaks:
// the companion's figure and bubble and the cat cover none of the card's texts and pictures, the
// draft box or the buttons.
TEST_F(ClearOfStudy, ACaseWithItsPictureAndALongAnswerStayUncovered) {
  KorvaneApp& a = open();
  const QString scan = picture(a, "radio.png", QSize(900, 700));
  add_module("Cas", {Json{{"type", "standard"},
                          {"question", "Homme de 54 ans, douleur thoracique depuis deux heures."},
                          {"reponse", "Infarctus du myocarde inférieur"},
                          {"image_paths", Json::array({scan.toStdString()})},
                          {"due_date", "2000-01-01"}}});
  add_module("Long", {long_answer()});
  for (const char* module : {"Cas", "Long"})
    for (const QSize size : SIZES) {
      SrsWindow* win = session(a, module, size);
      ASSERT_TRUE(win) << module;
      ASSERT_TRUE(win->draft->isVisible());
      const std::string where = std::string(module) + " " + at(size);
      auto* chibi = qobject_cast<chibi::Companion*>(win->chibi.data());
      ASSERT_TRUE(chibi);
      chibi->say(QStringLiteral("Chut, on révise, Docteur."), 4.0);
      relaid(*win);
      expect_clear(*win, where + " question");
      win->show_answer();
      relaid(*win);
      expect_clear(*win, where + " réponse");
      chibi->say(QStringLiteral("Chut, on révise, Docteur."), 4.0);
      relaid(*win);
      expect_clear(*win, where + " réponse, bulle");
      win->reject();
      settle();
    }
}

// On an occlusion card the plate and its side panel stay uncovered at every size, on both faces,
// and the companion finds room beside them.
TEST_F(ClearOfStudy, AnOcclusionPlateStaysUncovered) {
  KorvaneApp& a = open();
  const QString plate = picture(a, "planche.png", QSize(800, 600));
  add_module("Os", {Json{{"type", "image_occlusion"},
                         {"image_path", plate.toStdString()},
                         {"question", "Quelle structure ?"},
                         {"answer", "Aorte"},
                         {"all_rects", {{80, 80, 190, 120}, {550, 80, 720, 120}}},
                         {"target_rects", {{80, 80, 190, 120}}},
                         {"due_date", "2000-01-01"}}});
  for (const QSize size : SIZES) {
    SrsWindow* win = session(a, "Os", size);
    ASSERT_TRUE(win);
    ASSERT_TRUE(win->findChild<OcclusionCanvas*>() && win->findChild<OcclusionCanvas*>()->isVisible());
    expect_clear(*win, at(size) + " question");
    // The side panel's empty height leaves her figure room, her box reaching past the window's edge.
    EXPECT_TRUE(win->chibi->isVisible()) << at(size);
    win->show_answer();
    relaid(*win);
    expect_clear(*win, at(size) + " réponse");
    win->reject();
    settle();
  }
}

// When the answer shows, the grade row comes and the draft box moves up: the cat, seated above
// the box while the question is read, follows it and stays on the card, clear of the box.
TEST_F(ClearOfStudy, TheCatFollowsTheDraftBoxWhenTheAnswerShows) {
  KorvaneApp& a = open();
  add_module("Cardio", {Json{{"type", "standard"},
                             {"question", "Douleur thoracique"},
                             {"reponse", "Infarctus"},
                             {"due_date", "2000-01-01"}}});
  for (const QSize size : SIZES) {
    SCOPED_TRACE(at(size));
    SrsWindow* win = session(a, "Cardio", size);
    ASSERT_TRUE(win);
    auto* cat = win->findChild<StudyCat*>();
    ASSERT_TRUE(cat);
    ASSERT_TRUE(cat->isVisible());
    const int draft_top = win->draft->geometry().top();
    EXPECT_LT(cat->geometry().bottom(), draft_top);
    win->show_answer();
    relaid(*win);
    ASSERT_LT(win->draft->geometry().top(), draft_top);
    ASSERT_TRUE(cat->isVisible());
    EXPECT_LT(cat->geometry().bottom(), win->draft->geometry().top());
    EXPECT_TRUE(win->card->geometry().contains(cat->geometry()));
    expect_clear(*win, "réponse");
    win->reject();
    settle();
  }
}

// A long answer at 1366 x 768 leaves them no room: both wait out of sight, and come back clear of
// it once the student has scrolled to the end of the page.
TEST_F(ClearOfStudy, OutOfSightOverALongAnswerTheyComeBackAtItsEnd) {
  KorvaneApp& a = open();
  add_module("Long", {long_answer()});
  SrsWindow* win = session(a, "Long", QSize(1366, 768));
  ASSERT_TRUE(win);
  auto* chibi = qobject_cast<chibi::Companion*>(win->chibi.data());
  auto* cat = win->findChild<StudyCat*>();
  ASSERT_TRUE(chibi && cat);
  win->show_answer();
  relaid(*win);
  EXPECT_FALSE(chibi->isVisible());
  EXPECT_TRUE(chibi->blocked());
  EXPECT_FALSE(cat->isVisible());
  auto* scroll = win->card->findChild<QScrollArea*>();
  ASSERT_TRUE(scroll && scroll->verticalScrollBar()->maximum() > 0);
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  relaid(*win);
  EXPECT_TRUE(chibi->isVisible());
  EXPECT_TRUE(cat->isVisible());
  expect_clear(*win, "fin de la réponse");
  win->reject();
  settle();
}

// On the dashboard of a module with cards her figure and her bubble leave its buttons, its filter,
// its tree and its table (with its due dates) uncovered.
TEST_F(ClearOfStudy, OnTheDashboardThePagesCompanionLeavesItsControlsAndTableUncovered) {
  services.chibi_tick = default_services().chibi_tick;
  KorvaneApp& a = open();
  std::vector<Json> cards;
  for (int i = 0; i < 12; ++i) cards.push_back(due_card(("Question " + std::to_string(i)).c_str()));
  add_module("Anatomie", std::move(cards));
  a.show_dashboard();
  settle();
  auto* home = qobject_cast<chibi::Companion*>(a.chibi.data());
  ASSERT_TRUE(home);
  for (const QSize size : SIZES) {
    SCOPED_TRACE(at(size));
    a.window->resize(size);
    settle();
    home->say(QStringLiteral("Coucou Docteur ! On s'y remet ?"), 8.0);
    settle();
    EXPECT_EQ(testing::covered(*a.window, testing::shown_region(*home), {home}), std::vector<std::string>());
  }
}

}  // namespace
}  // namespace korvane
