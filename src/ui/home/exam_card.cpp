/*
 * Shows the next exam with its readiness and offers a review of the module picked for it. build
 * makes empty widgets; _refresh_exam then asks the page's neighbours for the exams and the
 * readiness, and either hides the card or fills it. The module found on the way is kept in
 * _exam_module, which decides both whether the review button shows and what _exam_review passes to
 * the page. The pencil button opens the exams dialog, which is given _refresh_exam as its
 * callback.
 */
#include "ui/home/exam_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/text/codepoints.h"
#include "ui/home/home.h"
#include "ui/home/pieces.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

ExamCard::ExamCard(HomePage& page_) : page(page_) {}

void ExamCard::build(const Theme& th, QVBoxLayout* body) {
  // The exam card.
  auto* exam = new Card;
  auto* el = new QHBoxLayout(exam);
  el->setContentsMargins(22, 12, 18, 12);
  el->setSpacing(14);
  el->addWidget(label(QStringLiteral("📅"), {.size = 24}));
  auto* ecol = new QVBoxLayout;
  ecol->setSpacing(3);
  ecol->addWidget(
      label(QStringLiteral("PROCHAIN EXAMEN"), {.size = 11, .weight = "bold", .color = th.role("fg_muted")}));
  exam_title = label({}, {.size = 16, .weight = "bold"});
  ecol->addWidget(exam_title);
  auto* prow = new QHBoxLayout;
  prow->setSpacing(10);
  exam_bar = new QProgressBar;
  // The bar runs from 0 to 100 so that ready.pret goes in unscaled: a value of 65 fills 65 % of it
  // and reads "prêt à 65 %" beside it.
  exam_bar->setRange(0, 100);
  exam_bar->setTextVisible(false);
  exam_bar->setFixedHeight(8);
  exam_bar->setStyleSheet(
      QStringLiteral("QProgressBar { background: ") + th.role("border") +
      QStringLiteral("; border: none; border-radius: 4px; } QProgressBar::chunk { background: ") +
      th.role("success") + QStringLiteral("; border-radius: 4px; }"));
  prow->addWidget(exam_bar, 1);
  exam_pct = label({}, {.size = 13, .weight = "bold", .color = th.role("success")});
  prow->addWidget(exam_pct);
  ecol->addLayout(prow);
  exam_hint = label({}, {.size = 12, .color = th.role("fg_muted")});
  ecol->addWidget(exam_hint);
  el->addLayout(ecol, 1);
  exam_btn = color_button({}, page.col_b,
                          {.on_click = [this] { _exam_review(); },
                           .height = 36,
                           .radius = 10,
                           .size = 12,
                           .padding = "4px 14px"});
  el->addWidget(exam_btn);
  el->addWidget(
      ghost_button(QStringLiteral("✏️"), {.on_click = [this] { _exams(); }, .height = 36, .size = 13}));
  body->addWidget(exam);
  exam_card = exam;
  // New widgets start without a module; _refresh_exam finds one afterwards.
  _exam_module.reset();
}

void ExamCard::_refresh_exam() {
  AppState& st = page.app.state();
  // The neighbour functions are optional: without one for the exams the list is empty and the card
  // hides like any card with no exam to show.
  const std::vector<home::Exam> exams =
      page.neighbours.exams ? page.neighbours.exams(st) : std::vector<home::Exam>{};
  const home::Exam* exam = home::shown_exam(exams);
  exam_card->setVisible(exam != nullptr);
  if (!exam) {
    // Forgetting the module along with the card keeps module() and _exam_review from acting on an
    // exam that is no longer shown.
    _exam_module.reset();
    return;
  }
  const home::Readiness ready =
      page.neighbours.readiness ? page.neighbours.readiness(st, *exam) : home::Readiness{};
  exam_title->setText(home::exam_title(*exam, ready.jours));
  exam_bar->setValue(ready.pret);
  exam_pct->setText(QStringLiteral("prêt à ") + QString::number(ready.pret) + QStringLiteral("\u00a0%"));
  exam_hint->setText(home::exam_hint(ready.par_jour));
  // Worked out anew at each refresh, as it depends on today's date and on the modules excluded
  // from review.
  _exam_module = home::exam_module(st, *exam, st.today(), st.due_rules().srs_excluded_modules());
  // Only the leaf of the name goes on the button; _exam_module keeps the full name, which the page
  // needs to find the module.
  exam_btn->setText(_exam_module ? QStringLiteral("🧠  Réviser ") + text::qstr(leaf_of(*_exam_module))
                                 : QStringLiteral("🧠  Réviser"));
  exam_btn->setVisible(_exam_module.has_value());
}

void ExamCard::_exams() {
  // The callback refreshes this card alone; the rest of the page waits for its own refresh.
  if (page.neighbours.exams_dialog) page.neighbours.exams_dialog([this] { _refresh_exam(); });
}

void ExamCard::_exam_review() {
  // HomePage::_review checks that the module still exists before it launches, so a name kept since
  // the last refresh may be passed as it is.
  if (_exam_module) page._review(*_exam_module);
}

}  // namespace korvane
