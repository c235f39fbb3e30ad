/*
 * Shows a module's cards in a window and keeps the page in step with the search field and the two
 * check boxes. reload() is the full path: _all() gathers the cards, filter_cards narrows them into
 * `items`, and _render() writes the first `shown` of them. Paging and saved edits call _render()
 * alone, which keeps both the list and the scroll position. Links on the page come back through
 * _on_link as positions in `items`, so `items` may change only together with a new render.
 * open_module_view keeps at most one listed window per module.
 */
#include "ui/preview/module_view.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "core/config/settings.h"
#include "core/state/module_tree.h"
#include "core/storage/constants.h"
#include "core/text/codepoints.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

QString title_of(const std::string& module) {
  return module == FAV_KEY ? QString::fromUtf8(FAV_KEY) : text::qstr(leaf_of(module));
}

bool has_children(const ModuleCollection& data, const std::string& module) {
  // The separator belongs to the prefix: for "Bio" it matches "Bio > Cellule" but not "Biologie".
  const std::string prefix = module + " > ";
  return std::any_of(data.begin(), data.end(), [&](const auto& e) { return e.first.starts_with(prefix); });
}

}  // namespace

// Gives the one shared list by reference, so callers add and remove entries in place. Each call
// may erase entries, so it must not be made while looping over the list.
std::vector<QPointer<ModuleView>>& _open_windows() {
  static std::vector<QPointer<ModuleView>> windows;
  // A window its parent took along never said it finished: it leaves the list when it is read.
  std::erase_if(windows, [](const QPointer<ModuleView>& w) { return w.isNull(); });
  return windows;
}

ModuleView::ModuleView(const PreviewApp& app_, const std::string& module_)
    : QDialog(app_.window), app(app_), module(module_) {
  const QString title = title_of(module);
  setWindowTitle(QStringLiteral("Aperçu — ") + title);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  resize(fit_to_screen(app.window, 900, 880, 60, 60));

  const auto color = [this](const char* role) { return app.theme ? app.theme->role(role) : QString(); };
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(22, 16, 22, 14);
  lay->setSpacing(8);
  lay->addWidget(
      label(QStringLiteral("📖  ") + title, {.size = 20, .weight = "bold", .color = color("accent")}));
  if (module != FAV_KEY && module.find(" > ") != std::string::npos)
    lay->addWidget(label(text::qstr(module).replace(QStringLiteral(" > "), QStringLiteral("  ›  ")),
                         {.size = 11, .color = color("fg_muted")}));
  auto* bar = new QHBoxLayout;
  search = new QLineEdit(this);
  search->setPlaceholderText(QStringLiteral("🔎  Chercher dans ce module"));
  search->setMinimumHeight(34);
  bar->addWidget(search, 1);
  subs = new QCheckBox(QStringLiteral("Inclure les sous-modules"), this);
  subs->setChecked(true);
  subs->setVisible(module != FAV_KEY && has_children(app.state->data, module));
  bar->addWidget(subs);
  images_cb = new QCheckBox(QStringLiteral("Afficher les images"), this);
  // Set before the toggled signal is connected, so that restoring the saved choice neither writes
  // the settings again nor triggers a reload.
  images_cb->setChecked(settings::MODULE_VIEW_IMAGES.read(app.state->config));
  bar->addWidget(images_cb);
  lay->addLayout(bar);
  count = label(QString(), {.size = 11, .color = color("fg_muted")});
  lay->addWidget(count);
  view = new PreviewBrowser(this);
  // Links are only reported through anchorClicked. If the browser followed them itself, "more" or
  // "edit:3" would be taken as a document to load and replace the page.
  view->setOpenLinks(false);
  view->setOpenExternalLinks(false);
  view->setFont(korvane::font(13));
  view->setStyleSheet(QStringLiteral("QTextBrowser { background: ") + color("bg_main") +
                      QStringLiteral("; border: none; }"));
  connect(view, &QTextBrowser::anchorClicked, this, &ModuleView::_on_link);
  lay->addWidget(view, 1);

  // Owned by the window, so it dies with it.
  _timer = new QTimer(this);
  _timer->setSingleShot(true);
  _timer->setInterval(SEARCH_DELAY_MS);
  connect(_timer, &QTimer::timeout, this, &ModuleView::reload);
  // Each change starts the delay again, so a burst of typing ends in a single reload, 250 ms after
  // the last key.
  connect(search, &QLineEdit::textChanged, _timer, [this] { _timer->start(); });
  connect(subs, &QCheckBox::toggled, this, [this] { reload(); });
  connect(images_cb, &QCheckBox::toggled, this, &ModuleView::_toggle_images);
  // Comes last because it reads the search field, both boxes, the count label and the view. The
  // search field is empty here, so filter_cards returns before it touches the cache and no
  // searchable text is made yet.
  reload();
  // The cards' searchable texts are read once the window stands, before the first keystroke's
  // delay has run out: the first search then costs what every later one does.
  QTimer::singleShot(0, this, [this] {
    haystacks.texts(_all(), [](const ModuleCard& c) -> const FicheRef& { return c.second; });
  });
}

void ModuleView::_toggle_images(bool on) {
  settings::MODULE_VIEW_IMAGES.write(app.state->config, on);
  app.state->save_config(this);
  reload();
}

// The module's own cards come first, then those of its sub-modules at any depth, in the order of
// module_names(). For the favourites the sub-module box is not consulted.
std::vector<ModuleCard> ModuleView::_all() const {
  if (module == FAV_KEY) return app.state->favorites();
  std::vector<std::string> names{module};
  if (subs->isChecked()) {
    const std::string prefix = module + " > ";
    for (const std::string& name : app.state->module_names())
      if (name.starts_with(prefix)) names.push_back(name);
  }
  std::vector<ModuleCard> out;
  for (const std::string& name : names) {
    const FicheListRef list = app.state->data.get(name);
    // A name without a stored list simply adds no cards.
    if (!list) continue;
    for (const FicheRef& card : *list)
      if (is_card(card)) out.emplace_back(name, card);
  }
  return out;
}

// Always goes back to the first page and the top, since the old position means nothing in a new
// list. `shown` depends on the size of `items`, so the filter has to run first.
void ModuleView::reload() {
  ++reloads;
  const QString query = search->text().trimmed();
  items = filter_cards(_all(), query, &haystacks);
  count->setText(count_line(items.size(), !query.isEmpty()));
  shown = std::min(items.size(), size_t(_page()));
  _render(false);
}

int ModuleView::_page() const {
  return images_cb->isChecked() ? PAGE_IMAGES : PAGE;
}

// Draws `items` as they stand, without filtering again: a card edited so that it no longer matches
// the search stays on the page until the next reload.
void ModuleView::_render(bool keep_scroll) {
  // Read before setHtml, which replaces the document and loses the position.
  const int scroll = view->verticalScrollBar()->value();
  DocumentContext ctx;
  ctx.module = module;
  ctx.images = images_cb->isChecked();
  ctx.palette = app.theme ? &app.theme->c() : nullptr;
  // Worked out at each render, so the due labels follow changes made to the rules since the last
  // one.
  _excluded = app.state->due_rules().srs_excluded_modules();
  ctx.excluded = _excluded;
  ctx.today = app.state->clock().today();
  view->setHtml(document_html(items, shown, ctx));
  view->verticalScrollBar()->setValue(keep_scroll ? scroll : 0);
}

bool ModuleView::still_stored(const ModuleCard& pair) const {
  const auto holds = [&](const FicheListRef& list) {
    return list && std::find(list->begin(), list->end(), pair.second) != list->end();
  };
  if (holds(app.state->data.get(pair.first))) return true;
  // A favourite may have been moved to another module meanwhile: any list will do.
  if (module == FAV_KEY)
    return std::any_of(app.state->data.begin(), app.state->data.end(),
                       [&](const auto& e) { return holds(e.second); });
  return false;
}

// Handles the two links document_html and fiche_html write, and ignores any other, such as an
// address inside a card's text. "edit:12" opens items[12], the card displayed as "#13".
void ModuleView::_on_link(const QUrl& url) {
  const QString target = url.toString();
  if (target == QLatin1String("more")) {
    // Grows by the page size of the current image mode, up to the end: with 1000 cards, 400
    // becomes 800, then 1000, and the link disappears.
    shown = std::min(items.size(), shown + size_t(_page()));
    _render();
    return;
  }
  if (!target.startsWith(QLatin1String("edit:"))) return;
  bool ok = false;
  const long long pos = target.mid(5).toLongLong(&ok);
  if (!ok || pos < 0 || pos >= static_cast<long long>(items.size())) return;
  // A copy, not a reference: this window is not modal, and a reload while the editor is open would
  // replace `items` under it.
  const ModuleCard pair = items[size_t(pos)];
  // The card may have been deleted elsewhere since the list was built: never edit a record that
  // left the collection.
  if (!still_stored(pair)) {
    info(this, QStringLiteral("Aperçu du module"), CARD_GONE);
    reload();
    return;
  }
  // Only a saved edit redraws the page and the main window; a cancelled one leaves both alone.
  if (app.edit_fiche && app.edit_fiche(pair.second, this, pair.first)) {
    _render();
    if (app.refresh_current) app.refresh_current();
  }
}

void open_module_view(const PreviewApp& app, const std::string& module) {
  if (module != FAV_KEY && !app.state->data.contains(module)) return;
  auto& windows = _open_windows();
  for (const auto& w : windows)
    if (w->module == module) {
      w->raise();
      w->activateWindow();
      return;
    }
  auto* win = new ModuleView(app, module);
  win->setAttribute(Qt::WA_DeleteOnClose);
  // The entry goes as soon as the dialog finishes. WA_DeleteOnClose deletes the window only later,
  // and until then its pointer is not null, so opening the module again would raise a window on
  // its way out.
  QObject::connect(win, &QDialog::finished, win, [win] {
    auto& open = _open_windows();
    std::erase_if(open, [win](const QPointer<ModuleView>& w) { return w == win; });
  });
  windows.emplace_back(win);
  win->show();
}

}  // namespace korvane
