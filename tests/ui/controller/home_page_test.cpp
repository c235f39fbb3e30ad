#include <QDate>
#include <QDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "../../support/page_seams.h"
#include "../home/welcome_tile.h"
#include "fixture.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/module_tree.h"
#include "ui/home/home.h"
#include "ui/kit/dialogs.h"
#include "ui/music/music.h"
#include "ui/srs_windows/ahead.h"

namespace korvane {
namespace {

class HomeController : public ControllerTest {
 protected:
  // Runs the page's named deferred call now.
  static void fire(QObject* owner, const QString& name) {
    if (auto* timer = owner->findChild<QTimer*>(name)) timer->start(0);
    for (int i = 0; i < 5; ++i) settle();
  }
  // The student's way to the first module: its welcome tile.
  static void first_module(HomePage& page) {
    HoverFrame* tile = testing::welcome_tile(page, QStringLiteral("Créer mon premier module"));
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
  }
  // The exam card's button editing the exams.
  static void edit_exams(ExamCard& card) {
    for (QPushButton* b : card.exam_card->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("✏️")) return b->click();
    FAIL() << "no button editing the exams";
  }
  static QPushButton* row_button(HomePage& page, int row) {
    QLayoutItem* item = page.today().rows->itemAtPosition(row, 2);
    return item ? qobject_cast<QPushButton*>(item->widget()) : nullptr;
  }
};

TEST_F(HomeController, ReviewButtonsWorkFromTheFirstStart) {
  // A data folder as the student left it: two modules, the last one opened remembered.
  std::ofstream(DATA_FILE(), std::ios::binary)
      << R"({"Anatomie": [{"type": "standard", "question": "a", "reponse": "b"},)"
      << R"({"type": "standard", "question": "c", "reponse": "d"}],)"
      << R"("Physio": [{"type": "standard", "question": "e", "reponse": "f"}]})";
  std::ofstream(CONFIG_FILE(), std::ios::binary) << R"({"last_module": "Physio"})";
  KorvaneApp& a = make();
  ASSERT_TRUE(a.home);
  EXPECT_EQ(a.window->stack->currentWidget(), a.home.data());
  EXPECT_EQ(a.home->resume().mod_name->text(), QStringLiteral("Physio"));
  EXPECT_EQ(a.home->resume().btn_srs->text(), QStringLiteral("🧠  Réviser (1)"));

  QPushButton* anatomie = row_button(*a.home, 0);
  ASSERT_NE(anatomie, nullptr);
  anatomie->click();
  ASSERT_TRUE(srs) << "the session opens without the dashboard's help";
  EXPECT_EQ(srs->module, "Anatomie");
  EXPECT_EQ(srs->due.size(), 2u);
  EXPECT_TRUE(boxes.empty()) << last_box_text().toStdString();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
  settle();

  srs.reset();
  a.state->current_module = "Physio";
  a.home->resume().btn_srs->click();
  ASSERT_TRUE(srs);
  EXPECT_EQ(srs->module, "Physio");
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
  settle();
}

TEST_F(HomeController, FirstModuleSurvivesARebuildInsideItsWait) {
  KorvaneApp& a = make();
  QPointer<HomePage> home = a.home;
  first_module(*home);
  EXPECT_TRUE(a.dashboard_shown());
  // The dashboard is replaced while the page waits: the call reaches the new one.
  delete a.dashboard.data();
  EXPECT_FALSE(a.dashboard);
  fire(home, QStringLiteral("first_module"));
  EXPECT_TRUE(a.dashboard) << "looked up when the timer fired";

  // A whole rebuild drops the waiting call with the page.
  first_module(*a.home);
  a.build_pages();
  settle();
  EXPECT_FALSE(home);
  for (int i = 0; i < 3; ++i) settle();
  ASSERT_TRUE(a.home);
  EXPECT_EQ(a.home->findChild<QTimer*>(QStringLiteral("first_module")), nullptr);
}

TEST_F(HomeController, TheFirstModuleOpensAndItsCardsAreReviewed) {
  KorvaneApp& a = make();
  a.window->resize(1400, 900);
  a.window->show();
  settle();
  QPointer<HomePage> home = a.home;
  const Notifier fixture = set_notifier([this](const BoxRequest& r) {
    boxes.push_back(r);
    BoxAnswer answer;
    if (r.kind == BoxKind::Text) answer.text = QStringLiteral("Anatomie");
    return answer;
  });
  first_module(*home);
  fire(home, QStringLiteral("first_module"));
  set_notifier(fixture);
  ASSERT_TRUE(a.dashboard_shown());
  Dashboard& d = *a.dashboard;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Nouveau module");

  // The new module is the one on show, the page clear of the unpinned sidebar, its table empty but
  // its own.
  EXPECT_EQ(a.state->current_module, "Anatomie");
  EXPECT_TRUE(d.head().title->text().startsWith("Anatomie")) << d.head().title->text().toStdString();
  ASSERT_TRUE(d.side().tree->currentItem());
  EXPECT_EQ(d.side().tree->currentItem()->data(0, ROLE_KEY).toString(), "Anatomie");
  EXPECT_FALSE(d.side().is_out());
  EXPECT_NE(d.block().table->empty->text(), "Sélectionnez un module dans la barre latérale.");

  // Three cards saved into it are what "Réviser maintenant" reviews.
  FicheListRef cards = a.state->data.get("Anatomie");
  for (const char* q : {"a", "b", "c"})
    cards->push_back(make_fiche({{"type", "standard"}, {"question", q}, {"reponse", "r"}}));
  d.head().btn_srs->click();
  EXPECT_EQ(boxes.size(), 1u) << last_box_text().toStdString();
  ASSERT_TRUE(srs);
  EXPECT_EQ(srs->module, "Anatomie");
  EXPECT_EQ(srs->due.size(), 3u);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dlg = qobject_cast<QDialog*>(w); dlg && dlg->isVisible()) dlg->reject();
  settle();
}

// Studying ahead from the home page names the module it looked in, since another one may have
// cards due in those days.
TEST_F(HomeController, StudyingAheadWithNothingDueNamesTheModule) {
  services.ahead_dialog = default_services().ahead_dialog;
  KorvaneApp& a = make();
  settle();
  const QDate today = a.state->clock().today();
  auto due_in = [&](int days) {
    return Json{{"type", "standard"}, {"question", "q"},
                {"reponse", "r"},     {"due_date", today.addDays(days).toString(Qt::ISODate).toStdString()},
                {"interval", 3},      {"repetition", 2}};
  };
  add_module("Pneumologie", {due_in(3)}, false);
  add_module("Anatomie > Cœur", {due_in(10)});
  a.state->config["ahead_days"] = 3;
  a.home->refresh();
  settle();
  QPushButton* ahead = nullptr;
  for (QPushButton* b : a.home->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("⏩  Réviser en avance")) ahead = b;
  ASSERT_TRUE(ahead);
  QString count;
  QTimer::singleShot(0, qApp, [&] {
    auto* d = qobject_cast<AheadDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    count = d->count->text();
    d->reject();
  });
  ahead->click();
  EXPECT_EQ(count, "Aucune fiche de « Cœur » prévue d'ici le " + today.addDays(3).toString("dd/MM") +
                       "\u00a0: allongez la durée ou choisissez un autre module.");
  settle();
}

TEST_F(HomeController, MusicButtonsOfBothPagesAgree) {
  KorvaneApp& a = make();
  Dashboard* d = a.ensure_dashboard();
  auto face = [&a] { return a.music->is_on() ? QStringLiteral("🎵") : QStringLiteral("🔇"); };
  // Each page's switch leaves both buttons showing what the player does.
  for (QPushButton* clicked : {a.home->music_btn, d->music_btn, a.home->music_btn}) {
    clicked->click();
    EXPECT_EQ(a.home->music_btn->text(), face());
    EXPECT_EQ(d->music_btn->text(), face());
    EXPECT_EQ(d->music_btn->styleSheet(), a.home->music_btn->styleSheet());
    EXPECT_EQ(d->music_btn->toolTip(), a.home->music_btn->toolTip());
  }
  // A state the home page has not been told of yet shows after the dashboard's own switch.
  a.state->config["music"] = "";
  d->music_btn->click();
  EXPECT_EQ(a.home->music_btn->text(), face());
}

TEST_F(HomeController, HomePageOpensAndClosesThroughTheController) {
  KorvaneApp& a = make();
  a.home->resize(1200, 900);
  a.show_dashboard();
  settle();
  a.show_home();
  settle();
  EXPECT_EQ(a.window->stack->currentWidget(), a.home.data());
  QTest::mouseClick(a.home->portrait, Qt::LeftButton);
  EXPECT_TRUE(called("profile"));
  a.window->close();
  settle();
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST_F(HomeController, BackdropShadesOnlyUnderPanelsShown) {
  KorvaneApp& a = make();
  a.state->config["backdrop"] = "minimal";  // the still backdrop; "ciel" gives the animated sky
  QWidget page;
  page.resize(300, 200);
  PageBackground* sky = home_neighbours(a).make_backdrop(&page);
  sky->resize(300, 200);
  auto* panel = new QWidget(&page);
  panel->setGeometry(50, 50, 100, 60);
  sky->covers = [panel] { return std::vector<QWidget*>{panel}; };
  page.show();
  auto picture = [sky] {
    QImage img(300, 200, QImage::Format_ARGB32);
    sky->render(&img);
    return img;
  };
  const QImage shaded = picture();
  panel->hide();
  const QImage bare = picture();
  EXPECT_NE(shaded.pixel(100, 110), bare.pixel(100, 110)) << "the shade lies under the panel shown";
  sky->covers = {};
  EXPECT_EQ(picture(), bare) << "a hidden panel leaves no shade";
}

// The home page's freezes, badges and exams are the real units: a stored exam shows its card with
// its days and readiness, and the pencil opens the exams window.
TEST_F(HomeController, TheExamCardAndItsWindowAreTheRealOnes) {
  KorvaneApp& a = make();
  add_module("Anatomie", {Json{{"type", "standard"}, {"question", "a"}, {"reponse", "b"}}});
  const QDate today = QDate::fromString(QString::fromStdString(a.state->today()), Qt::ISODate);
  a.state->config["exams"] =
      Json::array({Json{{"nom", "Partiel <b>"},
                        {"date", today.addDays(10).toString(Qt::ISODate).toStdString()},
                        {"modules", Json::array({"Anatomie"})}}});
  a.show_home();
  a.home->refresh();
  settle();
  ASSERT_TRUE(a.home->exam().exam_card->isVisibleTo(a.home));
  EXPECT_TRUE(a.home->exam().exam_title->text().contains(QStringLiteral("10")))
      << a.home->exam().exam_title->text().toStdString();
  EXPECT_TRUE(a.home->exam().exam_title->text().startsWith(QStringLiteral("Partiel <b>")));
  EXPECT_EQ(a.home->exam().exam_title->textFormat(), Qt::PlainText);

  std::vector<QString> titles;
  const auto previous = set_modal_runner([&](QDialog& d) {
    titles.push_back(d.windowTitle());
    return int(QDialog::Rejected);
  });
  edit_exams(a.home->exam());
  set_modal_runner(previous);
  settle();
  EXPECT_EQ(titles, std::vector<QString>{QStringLiteral("Mes examens")});
  a.window->close();
  settle();
}

}  // namespace
}  // namespace korvane
