#include "ui/review/browse_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/review/images.h"
#include "core/review/plates.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/text/settings.h"
#include "core/text/values.h"
#include "ui/review/cardview.h"
#include "ui/review/review_host.h"

namespace korvane {

BrowseWindow::BrowseWindow(ReviewHost& host, const std::string& module_name, FicheListRef fiches, int start,
                           std::optional<QString> label, bool narrowed, std::optional<FicheIds> table,
                           std::optional<QString> table_name)
    : ReviewWindow(host, QStringLiteral("Mode Libre"), host.color("accent")) {
  const Json& config = app.state().config;
  module = module_name;
  list = cards_of(fiches);
  pos = start >= 0 && start < int(list->size()) ? start : 0;
  label_text = std::move(label);
  keyword = narrowed;
  table_ids = std::move(table);
  table_label = std::move(table_name);

  hint->setText("⌨️ Retourner la carte : " + settings::SHORTCUT_NAME.read(config) +
                "  |  Suivant : " + settings::NEXT_SHORTCUT_NAME.read(config));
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

  connect(card, &CardView::face_changed, this, [this](bool answer) {
    face_btn->setText(answer ? QStringLiteral("↩ Revoir la question")
                             : QStringLiteral("Afficher la réponse"));
  });
  shortcut(settings::SHORTCUT.read(config), [this] { card->toggle(); });
  shortcut(settings::NEXT_SHORTCUT.read(config), [this] { next_card(); });

  update_card(true);
}

FicheRef BrowseWindow::current_fiche() const {
  if (list->empty()) return nullptr;
  return (*list)[size_t(std::clamp(pos, 0, int(list->size()) - 1))];
}

void BrowseWindow::update_card(bool reset) {
  if (list->empty()) return;
  const QString suffix = label_text && !label_text->isEmpty() ? "  ·  " + *label_text : QString();
  const int n = int(list->size());
  const FicheRef f = (*list)[size_t(pos)];
  const bool plate = text::card_type(*f) == "image_occlusion" || atlas_card(f.get());
  const QString where = QString("Carte %1 / %2").arg(pos + 1).arg(n) + suffix;
  counter->setText(plate ? where : COUNTER_PREFIXES.front() + where);
  progress->setValue(int(1000LL * (pos + 1) / n));
  extra_btn->setVisible(keyword);
  setWindowTitle("Mode Libre — " + QString::fromStdString(module) + suffix);
  if (reset) {
    card->set_card(f);
    preload_later((*list)[size_t((pos + 1) % n)]);
  } else {
    card->refresh();
  }
  sync_favorite();
}

void BrowseWindow::next_card() {
  if (list->empty()) return;
  pos = (pos + 1) % int(list->size());
  update_card(true);
}

void BrowseWindow::prev_card() {
  if (list->empty()) return;
  const int n = int(list->size());
  pos = ((pos - 1) % n + n) % n;
  update_card(true);
}

FicheList BrowseWindow::upcoming(int n) const {
  FicheList out;
  const int len = int(list->size());
  if (len == 0 || n <= 0) return out;
  for (int i = 0; i < std::min(n, len); ++i) out.push_back((*list)[size_t((pos + i) % len)]);
  return out;
}

void BrowseWindow::after_edit(const FicheRef& fiche) {
  const FicheIds alive = alive_ids();
  const bool all_alive =
      std::all_of(list->begin(), list->end(), [&](const FicheRef& f) { return alive.count(f.get()); });
  if (alive.count(fiche.get()) && all_alive) {
    card->refresh();
    return;
  }
  int removed_before = 0;
  for (int i = 0; i < pos && i < int(list->size()); ++i)
    if (!alive.count((*list)[size_t(i)].get())) ++removed_before;
  if (list != app.state().data.get(module)) {
    FicheList kept;
    for (const auto& f : *list)
      if (alive.count(f.get())) kept.push_back(f);
    list = make_fiche_list(std::move(kept));
  }
  if (list->empty()) {
    accept();
    return;
  }
  // The card on screen stays on screen when it still exists, wherever the list moved it.
  const FicheRef shown = card->fiche;
  auto it = shown && alive.count(shown.get())
                ? std::find_if(list->begin(), list->end(),
                               [&](const FicheRef& f) { return f.get() == shown.get(); })
                : list->end();
  if (it != list->end())
    pos = int(it - list->begin());
  else
    pos = std::min(std::max(0, pos - removed_before), int(list->size()) - 1);
  update_card(true);
}

void BrowseWindow::clear_keyword() {
  const FicheRef noted = current_fiche();
  AppState& state = app.state();
  state.set_active_keyword("", module, this);
  keyword = false;
  // The module's own list; for the starred pseudo-module the starred cards, and for a module
  // whose cards all sit in its sub-modules the cards of the whole sub-tree, as at opening.
  FicheListRef source = cards_of(state.fiches(module));
  if (source->empty() && module != FAV_KEY) source = make_fiche_list(state.fiches_tree(module));
  FicheListRef rebuilt = source;
  if (table_ids) {
    FicheList kept;
    for (const auto& f : *source)
      if (table_ids->count(f.get())) kept.push_back(f);
    rebuilt = make_fiche_list(std::move(kept));
  }
  label_text = table_ids ? table_label : std::nullopt;
  // Nothing left to rebuild from: the window keeps the cards it shows rather than run empty.
  if (!rebuilt->empty()) list = rebuilt;
  auto it =
      std::find_if(list->begin(), list->end(), [&](const FicheRef& f) { return f.get() == noted.get(); });
  // The same card stays on its face; only a card the rebuilt list lost makes way for the first.
  const bool found = it != list->end();
  pos = found ? int(it - list->begin()) : 0;
  update_card(!found);
}

}  // namespace korvane
