/*
 * Lets the student leaf freely through a list of cards, without grading. `session` holds the list,
 * the position and the keyword state and decides every move, while the window only displays the
 * outcome. Buttons, shortcuts and edits all change the session first and then call update_card,
 * whose flag says whether another card is to be shown or the present one redrawn.
 */
#include "ui/review/browse_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/config/settings.h"
#include "core/review/images.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/storage/values.h"
#include "core/text/french.h"
#include "ui/review/cardview.h"
#include "ui/review/review_host.h"

namespace korvane {

BrowseWindow::BrowseWindow(ReviewHost& host, const std::string& module_name, FicheListRef fiches, int start,
                           std::optional<QString> label, bool narrowed, std::optional<FicheIds> table,
                           std::optional<QString> table_name)
    : ReviewWindow(host, QStringLiteral("Mode Libre"), host.color("accent")),
      session(module_name, std::move(fiches), start, std::move(label), narrowed, std::move(table),
              std::move(table_name)) {
  const Json& config = app.state().config;
  // Needed before update_card below, which puts it in the window title.
  module = module_name;

  hint->setText("⌨️ Retourner la carte\u00a0: " + settings::reveal_key_label(config) +
                "  |  Suivant\u00a0: " + settings::NEXT_SHORTCUT_NAME.read(config));
  extra_btn->setText(QStringLiteral("✕ Retirer le mot-clé"));
  connect(extra_btn, &QPushButton::clicked, this, [this] { clear_keyword(); });

  auto* row = new QHBoxLayout();
  row->setSpacing(8);
  row->addWidget(button(QStringLiteral("◀ Précédente"), SLATE, [this] { prev_card(); }), 1);
  face_btn = button(QStringLiteral("Afficher la réponse"), AMBER, [this] { card->toggle(); });
  row->addWidget(face_btn, 1);
  row->addWidget(button(QStringLiteral("✏️ Modifier"), SLATE, [this] { edit_current(); }), 1);
  row->addWidget(delete_button());
  row->addWidget(button(QStringLiteral("Carte suivante ➔"), GREEN, [this] { next_card(); }), 1);
  bottom->addLayout(row);

  // The label follows the card's own signal, not the click, so it is also right when the shortcut
  // turns the card.
  connect(card, &CardView::face_changed, this, [this](bool answer) {
    face_btn->setText(answer ? QStringLiteral("↩ Revoir la question")
                             : QStringLiteral("Afficher la réponse"));
  });
  // Keys are read once, here: a setting changed later does not reach the shortcuts of a window
  // already built.
  shortcut(settings::SHORTCUT.read(config), [this] { card->toggle(); });
  shortcut(settings::NEXT_SHORTCUT.read(config), [this] { next_card(); });

  update_card(true);
}

FicheRef BrowseWindow::current_fiche() const {
  return session.current();
}

// With `reset`, the card view receives the current card anew and the following ones are preloaded;
// without it, the view redraws the card it has. Counter, bar and title are renewed either way,
// since the list may have changed length.
void BrowseWindow::update_card(bool reset) {
  // An empty list has no current card, and its size of 0 would be a divisor below.
  if (session.list->empty()) return;
  const QString suffix =
      session.label_text && !session.label_text->isEmpty() ? "  ·  " + *session.label_text : QString();
  const int n = int(session.list->size());
  const FicheRef f = (*session.list)[size_t(session.pos)];
  counter->setText(COUNTER_PREFIXES.front() + QStringLiteral("Carte ") + fr::out_of(session.pos + 1, n) +
                   suffix);
  // Progress in thousandths, counting the current card: the third of eight gives 1000 * 3 / 8 =
  // 375.
  progress->setValue(int(1000LL * (session.pos + 1) / n));
  extra_btn->setVisible(session.keyword);
  place_fs_btn();
  setWindowTitle("Mode Libre — " + QString::fromStdString(module) + suffix);
  if (reset) {
    card->set_card(f);
    preload_later(session.following());
  } else {
    card->refresh();
  }
  sync_favorite();
}

void BrowseWindow::next_card() {
  session.next();
  update_card(true);
}

void BrowseWindow::prev_card() {
  session.prev();
  update_card(true);
}

FicheList BrowseWindow::upcoming(int n) const {
  return session.upcoming(n);
}

// The session compares the edited card, the one on display and the module's stored list, then
// reports what changed. An emptied list closes the window; a move to another card loads that card
// from the start.
void BrowseWindow::after_edit(const FicheRef& fiche) {
  switch (session.after_edit(alive_ids(), fiche, card->fiche, app.state().data.get(module))) {
    case BrowseSession::Change::None:
      // The same card, but the count may have changed under it.
      update_card(false);
      return;
    case BrowseSession::Change::Empty:
      accept();
      return;
    case BrowseSession::Change::Moved:
      update_card(true);
      return;
  }
}

void BrowseWindow::clear_keyword() {
  // Taken before the keyword goes, so that the session can look for the same card in the wider
  // list.
  const FicheRef noted = current_fiche();
  app.state().set_active_keyword("", module, this);
  // drop_keyword's answer is inverted: true redraws the card in place, false loads the current one
  // anew.
  update_card(!session.drop_keyword(app.state(), noted));
}

}  // namespace korvane
