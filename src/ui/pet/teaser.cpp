/*
 * Builds the announcement dialog for the coming cat and runs it modally. build_teaser lays out the
 * frame, then starts a repeating timer whose step, next_coat, hands the view the next coat's
 * preview. The widgets belong to the dialog and the dialog to the Teaser, so the plain pointers in
 * the struct hold good only while the dialog lives. teaser_dialog keeps the Teaser until run_modal
 * returns.
 */
#include "ui/pet/teaser.h"

#include <QHBoxLayout>

#include "core/play/pet_texts.h"
#include "core/storage/constants.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

void Teaser::next_coat() {
  // After the last coat the index wraps to 0; an empty COATS would divide by zero.
  turn = (turn + 1) % static_cast<int>(pet::COATS.size());
  view->set_look(pet::preview_look(pet::COATS[turn].key));
}

std::unique_ptr<Teaser> build_teaser(PetHost& host) {
  auto t = std::make_unique<Teaser>();
  DialogFrame f = dialog_frame(host.main_window(), QStringLiteral("Mon chat"), 520, 500);
  t->dialog.reset(f.dialog);
  QVBoxLayout* lay = f.layout;
  t->title = centered(label(
      QStringLiteral("🐱  Mon chat arrive le ") + QString::fromStdString(pet::release_label(host.state())),
      {.size = 20, .weight = "bold", .color = host.theme().role("accent")}));
  lay->addWidget(t->title);
  lay->addWidget(
      centered(label(QStringLiteral("Bientôt, un chaton viendra vivre dans votre ciel. Vous choisirez son "
                                    "prénom et sa robe, il se nourrira de vos révisions et grandira "
                                    "avec vous… et il cache une surprise."),
                     {.size = 12, .color = host.theme().role("fg_muted"), .wrap = true})));
  // Coat 0 matches the initial turn, so the first tick moves on to coat 1.
  t->view = new PetView(pet::preview_look(pet::COATS[0].key), 220, nullptr, 1.45);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(t->view);
  row->addStretch(1);
  lay->addLayout(row);
  t->timer = new QTimer(t->dialog.get());
  // The Teaser sits on the heap, so this address stays valid when the unique_ptr is returned to
  // the caller.
  Teaser* raw = t.get();
  QObject::connect(t->timer, &QTimer::timeout, t->dialog.get(), [raw] { raw->next_coat(); });
  t->timer->start(COAT_TURN_MS);
  const std::string line = pet::teaser_croq_line(pet::croquettes(host.state()), pet::full(host.state()));
  t->croq = centered(
      label(QString::fromStdString(line), {.size = 13, .weight = "bold", .color = "#B45309", .wrap = true}));
  lay->addWidget(t->croq);
  lay->addStretch(1);
  QDialog* dlg = t->dialog.get();
  lay->addWidget(color_button(QStringLiteral("À bientôt 🐾"), GREEN,
                              {.on_click = [dlg] { dlg->accept(); }, .height = 44, .radius = 12}));
  PetView* view = t->view;
  // The view's own timer is separate from the coat timer; finished covers accepting as well as
  // rejecting the dialog.
  QObject::connect(dlg, &QDialog::finished, view, [view] { view->timer()->stop(); });
  return t;
}

void teaser_dialog(PetHost& host) {
  std::unique_ptr<Teaser> t = build_teaser(host);
  run_modal(*t->dialog);
}

}  // namespace korvane
