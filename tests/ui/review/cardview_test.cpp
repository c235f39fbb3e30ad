#include "ui/review/cardview.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalSpy>
#include <functional>
#include <memory>
#include <vector>

#include "../../support/widget_seams.h"
#include "review_fixtures.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

using testing::fire_timers;
using testing::label_with;
using testing::process_events;
using testing::settle_windows;
using testing::show_view;

FicheRef standard(Json extra = Json::object()) {
  Fiche f{{"type", "standard"}, {"question", "Quel nerf ?"}, {"reponse", "Le nerf médian"}};
  f.update(extra);
  return make_fiche(f);
}

TEST(CardView, SetCardRendersOnePageThenSignals) {
  BasicCardHost host;
  CardView view(host, "#0EA5E9");
  QStringList order;
  QObject::connect(&view, &CardView::card_changed, &view, [&] { order << "card"; });
  QObject::connect(&view, &CardView::face_changed, &view,
                   [&](bool a) { order << (a ? "face:true" : "face:false"); });
  view.set_card(standard());
  EXPECT_EQ(order, QStringList({"card", "face:false"}));
  EXPECT_EQ(view.layout()->count(), 1);
  QPointer<const QWidget> first = view.parts().page;

  order.clear();
  view.set_card(standard(), true);
  EXPECT_EQ(order, QStringList({"card", "face:true"}));
  EXPECT_TRUE(view.show_answer);
  settle_windows();
  EXPECT_EQ(view.layout()->count(), 1);
  EXPECT_TRUE(first.isNull());  // the old page was deleted through the event loop
}

// A replaced page lives on, parentless, until the event loop deletes it; a view taken down in the
// same round must leave nothing queued on the page's labels that reads the view afterwards.
TEST(CardView, CallsQueuedByAReplacedPageDieWithTheView) {
  struct Case {
    const char* what;
    std::function<void(CardView&)> queue;
  };
  const std::vector<Case> cases = {
      {"measuring the answer ahead", [](CardView& v) { v.set_card(standard()); }},
      {"showing the answer's text",
       [](CardView& v) {
         v.set_card(standard());
         show_view(v);
         v.reveal();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BasicCardHost host;
    auto view = std::make_unique<CardView>(host, "#0EA5E9");
    c.queue(*view);
    QPointer<const QWidget> replaced = view->parts().page;
    view->set_card(standard());
    ASSERT_TRUE(replaced && replaced->isHidden() && replaced != view->parts().page);
    view.reset();
    // Under the address sanitizer a call left on the old page's labels reads the freed view here.
    process_events();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(replaced.isNull());
  }
}

// Qt queues the showing of a widget put into a shown layout: a page or a panel replaced before
// that round runs must not come up on its own as a window of its own.
TEST(CardView, WhatIsReplacedInTheRoundItCameNeverShowsAsAWindow) {
  auto stray_windows = [](const QWidget& expected) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += w->isVisible() && w != &expected;
    return n;
  };
  BasicCardHost host;
  CardView view(host, "#0EA5E9");
  show_view(view);
  view.set_card(standard());
  QPointer<const QWidget> first = view.parts().page;
  view.set_card(standard({{"type", "qcm"}, {"choices", Json::array()}}));
  // The queued showing runs; the deletions wait, as they do in the program until its loop turns.
  QApplication::processEvents();
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->isVisible());

  auto* lay = new QVBoxLayout;
  qobject_cast<QVBoxLayout*>(view.layout())->addLayout(lay);
  QPointer<QLabel> label = new QLabel("a");
  lay->addWidget(label);
  clear_layout(lay);
  QApplication::processEvents();
  ASSERT_TRUE(label);
  EXPECT_FALSE(label->isVisible());
  EXPECT_EQ(stray_windows(view), 0);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(CardView, FacesChangeOnlyWhenAsked) {
  BasicCardHost host;
  CardView view(host, "#0EA5E9");
  QSignalSpy faces(&view, &CardView::face_changed);
  view.reveal();
  view.toggle();
  EXPECT_EQ(faces.count(), 0);  // no card shown

  view.set_card(standard());
  faces.clear();
  view.reveal();
  view.reveal();
  ASSERT_EQ(faces.count(), 1);
  EXPECT_TRUE(faces[0][0].toBool());
  faces.clear();
  view.toggle();
  view.toggle();
  view.toggle();
  ASSERT_EQ(faces.count(), 3);
  EXPECT_FALSE(faces[0][0].toBool());
  EXPECT_TRUE(faces[1][0].toBool());
  EXPECT_FALSE(faces[2][0].toBool());
}

TEST(CardView, FaceChangeRunsInsideTheFlipAndKeepsThePage) {
  struct FlipHost : BasicCardHost {
    int flips = 0;
    void flip(QWidget*, const std::function<void()>& change, const QList<QPointer<QWidget>>&) override {
      ++flips;
      change();
    }
  } host;
  CardView view(host, "#0EA5E9");
  view.set_card(standard());
  const QWidget* page = view.parts().page;
  view.reveal();
  EXPECT_EQ(host.flips, 1);
  EXPECT_EQ(view.parts().page, page);
}

TEST(CardView, ZoomStaysWithinItsBounds) {
  BasicCardHost host;
  CardView view(host, "#0EA5E9");
  view.set_card(standard());
  for (double expected : {1.0, 2.0, 3.0, 3.0}) {
    view.change_zoom(1);
    EXPECT_EQ(view.zoom, expected);
  }
  view.zoom = 0;
  for (double expected : {-1.0, -2.0, -2.0}) {
    view.change_zoom(-1);
    EXPECT_EQ(view.zoom, expected);
  }
  view.zoom = 2.5;
  view.change_zoom(1);
  EXPECT_EQ(view.zoom, 2.5);  // a step past the bound is ignored whole
  view.change_zoom(0.5);
  EXPECT_EQ(view.zoom, 3.0);
}

TEST(CardView, RenderWithoutACardKeepsThePage) {
  BasicCardHost host;
  CardView view(host, "#0EA5E9");
  view.set_card(standard());
  const QWidget* page = view.parts().page;
  // An entry of a module that is no JSON object is no card either.
  for (const Json& entry : {Json::object(), Json::array({1, 2}), Json(7), Json("texte"), Json()}) {
    view.set_card(make_fiche(entry));
    view.toggle();
    EXPECT_EQ(view.parts().page, page) << entry.dump();
    EXPECT_EQ(view.layout()->count(), 1);
    EXPECT_FALSE(view.show_answer);
  }
}

TEST(CardView, ReadsTheTranslationSettings) {
  BasicCardHost host;
  int asked = 0;
  host.translations = [&](const Fiche&) -> std::optional<Json> {
    ++asked;
    return Json{{"q", "Quel nerf (fr) ?"}};
  };
  CardView view(host, "#0EA5E9");
  view.set_card(standard());
  EXPECT_FALSE(view.trad);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(view.fr_only);
  host.cfg = {{"traduire", true}, {"trad_mode", "both"}};
  view.refresh();
  EXPECT_TRUE(view.trad);
  EXPECT_FALSE(view.fr_only);
  host.cfg["trad_mode"] = "fr";
  view.refresh();
  EXPECT_TRUE(view.fr_only);
}

TEST(CardView, ChoosesThePageByKind) {
  BasicCardHost host;
  CardView view(host, "#0EA5E9");
  using Page = CardView::Parts::Page;
  view.set_card(standard({{"type", "qcm"}, {"choices", {{{"text", "A"}, {"correct", true}}}}}));
  const auto* choices = view.findChild<QcmView*>();
  ASSERT_TRUE(choices);
  EXPECT_EQ(view.parts().page_kind, Page::choices);
  EXPECT_EQ(view.parts().page, choices->parentWidget()->parentWidget());  // inside the page's scroll area
  view.set_card(
      standard({{"type", "image_occlusion"}, {"tags", {"Anatomie_Sollvanta"}}, {"image_path", "x.png"}}));
  EXPECT_EQ(view.parts().page_kind, Page::occlusion);
  EXPECT_TRUE(view.findChild<OcclusionCanvas*>());
  EXPECT_TRUE(view.parts().study_all);
  view.set_card(
      make_fiche(Json{{"question", "n°1"}, {"image_path", "x.png"}, {"tags", {"Anatomie_Sollvanta"}}}));
  EXPECT_EQ(view.parts().page_kind, Page::numbered);
  EXPECT_TRUE(view.parts().hint);
  view.set_card(make_fiche(Json{{"question", "sans type"}}));
  EXPECT_EQ(view.parts().page_kind, Page::standard);
  EXPECT_TRUE(qobject_cast<const QScrollArea*>(view.parts().page));
}

TEST(CardView, MultipleChoicePageTakesTheBottomPadding) {
  BasicCardHost host;
  for (int pad : {0, 60}) {
    CardView view(host, "#0EA5E9");
    view.bottom_pad = pad;
    view.set_card(standard({{"type", "qcm"}, {"choices", {{{"text", "A"}, {"correct", true}}}}}));
    const auto* choices = view.findChild<QcmView*>();
    ASSERT_TRUE(choices);
    QLayout* lay = choices->layout();
    QLayoutItem* last = lay->itemAt(lay->count() - 1);
    if (pad == 0) {
      EXPECT_EQ(last->spacerItem()->sizeHint().height(), 0);  // the layout's own final stretch
    } else {
      EXPECT_EQ(last->spacerItem()->sizeHint().height(), pad);
    }
  }
}

TEST(CardView, ResizesAreFittedOnceAfterTheBurst) {
  BasicCardHost host;
  CardView view(host, "#0EA5E9");
  view.set_card(standard());
  settle_windows();
  const int before = seam(view)._refits;
  for (int i = 0; i < 10; ++i) {
    QResizeEvent ev(QSize(500 + i, 400), QSize(500, 400));
    QApplication::sendEvent(&view, &ev);
  }
  process_events();
  EXPECT_EQ(seam(view)._refits - before, 0);  // nothing fitted while the burst may go on
  ASSERT_TRUE(seam(view)._resize_timer->isActive());
  EXPECT_EQ(seam(view)._resize_timer->interval(), 40);
  fire_timers(view);
  EXPECT_EQ(seam(view)._refits - before, 1);
  EXPECT_FALSE(seam(view)._resize_timer->isActive());
}

TEST(CardView, ClearDetachesAndDeletesLater) {
  QWidget holder;
  auto* lay = new QVBoxLayout(&holder);
  QPointer<QLabel> a = new QLabel("a"), b = new QLabel("b");
  lay->addWidget(a);
  lay->addWidget(b);
  clear_layout(lay);
  EXPECT_EQ(lay->count(), 0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->parent(), nullptr);
  settle_windows();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(a.isNull() && b.isNull());
}

TEST(CardView, ZoomButtonsStepByOneWithoutFocus) {
  QTemporaryDir dir;
  BasicCardHost host;
  CardView view(host, "#0EA5E9");
  view.set_card(
      standard({{"image_paths", {testing::write_plate(dir, "q.png", {300, 200}, Qt::gray).toStdString()}}}));
  const QList<QPushButton*> buttons = view.findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 2);
  QPushButton* plus = buttons[0];
  QPushButton* minus = buttons[1];
  EXPECT_EQ(plus->text(), "🔍+");
  EXPECT_EQ(minus->text(), "🔍-");
  EXPECT_EQ(plus->focusPolicy(), Qt::NoFocus);
  plus->click();
  plus->click();
  minus->click();
  EXPECT_EQ(view.zoom, 1);
}

TEST(CardViewImages, FitToTheWindowAndTheViewport) {
  QTemporaryDir dir;
  const QString tall = testing::write_plate(dir, "tall.png", {400, 2000}, Qt::gray);
  const QString wide = testing::write_plate(dir, "wide.png", {4000, 200}, Qt::gray);
  BasicCardHost host;
  struct Case {
    int window_h;
    int expected_h;
  } cases[] = {{1000, 650}, {400, 320}, {0, 520}};
  for (const Case& c : cases) {
    QWidget window;
    CardView* view = c.window_h ? new CardView(host, "#0EA5E9", &window) : new CardView(host, "#0EA5E9");
    if (c.window_h) {
      auto* lay = new QVBoxLayout(&window);
      lay->addWidget(view);
      window.resize(1200, c.window_h);
    }
    view->set_card(standard({{"image_paths", {tall.toStdString()}}}));
    process_events();  // the fitting the new page queued
    ASSERT_EQ(view->parts().images.size(), 1u);
    EXPECT_EQ(view->parts().images[0]->height(), c.expected_h) << c.window_h;
    if (!c.window_h) delete view;
  }

  CardView view(host, "#0EA5E9");
  view.set_card(standard({{"image_paths", {wide.toStdString()}}}));
  show_view(view, {1200, 800});
  const auto* scroll = qobject_cast<const QScrollArea*>(view.parts().page);
  ASSERT_TRUE(scroll);
  const int vp = scroll->viewport()->width();
  EXPECT_EQ(view.parts().images[0]->width(), std::max(300, vp - 70));
  view.change_zoom(-1);
  EXPECT_EQ(view.parts().images[0]->width(), std::max(300, vp - 70) / 2);
}

TEST(CardViewImages, UnreadablePictureShowsAWarning) {
  ScaledImage image("/nowhere/missing.png");
  EXPECT_EQ(image.text(), "⚠️ Image illisible");
  EXPECT_TRUE(image.styleSheet().contains("#EF4444"));
  const QSize before = image.size();
  image.fit(100, 100, 1);
  EXPECT_EQ(image.size(), before);
  EXPECT_TRUE(image.pixmap().isNull());
}

TEST(CardViewImages, FitsSharplyAtTheScreenRatio) {
  QTemporaryDir dir;
  ScaledImage big(testing::write_plate(dir, "big.png", {1600, 1200}, Qt::gray));
  big.fit(800, 500);
  EXPECT_EQ(big.size(), QSize(666, 500));
  ScaledImage wide(testing::write_plate(dir, "wide.png", {1000, 500}, Qt::gray));
  wide.fit(600, 400, 1);
  EXPECT_EQ(wide.size(), QSize(1200, 600));
  ScaledImage thin(testing::write_plate(dir, "thin.png", {5000, 100}, Qt::gray));
  thin.fit(50, 50);
  EXPECT_EQ(thin.size(), QSize(100, 2));
  const qreal dpr = thin.devicePixelRatioF();
  EXPECT_EQ(wide.pixmap().devicePixelRatio(), dpr);
  EXPECT_EQ(wide.pixmap().width(), int(1200 * dpr));
  // Decoded at the size shown, not whole; a zoom decodes it again, up to its own size.
  EXPECT_EQ(big.img.size(), QSize(int(666 * dpr), int(500 * dpr)));
  big.fit(800, 500, 1);
  EXPECT_EQ(big.img.size(), QSize(std::min(1600, int(1333 * dpr)), std::min(1200, int(1000 * dpr))));
}

}  // namespace
}  // namespace korvane
