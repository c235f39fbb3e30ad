// The windows a new student meets in the first hours, opened through the controller at the
// program's default size and at each window's minimum size: no button, tool button or label cuts
// off its text, and no list shows a horizontal scroll bar. With SOLLVANTA_RENDER_DIR set, each
// window is kept as a PNG there.

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <QLineEdit>
#include "../../support/clipping.h"
#include "fixture.h"
#include "ui/controller/badges_wiring.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/drawer.h"
#include "ui/dashboard/fiche_table.h"
#include "ui/dashboard/fiches_block.h"
#include "ui/dashboard/form_drawer.h"
#include "ui/dashboard/sidebar.h"
#include "ui/kit/modal.h"
#include "ui/kit/theme.h"
#include "ui/play/badges_ui.h"
#include "ui/review/review_window.h"

namespace korvane {
namespace {

class LayoutFit : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    install_font_fallbacks();
    services.tour_dialog = default_services().tour_dialog;
    real_window("jardin");
  }

  // The main window at the program's default size, on the dashboard with its sidebar pinned.
  KorvaneApp& open_main() {
    KorvaneApp& a = make();
    settle();
    // The size and the minimum the window takes on a 1920 × 1080 screen, whatever the test's screen.
    a.window->setMinimumSize(980, 660);
    a.window->resize(1200, 800);
    a.window->show();
    settle();
    return a;
  }

  // Checks `w` as it stands, then at its minimum size, and keeps both pictures when asked.
  static void expect_fits(QWidget& w, const QString& name, bool at_minimum = true) {
    auto check = [&](const QString& size) {
      settle();
      SCOPED_TRACE(QString(name + QLatin1Char(' ') + size).toStdString());
      const std::vector<QString> cut = testing::clipped_widgets(w);
      for (const QString& c : cut) ADD_FAILURE() << c.toStdString();
      const QString dir = qEnvironmentVariable("SOLLVANTA_RENDER_DIR");
      if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        w.grab().toImage().save(QStringLiteral("%1/%2_%3.png").arg(dir, name, size));
      }
    };
    check(QStringLiteral("%1x%2").arg(w.width()).arg(w.height()));
    if (!at_minimum) return;
    // A window given a minimum of its own can be made that small, whatever its layout hints.
    const QSize least = w.minimumSize().isEmpty() ? w.minimumSizeHint() : w.minimumSize();
    w.resize(least);
    check(QStringLiteral("minimum_%1x%2").arg(least.width()).arg(least.height()));
  }

  static std::vector<Json> cards(int n) {
    std::vector<Json> out;
    for (int i = 0; i < n; ++i)
      out.push_back({{"question", "Quel nerf innerve le muscle n° " + std::to_string(i) + " ?"},
                     {"reponse", "Le nerf " + std::to_string(i)}});
    return out;
  }

  static ReviewWindow* open_review(KorvaneApp& a) {
    for (ReviewWindow* w : a.window->findChildren<ReviewWindow*>())
      if (w->isVisible()) return w;
    return nullptr;
  }
};

TEST_F(LayoutFit, HomeAndDashboardWithASelectionFitTheDefaultAndTheMinimumWindow) {
  KorvaneApp& a = open_main();
  add_module("Anatomie", cards(12));
  a.show_home();
  expect_fits(*a.window, QStringLiteral("accueil"), false);
  a.window->resize(1200, 800);
  a.show_dashboard();
  settle();
  Dashboard* d = a.dashboard;
  ASSERT_TRUE(d);
  if (!d->side().pinned()) d->side().pin_btn->click();
  d->block().table->select_all();
  settle();
  ASSERT_TRUE(d->side().pinned());
  expect_fits(*a.window, QStringLiteral("tableau_de_bord"));
}

// A theme change builds the dashboard again: at 1200 × 800, pinned, with 8 rows asked for, the
// card table and its footer stay above the "Menu & outils" row, and every button of the window
// can be seen whole.
TEST_F(LayoutFit, AfterAThemeChangeTheTableOfEightRowsStaysAboveTheMenuRow) {
  for (const char* theme : {"sombre", "clair"}) {
    SCOPED_TRACE(theme);
    KorvaneApp& a = open_main();
    add_module("Anatomie", cards(14));
    a.state->config["table_rows"] = 8;
    a.show_dashboard();
    settle();
    if (!a.dashboard->side().pinned()) a.dashboard->side().pin_btn->click();
    settle();
    a.change_theme(theme == std::string("clair") ? "sombre" : "clair");
    for (int i = 0; i < 5; ++i) settle();
    a.change_theme(theme);
    for (int i = 0; i < 5; ++i) settle();
    Dashboard* d = a.dashboard;
    ASSERT_TRUE(d && d->isVisible());
    ASSERT_TRUE(d->side().pinned());
    FicheTable* table = d->block().table;
    table->select_all();  // the footer's buttons show
    settle();
    const QRect card(table->mapTo(a.window.get(), QPoint()), table->size());
    const QRect menu(d->tools_btn->mapTo(a.window.get(), QPoint()), d->tools_btn->size());
    EXPECT_LE(card.bottom(), menu.top())
        << "the table ends at " << card.bottom() << ", the menu starts at " << menu.top();
    for (QPushButton* b : table->action_btns) {
      if (!b->isVisible()) continue;
      const QRect r(b->mapTo(a.window.get(), QPoint()), b->size());
      EXPECT_TRUE(a.window->rect().contains(r)) << b->text().toStdString();
    }
    expect_fits(*a.window, QStringLiteral("tableau_8_rangees_") + theme, false);
    app.reset();
    settle();
  }
}

// At the smallest window, pinned or not, with the card panel open or not: the filter box shows its
// whole placeholder, and "+ Nouvelle fiche" keeps its padding on both sides of its text.
TEST_F(LayoutFit, TheCardToolbarKeepsItsTextsAtTheMinimumWindow) {
  KorvaneApp& a = open_main();
  add_module("Anatomie", cards(12));
  a.show_dashboard();
  a.window->resize(a.window->minimumSize());
  settle();
  Dashboard* d = a.dashboard;
  ASSERT_TRUE(d);
  for (bool pinned : {true, false})
    for (bool panel : {false, true}) {
      if (d->side().pinned() != pinned) d->side().pin_btn->click();
      if (panel != (d->form().drawer->maximumWidth() > 0)) d->form().side_btn->click();
      settle();
      SCOPED_TRACE(std::string(pinned ? "épinglé" : "libre") + (panel ? ", panneau ouvert" : ""));
      QLineEdit* search = d->block().fiche_search;
      ASSERT_TRUE(search->isVisible());
      const int room = search->width() - search->textMargins().left() - search->textMargins().right() - 2 * 6;
      EXPECT_GE(room, search->fontMetrics().horizontalAdvance(search->placeholderText()))
          << search->width() << " px";
      QPushButton* make_card = d->form().panel_toggle;
      ASSERT_TRUE(make_card->isVisible());
      EXPECT_GE(make_card->width(), make_card->sizeHint().width());
      const QRect card(d->block().fiche_search->parentWidget()->mapTo(d, QPoint()),
                       d->block().fiche_search->parentWidget()->size());
      const QRect btn(make_card->mapTo(d, QPoint()), make_card->size());
      EXPECT_TRUE(card.adjusted(8, 0, -8, 0).contains(btn)) << "the button leaves a margin inside its card";
      const QString dir = qEnvironmentVariable("SOLLVANTA_RENDER_DIR");
      if (!dir.isEmpty())
        a.window->grab().toImage().save(
            QStringLiteral("%1/barre_minimum_%2_%3.png").arg(dir).arg(pinned).arg(panel));
    }
}

TEST_F(LayoutFit, ReviewWindowsByKeywordAndOnAnOcclusionCardFit) {
  KorvaneApp& a = open_main();
  const QString plate = QDir(QString::fromStdString(a.state->data_dir())).filePath("planche.png");
  QImage im(800, 600, QImage::Format_RGB32);
  im.fill(Qt::white);
  ASSERT_TRUE(im.save(plate));
  FicheListRef list = add_module("Cardio", cards(3));
  list->push_back(make_fiche(Json{{"type", "image_occlusion"},
                                  {"image_path", plate.toStdString()},
                                  {"question", "Quelle structure ?"},
                                  {"answer", "Aorte"},
                                  {"all_rects", {{80, 80, 190, 120}, {550, 80, 720, 120}}},
                                  {"target_rects", {{80, 80, 190, 120}}}}));
  a.show_dashboard();
  settle();

  a.start_browse(std::nullopt, FicheList(list->begin(), list->begin() + 2), std::string("nerf"));
  settle();
  ReviewWindow* browse = open_review(a);
  ASSERT_TRUE(browse);
  ASSERT_TRUE(browse->extra_btn && browse->extra_btn->isVisible());
  // The keyword's button stays clear of the buttons floating over the window's corner.
  auto clear_of_corner = [browse] {
    const QRect extra(browse->extra_btn->mapTo(browse, QPoint()), browse->extra_btn->size());
    EXPECT_FALSE(extra.intersects(browse->fs_btn->geometry()));
    EXPECT_FALSE(extra.intersects(browse->home_btn->geometry()));
  };
  clear_of_corner();
  expect_fits(*browse, QStringLiteral("exploration_mot_cle"));
  clear_of_corner();
  browse->close();
  settle();

  a.start_srs(FicheList{list->back()});
  settle();
  ReviewWindow* srs = open_review(a);
  ASSERT_TRUE(srs);
  // On a picture card the top bar keeps the words of its buttons.
  EXPECT_EQ(srs->fav_btn->text(), QStringLiteral("☆  Favori"));
  EXPECT_EQ(srs->draft_btn->text(), QStringLiteral("✏️  Brouillon"));
  EXPECT_EQ(srs->fs_btn->text(), QStringLiteral("⛶  Plein écran (F11)"));
  expect_fits(*srs, QStringLiteral("revision_occlusion_question"));
  auto* session = dynamic_cast<SrsWindow*>(srs);
  ASSERT_TRUE(session);
  session->show_answer();
  expect_fits(*srs, QStringLiteral("revision_occlusion_reponse"));
  srs->close();
  settle();
}

// A check box never wraps: each one's text fits the width the settings window opens with.
TEST_F(LayoutFit, TheReviewSettingsCheckBoxesShowTheirWholeText) {
  services.srs_settings_dialog = default_services().srs_settings_dialog;
  KorvaneApp& a = open_main();
  std::vector<QString> cut;
  int boxes_seen = 0;
  QString title;
  QTimer::singleShot(0, qApp, [&] {
    QWidget* dlg = QApplication::activeModalWidget();
    if (!dlg) return;
    title = dlg->windowTitle();
    {
      settle();
      for (QCheckBox* box : dlg->findChildren<QCheckBox*>()) {
        if (!box->isVisibleTo(dlg)) continue;
        ++boxes_seen;
        // What the width of its scroll area's view leaves of it holds its text.
        QWidget* view = dlg;
        for (QWidget* p = box->parentWidget(); p && p != dlg; p = p->parentWidget())
          if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
            view = area->viewport();
            break;
          }
        const QRect r(box->mapTo(view, QPoint()), box->size());
        const int shown = std::min(r.right() + 1, view->width()) - std::max(r.left(), 0);
        if (shown < box->sizeHint().width())
          cut.push_back(
              QStringLiteral("%1 : %2 pour %3").arg(box->text()).arg(shown).arg(box->sizeHint().width()));
      }
    }
    dlg->close();
  });
  a.open("srs_settings");
  settle();
  EXPECT_EQ(title, QStringLiteral("Réglages de la révision"));
  EXPECT_GT(boxes_seen, 0);
  EXPECT_EQ(cut, std::vector<QString>());
}

TEST_F(LayoutFit, ZenGardenExamsAndTourFit) {
  KorvaneApp& a = open_main();
  add_module("Anatomie", cards(2));
  std::vector<std::string> seen;
  const ModalRunner previous = set_modal_runner([&seen](QDialog& dlg) {
    dlg.show();
    settle();
    seen.push_back(dlg.windowTitle().toStdString());
    expect_fits(dlg, QStringLiteral("fenetre_%1").arg(seen.size()));
    dlg.reject();
    return dlg.result();
  });
  a.open("jardin");
  exams_dialog(badges_host(a), {});
  a.open("tour");
  set_modal_runner(previous);
  settle();
  EXPECT_EQ(seen, (std::vector<std::string>{"Jardin zen", "Mes examens", "Visite guidée — Sollvanta"}));
}

}  // namespace
}  // namespace korvane
